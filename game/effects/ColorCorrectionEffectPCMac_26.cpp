/*
 * Draws each image through the effect's material, after writing the ramp texture and the channel
 * offsets into it again. A field changed at run time therefore shows in the next image without any
 * further call.
 */
#include "game/effects/ColorCorrectionEffectPCMac_26.h"

#include "engine/gui/Texture.h"

namespace game {

void ColorCorrectionEffectPCMac_26::describe(engine::ClassBuilder<ColorCorrectionEffectPCMac_26>& c) {
  c.asset("textureRampPC", &ColorCorrectionEffectPCMac_26::textureRampPC, engine::AssetType::Texture);
  c.asset("textureRampMac", &ColorCorrectionEffectPCMac_26::textureRampMac, engine::AssetType::Texture);
  c.field("rampOffsetR", &ColorCorrectionEffectPCMac_26::rampOffsetR);
  c.field("rampOffsetG", &ColorCorrectionEffectPCMac_26::rampOffsetG);
  c.field("rampOffsetB", &ColorCorrectionEffectPCMac_26::rampOffsetB);
}

void ColorCorrectionEffectPCMac_26::setParameters() {
  engine::EffectMaterial* m = material();
  if (!m) return;
#if defined(__APPLE__)
  const engine::AssetRef& ramp = textureRampMac;
#else
  const engine::AssetRef& ramp = textureRampPC;
#endif
  // An unset ramp hands over a null texture instead of looking up an empty name.
  m->setTexture("_RampTex", ramp.empty() ? nullptr : engine::Texture::find(ramp.name));
  m->setVector("_RampOffset", {rampOffsetR, rampOffsetG, rampOffsetB, 0.0f});
}

void ColorCorrectionEffectPCMac_26::OnRenderImage(engine::RenderImage& source, engine::RenderImage& destination) {
  setParameters();
  // Without a backend nothing is drawn and the destination stays as it was.
  if (engine::ImageEffectBackend* b = backend()) b->blit(source, destination, material());
}

ENGINE_REGISTER_COMPONENT(ColorCorrectionEffectPCMac_26)

}  // namespace game
