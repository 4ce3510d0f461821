/*
 * Smooths the camera's movement per physics step and moves this node to the height-limited camera
 * position plus thirty times that smoothed step.
 */
#include "kit/aux/GSCameraParticleAux.h"

#include <algorithm>
#include <cmath>

#include "kit/aux/AuxMath.h"

namespace kit {

using engine::Vector3;

void GSCameraParticleAux::describe(engine::ClassBuilder<GSCameraParticleAux>& c) {
  c.field("followCamera", &GSCameraParticleAux::followCamera);
  c.field("maxHeight", &GSCameraParticleAux::maxHeight).within(-1e6, 1e6);
}

void GSCameraParticleAux::Start() {
  aux::keepNumber(maxHeight, -1e6f, 1e6f, 2500.0f, "GSCameraParticleAux", "maxHeight");
  if (!followCamera) followCamera.reset(engine::Camera::main());
  // Without this first position, the first step would count the camera's whole distance from the
  // origin as movement.
  if (engine::Camera* c = followCamera.get()) followCameraLastPosition = c->transform().position();
}

void GSCameraParticleAux::FixedUpdate() {
  engine::Camera* c = followCamera.get();
  if (!c) return;
  const Vector3 at = c->transform().position();
  // Each step takes in a tenth of the new movement: a steady 2 m per step settles at 2, a lead of
  // 60 m.
  deltaFiltered = deltaFiltered * 0.9f + (at - followCameraLastPosition) * 0.1f;
  followCameraLastPosition = {at.x, std::min(at.y, maxHeight), at.z};
  transform().setPosition(followCameraLastPosition + deltaFiltered * 30.0f);
}

ENGINE_REGISTER_COMPONENT(GSCameraParticleAux)

}  // namespace kit
