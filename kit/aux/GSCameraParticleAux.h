#pragma once
// Keeps a particle emitter (rain, snow, dust) ahead of the camera: it leads the camera by about
// thirty steps of its recent motion and never rises above a ceiling.
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"

namespace kit {

class GSCameraParticleAux : public engine::Component {
  ENGINE_COMPONENT(GSCameraParticleAux)
 public:
  engine::Ref<engine::Camera> followCamera;  ///< the main camera when empty
  float maxHeight = 2500.0f;                 ///< m
  engine::Vector3 followCameraLastPosition{};
  engine::Vector3 deltaFiltered{};

  static void describe(engine::ClassBuilder<GSCameraParticleAux>& c);
  void Start() override;
  void FixedUpdate() override;
};

}  // namespace kit
