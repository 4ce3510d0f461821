#include "game/level/GearGUIControl.h"

#include "engine/input/Input.h"
#include "game/level/PlaneController.h"

namespace game {

using engine::Input;

ENGINE_REGISTER_COMPONENT(GearGUIControl)

void GearGUIControl::describe(engine::ClassBuilder<GearGUIControl>& c) {
  c.field("bgRect", &GearGUIControl::bgRect);
  c.field("scrollRect", &GearGUIControl::scrollRect);
  c.method("ResetGearScroll", &GearGUIControl::ResetGearScroll);
  c.method("SetGearScroll1", &GearGUIControl::SetGearScroll1);
}

void GearGUIControl::layout() {
  if (laidOut_) return;
  laidOut_ = true;
  const int w = Input::screenWidth(), h = Input::screenHeight();
  bg_ = ScreenRect::fromArray(bgRect).scaled(w, h);
  rest_ = ScreenRect::fromArray(scrollRect).scaled(w, h);
  scroll_ = rest_;
}

void GearGUIControl::Start() { layout(); }

int GearGUIControl::gearForKnob(float y, int H) {
  auto bound = [H](int b) { return static_cast<float>(b * H / 480); };
  if (y >= bound(-98)) return 4;
  if (y >= bound(-130)) return 3;
  if (y >= bound(-162)) return 2;
  if (y >= bound(-194)) return 1;
  return 0;
}

void GearGUIControl::Update() {
  layout();
  const int H = Input::screenHeight();
  const float middle = static_cast<float>(H / 2);
  for (const engine::Touch& t : Input::touches()) {
    if (t.phase != engine::TouchPhase::Began && t.phase != engine::TouchPhase::Moved) continue;
    float y = t.position.y - middle;
    if (bg_.contains(t.position.x, y)) scroll_ = {rest_.x, y, rest_.width, rest_.height};
  }
  PlaneController::gearLevel = gearForKnob(scroll_.y, H);
}

void GearGUIControl::ResetGearScroll() {
  layout();
  scroll_ = rest_;
}

void GearGUIControl::SetGearScroll1() {
  layout();
  scroll_ = rest_;
  scroll_.y = static_cast<float>(-178 * Input::screenHeight() / 480);
}

}  // namespace game
