#include "kit/controls/GAircraftController.h"

#include <algorithm>
#include <cstdio>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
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

void GAircraftController::heightHold(float y) {
  float& A = auto_throttle_target;
  A = 0.99f * A + 0.01f * y;
  auto_throttle = clampTo(0.4f * (A - y), 0.2f, 0.8f);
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

  switch (type) {
    case Type::helicopter_autolevel: {
      p_ = wrap(euler.x), h_ = wrap(euler.y), q_ = wrap(euler.z);
      headingHold(h_, 0.9f);
      heightHold(y);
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
      heightHold(y);
      auto_ailerons = clamp01(0.5f + 0.01f * q_);
      auto_elevator = clamp01(0.65f + 0.1f * p_);
      auto_rudder = clamp01(0.5f + 0.1f * (auto_rudder_target - h_));
      filterTo(auto_ailerons_filtered, auto_ailerons, auto_ailerons_filter_coeficient);
      filterTo(auto_elevator_filtered, auto_elevator, auto_elevator_filter_coeficient);
      filterTo(auto_rudder_filtered, auto_rudder, auto_rudder_filter_coeficient);
      filterTo(auto_throttle_filtered, auto_throttle, auto_throttle_filter_coeficient);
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
      heightHold(y);
      auto_ailerons = clamp01(0.5f + 0.01f * (rollLimit / 45.0f) * q_);
      auto_elevator = clamp01(0.65f + 0.1f * p_);
      auto_rudder = clamp01(0.5f + 0.1f * (auto_rudder_target - h_));
      filterTo(auto_ailerons_filtered, auto_ailerons, auto_ailerons_filter_coeficient);
      filterTo(auto_elevator_filtered, auto_elevator, auto_elevator_filter_coeficient);
      filterTo(auto_rudder_filtered, auto_rudder, auto_rudder_filter_coeficient);
      filterTo(auto_throttle_filtered, auto_throttle, auto_throttle_filter_coeficient);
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
