#include "game/effects/EffectController.h"

#include "engine/render/ImageEffect.h"
#include "engine/render/QualitySettings.h"

namespace game {

void EffectController::describe(engine::ClassBuilder<EffectController>& c) {
  c.field("reflection", &EffectController::reflection);
  c.field("glow", &EffectController::glow);
  c.field("motionBlur", &EffectController::motionBlur);
  c.field("colorCorrection", &EffectController::colorCorrection);
}

void EffectController::Update() {
  bool on = engine::QualitySettings::level() > 2;
  for (auto* r : {&reflection, &glow, &motionBlur, &colorCorrection})
    if (engine::ImageEffect* e = r->get(); e && e->enabled() != on) e->setEnabled(on);
}

ENGINE_REGISTER_COMPONENT(EffectController)

}  // namespace game
