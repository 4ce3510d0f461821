/*
 * Fills the text from kText at start, then polls the input each frame until something is pressed
 * or moved, and from then on Update returns at once.
 */
#include "kit/aux/FlightKeysHelp.h"

#include <cmath>
#include <string>

#include "engine/gui/ScreenSpace.h"
#include "engine/input/Input.h"

namespace kit {

void FlightKeysHelp::Start() {
  if (auto* t = getComponent<engine::GUIText>()) t->text = std::string(kText);
}

void FlightKeysHelp::Update() {
  if (dismissed_) return;
  using engine::Input;
  bool any = false;
  for (int k = 0; k < engine::kKeyCodeCount && !any; ++k) any = Input::getKeyDown(static_cast<engine::KeyCode>(k));
  for (int b = 0; b < 3 && !any; ++b) any = Input::getMouseButtonDown(b);
  // The 0.2 dead zone keeps a slightly off-centre stick from hiding the help; the wheel counts at
  // any movement.
  any = any || std::fabs(Input::getAxis("Horizontal")) > 0.2f || std::fabs(Input::getAxis("Vertical")) > 0.2f ||
        Input::getAxis(engine::kMouseWheelAxis) != 0.0f;
  if (!any) return;
  dismissed_ = true;
  if (auto* t = getComponent<engine::GUIText>()) t->setEnabled(false);
  if (auto* p = getComponent<engine::GUITexture>()) p->setEnabled(false);
}

ENGINE_REGISTER_COMPONENT(FlightKeysHelp)

}  // namespace kit
