#include "game/level/BrakeGUIControl.h"

#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "game/level/PlaneController.h"

namespace game {

using engine::Input;

ENGINE_REGISTER_COMPONENT(BrakeGUIControl)

bool BrakeGUIControl::brakeState = false;

void BrakeGUIControl::describe(engine::ClassBuilder<BrakeGUIControl>& c) {
  c.field("bgRect", &BrakeGUIControl::bgRect);
  c.field("btnRect", &BrakeGUIControl::btnRect);
  c.field("warnColor", &BrakeGUIControl::warnColor);
  c.method("ResetBrakeGUI", &BrakeGUIControl::ResetBrakeGUI);
}

void BrakeGUIControl::resetStatics() { brakeState = false; }

void BrakeGUIControl::layout() {
  if (laidOut_) return;
  laidOut_ = true;
  const int w = Input::screenWidth(), h = Input::screenHeight();
  bg_ = ScreenRect::fromArray(bgRect).scaled(w, h);
  init_ = ScreenRect::fromArray(btnRect).scaled(w, h);
  btn_ = init_;
}

void BrakeGUIControl::Start() { layout(); }

void BrakeGUIControl::Update() {
  layout();
  if (Input::getKeyUp(engine::KeyCode::B)) brakeState = !brakeState;
  const int W = Input::screenWidth();
  for (const engine::Touch& t : Input::touches()) {
    if (t.phase != engine::TouchPhase::Began || !bg_.contains(t.position.x, t.position.y)) continue;
    if (!PlaneController::isAirField) {
      showTime = 0.0f;
      messageShow = true;
      continue;
    }
    btn_.x = static_cast<float>(brakeState ? W / 2 + 170 : W / 2 - 170);
    brakeState = !brakeState;
  }
  if (messageShow) {
    if (showTime >= 3.0f) {
      messageShow = false;
    } else {
      showTime += engine::Time::deltaTime();
      if (showTime < 1.0f) warnColor.a = showTime;
      else if (showTime > 1.0f && showTime < 3.0f) warnColor.a = 3.0f - showTime - 0.2f;
    }
  }
}

void BrakeGUIControl::ResetBrakeGUI() {
  layout();
  brakeState = false;
  btn_ = init_;
}

}  // namespace game
