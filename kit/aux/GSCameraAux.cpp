// The camera rig: its field table, the start sequence, the frame and step work, the ground tile
// and clouds, recovery, and the cursor and readout.
#include "kit/aux/GSCameraAux.h"

#include <cmath>
#include <utility>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "kit/aero/GWindBasic.h"
#include "kit/core/GAircraft.h"

namespace kit {
namespace {

// Pairs each key's name with its integer code, so a key field can be described by name while the
// member stays an int.
std::vector<std::pair<std::string, int>> keyNames() {
  std::vector<std::pair<std::string, int>> v;
  for (int i = 0; i < engine::kKeyCodeCount; ++i)
    v.emplace_back(std::string(engine::keyCodeName(static_cast<engine::KeyCode>(i))), i);
  return v;
}

/// ⌊x⌋₂ of the readout: two decimals, cut down.
std::string cut2(float x) { return GAircraft::floatText(std::floor(x * 100.0f) / 100.0f); }

}  // namespace

GSCameraAux::GSCameraAux() = default;

// CAM_F registers a member under its own name, so renaming a member also renames the field that
// files use. CAM_K does the same for key codes and adds the name table, which is built once here
// for all of them.
void GSCameraAux::describe(engine::ClassBuilder<GSCameraAux>& c) {
  const auto keys = keyNames();
#define CAM_F(f) c.field(#f, &GSCameraAux::f)
#define CAM_K(f) c.field(#f, &GSCameraAux::f, keys)
  CAM_F(attachToCamera); CAM_F(sunlight); CAM_F(sunlightAttach); CAM_F(sunlightAttachDistance);
  CAM_F(sunlightAttachFilter); CAM_F(inputHorizontalMouseSensivity); CAM_F(inputVerticalMouseSensivity);
  CAM_F(inputWheelMouseSensivity); CAM_K(inputExternalCameraKeyForToggle);
  CAM_K(inputFixedPositionCameraKeyForToggle); CAM_F(enableRecoverVehicle); CAM_F(enableRecoverVehicleReset);
  CAM_F(enableRecoverVehiclePosition); CAM_F(enableRecoverVehicleRotation); CAM_K(inputRecoverVehicleKeyForToggle);
  CAM_F(cameraAlternateFollow); CAM_F(globalSimulationScaleApplyToCamera); CAM_F(cameraExternalMinHeight);
  CAM_F(cameraExternalMinHeightAutoProbe); CAM_F(cameraExternalMinHeightAutoProbeLayermask);
  CAM_F(cameraExternalMinHeightAutoProbeDelta); CAM_F(cameraExternalMinHeightAutoProbeDeltaProbe);
  CAM_F(cameraExternalEnabled); CAM_F(cameraExternalNearClipPlane); CAM_F(cameraExternalFarClipPlane);
  CAM_F(cameraExternalFilter); CAM_F(cameraExternalDistanceMin); CAM_F(cameraExternalDistanceMax);
  CAM_F(cameraExternalDistanceStep); CAM_F(cameraExternalUpWorld); CAM_F(cameraInternalSensivity);
  CAM_F(cameraInternalNearClipPlane); CAM_F(cameraInternalFarClipPlane); CAM_F(cameraInternalFilter);
  CAM_F(cameraInternalFovMin); CAM_F(cameraInternalFovMax); CAM_F(cameraInternalFovStep);
  CAM_F(cameraInternalUpWorld); CAM_F(cameraInternalUpWorldMix); CAM_F(cameraInternalUpWorldMixing);
  CAM_F(cameraInternalDontVertical); CAM_F(cameraInternalDontVerticalMix); CAM_F(cameraInternalDontVerticalMixing);
  CAM_F(cameraInternalGsMixing); CAM_F(cameraInternalGsMax); CAM_F(cameraInternalGsPosition);
  CAM_F(cameraInternalGsPositionDelta); CAM_F(cameraInternalGsPositionHDelta); CAM_F(cameraInternalGsRotation);
  CAM_F(cameraInternalGsRotationDelta); CAM_F(enableSpecialForce); CAM_F(specialForceMagnitude);
  CAM_K(specialForceApplyZeroRotate); CAM_K(specialForceApplyLeft); CAM_K(specialForceApplyRight);
  CAM_K(specialForceApplyForward); CAM_K(specialForceApplyForceBack); CAM_K(specialForceApplyForceUp);
  CAM_K(specialForceApplyDown); CAM_F(fogEnabled); CAM_F(fogRenderingEnabled); CAM_F(fog01); CAM_F(extremeFogValue);
  CAM_F(skyboxRenderingEnabled); CAM_F(skyboxRenderingSunEnabled); CAM_F(skyboxRenderingColorTopDeltaHeight);
  CAM_F(skyboxRenderingColorUpwardsScatteringDistance); CAM_F(skyboxRenderingColorDownwardsScatteringDistance);
  CAM_F(skyboxRenderingColor0Enabled); CAM_F(skyboxRenderingColor0); CAM_F(skyboxRenderingColor0Height);
  CAM_F(skyboxRenderingColor0Distance); CAM_F(skyboxRenderingColor1); CAM_F(skyboxRenderingColor1Height);
  CAM_F(skyboxRenderingColor2); CAM_F(skyboxRenderingColor2Height); CAM_F(skyboxRenderingColor3);
  CAM_F(skyboxRenderingColor3Height);
  // Sizes and counts the sky allocates by: bounded, so a file cannot ask for gigabytes.
  CAM_F(skyboxTextureWidth).within(1, 1024);
  CAM_F(skyboxTextureHeight).within(1, 1024);
  CAM_F(skyboxRenderNth).within(1, 1000000);
  CAM_F(skyboxRenderSidesPerNth).within(0, 6);
  CAM_F(skyboxApplyToSeaReflection); CAM_F(searchSounds); CAM_F(speedmeter); CAM_F(autopilotmeter);
  CAM_F(scene); CAM_F(ground); CAM_F(clouds); CAM_F(searchScreenCursorObjectName);
  CAM_F(searchScreenSpeedMeterObjectName); CAM_F(searchScreenAutopilotMeterObjectName); CAM_F(searchSceneObjectName);
  CAM_F(searchGroundObjectName); CAM_F(searchGroundObjectGranularity); CAM_F(searchCloudsObjectName);
  CAM_F(searchCloudsObjectGranularity); CAM_F(searchCloudsWindSpeedMultiplier);
#undef CAM_F
#undef CAM_K
  // The lambda drops the bool result, so callers by name get no return value.
  c.method("recoverVehicle", [](GSCameraAux& r) { r.recoverVehicle(); });
}

// An empty name gives null without searching, which is how a lookup is switched off. The call is
// qualified because this class has a field named scene that hides the inherited function.
engine::Node* GSCameraAux::findByName(const std::string& name) const {
  return name.empty() ? nullptr : engine::Component::scene().findNode(name);
}

// The main camera is looked up on each call and not stored, so a change of main camera is picked
// up as long as attachToCamera is unset.
engine::Camera* GSCameraAux::camera() const {
  if (attachToCamera) return attachToCamera.get();
  return engine::Camera::main();
}

// Resolves the named nodes, then the aircraft, then the recovery pose and fog values that later
// calls rely on. A named screen object replaces a reference already set, while scene, ground and
// clouds are searched for only when unset.
void GSCameraAux::Start() {
  if (engine::Node* n = findByName(searchScreenCursorObjectName)) crossair.reset(n->getComponent<engine::GUITexture>());
  if (engine::Node* n = findByName(searchScreenSpeedMeterObjectName)) speedmeter.reset(n->getComponent<engine::GUIText>());
  if (engine::Node* n = findByName(searchScreenAutopilotMeterObjectName))
    autopilotmeter.reset(n->getComponent<engine::GUIText>());
  if (!scene) scene.reset(findByName(searchSceneObjectName));
  if (!ground) ground.reset(findByName(searchGroundObjectName));
  if (!clouds) clouds.reset(findByName(searchCloudsObjectName));
  // Starting with the opposite value makes the first comparison of the two see a change, whichever
  // view is configured.
  cameraExternalEnabled_lastValue = !cameraExternalEnabled;
  if (searchSounds) {
    // The tables get their full size and the counters go back to zero before the walk from this
    // node begins, so running Start again does not add to old entries.
    soundmin.assign(soundmin_countmax, {});
    soundmax.assign(soundmax_countmax, {});
    soundstall.assign(soundstall_countmax, {});
    soundcrash.assign(soundcrash_countmax, {});
    soundmin_count = soundmax_count = soundstall_count = soundcrash_count = 0;
    FindNodes(node(), 0);
  }
  // Stays null when no GAircraft sits on this node; the users of sm below test for that.
  sm = getComponent<GAircraft>();
  // The starting pose overwrites whatever the two fields held, and a resetting recovery later
  // returns the aircraft to it.
  if (enableRecoverVehicle) {
    enableRecoverVehiclePosition = transform().position();
    enableRecoverVehicleRotation = transform().eulerAngles();
  }
  if (fogEnabled) {
    if (const engine::RenderSettings* rs = engine::Component::scene().findFirst<engine::RenderSettings>()) {
      initialFogMode = rs->fogMode;
      // The stored value is a distance for linear fog and a density for the other modes, so it has
      // meaning only together with initialFogMode.
      initialFogValue = rs->fogMode == engine::RenderSettings::FogMode::Linear ? rs->fogEndDistance : rs->fogDensity;
    }
    // A negative value stands for "not set" and takes the scene's own fog value.
    if (extremeFogValue < 0.0f) extremeFogValue = initialFogValue;
  }
}

// Runs first in both Update and FixedUpdate, so either camera path works with the aircraft's
// current scale.
void GSCameraAux::frameAndStepCommon() {
  if (globalSimulationScaleApplyToCamera && sm) globalSimulationScale = sm->globalSimulationScale;
}

void GSCameraAux::Update() {
  frameAndStepCommon();
  // Key releases are latched and not cleared here. A release is reported for one frame only, and a
  // camera pass driven by FixedUpdate may not run in that frame.
  if (engine::Input::getKeyUp(inputExternalCameraKeyForToggle)) inputExternalCameraKeyForToggled = true;
  if (engine::Input::getKeyUp(inputFixedPositionCameraKeyForToggle)) inputFixedPositionCameraKeyForToggled = true;
  if (engine::Input::getKeyUp(inputRecoverVehicleKeyForToggle)) inputRecoverVehicleKeyForToggled = true;
  ProcessSkybox();
  const float t = engine::Time::deltaTime();
  // While paused only the sounds are processed. Otherwise cameraOnFixedUpdate decides whether the
  // camera runs here or in FixedUpdate, so it never advances in both.
  if (GAircraft::isSimulationPaused) ProcessSounds(t);
  else if (!cameraOnFixedUpdate) ProcessCamera(t);
}

void GSCameraAux::FixedUpdate() {
  frameAndStepCommon();
  if (!GAircraft::isSimulationPaused && cameraOnFixedUpdate) ProcessCamera(engine::Time::fixedDeltaTime());
}

// Puts the aircraft back into a flyable state, either above where it is now or at the pose kept by
// Start. The result is true on every path, even without an aircraft, so it says nothing about
// success.
bool GSCameraAux::recoverVehicle() {
  if (!sm) return true;
  sm->isCrashed = false;
  if (!enableRecoverVehicleReset) {
    const bool shift = engine::Input::getKey(engine::KeyCode::LeftShift) || engine::Input::getKey(engine::KeyCode::RightShift);
    // Lengths grow with the simulation scale: at scale 2 the lift is 100, or 1000 with Shift held.
    const float lift = sm->globalSimulationScale * (shift ? 500.0f : 50.0f);
    // Only the heading survives from the old attitude; the x angle becomes -30 and the z angle 0,
    // so a tumbling aircraft comes back level in roll.
    sm->placeAt(transform().position() + Vector3{0.0f, lift, 0.0f}, Vector3{-30.0f, transform().eulerAngles().y, 0.0f},
                true, sm->globalSimulationScale * 100.0f);
  } else {
    sm->placeAt(enableRecoverVehiclePosition, enableRecoverVehicleRotation, true, 0.0f, true, 0.0f);
  }
  sm->ignore_check_simulation_broken();
  return true;
}

namespace {
/// One step of a layer that follows the aircraft: at most one granule per axis and call; true
/// when it jumped (the layer repeats, so the jump must not be seen sweeping).
bool follow(engine::Vector3& g, const engine::Vector3& n, float s) {
  const engine::Vector3 was = g;
  // The layer moves only once it is more than a whole granule away. With s = 1000, a layer at 0
  // and the aircraft at 1200, it steps to 1000 and steps back only when the aircraft drops below
  // 0, so it does not flicker at a boundary. Larger gaps close over several calls, and y is never
  // touched.
  if (g.x - n.x > s) g.x -= s;
  if (g.x - n.x < -s) g.x += s;
  if (g.z - n.z > s) g.z -= s;
  if (g.z - n.z < -s) g.z += s;
  return g.x != was.x || g.z != was.z;
}
}  // namespace

void GSCameraAux::ProcessGround(float) {
  if (!ground) return;
  Vector3 g = ground->transform().position();
  const bool jumped = follow(g, transform().position(), searchGroundObjectGranularity);
  ground->transform().setPosition(g);
  if (jumped) ground->transform().markPlaced();
}

void GSCameraAux::ProcessClouds(float timeLapsus) {
  if (!clouds) return;
  Vector3 c = clouds->transform().position();
  // The drift comes before the follow step, so a layer blown out of range is brought back by a
  // granule in the same call. The wind is sampled at the layer, not at the aircraft.
  c += GWindBasic::windAt(c) * (searchCloudsWindSpeedMultiplier * timeLapsus);
  const bool jumped = follow(c, transform().position(), searchCloudsObjectGranularity);
  clouds->transform().setPosition(c);
  // Only the granule jump is marked as a placement; the drift stays ordinary movement.
  if (jumped) clouds->transform().markPlaced();
}

// Convenience form that builds a new string per call; the per-frame path uses the overload below
// with a kept buffer.
std::string GSCameraAux::readoutText() const {
  std::string t;
  readoutText(t);
  return t;
}

// Replaces the content of t. Speeds and lengths are divided by the simulation scale to read as
// full size, so the scale must not be zero; sensitivity, trims and stall are shown unscaled.
void GSCameraAux::readoutText(std::string& t) const {
  t.clear();
  if (!sm) {
    t = "Cannot locate GAircraft attached to the same object where GSCameraAux is attached.";
    return;
  }
  const float s = sm->globalSimulationScale;
  const float v = sm->speed;
  const float y = transform().position().y;
  const float h = sm->height;
  const engine::Rigidbody* body = sm->rigidbody();
  const float bodySpeed = body ? body->velocity().magnitude() : 0.0f;
  const float wind = GWindBasic::windAt(transform().position()).magnitude();
  const float alt = y + h + 102.84f;
  // Appended piece by piece into a kept buffer: short numbers stay in place, nothing is allocated.
  auto put = [&t](std::string_view a) { t.append(a); };
  // At scale 1 a speed of 100 reads 360 km/h, 194.38 knots and M0.29. The Mach figure uses one
  // fixed speed of sound, whatever the altitude.
  put("speed: "); put(cut2(v / s * 3.6f)); put(" km/h | "); put(cut2(v / s * 1.9438444f)); put(" knots | M");
  put(cut2(v / s / 340.39f)); put(" | "); put(cut2(v / s)); put(" m/s | alternate method: "); put(cut2(bodySpeed / s));
  put(" m/s\nheight "); put(GAircraft::floatText(std::floor(alt) / s)); put("m | ");
  put(GAircraft::floatText(std::floor(alt / 0.3048f) / s)); put(" feet | vertical distance to ground: ");
  put(cut2(sm->distanceToGround / s)); put(" m\nwind: "); put(cut2(wind / s * 3.6f)); put("km/h | ");
  put(cut2(wind / s * 1.9438444f)); put(" knots\nsensivity: "); put(GAircraft::floatText(sm->inputSensivity));
  put(" | trim ailerons: "); put(GAircraft::floatText(sm->inputAileronsTrim)); put(" | trim elevator: ");
  put(GAircraft::floatText(sm->inputElevatorTrim)); put(" | trim rudder: "); put(GAircraft::floatText(sm->inputRudderTrim));
  if (sm->stall > 0.0f) {
    put("\nSTALL: ");
    // Rounded to a whole per cent, though the line appears for any stall above zero: 0.004 still
    // shows it, with the number rounded to 0.
    put(GAircraft::floatText(std::nearbyint(sm->stall * 100.0f)));
    put("%");
  }
}

// Overlay offsets count from the screen centre while the mouse position counts from a corner,
// hence the half sizes. They are worked out again on each call, so a resized window needs no extra
// handling.
void GSCameraAux::updateCursorAndReadouts() {
  const float w = static_cast<float>(engine::Input::screenWidth()), h = static_cast<float>(engine::Input::screenHeight());
  const engine::Vector2 p = engine::Input::mousePosition();
  if (crossair) {
    engine::Input::setCursorVisible(false);  // the cursor image stands in for the system's pointer
    // The extra 32 is half the 64-pixel image and centres it on the pointer: at 1920 by 1080 a
    // pointer at (960, 540) gives an inset starting at (-32, -32).
    crossair->setPixelInset({p.x - w / 2 - 32.0f, p.y - h / 2 - 32.0f, 64.0f, 64.0f});
  }
  if (speedmeter) {
    // Ten pixels in from the top left corner: (-950, 530) on a 1920 by 1080 screen.
    speedmeter->pixelOffset = {-w / 2 + 10.0f, h / 2 - 10.0f, 0.0f};
    readoutText(readout_);
    speedmeter->text.assign(readout_);
  }
  // Only the position is set here, near the bottom left corner; the text is left as it is.
  if (autopilotmeter) autopilotmeter->pixelOffset = {-w / 2 + 10.0f, -h / 2 + 20.0f, 0.0f};
}

ENGINE_REGISTER_COMPONENT(GSCameraAux)
ENGINE_REGISTER_COMPONENT(GSCamera)

}  // namespace kit
