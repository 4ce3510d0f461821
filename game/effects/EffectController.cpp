#include "game/effects/EffectController.h"

#include <utility>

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
  const int q = engine::QualitySettings::level();
  // The edge blur costs full-screen passes (its feedback, the scene drawn off screen, then the
  // ramp's own): on a software renderer the default quality cannot carry them at 60 frames a
  // second, so it joins from level 4. The colour ramp alone costs no pass (the scene's shaders
  // apply it as they draw), so it comes at 3.
  const bool colour = q > 2, blur = q >= kBlurFrom;
  for (auto [r, on] : {std::pair{&reflection, blur}, {&glow, blur}, {&motionBlur, blur}, {&colorCorrection, colour}})
    if (engine::ImageEffect* e = r->get(); e && e->enabled() != on) e->setEnabled(on);
}

ENGINE_REGISTER_COMPONENT(EffectController)

}  // namespace game
