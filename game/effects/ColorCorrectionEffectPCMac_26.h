#pragma once
// Recolours the image through a colour-ramp texture with an offset for each channel, through the
// "ColorCorrectionRamp" shader. The ramp for macOS is used on the desktop macOS build only.
#include "engine/render/ImageEffect.h"
#include "engine/scene/ClassInfo.h"

namespace game {

class ColorCorrectionEffectPCMac_26 : public engine::ImageEffect {
  ENGINE_COMPONENT(ColorCorrectionEffectPCMac_26)

 public:
  using BaseComponent = engine::ImageEffect;

  engine::AssetRef textureRampPC, textureRampMac;
  float rampOffsetR = 0.0f, rampOffsetG = 0.0f, rampOffsetB = 0.0f;

  ColorCorrectionEffectPCMac_26() { shader = "ColorCorrectionRamp"; }
  static void describe(engine::ClassBuilder<ColorCorrectionEffectPCMac_26>& c);
  /// The material's values ("_RampTex" by name, "_RampOffset").
  void setParameters();
  void updateMaterial() override { setParameters(); }
  void OnRenderImage(engine::RenderImage& source, engine::RenderImage& destination) override;
};

}  // namespace game
