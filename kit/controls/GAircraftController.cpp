#include "kit/controls/GAircraftController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "kit/controls/GPivot.h"
#include "kit/core/GAircraft.h"

namespace kit {

using engine::Vector3;
using Type = GAircraftController::TAircraftControllerType;

namespace {
constexpr const char* kTypeNames[] = {"bypass",         "helicopter_autolevel",    "airplane_autolevel",
                                      "airplane_goto",  "airplaned_goto",          "airplane2_goto",
                                      "airplaned",      "airplane_fast_autolevel", "basic_touch_control",
                                      "airplanep_goto"};
constexpr int kTypeCount = 10;

float wrap(float a) { return a > 180.0f ? a - 360.0f : a; }
float clamp01(float v) { return v > 1.0f ? 1.0f : v < 0.0f ? 0.0f : v; }
float clampTo(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
void filterTo(float& v, float x, float c) { v = c * x + (1.0f - c) * v; }

// Height hold gains: throttle per metre below the held height, throttle per m/s of climb, and
// the trim's integration per metre-second. A rotor answers the throttle at once; an aeroplane's
// throttle moves its speed first and its height only much later (an integrated trim sets off a
// slow oscillation of tens of metres), so its height error goes to the elevator command
// (degrees of flight-path pitch per metre) and its throttle only damps the climb.
struct HoldGains {
  float height, climb, trim;
};
constexpr HoldGains kRotorHold{0.03f, 0.02f, 0.01f};
constexpr HoldGains kWingHold{0.0f, 0.25f, 0.0f};
constexpr float kHoldErrorLimit = 20.0f;
constexpr float kHoldSettledClimb = 0.2f;  // m/s: the climb or sink has stopped
constexpr float kHoldSettleRate = 0.05f;   // trim per metre climbed while levelling off
constexpr float kHoldPitchGain = 0.3f, kHoldPitchLimit = 5.0f;

/// The pitch of the flight path: negative while climbing, like a nose-up Euler pitch.
float flightPathPitch(const Vector3& v, float eulerPitch) {
  if (!(v.magnitude() > 0.0f)) return eulerPitch;
  const float a = Vector3::Angle({v.x, 0.0f, v.z}, v);
  return v.y > 0.0f ? -a : a;
}
}  // namespace

const char* GAircraftController::fromType(TAircraftControllerType t) {
  const int i = static_cast<int>(t);
  return i >= 0 && i < kTypeCount ? kTypeNames[i] : "bypass";
}

bool GAircraftController::toType(std::string_view name, TAircraftControllerType& out) {
  for (int i = 0; i < kTypeCount; ++i)
    if (name == kTypeNames[i]) {
      out = static_cast<TAircraftControllerType>(i);
      return true;
    }
  return false;
}

void GAircraftController::describe(engine::ClassBuilder<GAircraftController>& c) {
  std::vector<std::pair<std::string, int>> types;
  for (int i = 0; i < kTypeCount; ++i) types.emplace_back(kTypeNames[i], i);
  c.field("type", &GAircraftController::type, types);
  c.field("targetNode", &GAircraftController::targetNode);
  c.field("pitchLimit", &GAircraftController::pitchLimit);
  c.field("pitchMultiplier", &GAircraftController::pitchMultiplier);
  c.field("yawLimit", &GAircraftController::yawLimit);
  c.field("yawMultiplier", &GAircraftController::yawMultiplier);
  c.field("rollLimit", &GAircraftController::rollLimit);
  c.field("rollMultiplier", &GAircraftController::rollMultiplier);
}

void GAircraftController::Start() {
  aircraft_.reset(getComponent<GAircraft>());
  target_.reset(scene().findNode(targetNode));
}

void GAircraftController::FixedUpdate() {
  // Without an aircraft on its node the schemes have nothing to read or write.
  if (GAircraft* a = aircraft_.get()) step(*a);
}

void GAircraftController::headingHold(float h, float k) {
  float& H = auto_rudder_target;
  if (H < h - 180.0f) H += 360.0f;
  if (H > h + 180.0f) H -= 360.0f;
  H = k * H + (1.0f - k) * h;
}

void GAircraftController::heightHold(const GAircraft& a, float y, float vy, bool pilotClimbs, bool rotor) {
  // The height to hold is where the pilot leaves it: after the pilot's own throttle moves (or,
  // in an aeroplane, while the pilot holds the elevator off centre) it follows the aircraft until
  // the climb or sink has stopped, and stays put from then on. A lagging target (closing 1 % a
  // step) would only damp climbs and sinks and let the height drift, and a proportional command
  // alone would hold it off by whatever the trim throttle needs: the trim is integrated.
  float& A = auto_throttle_target;
  const float pilot = a.inputThrottle_internal;
  if (!engaged_ || std::fabs(pilot - lastPilotThrottle_) > 1e-5f || pilotClimbs) settling_ = true;
  const float dt = engine::Time::fixedDeltaTime();
  if (settling_) {
    // The trim is walked against the climb or sink until it stops.
    A = y;
    holdTrim_ = clamp01(holdTrim_ - kHoldSettleRate * vy * dt);
    settling_ = std::fabs(vy) >= kHoldSettledClimb;
  }
  lastPilotThrottle_ = pilot;
  const float e = clampTo(A - y, -kHoldErrorLimit, kHoldErrorLimit);
  const HoldGains& g = rotor ? kRotorHold : kWingHold;
  holdTrim_ = clamp01(holdTrim_ + g.trim * e * dt);
  auto_throttle = clamp01(holdTrim_ + g.height * e - g.climb * vy);
}

void GAircraftController::filterCommands(bool first) {
  // Filters that started from 0 would kick a scheme that engages in flight: full down elevator
  // and half left aileron for the first seconds. They start at the first commands instead.
  if (first) {
    auto_ailerons_filtered = auto_ailerons, auto_elevator_filtered = auto_elevator;
    auto_rudder_filtered = auto_rudder, auto_throttle_filtered = auto_throttle;
    return;
  }
  filterTo(auto_ailerons_filtered, auto_ailerons, auto_ailerons_filter_coeficient);
  filterTo(auto_elevator_filtered, auto_elevator, auto_elevator_filter_coeficient);
  filterTo(auto_rudder_filtered, auto_rudder, auto_rudder_filter_coeficient);
  filterTo(auto_throttle_filtered, auto_throttle, auto_throttle_filter_coeficient);
}

void GAircraftController::targetAngles(const Vector3& d, float& elevation, float& bearing) const {
  const engine::Transform& t = transform();
  const Vector3 f = t.forward(), r = t.right();
  const Vector3 flat{d.x, 0.0f, d.z};
  elevation = Vector3::Angle(flat, d);
  if (!(d.y > 0.0f)) elevation = -elevation;
  bearing = Vector3::Angle({f.x, 0.0f, f.z}, flat);
  if (!(Vector3::Dot(flat, {r.x, 0.0f, r.z}) > 0.0f)) bearing = -bearing;
}

void GAircraftController::pointerRollPitch(GAircraft& a, float mx, float my, float q, float p) {
  const float r = clampTo(wrap(q + 420.0f * mx), -15.0f, 15.0f);
  auto_ailerons = 0.5f + 0.25f * r / 15.0f;
  filterTo(auto_ailerons_filtered, auto_ailerons, auto_ailerons_filter_coeficient);
  a.inputAilerons_internal = 0.5f * a.inputAilerons_internal + 0.5f * auto_ailerons_filtered;
  if (a.globalDebugNodes && a.globalDebugMore) {
    // The scheme's own trace, a debugging aid: written with the kit's other diagnostics only.
    char line[160];
    std::snprintf(line, sizeof line, "%g // %g // %g // %g", a.inputAilerons_internal, auto_ailerons, r, q);
    engine::Log::info(line);
  }
  const float s = clampTo(wrap(p + 280.0f * my), -45.0f, 45.0f);
  auto_elevator = 0.75f + 0.75f * s / 45.0f;
  filterTo(auto_elevator_filtered, auto_elevator, auto_elevator_filter_coeficient);
  a.inputElevator_internal = 0.5f * a.inputElevator_internal + 0.5f * auto_elevator_filtered;
}

void GAircraftController::step(GAircraft& a) {
  const float ail = a.inputAilerons_output, elev = a.inputElevator_output, rud = a.inputRudder_output,
              thr = a.inputThrottle_output;
  const engine::Transform& t = transform();
  const Vector3 pos = t.position();
  const Vector3 euler = t.eulerAngles();
  const engine::Rigidbody* rb = a.rigidbody();
  const Vector3 v = rb ? rb->velocity() : Vector3::zero();
  const float y = pos.y;
  const float W = static_cast<float>(engine::Input::screenWidth()), H = static_cast<float>(engine::Input::screenHeight());
  const engine::Vector2 pointer = engine::Input::mousePosition();
  epsilon_ = beta_ = 0.0f;
  p_ = h_ = q_ = 0.0f;
  engine::Node* tgt = target_.get();
  // A scheme that is switched on (or changed) starts afresh: its filters and its held height.
  const bool first = !engaged_ || type != lastType_;
  if (first) engaged_ = false;
  lastType_ = type;

  switch (type) {
    case Type::helicopter_autolevel: {
      p_ = wrap(euler.x), h_ = wrap(euler.y), q_ = wrap(euler.z);
      headingHold(h_, 0.9f);
      heightHold(a, y, v.y, false, true);
      auto_ailerons = clamp01(0.5f + 0.01f * q_);
      auto_elevator = clamp01(0.5f + 0.01f * p_);
      auto_rudder = clamp01(0.5f + 0.4f * (auto_rudder_target - h_));
      const float ca = 0.8f * ail + 0.2f * auto_ailerons, ce = 0.8f * elev + 0.2f * auto_elevator,
                  cr = 0.8f * rud + 0.2f * auto_rudder;
      GPivot::setAnyPivot("cailerons", ca);
      GPivot::setAnyPivot("celevator", ce);
      GPivot::setAnyPivot("crudder", cr);
      GPivot::setAnyPivot("cthrottle", 0.6f * thr + 0.4f * auto_throttle);
      a.inputAilerons_internal = ca;
      a.inputElevator_internal = ce;
      a.inputRudder_internal = cr;
      a.inputThrottle_output = 0.6f * (thr + a.inputThrottle_internal + a.kThrottle_aft) + 0.4f * auto_throttle;
      break;
    }
    case Type::airplane_autolevel: {
      p_ = wrap(flightPathPitch(v, euler.x)), h_ = wrap(euler.y), q_ = wrap(euler.z);
      headingHold(h_, 0.99f);
      heightHold(a, y, v.y, std::fabs(elev - 0.5f) > 0.05f, false);
      // The height error enters the elevator command beside the flight-path pitch, above the
      // held height as a sink does. In the kit's force model a raised elevator mostly adds drag:
      // the aircraft slows and sinks, so this is the sign that holds a height (found in flight;
      // the other sign climbs away). The throttle alone moves the speed more than the height.
      const float aim = clampTo(kHoldPitchGain * (y - auto_throttle_target), -kHoldPitchLimit, kHoldPitchLimit);
      auto_ailerons = clamp01(0.5f + 0.01f * q_);
      auto_elevator = clamp01(0.65f + 0.1f * (p_ + aim));
      auto_rudder = clamp01(0.5f + 0.1f * (auto_rudder_target - h_));
      filterCommands(first);
      GPivot::setAnyPivot("cailerons", 0.8f * ail + 0.2f * auto_ailerons_filtered);
      GPivot::setAnyPivot("celevator", 0.7f * auto_elevator_filtered + 0.3f * elev);
      GPivot::setAnyPivot("crudder", rud);
      GPivot::setAnyPivot("cthrottle", 0.4f * auto_throttle_filtered + 0.6f * thr);
      break;
    }
    case Type::airplane_goto:
    case Type::airplaned_goto:
    case Type::airplanep_goto: {
      if (!tgt) break;
      targetAngles(tgt->transform().position() - pos, epsilon_, beta_);
      p_ = flightPathPitch(v, euler.x);
      p_ = wrap(p_ + pitchMultiplier * clampTo(epsilon_, -pitchLimit, pitchLimit));
      h_ = wrap(euler.y);
      q_ = wrap(euler.z) + yawMultiplier * clampTo(beta_, -yawLimit, yawLimit);
      headingHold(h_, 0.99f);
      heightHold(a, y, v.y, true, false);  // the target, not a held height, sets the climb
      auto_ailerons = clamp01(0.5f + 0.01f * (rollLimit / 45.0f) * q_);
      auto_elevator = clamp01(0.65f + 0.1f * p_);
      auto_rudder = clamp01(0.5f + 0.1f * (auto_rudder_target - h_));
      filterCommands(first);
      if (type != Type::airplaned_goto) {
        const float ca = 0.8f * ail + 0.2f * auto_ailerons_filtered, ce = 0.7f * auto_elevator_filtered + 0.3f * elev;
        GPivot::setAnyPivot("cailerons", ca);
        GPivot::setAnyPivot("celevator", ce);
        GPivot::setAnyPivot("crudder", rud);
        GPivot::setAnyPivot("cthrottle", 1.0f);
        a.inputThrottle_output = 1.0f;
        if (type == Type::airplanep_goto) {
          a.inputAilerons_output = ca;
          a.inputElevator_output = ce;
          a.inputRudder_output = rud;
        }
      }
      const bool slow = a.speed <= 100.0f;
      a.inputGears_internal_enabled = slow;
      a.inputFlaps_internal_enabled = slow;
      break;
    }
    case Type::airplane2_goto: {
      if (!tgt) break;
      targetAngles(tgt->transform().position() - pos, epsilon_, beta_);
      p_ = euler.x, h_ = euler.y, q_ = euler.z;
      const float mx = clampTo(1.5f * (pointer.x - W / 2.0f) / W, -0.12f, 0.12f);
      const float my = clampTo(1.5f * (pointer.y - H / 2.0f) / H, -0.3f, 0.3f);
      pointerRollPitch(a, mx, my, q_, p_);
      a.inputRudder_internal = 0.5f * a.inputRudder_internal + 0.5f * (0.5f + 1.2f * mx);
      break;
    }
    case Type::airplaned: {
      const float ax = clampTo(2.0f * (pointer.x - W / 2.0f) / W, -0.15f, 0.15f);
      const float ay = clampTo(2.0f * (pointer.y - H / 2.0f) / H, -0.5f, 0.5f);
      a.inputElevator_internal = 0.5f * a.inputElevator_internal + 0.5f * (ay + 0.5f);
      a.inputAilerons_internal = 0.5f * a.inputAilerons_internal + 0.5f * (ax + 0.5f);
      a.inputThrottle_output = engine::Input::getMouseButton(0) ? 1.0f : 0.0f;
      break;
    }
    case Type::airplane_fast_autolevel: {
      targetAngles(tgt ? tgt->transform().position() - pos : -pos, epsilon_, beta_);
      p_ = euler.x, h_ = euler.y, q_ = euler.z;
      pointerRollPitch(a, 0.0f, 0.0f, q_, p_);
      a.inputRudder_internal = 0.5f * a.inputRudder_internal + 0.25f;
      break;
    }
    case Type::basic_touch_control: {
      const float ax = clampTo(2.0f * (pointer.x - W / 2.0f) / W, -0.5f, 0.5f);
      const float ay = clampTo(4.0f * (pointer.y - H / 2.0f) / H, -0.5f, 0.5f);
      a.inputElevator_output = 0.5f * a.inputElevator_output + 0.5f * (ay + 0.5f);
      a.inputAilerons_output = 0.5f * a.inputAilerons_output + 0.5f * (ax + 0.5f);
      a.inputThrottle_output = engine::Input::getMouseButton(0) ? 1.0f : 0.0f;
      break;
    }
    default:
      GPivot::setAnyPivot("cailerons", ail);
      GPivot::setAnyPivot("celevator", elev);
      GPivot::setAnyPivot("crudder", rud);
      GPivot::setAnyPivot("cthrottle", thr);
      break;
  }
  engaged_ = true;
}

std::string GAircraftController::statusLine() const {
  char line[400];
  std::snprintf(line, sizeof line,
                "AUTOPILOT / AUTOLEVEL / this module is still in alpha state, use with caution!: (%g, %g) "
                "(%.1f, %.1f, %.1f) -- %g, %g; %g == %g",
                beta_ + 0.0f, epsilon_ + 0.0f, p_ + 0.0f, h_ + 0.0f, q_ + 0.0f, auto_ailerons, auto_elevator,
                auto_rudder_target, h_ + 0.0f);  // + 0 prints a negative zero as 0
  return line;
}

ENGINE_REGISTER_COMPONENT(GAircraftController)

}  // namespace kit
