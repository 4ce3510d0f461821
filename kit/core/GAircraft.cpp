/*
 * Runs one aircraft from assembly through each physics step: it turns the node tree into part
 * lists and a body box, then drives the stages in a fixed order. The start sequence bounds the
 * settings, discovers the parts in two passes and calls the stages' start hooks, and the step
 * relies on what these left behind. FixedUpdate settles pause and placement first, samples the
 * body's velocity, then lets the stages pass their results on through shared members. A placement
 * raises a class-wide drop flag, which the step clock carries to the other aircraft stepped in the
 * same physics step. Wind and vibration answers are kept for the length of one step.
 */
#include "kit/core/GAircraft.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "kit/aero/GWindBasic.h"

namespace kit {

engine::Ref<GAircraft> GAircraft::singleton;
float GAircraft::globalVolume = 1.0f;
bool GAircraft::GAircraftDropPointVelocity = false;
bool GAircraft::isSimulationPaused = false;
bool GAircraft::isPhysicsPaused = false;
AssemblyTrace* GAircraft::assemblyTrace = nullptr;
// A null clock matches no running clock, so inDropStep answers false until a step has been noted.
const engine::Clock* GAircraft::dropClock_ = nullptr;
long long GAircraft::dropStep_ = -1;

void GAircraft::resetStatics() {
  singleton.reset();
  globalVolume = 1.0f;
  GAircraftDropPointVelocity = false;
  isSimulationPaused = false;
  isPhysicsPaused = false;
  assemblyTrace = nullptr;
  dropClock_ = nullptr;
  dropStep_ = -1;
}

// Both the clock's address and its count must match, so equal counts on two clocks are not
// confused. If one aircraft notes step 12 and clears the flag, another stepped later in step 12
// still gets true here, and in step 13 the answer is false again.
bool GAircraft::inDropStep() {
  const engine::Clock& c = engine::Time::clock();
  return c.inFixedStep && &c == dropClock_ && c.fixedStepCount == dropStep_;
}

void GAircraft::noteDropStep() {
  const engine::Clock& c = engine::Time::clock();
  if (!c.inFixedStep) return;  // a step run by hand outside the physics clock belongs to no step
  dropClock_ = &c;
  dropStep_ = c.fixedStepCount;
}

GAircraft::GAircraft()
    : calcXScale_xp(0.5f, 0.0f, 0.0f),
      calcXScale_xn(-0.5f, 0.0f, 0.0f),
      calcYScale_yp(0.0f, 0.5f, 0.0f),
      calcYScale_yn(0.0f, -0.5f, 0.0f),
      calcZScale_zp(0.0f, 0.0f, 0.5f),
      calcZScale_zn(0.0f, 0.0f, -0.5f) {}

void GAircraft::describe(engine::ClassBuilder<GAircraft>& c) {
  c.field("globalRenderPhysicSurfaces", &GAircraft::globalRenderPhysicSurfaces);
  c.field("globalRenderForceVectors", &GAircraft::globalRenderForceVectors);
  c.field("globalApplyForceVectors", &GAircraft::globalApplyForceVectors);
  c.field("height", &GAircraft::height);
  c.field("globalSimulationScale", &GAircraft::globalSimulationScale);
  c.field("globalDebugNodes", &GAircraft::globalDebugNodes);
  c.field("globalDebugMore", &GAircraft::globalDebugMore);
  c.field("initializeLineRenderers", &GAircraft::initializeLineRenderers);
  c.field("simulationFirstFrames", &GAircraft::simulationFirstFrames);
  c.field("kineticsInertiaTensor", &GAircraft::kineticsInertiaTensor);
  c.field("kineticsInertiaTensorScale", &GAircraft::kineticsInertiaTensorScale);
  c.field("kineticsMassRedistribution", &GAircraft::kineticsMassRedistribution);
  c.field("ignoreCrashUntil", &GAircraft::ignoreCrashUntil);
  c.field("isCrashed", &GAircraft::isCrashed);
  c.field("crashType", &GAircraft::crashType, {{"none", 0}, {"airplane", 1}, {"helicopter", 2}});
  c.field("crashAccelerationFlippedThreshold", &GAircraft::crashAccelerationFlippedThreshold);
  c.field("crashAcceleration1Threshold", &GAircraft::crashAcceleration1Threshold);
  c.field("crashAcceleration1HoldTime", &GAircraft::crashAcceleration1HoldTime);
  c.field("crashAcceleration2Threshold", &GAircraft::crashAcceleration2Threshold);
  c.field("crashAcceleration2HoldTime", &GAircraft::crashAcceleration2HoldTime);
  c.field("inputThrottleNitroSoundNodeName", &GAircraft::inputThrottleNitroSoundNodeName);
  describeLiftnDrag(c);
  describeInput(c);
  describePivots(c);
  c.method("Restart", &GAircraft::Restart);
  c.method("ignore_check_simulation_broken", &GAircraft::ignore_check_simulation_broken);
}

engine::Rigidbody* GAircraft::rigidbody() const {
  // Looked up once and kept: the stages ask for it several times a step.
  if (!body_) body_.reset(getComponent<engine::Rigidbody>());
  return body_.get();
}

// Numbers a file gave that would drive the body to infinity: each is brought into range at start,
// with a log line that the inspector shows as a note.
void GAircraft::boundSettings() {
  // Start and Restart share this path, so the notes are emptied first and tell of the latest start
  // alone.
  settingNotes.clear();
  auto note = [&](std::string text) {
    engine::Log::warning("GAircraft on " + node().path() + ": " + text);
    settingNotes.push_back(std::move(text));
  };
  // Written as a negated range test because comparisons with NaN are false: NaN fails the inner
  // test and is replaced too. Zero must not get through, since the scale lookups divide by this
  // value.
  if (!(globalSimulationScale >= kMinSimulationScale && globalSimulationScale <= kMaxSimulationScale)) {
    note("globalSimulationScale " + floatText(globalSimulationScale) +
         " is outside 0.001 to 1000 world units per metre; using 1");
    globalSimulationScale = 1.0f;
  }
  // The kit's filters weigh the new value by f and the old by 1 - f: outside 0..1 they grow.
  struct Filter {
    const char* name;
    float* value;
    float fallback;
  };
  // With f = 2.5 the old value would be weighed by -1.5, so an error would flip its sign and grow
  // by half on each step; clamping gives 1 instead.
  for (const Filter& f : {Filter{"kineticsDragFilter", &kineticsDragFilter, 1.0f},
                          Filter{"kineticsLiftFilter", &kineticsLiftFilter, 1.0f},
                          Filter{"kineticsAngularVelocityFilter", &kineticsAngularVelocityFilter, 1.0f},
                          Filter{"kineticsSurfaceDeltaFilter", &kineticsSurfaceDeltaFilter, 0.0f},
                          Filter{"speed_filter", &speed_filter, 0.05f}}) {
    if (*f.value >= 0.0f && *f.value <= 1.0f) continue;
    // std::clamp hands NaN back unchanged, hence the separate fallback. Infinities do clamp, to 0
    // or 1.
    const float used = std::isnan(*f.value) ? f.fallback : std::clamp(*f.value, 0.0f, 1.0f);
    note(std::string(f.name) + " " + floatText(*f.value) + " is outside 0 to 1; using " + floatText(used));
    *f.value = used;
  }
}

void GAircraft::Start() { runStartSequence(); }

void GAircraft::Restart() { runStartSequence(); }

// The order matters: settings are bounded before anything is measured with them, the first pass
// fills the lists and the box, the box is finished before the second pass, and the start hooks
// come after discovery. Without a rigid body it stops early, and the lists of an earlier start
// stay as they were.
void GAircraft::runStartSequence() {
  initializeLineRenderersHold = initializeLineRenderers;
  engine::Rigidbody* rb = rigidbody();
  if (!rb) {
    engine::Log::error("GAircraft needs to be attached to a RigidBody!");
    assembled_ = false;
    return;
  }
  if (!singleton) singleton.reset(this);

  // Cleared before the lookup, so that a restart which no longer finds the node does not keep the
  // old source.
  nitroSound.reset();
  if (engine::Node* n = scene().findNode(inputThrottleNitroSoundNodeName))
    nitroSound.reset(n->getComponent<engine::AudioSource>());

  tmp_lineRenderer_material = engine::LineMaterial{"", "Particles/Additive", {1.0f, 1.0f}, engine::Color::white()};
  boundSettings();

  center = rb->centerOfMass();
  // The speed measurement starts from here; otherwise the first step would count the distance from
  // a stale position as travel.
  speed_lastPosition = transform().position();

  // The box starts inside out, so that the first point added becomes both its minimum and its
  // maximum.
  body_min_x = body_min_y = body_min_z = 1000000000.0f;
  body_max_x = body_max_y = body_max_z = -1000000000.0f;

  log("GAircraft: looking for the airplane parts...");
  FindNodes(node(), 0);
  SortCameras();

  // With no surface found the box would still be inside out at a thousand million metres, so it
  // collapses onto the local origin.
  if (surfaces_count + labeled_surfaces_count == 0)
    body_min_x = body_max_x = body_min_y = body_max_y = body_min_z = body_max_z = 0.0f;
  // Keeps a flat box from having zero thickness: if all surfaces lie at y = 0.2, body_max_y
  // becomes 0.2001.
  auto widen = [](float lo, float& hi) {
    if (std::fabs(hi - lo) < 0.0001f) hi = lo + 0.0001f;
  };
  widen(body_min_x, body_max_x);
  widen(body_min_y, body_max_y);
  widen(body_min_z, body_max_z);
  body_center = {(body_min_x + body_max_x) / 2.0f, (body_min_y + body_max_y) / 2.0f, (body_min_z + body_max_z) / 2.0f};
  // A box of 10 by 2 by 8 m gives a radius of 5 m, half its longest side and not half its
  // diagonal.
  body_radius = std::fmax(0.0f, std::fmax((body_max_x - body_min_x) / 2.0f,
                                          std::fmax((body_max_y - body_min_y) / 2.0f, (body_max_z - body_min_z) / 2.0f)));

  FindNodes2ndPass(node(), 0);
  log("GAircraft: found " + std::to_string(surfaces_count + labeled_surfaces_count) + " surfaces, " +
      std::to_string(surfacepivots_count + labeled_surfacepivots_count) + " pivots and " +
      std::to_string(surfacedrives_count + labeled_surfacedrives_count) + " drives.");

  StartKinetics();
  StartInput();
  StartDrives();
  StartLiftnDrag();
  StartPivots();
  StartTrails();
  collectStepLines();
  // Set last, so assembled() does not turn true on a first start until the hooks have run.
  assembled_ = true;
}

void GAircraft::FixedUpdate() {
  stepPrefetch.stepping();
  // A paused step returns before the countdown below, so the initial steps are not used up, and a
  // drop flag raised meanwhile stays up for a step that does run.
  if (checkPausedStatus()) {
    if (engine::AudioSource* s = nitroSound.get()) s->volume = 0.0f;
    return;
  }
  // The multiplier rests at 1, which is silence; 1.4 plays at volume 0.4.
  if (engine::AudioSource* s = nitroSound.get()) s->volume = kThrottle_ntr_multiplier - 1.0f;

  // With the default count of 1, the first step lowers it to 0 and runs as a drop step without
  // forces. The second step finds 0, marks the first frames complete and lets forces act.
  if (simulationFirstFrames <= 0) {
    simulationFirstFrames_complete = true;
  } else {
    --simulationFirstFrames;
    GAircraftDropPointVelocity = true;
  }
  // An aircraft stepped earlier in this physics step may already have cleared the flag, so the
  // noted step is asked as well.
  if (inDropStep()) GAircraftDropPointVelocity = true;

  engine::Rigidbody* rb = rigidbody();
  if (!rb) return;

  // Both samples are zeroed together, so their difference shows no acceleration in a step that has
  // no motion history.
  if (GAircraftDropPointVelocity) {
    rigidbodyVelocity = engine::Vector3::zero();
    rigidbodyVelocity_lastValue = engine::Vector3::zero();
  } else {
    rigidbodyVelocity = rb->velocity();
  }
  // A crash of the helicopter type switches the forces off, while one of the airplane type leaves
  // them on.
  simulationForcesActive = simulationFirstFrames_complete && !(isCrashed && crashType == TCrashType::helicopter);

  stepAir_.stepping = true;
  // Last step's answers must not serve this one, so each is asked for again on first use.
  stepAir_.windKnown = stepAir_.vibrationKnown = false;
  ProcessKinetics();
  ProcessInput();
  ProcessDrives();
  ProcessLiftnDrag();
  ProcessPivots();
  ProcessTrails();
  stepAir_ = {};  // a stage run on its own asks afresh
  checkBreakOnFixedUpdate();

  // The step must be noted before the flag is cleared, or aircraft stepped later in it would miss
  // the placement.
  if (GAircraftDropPointVelocity) noteDropStep();
  GAircraftDropPointVelocity = false;
  // Stored after the stages and the crash check, which until then can still compare this step's
  // velocity with the previous one.
  rigidbodyVelocity_lastValue = rigidbodyVelocity;
}

// Reached when stepWind has no kept answer for exactly this point. One point is remembered at a
// time, so asking at a second point replaces the first.
engine::Vector3 GAircraft::askWind(const engine::Vector3& at) {
  // Kept only for the same point and a wind that cannot change within the step (a custom wind
  // source might); the first ask also advances the blow, as it always did.
  const engine::Vector3 w = GWindBasic::windAt(at);
  if (stepAir_.stepping && GWindBasic::steadyWithinAStep()) {
    stepAir_.windKnown = true;
    stepAir_.windAt = at;
    stepAir_.wind = w;
  }
  return w;
}

engine::Vector3 GAircraft::askVibration() {
  // Refreshed at most once per step of real time, and nothing in a step sets it.
  const engine::Vector3 v = vibrationGet();
  if (stepAir_.stepping) {
    stepAir_.vibrationKnown = true;
    stepAir_.vibration = v;
  }
  return v;
}

void GAircraft::Update() {
  stepPrefetch.framing();
  if (!checkPausedStatus()) ProcessLiftnDrag_in_update();
}

// Returns true when this aircraft's work is to be skipped, and also performs the freeze and the
// release. Both FixedUpdate and Update call it, so a change of the pause flags takes effect in
// whichever runs first. wasPaused makes each change happen once: the body is made kinematic on
// entering the pause and released on leaving it.
bool GAircraft::checkPausedStatus() {
  engine::Rigidbody* rb = rigidbody();
  if (wasPaused) {
    if (!isPhysicsPaused && rb) {
      rb->setIsKinematic(false);
      wasPaused = false;
      // Unfreezing restarts the body at rest; against the last sample from before the pause that
      // would read as an impact, so the resuming step is not crash-checked.
      ignoreCrashUntil = engine::Time::realtimeSinceStartup();
    } else {
      return true;
    }
  } else if (isPhysicsPaused && rb) {
    rb->setIsKinematic(true);
    wasPaused = true;
    ignoreCrashUntil = engine::Time::realtimeSinceStartup();
    return true;
  }
  if (isSimulationPaused || isPhysicsPaused) ignoreCrashUntil = engine::Time::realtimeSinceStartup();
  // A body just released also arrives here, so an aircraft leaving the physics pause still stands
  // idle while the simulation pause is on.
  return isSimulationPaused;
}

void GAircraft::ignore_check_simulation_broken() { ignoreCrashUntil = engine::Time::realtimeSinceStartup() + 1.0f; }

// ---- Placement ------------------------------------------------------------------------------

bool GAircraft::placeAt(const engine::Vector3& position, const engine::Vector3& eulerAngles, bool applySpeed,
                        float newSpeed, bool applyThrottle, float startThrottle) {
  // A non-finite pose, speed or throttle from a script is dropped rather than handed to the body.
  if (position.isFinite() && eulerAngles.isFinite()) {
    // One non-finite component in either vector drops the position and the rotation together, but
    // the speed and throttle below are still applied.
    transform().setPosition(position);
    // The flag is shared by the class, so other aircraft also treat their coming step as one
    // without motion history.
    GAircraftDropPointVelocity = true;
    transform().setRotation(engine::Quaternion::Euler(eulerAngles));
    transform().markPlaced();  // drawn there at once, not swept from where it was
  }
  if (!std::isfinite(newSpeed)) applySpeed = false;
  if (!std::isfinite(startThrottle)) applyThrottle = false;
  if (applySpeed) {
    if (engine::Rigidbody* rb = rigidbody()) {
      if (rb->isKinematic()) rb->setIsKinematic(false);
      // The forward axis is read after the new rotation is set, so the speed points along the new
      // heading; a negative speed moves the aircraft backwards.
      rb->setVelocity(transform().forward() * newSpeed);
      rb->setAngularVelocity(engine::Vector3::zero());
    }
  }
  if (applyThrottle) {
    // Both throttle values and the drives get the same number at once, so no drive has to run up
    // from its earlier state.
    inputThrottle_internal2 = startThrottle;
    inputThrottle_internal = startThrottle;
    SetDrives(startThrottle);
  }
  return true;
}

bool GAircraft::placeAt(engine::Node* reference, bool applySpeed, float newSpeed, bool applyThrottle,
                        float startThrottle) {
  // A null reference changes nothing, speed and throttle included, and still returns true.
  if (!reference) return true;
  return placeAt(reference->transform().position(), reference->transform().eulerAngles(), applySpeed, newSpeed,
                 applyThrottle, startThrottle);
}

bool GAircraft::placeAt(const engine::Vector3& position, const engine::Vector3& eulerAngles, bool applySpeed,
                        float newSpeed) {
  return placeAt(position, eulerAngles, applySpeed, newSpeed, false, 0.0f);
}

bool GAircraft::placeAt(engine::Node* reference, bool applySpeed, float newSpeed) {
  return placeAt(reference, applySpeed, newSpeed, false, 0.0f);
}

bool GAircraft::placeAt(const engine::Vector3& position, const engine::Vector3& eulerAngles, bool applySpeed,
                        float newSpeed, bool applyThrottle) {
  // The throttle defaults to 0 here, so passing applyThrottle as true closes it.
  return placeAt(position, eulerAngles, applySpeed, newSpeed, applyThrottle, 0.0f);
}

bool GAircraft::placeAt(engine::Node* reference, bool applySpeed, float newSpeed, bool applyThrottle) {
  return placeAt(reference, applySpeed, newSpeed, applyThrottle, 0.0f);
}

bool GAircraft::placeAt(const engine::Vector3& position, const engine::Vector3& eulerAngles, bool applySpeed,
                        bool applyThrottle, float startThrottle) {
  // The speed passed on is 0, so applySpeed as true brings the body to rest.
  return placeAt(position, eulerAngles, applySpeed, 0.0f, applyThrottle, startThrottle);
}

bool GAircraft::placeAt(engine::Node* reference, bool applySpeed, bool applyThrottle, float startThrottle) {
  return placeAt(reference, applySpeed, 0.0f, applyThrottle, startThrottle);
}

bool GAircraft::placeAt(const engine::Vector3& position, const engine::Vector3& eulerAngles, float newSpeed,
                        float startThrottle) {
  // These short forms have no switches, so the values themselves decide. A throttle outside 0 to
  // 1, such as -1, leaves the throttle alone, and a speed within 0.01 of zero leaves the velocity
  // alone: a newSpeed of 0 does not stop the aircraft.
  bool applyThrottle = startThrottle >= 0.0f && startThrottle <= 1.0f;
  return placeAt(position, eulerAngles, std::fabs(newSpeed) > 0.01f, newSpeed, applyThrottle,
                 applyThrottle ? startThrottle : 0.0f);
}

bool GAircraft::placeAt(engine::Node* reference, float newSpeed, float startThrottle) {
  if (!reference) return true;
  return placeAt(reference->transform().position(), reference->transform().eulerAngles(), newSpeed, startThrottle);
}

bool GAircraft::placeAt(const engine::Vector3& position, const engine::Vector3& eulerAngles, float newSpeed) {
  return placeAt(position, eulerAngles, std::fabs(newSpeed) > 0.01f, newSpeed, false, 0.0f);
}

bool GAircraft::placeAt(engine::Node* reference, float newSpeed) {
  if (!reference) return true;
  return placeAt(reference->transform().position(), reference->transform().eulerAngles(), newSpeed);
}

bool GAircraft::placeAt(const engine::Vector3& position, const engine::Vector3& eulerAngles) {
  return placeAt(position, eulerAngles, false, 0.0f, false, 0.0f);
}

bool GAircraft::placeAt(engine::Node* reference) { return placeAt(reference, false, 0.0f, false, 0.0f); }

// ---- Lookups --------------------------------------------------------------------------------

GAircraft* GAircraft::findGAircraft(engine::Node* obj, int maxdeep) {
  // The node is tested before the limit, so maxdeep 0 looks at obj alone, and maxdeep 2 looks at
  // obj, its parent and its grandparent. A null obj gives null.
  for (; obj; obj = obj->parent(), --maxdeep) {
    if (GAircraft* g = obj->getComponent<GAircraft>()) return g;
    if (maxdeep <= 0) break;
  }
  return nullptr;
}

// The probes lie one local unit apart, so their world distance is the node's scale on X with its
// parents' scales included. A node stretched to 3 world units at a simulation scale of 2 gives
// 1.5.
float GAircraft::calcXScale(engine::Node& obj) const {
  const engine::Transform& t = obj.transform();
  return engine::Vector3::Distance(t.transformPoint(calcXScale_xp), t.transformPoint(calcXScale_xn)) /
         globalSimulationScale;
}

float GAircraft::calcYScale(engine::Node& obj) const {
  const engine::Transform& t = obj.transform();
  return engine::Vector3::Distance(t.transformPoint(calcYScale_yp), t.transformPoint(calcYScale_yn)) /
         globalSimulationScale;
}

float GAircraft::calcZScale(engine::Node& obj) const {
  const engine::Transform& t = obj.transform();
  return engine::Vector3::Distance(t.transformPoint(calcZScale_zp), t.transformPoint(calcZScale_zn)) /
         globalSimulationScale;
}

ENGINE_REGISTER_COMPONENT(GAircraft)
ENGINE_REGISTER_COMPONENT(GSurfaceManager)

}  // namespace kit
