/*
 * Flies the plane: keys, tilt and stick become a planned steer and climb, the gear level a planned
 * speed, and the real values move toward these plans. FixedUpdate runs that path in order, writes
 * the body's velocity and turns the plane along it; LateUpdate then adds the roll. Collisions and
 * trigger tags switch notices, cameras and tilt steering, and end the level through GameManager
 * and GameLogic. Speed, gear and the runway, take-off and dead flags are static, so they outlive a
 * single plane until resetStatics or the flight code rewrites them.
 */
#include "game/level/PlaneController.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/gui/CanvasUI.h"
#include "engine/gui/ScreenSpace.h"
#include "engine/input/Input.h"
#include "engine/input/TouchStick.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"
#include "game/flow/PrefKeys.h"
#include "game/flow/Settings.h"
#include "game/level/BrakeGUIControl.h"
#include "game/level/GameLogic.h"
#include "game/level/GameManager.h"
#include "game/level/GearGUIControl.h"

namespace game {

using engine::Input;
using engine::KeyCode;
using engine::Vector3;
using State = GameLogic::enumGameState;

ENGINE_REGISTER_COMPONENT(PlaneController)

float PlaneController::speed = 0.0f;
int PlaneController::gearLevel = 0;
bool PlaneController::isAirField = true;
bool PlaneController::isTakeOff = false;
bool PlaneController::dead = false;
float PlaneController::initPlanePosY = 0.03394961f;

namespace {
// The clamp on `t` means a long time step lands on the target and cannot overshoot it.
float lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
std::string gameMode() { return engine::Prefs::getString(PrefKeys::kGameMode); }
}  // namespace

void PlaneController::describe(engine::ClassBuilder<PlaneController>& c) {
  c.field("heightDamping", &PlaneController::heightDamping);
  c.field("steerDamping", &PlaneController::steerDamping);
  c.field("speedDamping", &PlaneController::speedDamping);
  c.field("planeHorRotation", &PlaneController::planeHorRotation);
  c.field("horSens", &PlaneController::horSens);
  c.field("verSens", &PlaneController::verSens);
  c.field("wings", &PlaneController::wings);
  c.field("wingTrail", &PlaneController::wingTrail);
  c.field("ctrl", &PlaneController::ctrl);
  c.asset("engineLowSpeedSound", &PlaneController::engineLowSpeedSound, engine::AssetType::AudioClip);
  c.asset("engineHighSpeedSound", &PlaneController::engineHighSpeedSound, engine::AssetType::AudioClip);
  c.asset("engineFailSound", &PlaneController::engineFailSound, engine::AssetType::AudioClip);
  c.asset("crashSound", &PlaneController::crashSound, engine::AssetType::AudioClip);
  c.field("engineAudioSource", &PlaneController::engineAudioSource);
  c.field("otherAudioSource", &PlaneController::otherAudioSource);
  c.field("UPtext", &PlaneController::UPtext);
  c.field("ringNotify", &PlaneController::ringNotify);
  c.field("SlowSpeedNotify", &PlaneController::SlowSpeedNotify);
  c.field("FinalCam", &PlaneController::FinalCam);
  c.field("CameraMission", &PlaneController::CameraMission);
  c.field("FireParticle", &PlaneController::FireParticle);
  c.field("MedicKit", &PlaneController::MedicKit);
  c.field("WaterParticle", &PlaneController::WaterParticle);
  c.field("SpeedBostButton", &PlaneController::SpeedBostButton);
  c.field("SpeedDownButton", &PlaneController::SpeedDownButton);
  c.field("TiltButtonOn", &PlaneController::TiltButtonOn);
  c.field("TiltButtonOff", &PlaneController::TiltButtonOff);
  c.field("TiltOnCube", &PlaneController::TiltOnCube);
  c.field("TiltOffCube", &PlaneController::TiltOffCube);
  c.field("DamageCube", &PlaneController::DamageCube);
  c.field("DamageButton", &PlaneController::DamageButton);
  c.field("GearArrow", &PlaneController::GearArrow);
  c.method("TiltOn", &PlaneController::TiltOn);
  c.method("TiltOff", &PlaneController::TiltOff);
  c.method("TiltStop", &PlaneController::TiltStop);
  c.method("SpeedboosterUp", &PlaneController::SpeedboosterUp);
  c.method("SpeedboosterDown", &PlaneController::SpeedboosterDown);
  c.method("SpeedBostButtnEnable", &PlaneController::SpeedBostButtnEnable);
  c.method("SpeedBostButtnDisable", &PlaneController::SpeedBostButtnDisable);
  c.method("ResetUp", &PlaneController::ResetUp);
  c.method("HidePanel", &PlaneController::HidePanel);
  c.method("CamMission", &PlaneController::CamMission);
  c.method("ComplteFinal", &PlaneController::ComplteFinal);
  c.method("Calculate", &PlaneController::Calculate);
}

// The values repeat the initializers of the statics above, so a change to one set must be made in
// the other.
void PlaneController::resetStatics() {
  speed = 0.0f;
  gearLevel = 0;
  isAirField = true;
  isTakeOff = false;
  dead = false;
  initPlanePosY = 0.03394961f;
}

// Accepts an unset reference, so the callers need not test the optional scene objects.
void PlaneController::show(const engine::Ref<engine::Node>& n, bool on) {
  if (n) n->setActive(on);
}

engine::Rigidbody* PlaneController::body() const { return getComponent<engine::Rigidbody>(); }

// Without a touch control the axis reads 0, which the callers take as a stick at rest.
float PlaneController::stickAxis(const char* name) const { return ctrl ? ctrl->getAxis(name) : 0.0f; }

void PlaneController::Start() {
  // Undoes the mute that ComplteFinal leaves behind when a level is won.
  engine::AudioSource::setGlobalVolume(1.0f);
  engine::Time::setTimeScale(1.0f);
  // GameLogic is looked up once and kept; while it is unset, the plane takes no input and stays at
  // zero speed.
  if (engine::Node* gc = scene().findNode("GameControl", true)) logicRef_ = gc->getComponent<GameLogic>();
  initAccel = Input::acceleration();
  show(SlowSpeedNotify, false);
  invoke("SpeedBostButtnEnable", 15.0f);
  if (gameMode() == "PlaneDamage") {
    show(SpeedBostButton, false);
    show(SpeedDownButton, false);
  }
  resetPlane();
}

// Puts the plane back on the runway in gear 0 with the body at rest. `speed`, `height` and `dead`
// are not touched here; FixedUpdate zeroes the speed while the level is not in play.
void PlaneController::resetPlane() {
  ShowTime = 0.0f;
  show_flag = false;
  plannedSpeed = 0.0f;
  steer = 0.0f;
  if (engine::Rigidbody* b = body()) {
    b->setUseGravity(true);
    b->setVelocity(Vector3::zero());
    b->setAngularVelocity(Vector3::zero());
  }
  isAirField = true;
  isTakeOff = false;
  gearLevel = 0;
  if (engine::Node* g = scene().findNode("GEARGUI", true))
    if (auto* gear = g->getComponent<GearGUIControl>()) gear->ResetGearScroll();
  isOpendWheel = true;
  if (ctrl)
    if (engine::TouchStick* arrow = ctrl->getStick("ARROW")) {
      // The stick starts with pitch only; its sideways axis is switched off.
      arrow->setAxisEnabled(engine::TouchStick::Axis::Horizontal, false);
      arrow->setAxisEnabled(engine::TouchStick::Axis::Vertical, true);
    }
  tilt_Y = true;
}

void PlaneController::SetupPlane(engine::Node* startPos, engine::Node*) {
  resetPlane();
  if (!startPos) return;
  Vector3 f = startPos->transform().forward();
  transform().setRotation(engine::Quaternion::LookRotation(f));
  // FixedUpdate derives the rotation from `dir`, so setting the rotation alone would be undone as
  // soon as the plane moves. The position is not taken from the start node.
  dir = f;
}

void PlaneController::Update() {
  // Every frame: the cached view, which the level's start brought up to date with the file.
  bool damage = engine::Prefs::peekStringEquals(PrefKeys::kGameMode, "PlaneDamage");
  show(DamageCube, !damage);
  show(DamageButton, !damage);
  int tilt = engine::Prefs::peekInt(PrefKeys::kTiltAR);
  // A stored value other than 0 or 1 leaves all four objects as they are. At 0 the "On" pair is
  // offered, at 1 the "Off" pair.
  if (tilt == 1 || tilt == 0) {
    show(TiltOnCube, tilt == 0);
    show(TiltButtonOn, tilt == 0);
    show(TiltOffCube, tilt == 1);
    show(TiltButtonOff, tilt == 1);
  }
  if (gearLevel > 0) show(GearArrow, false);
  // The prompt runs for six seconds. Its age is not reset when it ends, so raising `show_flag`
  // again shows nothing until resetPlane sets the age back to 0.
  if (show_flag && ShowTime < 6.0f) {
    ShowTime += engine::Time::deltaTime();
    // The alpha equals the age up to 3 s, so it reaches 1 after one second; later it is 5.8 minus
    // the age, which gives 0.3 at 5.5 s.
    if (UPtext) {
      if (ShowTime < 3.0f) UPtext->color.a = ShowTime;
      else if (ShowTime > 3.0f && ShowTime < 6.0f) UPtext->color.a = 6.0f - ShowTime - 0.2f;
    }
    // The text is written again each frame, so a ResetUp that falls within the six seconds is
    // undone by the next frame.
    setUpText("UP!");
    invoke("ResetUp", 3.0f);
  }
  if (engine::Rigidbody* b = body()) b->setVelocity({0.0f, initAccel.y, 0.0f});
  Calculate();
}

void PlaneController::engineSound(float dt) {
  engine::AudioSource* src = engineAudioSource.get();
  if (!src) return;
  const engine::AssetRef& want = plannedSpeed <= 10.0f ? engineLowSpeedSound : engineHighSpeedSound;
  // The clip is started only when it changes; calling Play at each step would keep it at its
  // beginning.
  if (src->clip != want) {
    src->clip = want;
    src->Play();
  }
  if (plannedSpeed > 0.0f) {
    src->pitch = lerp(src->pitch, speedDamping, 0.6f * dt);
    src->volume = lerp(src->volume, speedDamping, 0.1f * dt);
  }
  // A planned speed of 0 also meets the test below 30, so the volume is pulled toward 0 and toward
  // 0.5 at the same rate and settles near 0.25.
  if (plannedSpeed == 0.0f) src->volume = lerp(src->volume, 0.0f, 0.5f * dt);
  if (plannedSpeed < 30.0f) {
    src->pitch = lerp(src->pitch, 1.0f, 0.5f * dt);
    src->volume = lerp(src->volume, 0.5f, 0.5f * dt);
  }
}

// Works on the quaternion components directly, not on angles. The second wing's z mirrors the
// first wing's x, and a centred stick sets both wings back at once.
void PlaneController::animateWings() {
  if (wings.size() < 2 || !wings[0] || !wings[1]) return;
  float v = stickAxis("Vertical");
  engine::Transform& w0 = wings[0]->transform();
  engine::Transform& w1 = wings[1]->transform();
  engine::Quaternion q0 = w0.localRotation();
  engine::Quaternion q1 = w1.localRotation();
  if (v != 0.0f) {
    // The tilt builds up by a tenth of the stick's value per step within these bounds: 0.3 at full
    // stick becomes 0.35, not 0.4.
    q0.x = std::clamp(q0.x + 0.1f * v, -0.15f, 0.35f);
    q1.z = -q0.x;
  } else {
    q0 = {0.0f, q0.y, 0.0f, q0.w};
    q1 = {0.0f, q1.y, 0.0f, q1.w};
  }
  w0.setLocalRotation(q0);
  w1.setLocalRotation(q1);
}

// Order matters here: input sets the plans, the plans move the real values, and these give the
// velocity and then the rotation. While `dead`, the first block is skipped, but the plane still
// moves on with its last plans.
void PlaneController::FixedUpdate() {
  const float dt = engine::Time::deltaTime();
  GameLogic* logic = logicRef_.get();
  const bool ingame = logic && logic->gameState == State::Ingame;
  if (!dead) {
    // Outside play the gear and speed are zeroed at every step, so a gear chosen before the start
    // does not last.
    if (!ingame) {
      plannedHeight = plannedSteer = plannedSpeed = 0.0f;
      gearLevel = 0;
      speed = 0.0f;
    } else {
      engineSound(dt);
    }
    // Must come before the easing below, which uses the planned steer and height set in this call.
    ReadKeybordInput();
    animateWings();
    height = lerp(height, plannedHeight, heightDamping * dt);
    steer = lerp(steer, plannedSteer, steerDamping * dt);
    // Keeps the index within the five levels the tables are read for, whatever the gear level
    // holds.
    int g = std::clamp(gearLevel, 0, 4);
    if (isAirField) {
      plannedSpeed = static_cast<float>(GameLogic::groundSpeedLevel[g]);
      // Braking turns the target negative, a level of 10 into -20, so the speed falls through zero
      // into a slow backward roll.
      if (BrakeGUIControl::brakeState) plannedSpeed *= -2.0f;
    } else {
      plannedSpeed = 2.2f * static_cast<float>(GameLogic::airSpeedLevel[g]);
    }
  }
  // The speed moves at fixed rates per second: up by 2, down by 0.8 when coasting on the runway,
  // 1.4 when braking there and 1.5 in the air. Going from 0 to 30 thus takes 15 s.
  if (plannedSpeed > speed) {
    speed += 2.0f * dt;
  } else if (plannedSpeed < speed) {
    float r = isAirField ? (BrakeGUIControl::brakeState ? -1.4f : -0.8f) : -1.5f;
    speed += r * dt;
  }
  // Bounds the backward roll that a held brake leads to.
  speed = std::max(speed, -3.0f);
  // Snapping to a close target stops the speed from stepping back and forth across it.
  if (std::fabs(speed - plannedSpeed) < 0.1f) speed = plannedSpeed;

  // `dir` holds the heading and is turned about the vertical only; the climb is put into the copy
  // `d`. A `height` of 1 on a level heading means climbing at 45 degrees, and the second
  // normalizing keeps the length equal to `speed`.
  dir = engine::Quaternion::AngleAxis(steer * dt, Vector3::up()) * dir;
  Vector3 d = dir.normalized();
  d.y = height;
  Vector3 velocity = d.normalized() * speed;
  engine::Rigidbody* b = body();
  if (b) b->setVelocity(velocity);
  Vector3 readBack = b ? b->velocity() : velocity;
  // Standing still gives no direction to look along, so the old rotation stays. When rolling
  // backward the velocity is negated, which keeps the nose pointing forward.
  if (readBack != Vector3::zero())
    transform().setRotation(engine::Quaternion::LookRotation(speed > 0.0f ? readBack : -readBack));
  // The gap between the two limits prevents flicker: at 28 the trails stay as they were.
  if (speed >= 30.0f) trailsOn = true;
  else if (speed <= 26.0f) trailsOn = false;
  for (const auto& t : wingTrail) show(t, trailsOn);
}

void PlaneController::LateUpdate() {
  if (isAirField) return;
  Vector3 e = transform().localEulerAngles();
  // The roll is set outright from `steer` rather than added, so it cannot pile up over frames. On
  // the runway the wings stay level.
  transform().setLocalEulerAngles({e.x, e.y, -steer * planeHorRotation});
}

// Sources are read in the order keys, tilt, stick, and a later one overwrites the earlier. The
// plans start at 0 each time, so letting go of a control brings them back to the centre.
void PlaneController::ReadKeybordInput() {
  plannedHeight = 0.0f;
  plannedSteer = 0.0f;
  GameLogic* logic = logicRef_.get();
  if (!logic || logic->gameState != State::Ingame) return;
  float h = Input::getAxis("Horizontal");
  // Beyond the dead zone of 0.1 the keys give full deflection, unlike the stick and tilt, which
  // are proportional.
  if (h > 0.1f) plannedSteer = horSens;
  else if (h < -0.1f) plannedSteer = -horSens;
  // At a speed of 9 or less no source can raise or lower the nose, so the plane cannot climb away
  // while still slow.
  if (speed > 9.0f) {
    float v = Input::getAxis("Vertical");
    if (v > 0.1f) plannedHeight = -verSens;
    else if (v < -0.1f) plannedHeight = verSens;
  }
  if (engine::Node* g = scene().findNode("GEARGUI", true)) {
    if (auto* gear = g->getComponent<GearGUIControl>()) {
      const int H = gear->layoutHeight();
      // The lever's travel is laid out for a height of 480 and scaled in whole pixels: at 720 a
      // step is 48, the top -123 and the bottom -315.
      const int step = 32 * H / 480;
      if (Input::getKeyUp(KeyCode::Home)) {
        float y = gear->scrollY() + static_cast<float>(step);
        const int top = -82 * H / 480;
        if (y > static_cast<float>(top)) y = static_cast<float>(top);
        gear->setScrollY(y);
      } else if (Input::getKeyUp(KeyCode::End)) {
        float y = gear->scrollY() - static_cast<float>(step);
        const int bottom = -210 * H / 480;
        if (y < static_cast<float>(bottom)) y = static_cast<float>(bottom);
        gear->setScrollY(y);
      }
    }
  }
  const Settings::Values& settings = Settings::current();
  if (speed != 0.0f) {
    Vector3 a = Input::acceleration();
    // The phone's tilt steers only when the player chose it; the hold calibrated as level reads
    // as the controller's own level, so it neither climbs nor dives.
    a.y += Settings::kTiltLevel - settings.tiltZero;
    const bool tiltChosen = settings.control == Settings::Control::Tilt;
    // A reading of exactly zero counts as no sensor, so what the keys gave stands. `tiltStop` must
    // be true for tilt to steer, whatever its name suggests.
    if (tiltChosen && show_flag && tiltStop && Input::acceleration() != Vector3::zero()) {
      if (titl_X) plannedSteer = horSens * a.x;
      if (speed > 9.0f && tilt_Y) {
        float p;
        if (a.y > 0.5f) p = verSens * (a.y + 0.5f);
        else if (a.y < 0.5f) p = -verSens * (a.y + 0.5f);
        else p = isAirField ? 0.0f : latestplannedHeight - latestplannedHeight / 80.0f;
        plannedHeight = latestplannedHeight = p;
      }
    }
    float sh = stickAxis("Horizontal");
    float sv = stickAxis("Vertical");
    // A stick at rest leaves the plans of the keys or the tilt alone.
    if (sh != 0.0f || sv != 0.0f) {
      plannedSteer = horSens * sh;
      if (speed > 9.0f) {
        float p;
        // Steering without pitch in the air lets the last climb fade by an eightieth per step, 0.8
        // to 0.79, instead of levelling off at once.
        if (sv != 0.0f) p = -verSens * sv;
        else p = isAirField ? 0.0f : latestplannedHeight - latestplannedHeight / 80.0f;
        plannedHeight = latestplannedHeight = p;
      }
    }
  }
  // `latestplannedHeight` was stored before this point, so sensitivity and inversion are applied
  // once per step and do not compound while a climb fades.
  plannedSteer *= settings.sensitivity;
  plannedHeight *= settings.sensitivity;
  // The two inversion switches cancel each other: the pitch is flipped only when exactly one is
  // set.
  if (GameLogic::invertAxis != settings.invertPitch) plannedHeight = -plannedHeight;
}

// Copies the template to the plane's place with no rotation, and switches the copy on in case the
// template is kept inactive.
void PlaneController::spawn(const engine::Ref<engine::Node>& templ) {
  if (!templ) return;
  engine::Node* copy = scene().instantiate(*templ);
  copy->transform().setPosition(transform().position());
  copy->transform().setRotation(engine::Quaternion::identity());
  copy->setActive(true);
}

void PlaneController::OnCollisionEnter(const engine::Collision& collision) {
  GameLogic* logic = logicRef_.get();
  // Hits outside play or after death are ignored, so a crash is not handled again while the wreck
  // still touches something.
  if (!logic || logic->gameState != State::Ingame || dead || !collision.node) return;
  const engine::Node& other = *collision.node;
  if (other.compareTag("wall")) {
    if (otherAudioSource) otherAudioSource->PlayOneShot(crashSound);
    node().setActive(false);
    spawn(FireParticle);
    // The walls named "Wall..." close the flight area; any other is something flown into.
    const bool boundary = other.name().rfind("Wall", 0) == 0;
    if (GameManager* gm = GameManager::Instance()) gm->failWith(boundary ? "You left the flight area." : "You crashed.");
  } else if (other.compareTag("GiveDamage")) {
    show(SpeedBostButton, false);
    show(SpeedDownButton, false);
    // False takes tilt steering away; the trigger tags below or TiltStop give it back.
    tiltStop = false;
  }
}

void PlaneController::crash() {
  spawn(FireParticle);
  GameManager* gm = GameManager::Instance();
  // After a completion the manager ignores the failure, and with it the LevelEnd that clears
  // `dead`: a won level must not read Failed, nor leave the next level's plane dead.
  if (!(gm && gm->isComplete())) {
    // Set before `failWith`, so the state already reads Failed when the manager is told.
    if (GameLogic* logic = logicRef_.get()) logic->gameState = State::Failed;
    dead = true;
  }
  node().setActive(false);
  if (gm) gm->failWith("You landed too fast.");
}

// The tag of the entered collider picks the reaction. Temporary notices and cameras are closed by
// a delayed call to the method that hides them.
void PlaneController::OnTriggerEnter(engine::Collider& collider) {
  const engine::Node& other = collider.node();
  const std::string& tag = other.tag();
  GameLogic* logic = logicRef_.get();
  const std::string mode = gameMode();
  if (tag == "portArea") {
    if (logic) logic->SpeedLowSound();
    // The notice is also hidden here when the mode is another one, not just left alone.
    show(SlowSpeedNotify, mode == "Strom" || mode == "PlaneDamage");
    invoke("HidePanel", 4.0f);
  } else if (tag == "Complete") {
    show(FinalCam, true);
    invoke("ComplteFinal", 3.0f);
  } else if (tag == "CompleteRingsFirst") {
    setRingNotify("you haven't clear all the waypoints, please turn and go back");
    invoke("ResetUp", 5.0f);
  } else if (tag == "DamageportArea") {
    if (logic) logic->SpeedLowSound();
    show(SlowSpeedNotify, mode == "PlaneDamage");
    invoke("HidePanel", 4.0f);
  } else if (tag == "Ring" || tag == "Fire") {
    if (mode == "MissionMod") {
      spawn(tag == "Ring" ? MedicKit : WaterParticle);
      show(CameraMission, true);
    } else {
      show(CameraMission, false);
    }
    invoke("CamMission", 2.3f);
  } else if (tag == "UPMSG") {
    // Starts the "UP!" prompt in Update and is at the same time one of the conditions for tilt
    // steering.
    show_flag = true;
  } else if (tag == "GiveDamage") {
    engine::Log::info("Plane detected!");
    tiltStop = true;
    // With `show_flag` off, tilt does not steer even though `tiltStop` has just been set; a later
    // "UPMSG" trigger brings it back.
    show_flag = false;
    show(SpeedBostButton, false);
    show(SpeedDownButton, false);
  } else if (tag == "TiltOn") {
    tiltStop = false;
  } else if (tag == "TiltOff") {
    tiltStop = true;
  } else if (tag == "SpeedLimit") {
    // The landing limit counts as too fast: 33 crashes, 32.9 completes the level.
    if (speed >= 33.0f) {
      crash();
    } else {
      if (otherAudioSource) otherAudioSource->PlayOneShot(engineFailSound);
      if (GameManager* gm = GameManager::Instance()) gm->GameComplete();
    }
  }
  if (tag == "Complete") {
    if (otherAudioSource) otherAudioSource->PlayOneShot(engineFailSound);
    invoke("ComplteFinal", 2.0f);
  }
}

void PlaneController::OnTriggerExit(engine::Collider& collider) {
  if (collider.node().compareTag("readyArea")) tiltStop = true;
}

// Stores the choice only; Update reads it in the next frame and swaps the buttons. Whether tilt
// steers depends on the settings' control.
void PlaneController::TiltOn() { engine::Prefs::setInt(PrefKeys::kTiltAR, 1); }
void PlaneController::TiltOff() { engine::Prefs::setInt(PrefKeys::kTiltAR, 0); }
void PlaneController::TiltStop() { tiltStop = true; }

void PlaneController::SpeedboosterUp() {
  // Lifts a slower plane to 50 at once and leaves a faster one alone. FixedUpdate then lets the
  // speed sink to the gear's target, in the air by 1.5 a second, so 50 to 35 takes 10 s.
  speed = std::max(speed, 50.0f);
  invoke("SpeedBostButtnDisable", 2.0f);
}

void PlaneController::SpeedboosterDown() { invoke("SpeedBostButtnEnable", 6.0f); }

void PlaneController::SpeedBostButtnEnable() {
  show(SpeedBostButton, true);
  show(SpeedDownButton, false);
}

// Swaps the buttons for the six seconds in which the boost is not on offer.
void PlaneController::SpeedBostButtnDisable() {
  show(SpeedBostButton, false);
  show(SpeedDownButton, true);
  invoke("SpeedBostButtnEnable", 6.0f);
}

void PlaneController::setUpText(const std::string& text) {
  // The copy is kept even when no text object is assigned.
  UPtextString = text;
  if (UPtext) UPtext->text = text;
}

void PlaneController::setRingNotify(const std::string& text) {
  ringNotifyString = text;
  if (ringNotify) ringNotify->text = text;
}

// Clears both lines, whichever of them asked for it, so the prompt's timer can also end a waypoint
// notice early.
void PlaneController::ResetUp() {
  setUpText("");
  setRingNotify("");
}

void PlaneController::HidePanel() { show(SlowSpeedNotify, false); }
void PlaneController::CamMission() { show(CameraMission, false); }

void PlaneController::ComplteFinal() {
  if (otherAudioSource) otherAudioSource->PlayOneShot(engineFailSound);
  if (GameManager* gm = GameManager::Instance()) gm->GameComplete();
  if (GameLogic* logic = logicRef_.get()) logic->LevelEnd();
  if (GameManager* gm = GameManager::Instance()) gm->GameComplete();
  // Mutes the whole game, not just the plane; it stays so until a plane's Start sets the volume
  // back.
  engine::AudioSource::setGlobalVolume(0.0f);
}

void PlaneController::Calculate() {
  engine::Rigidbody* b = body();
  if (!b) return;
  // Turning the velocity into the plane's own axes makes z the part along the nose; a backward
  // roll has a negative z and reads as 0.
  Vector3 local = transform().inverseTransformDirection(b->velocity());
  ForwardSpeed = std::max(0.0f, local.z);
}

}  // namespace game
