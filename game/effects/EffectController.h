#pragma once
// Switches the camera's image effects with the quality level: on above 2, off otherwise.
#include "engine/scene/Component.h"

namespace engine {
class ImageEffect;
}

namespace game {

class EffectController : public engine::Component {
  ENGINE_COMPONENT(EffectController)

 public:
  /// A 2D reflection, a glow, the edge motion blur and the colour correction; any may be unset.
  engine::Ref<engine::ImageEffect> reflection, glow, motionBlur, colorCorrection;

  static void describe(engine::ClassBuilder<EffectController>& c);
  void Update() override;
};

}  // namespace game
