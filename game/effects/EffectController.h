#pragma once
// Switches the camera's image effects with the quality level: the colour correction above 2, the
// edge motion blur, the glow and the reflection from kBlurFrom; off below.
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

  static constexpr int kBlurFrom = 4;

  static void describe(engine::ClassBuilder<EffectController>& c);
  void Update() override;
};

}  // namespace game
