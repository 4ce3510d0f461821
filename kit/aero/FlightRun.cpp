/*
 * Flies one aircraft file through a private engine and records a row per step. The run checks its
 * options, builds ground, wind, aircraft, optional controller and camera, and runs one zero-length
 * frame so the aircraft discovers its parts. Only then does it place the aircraft at its height
 * and speed and start stepping. Events such as touchdown and crash are noted during the loop,
 * while guns, trails and crash brakes are read from the final state. Input, wind and aircraft
 * statics are shared by the whole process, so they are reset around the flight and runs must not
 * overlap.
 */
#include "kit/aero/FlightRun.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "kit/aero/GWindBasic.h"
#include "kit/aux/GSGunAux.h"
#include "kit/controls/GAircraftController.h"
#include "kit/controls/GLandingGear.h"
#include "kit/core/AircraftFile.h"
#include "kit/core/GAircraft.h"

namespace kit {

using engine::Vector3;

namespace {

// Expects an angle from 0 to 360: 350 becomes -10, while 180 stays 180.
float wrap180(float deg) { return deg > 180.0f ? deg - 360.0f : deg; }

}  // namespace

/// Notes the aircraft's first contact with the ground.
class FlightRunContact : public engine::Component {
  ENGINE_COMPONENT(FlightRunContact)
 public:
  engine::Node* ground = nullptr;
  bool touched = false;
  void OnCollisionEnter(const engine::Collision& c) override {
    // Contacts with other nodes are ignored. The flag is never cleared, so a bounce does not undo
    // the first touch.
    if (c.node == ground) touched = true;
  }
};
ENGINE_REGISTER_COMPONENT(FlightRunContact)

bool FlightRun::run(const FlightOptions& o, FlightResult& result, std::string& error,
                    const std::function<void(const FlightRow&)>& onRow) {
  // Cleared first, so a result object used again carries nothing over from an earlier flight.
  result = FlightResult{};
  // The negated comparison also rejects NaN, for which every ordered comparison is false.
  if (!(o.seconds >= 0.0) || !std::isfinite(o.seconds) || !std::isfinite(o.speed) || !std::isfinite(o.altitude) ||
      !o.wind.isFinite()) {
    error = "seconds, speed, altitude and wind must be finite numbers (seconds not negative)";
    return false;
  }
  kit::GAircraftController::TAircraftControllerType scheme{};
  // The name is resolved before anything is built, so a misspelt scheme fails without loading the
  // aircraft.
  if (!o.controller.empty() && !GAircraftController::toType(o.controller, scheme)) {
    error = "no control scheme \"" + o.controller + "\" (bypass, helicopter_autolevel, airplane_autolevel, "
            "airplane_goto, airplaned_goto, airplane2_goto, airplaned, airplane_fast_autolevel, basic_touch_control, "
            "airplanep_goto)";
    return false;
  }
  engine::Engine engine;
  // 50 physics steps per second of simulated time.
  engine.clock().fixedDeltaTime = 0.02f;
  engine::Input::reset();
  std::optional<engine::ScriptedInput> input;
  if (o.input) {
    input.emplace(*o.input);
    engine.addModule(&*input);
  }
  // Cleans up on every return path. It is declared after engine and input, so it is destroyed
  // before both: the module is taken out of the engine while the two still exist.
  struct Detach {
    engine::Engine& e;
    std::optional<engine::ScriptedInput>& in;
    ~Detach() {
      if (in) e.removeModule(&*in);
      engine::Input::reset();
    }
  } detach{engine, input};
  GWindBasic::reset();
  GAircraft::resetStatics();
  engine::Scene& scene = engine.scene();

  // Flat ground: a wide static box whose top is y = 0, on the runway layer "AirField" that the
  // default ground-effect mask sees (it leaves out "Default").
  engine::Node* ground = scene.createNode("Ground");
  ground->setLayer(engine::LayerMask::kAirField);
  ground->transform().setPosition({0.0f, -5.0f, 0.0f});
  ground->addComponent<engine::BoxCollider>()->setSize({20000.0f, 10.0f, 20000.0f});

  // A zero wind has no direction to turn a zone towards, so none is made.
  if (o.wind.sqrMagnitude() > 0.0f) {
    engine::Node* w = scene.createNode("Wind");
    w->transform().setRotation(engine::Quaternion::LookRotation(o.wind.normalized()));
    auto* zone = w->addComponent<GWindBasic>();
    const float s = o.wind.magnitude();
    zone->biasSpeed = zone->gust1Speed = zone->gust2Speed = s;  // steady: no gusts
  }

  GAircraft* aircraft = AircraftFile::instantiate(o.file, scene, error);
  if (!aircraft) return false;
  engine::Rigidbody* body = aircraft->rigidbody();
  result.aircraftName = aircraft->node().name();
  auto* contact = aircraft->node().addComponent<FlightRunContact>();
  contact->ground = ground;
  GAircraftController* controller = nullptr;
  if (!o.controller.empty()) {
    // A controller that came with the aircraft file is reused, and one is added only if there is
    // none.
    auto* c = aircraft->node().getComponent<GAircraftController>();
    if (!c) c = aircraft->node().addComponent<GAircraftController>();
    // With a later engage time the flight begins in bypass, and the step loop switches to the
    // scheme.
    c->type = o.engageAt > 0.0 ? GAircraftController::TAircraftControllerType::bypass : scheme;
    controller = c;
    if (o.hasTarget) {
      engine::Node* t = scene.createNode("Target");
      t->transform().setPosition(o.target);
      c->targetNode = "Target";
    }
    result.controller = o.controller;
  }

  // A chase camera for what looks through the main camera (a gun aims at the pointer through it);
  // the pointer rests in the middle of the screen unless the input moves it.
  engine::Node* camera = scene.createNode("FlyCamera", &aircraft->node());
  camera->setTag("MainCamera");
  camera->transform().setLocalPosition({0.0f, 3.0f, -15.0f});
  camera->addComponent<engine::Camera>();
  engine::Input::setMousePosition({static_cast<float>(engine::Input::screenWidth()) / 2.0f,
                                   static_cast<float>(engine::Input::screenHeight()) / 2.0f});

  engine.runFrame(0.0f);  // starts the aircraft: discovery and its start hooks
  // The part counts and lists are filled by discovery, so they must be read after that first
  // frame.
  result.surfaces = aircraft->surfaces_count + aircraft->labeled_surfaces_count;
  std::vector<engine::Collider*> colliders;
  aircraft->node().getComponentsInChildren(colliders);
  result.colliders = static_cast<int>(colliders.size());
  // Cuts the name at its first underscore: "flap_left" gives "flap". With no underscore, find()
  // returns npos and min() keeps the whole name.
  auto shortName = [](const std::string& n) { return n.substr(0, std::min(n.find('_'), n.size())); };
  for (int i = 0; i < aircraft->surfacepivots_count; ++i)
    if (GPivot* p = aircraft->surfacepivots[static_cast<std::size_t>(i)].get())
      result.pivotNames.push_back(shortName(p->node().name()));
  for (int i = 0; i < aircraft->labeled_surfacepivots_count; ++i)
    if (engine::Node* n = aircraft->labeled_surfacepivots[static_cast<std::size_t>(i)].gameObject.get())
      result.pivotNames.push_back(shortName(n->name()));
  // Placed after the start-up frame, so the recorded flight begins from the requested height and
  // speed.
  aircraft->placeAt(Vector3{0.0f, o.altitude, 0.0f}, Vector3{}, true, o.speed);

  const float dt = engine.clock().fixedDeltaTime;
  // Rounded to the nearest whole step, as 0.02 is not exact in floating point: 30 s gives 1500
  // steps. Zero seconds gives no rows, yet the summary below is still filled.
  const long long steps = static_cast<long long>(std::llround(o.seconds / dt));
  result.rows.reserve(static_cast<std::size_t>(steps));
  const double t0 = engine.clock().fixedTime;
  for (long long i = 0; i < steps; ++i) {
    // Tested before the step, so the scheme acts from the first step whose start has reached
    // engageAt; the small tolerance allows for rounding in the clock. The type is written again on
    // every later step, so a change made elsewhere would not last.
    if (controller && engine.clock().fixedTime - t0 + 1e-9 >= o.engageAt) controller->type = scheme;
    // The frame is exactly one fixed step long, which keeps rows and physics steps in pace.
    engine.runFrame(dt);
    FlightRow r;
    r.time = engine.clock().fixedTime - t0;
    r.position = aircraft->transform().position();
    r.velocity = body->velocity();
    r.angularVelocity = body->angularVelocity();
    const Vector3 e = aircraft->transform().eulerAngles();
    r.attitude = {wrap180(e.x), wrap180(e.y), wrap180(e.z)};
    r.speed = r.velocity.magnitude();
    r.stall = aircraft->stall;
    r.lift = aircraft->totalLift.magnitude();
    r.drag = aircraft->totalDrag.magnitude();
    r.ground = aircraft->distanceToGround;
    // Checked before the row is stored or passed to onRow, so neither sees non-finite motion. Rows
    // made earlier stay in the result.
    if (!r.position.isFinite() || !r.velocity.isFinite() || !r.angularVelocity.isFinite()) {
      result.diverged = true;
      error = o.file.string() + ": the aircraft's state stopped being finite numbers at " + std::to_string(r.time) +
              " s; check its masses, sizes and factors (airborne kit inspect)";
      GWindBasic::reset();
      return false;
    }
    const GAircraft& a = *aircraft;
    // Filled by position: the order must match the fields of FlightChannels.
    r.channels = {a.inputElevator_output, a.inputAilerons_output, a.inputRudder_output, a.inputThrottle_output,
                  a.inputGears_output,   a.inputFlaps_output,    a.inputBrakes_output, a.inputTrails_output};
    // The pivot's angle as it last turned, about its own axis.
    auto angleOf = [](const GPivotFields& p) {
      // The rest offset is taken off, so a local angle of 30 with an offset of 10 is recorded as
      // 20. The result is not wrapped.
      const Vector3& e = p.localEulerAngles;
      switch (p.rotationPivotAxis) {
        case GPivotTypes::TAxisOrientation::up: return e.y - p.rotationAroundUpOffset;
        case GPivotTypes::TAxisOrientation::forward: return e.z - p.rotationAroundForwardOffset;
        default: return e.x - p.rotationAroundRightOffset;
      }
    };
    // Component pivots come first, then labelled ones, with missing ones skipped, just as
    // pivotNames was built. Both loops must change together, or the angles no longer line up with
    // the names.
    for (int i = 0; i < a.surfacepivots_count; ++i)
      if (GPivot* p = a.surfacepivots[static_cast<std::size_t>(i)].get()) r.pivots.push_back(angleOf(*p));
    for (int i = 0; i < a.labeled_surfacepivots_count; ++i)
      if (a.labeled_surfacepivots[static_cast<std::size_t>(i)].gameObject)
        r.pivots.push_back(angleOf(a.labeled_surfacepivots[static_cast<std::size_t>(i)]));
    // Only the first crashed step sets the time; the flight goes on after it.
    if (!result.crashed && aircraft->isCrashed) {
      result.crashed = true;
      result.crashTime = r.time;
    }
    result.rows.push_back(r);
    if (onRow) onRow(r);
    // Comes after the row is stored, so with stopAtTouchdown the touchdown step is still the last
    // row.
    if (!result.touchedDown && contact->touched) {
      result.touchedDown = true;
      result.touchdownTime = r.time;
      result.touchdownPosition = r.position;
      result.touchdownSpeed = r.speed;
      if (o.stopAtTouchdown) break;
    }
  }
  std::vector<GSGunAux*> guns;
  aircraft->node().getComponentsInChildren(guns);
  for (const GSGunAux* g : guns) {
    result.shots += g->shots;
    result.hits += g->hits;
  }
  result.guns = static_cast<int>(guns.size());
  // A trail without a line is still listed, with 0 points and length 0. Otherwise the length is
  // the sum of its segments: points (0,0,0), (3,4,0) and (3,4,2) give 5 + 2 = 7 m.
  auto trail = [&](const GTrailFields& t, const engine::Node* n) {
    FlightTrail f;
    f.name = n ? n->name() : std::string();
    if (const engine::LineRenderer* line = t.lineRenderer.get()) {
      f.points = line->positionCount();
      for (int j = 1; j < f.points; ++j) f.length += (line->getPosition(j) - line->getPosition(j - 1)).magnitude();
    }
    result.trails.push_back(f);
  };
  for (int i = 0; i < aircraft->surfacetrails_count; ++i)
    if (GTrail* t = aircraft->surfacetrails[static_cast<std::size_t>(i)].get()) trail(*t, &t->node());
  for (int i = 0; i < aircraft->labeled_surfacetrails_count; ++i) {
    const LabeledSurfaceTrailDesc& t = aircraft->labeled_surfacetrails[static_cast<std::size_t>(i)];
    trail(t, t.gameObject.get());
  }
  if (result.crashed) {
    std::vector<GLandingGear*> wheels;
    aircraft->node().getComponentsInChildren(wheels);
    // A wheel counts when its brake force has reached the size of its crash force, whatever that
    // force's sign: -500 is met by 500. A crash force of 0 is left out, since a wheel with no
    // braking at all would meet it.
    for (const GLandingGear* w : wheels)
      if (w->aircraft() == aircraft && w->brakeForce_unfiltered >= std::fabs(w->brakeBrokenForce) &&
          w->brakeBrokenForce != 0.0f) {
        ++result.crashBrakes;
        result.crashBrakeTorque = std::max(result.crashBrakeTorque, w->brakeForce_unfiltered);
      }
  }
  // The wind state outlives the local engine, so it is cleared for whatever runs next.
  GWindBasic::reset();
  return true;
}

}  // namespace kit
