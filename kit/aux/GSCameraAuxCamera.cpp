// The camera step of the rig: assist keys, mode cycling, the internal and external camera
// placement, smoothing and the terrain clearance.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "kit/aux/GSCameraAux.h"
#include "kit/core/GAircraft.h"

namespace kit {

using engine::Input;
using engine::Vector3;

// Runs one step of the viewing rig: it serves the key requests, works out a wanted camera
// position, look-at point and up vector, blends them into filtered copies and writes those to the
// engine camera. Recovery and mode changes come first, so the placement below reads the pose and
// mode they leave. Terrain clearance comes after the blend and leaves a scale that shortens the
// external orbit in the next step. Cursor, ground, clouds and sounds run last, even without an
// engine camera or an aircraft.
void GSCameraAux::ProcessCamera(float timeLapsus) {
  engine::Rigidbody* body = sm ? sm->rigidbody() : nullptr;
  engine::Transform& own = transform();

  if (enableSpecialForce && body && Input::getKey(specialForceApplyZeroRotate)) body->setAngularVelocity({});
  if (enableRecoverVehicle && inputRecoverVehicleKeyForToggled) {
    inputRecoverVehicleKeyForToggled = false;
    recoverVehicle();
  }

  // Cycling: internal 0 → internal 1 → ... → external → internal 0, with a cool-down.
  if (cameraOnFixedUpdate_count >= 1) {
    // A request made during the 50-step cool-down is not lost: its flag stays set until a step
    // finds the counter at zero.
    --cameraOnFixedUpdate_count;
  } else if (inputExternalCameraKeyForToggled) {
    inputExternalCameraKeyForToggled = false;
    std::string message;
    if (!cameraExternalEnabled) {
      ++currentCameraPosition;
      // The count comes from the last internal step. With three markers the index goes 0, 1, 2,
      // then external, which resets it to 0. With no marker, or with the fixed point on, the count
      // is 0 and the next request goes straight to external.
      if (currentCameraPosition < countCameraPositions) {
        message = "Internal Camera " + std::to_string(currentCameraPosition) + " Selected";
      } else {
        cameraExternalEnabled = true;
        currentCameraPosition = 0;
        message = "External Camera Selected";
      }
    } else {
      cameraExternalEnabled = false;
      message = "Internal Camera " + std::to_string(currentCameraPosition) + " Selected";
    }
    if (sm) sm->log(message);
    cameraOnFixedUpdate_count = 50;
    if (engine::Camera* cut = camera()) cut->transform().markPlaced();  // a cut to the next view, not a sweep
  }

  if (inputFixedPositionCameraKeyForToggled) {
    inputFixedPositionCameraKeyForToggled = false;
    // While this is set, the external view keeps its wanted position and just turns to follow. At
    // 100 m/s the point lands 400 m from the previous position.
    cameraFixedPositionEnabled = !cameraFixedPositionEnabled;
    // The fly-by point waits where the aircraft will be in 4 seconds.
    if (cameraFixedPositionEnabled && body) cameraposition += body->velocity() * 4.0f;
  }

  if (enableSpecialForce && body) {
    const float f = specialForceMagnitude;
    if (Input::getKey(specialForceApplyLeft)) body->addForce(-own.right() * f);
    if (Input::getKey(specialForceApplyRight)) body->addForce(own.right() * f);
    if (Input::getKey(specialForceApplyForward)) body->addForce(own.forward() * f);
    if (Input::getKey(specialForceApplyForceBack)) body->addForce(-own.forward() * f);
    if (Input::getKey(specialForceApplyForceUp)) body->addForce(own.up() * f);
    if (Input::getKey(specialForceApplyDown)) body->addForce(-own.up() * f);
  }

  engine::Camera* cam = camera();
  // Clip planes are written on a mode change only, so new plane settings or a new scale wait for
  // the next switch. The last value starts as true, so a rig starting in internal mode writes its
  // planes in the first step.
  if (cameraExternalEnabled != cameraExternalEnabled_lastValue) {
    if (cam) {
      cam->nearClipPlane = (cameraExternalEnabled ? cameraExternalNearClipPlane : cameraInternalNearClipPlane) * globalSimulationScale;
      cam->farClipPlane = (cameraExternalEnabled ? cameraExternalFarClipPlane : cameraInternalFarClipPlane) * globalSimulationScale;
    }
    cameraExternalEnabled_lastValue = cameraExternalEnabled;
  }

  const float W = static_cast<float>(std::max(1, Input::screenWidth()));
  const float H = static_cast<float>(std::max(1, Input::screenHeight()));
  const engine::Vector2 pointer = Input::mousePosition();
  // Offset from the screen centre as a fraction of the screen: 0 in the middle, ±0.5 at the edges
  // and beyond.
  const float mx = std::clamp((pointer.x - W / 2) / W, -0.5f, 0.5f);
  const float my = std::clamp((pointer.y - H / 2) / H, -0.5f, 0.5f);

  {
    const float m = cameraInternalGsMixing, G = cameraInternalGsMax;
    const float gs = sm ? sm->gaugesGs_output : 0.0f, hgs = sm ? sm->gaugesHGs_output : 0.0f;
    // A running average clamped to ±G. With the defaults, a steady reading of 3 starting from 0
    // gives 0.15 after one step and reaches the 0.7 limit in the sixth.
    gs_old = std::clamp(gs_old * (1.0f - m) + gs * m, -G, G);
    hgs_old = std::clamp(hgs_old * (1.0f - m) + hgs * m, -G, G);
  }

  engine::Node* alternate = cameraAlternateFollow.get();
  const Vector3 P = alternate ? alternate->transform().position() : own.position();
  const float w = Input::getAxis(engine::kMouseWheelAxis);

  if (!cameraExternalEnabled) {
    // Just the sign of the wheel counts, not its amount; the defaults give 15 × 2.1 × 1.35 / 10,
    // about 4.25 degrees a step.
    const float step = cameraInternalFovStep * inputWheelMouseSensivity * cameraInternalSensivity / 10.0f;
    if (w > 0.0f && cameraInternalFov > cameraInternalFovMin) cameraInternalFov -= step;
    if (w < 0.0f && cameraInternalFov < cameraInternalFovMax) cameraInternalFov += step;
    cameraorientation = own.rotation();
    camerafixed = false;
    countCameraPositions = 0;
    if (!cameraFixedPositionEnabled) {
      // Fallback viewpoint, kept when no marker has the current index or the matching marker has
      // no node.
      cameraposition = own.transformPoint({0.0f, 0.4f, -0.4f});
      if (sm) {
        for (int i = 0; i < sm->labeled_surfacemisc_count; ++i) {
          const LabeledSurfaceMiscDesc& d = sm->labeled_surfacemisc[static_cast<std::size_t>(i)];
          if (!d.cameraPosition) continue;
          if (countCameraPositions == currentCameraPosition && d.gameObject) {
            cameraposition = d.gameObject->transform().position();
            cameraorientation = d.gameObject->transform().rotation();
            camerafixed = !d.cameraCanRotate;
          }
          // Counts markers without a node too, so the indices stay stable.
          ++countCameraPositions;
        }
      }
    }
    if (!camerafixed && cameraInternalGsPosition) {
      cameraposition -= own.up() * (gs_old * cameraInternalGsPositionDelta);
      cameraposition -= own.right() * (hgs_old * cameraInternalGsPositionHDelta);
    }
    if (alternate) cameraposition = alternate->transform().position();
    engine::Transform& followed = alternate ? alternate->transform() : own;
    if (alternate || !camerafixed) {
      // Pointer offsets become radians. With the defaults the screen edge gives 0.5 × 3.4 × 1.35 =
      // 2.295 of yaw, about 131 degrees, and 1.4175 of pitch, about 81 degrees.
      const float a = mx * inputHorizontalMouseSensivity * cameraInternalSensivity;
      float k = my * inputVerticalMouseSensivity * cameraInternalSensivity;
      if (cameraInternalDontVertical) k = cameraInternalDontVerticalMix ? k * (1.0f - cameraInternalDontVerticalMixing) : 0.0f;
      const float g = cameraInternalGsRotation ? gs_old * cameraInternalGsRotationDelta : 0.0f;
      const float e = k - g;
      // Unit vector for yaw a and elevation e in the viewpoint's frame; both zero gives straight
      // ahead, (0, 0, 1).
      const Vector3 d{std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)};
      const engine::Quaternion R = alternate ? alternate->transform().rotation() : cameraorientation;
      cameralookat = cameraposition + R * d;
      Vector3 U = followed.up();
      if (cameraInternalUpWorld)
        U = cameraInternalUpWorldMix ? worldup * cameraInternalUpWorldMixing + U * (1.0f - cameraInternalUpWorldMixing) : worldup;
      if (cameraInternalGsRotation) U -= followed.right() * (hgs_old * cameraInternalGsRotationDelta);
      cameraup = U;
    } else {
      cameralookat = cameraposition + cameraorientation * Vector3{0.0f, 0.0f, 1.0f};
      cameraup = own.up();
    }
  } else {
    const float step = cameraExternalDistanceStep * inputWheelMouseSensivity / 10.0f;
    if (w > 0.0f) cameraExternalDistance -= step;
    if (w < 0.0f) cameraExternalDistance += step;
    cameraExternalDistance = std::clamp(cameraExternalDistance, cameraExternalDistanceMin, cameraExternalDistanceMax);
    if (!cameraFixedPositionEnabled) {
      const Vector3 F = own.forward(), R = own.right();
      const float hs = inputHorizontalMouseSensivity, vs = inputVerticalMouseSensivity;
      // Uses just the horizontal parts of the aircraft's axes, so the height depends on the
      // pointer, not on pitch or bank. In level flight with a centred pointer, distance 2 and
      // scales of 1, the camera sits 40 m behind and 20 m above. The height scale is the one left
      // by the previous step's clearance.
      const Vector3 V{-20.0f * F.x - (40.0f / 3.0f) * hs * mx * R.x, -40.0f * (my * vs / 3.0f - 0.25f),
                      -20.0f * F.z - (40.0f / 3.0f) * hs * mx * R.z};
      cameraposition = P + V * (cameraExternalDistance * cameraExternalMinHeightScale * globalSimulationScale);
    }
    cameralookat = P;
    cameraup = cameraExternalUpWorld ? worldup : own.up();
  }

  if (cam) cam->fieldOfView = !cameraExternalEnabled ? cameraInternalFov : cameraFixedPositionEnabled ? 20.0f : 80.0f;
  camera_filter = cameraExternalEnabled ? cameraExternalFilter : cameraInternalFilter;
  cameraOnFixedUpdate = cameraExternalEnabled;

  if (sunlightAttach && sunlight && cam) {
    engine::Transform& lt = sunlight->transform();
    const float f = sunlightAttachFilter;
    // Reads the camera position before this step's move, so the light trails the camera by a step
    // on top of its own blend.
    const Vector3 target = cam->transform().position() - lt.forward() * sunlightAttachDistance;
    lt.setPosition(lt.position() * (1.0f - f) + target * f);
  }

  const float f = camera_filter;
  // The blend is per step and ignores the elapsed time. A filter of 1 follows at once; 0.1 covers
  // about 65 percent of a jump in ten steps.
  cameraposition_filtered = cameraposition_filtered * (1.0f - f) + cameraposition * f;
  cameralookat_filtered = cameralookat_filtered * (1.0f - f) + cameralookat * f;
  cameraup_filtered = cameraup_filtered * (1.0f - f) + cameraup * f;
  if (cam) {
    engine::Transform& ct = cam->transform();
    ct.setPosition(cameraposition_filtered);
    ct.lookAt(cameralookat_filtered, cameraup_filtered);
  }

  cameraExternalMinHeightScale = 1.0f;

  if (cameraExternalEnabled && cam) {
    Vector3 c = cam->transform().position();
    const float delta = cameraExternalMinHeightAutoProbeDelta;
    if (cameraExternalMinHeightAutoProbe) {
      engine::RaycastHit hit;
      // Starting high above the camera lets the ray find ground that the camera has already sunk
      // below.
      if (engine::Physics::raycast(c + Vector3{0.0f, cameraExternalMinHeightAutoProbeDeltaProbe, 0.0f}, {0.0f, -1.0f, 0.0f},
                                   hit, 1e9f, cameraExternalMinHeightAutoProbeLayermask) &&
          hit.point.y + delta > c.y) {
        // The deeper the shortfall, the shorter the next orbit. With ground at 100 m, the camera
        // at 95 m and 5 m of clearance, the shortfall is 10 m, the scale becomes 0.5 and the
        // camera is put at 102.5 m.
        cameraExternalMinHeightScale *= 1.0f / ((hit.point.y + delta - c.y) * 0.1f + 1.0f);
        c.y = hit.point.y + delta * cameraExternalMinHeightScale;
      }
    }
    if (cameraExternalMinHeight > c.y) {
      cameraExternalMinHeightScale *= 1.0f / ((cameraExternalMinHeight - c.y) + 1.0f);
      c.y = cameraExternalMinHeight;
    }
    // Corrects the engine camera alone; the filtered position keeps its unraised value, so the
    // clearance is worked out afresh in the next step.
    cam->transform().setPosition(c);
  }

  updateCursorAndReadouts();
  ProcessGround(timeLapsus);
  ProcessClouds(timeLapsus);
  ProcessSounds(timeLapsus);
}

}  // namespace kit
