#include "game/level/BrakeGUIControl.h"

#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "game/level/PlaneController.h"

namespace game {

using engine::Input;

ENGINE_REGISTER_COMPONENT(BrakeGUIControl)

bool BrakeGUIControl::brakeState = false;

void BrakeGUIControl::describe(engine::ClassBuilder<BrakeGUIControl>& c) {
  c.field("bg", &BrakeGUIControl::bg);
  c.field("btn", &BrakeGUIControl::btn);
  c.field("warnMessage", &BrakeGUIControl::warnMessage);
  c.method("ResetBrakeGUI", &BrakeGUIControl::ResetBrakeGUI);
}

void BrakeGUIControl::resetStatics() { brakeState = false; }

void BrakeGUIControl::capture() {
  if (captured_) return;
  captured_ = true;
  layoutWidth_ = Input::screenWidth();
  if (btn) initRect = btn->pixelInset();
  knob_ = initRect;
}

void BrakeGUIControl::rescale(float a, float b, int screenWidth) {
  if (!captured_) return;  // it reads the scaled rectangles when it starts
  auto scaled = [a, b](engine::Rect r) { return engine::Rect{r.x * a, r.y * b, r.width * a, r.height * b}; };
  initRect = scaled(initRect);
  layoutWidth_ = screenWidth;
  setKnob(scaled(knob_));
}

void BrakeGUIControl::setKnob(const engine::Rect& r) {
  knob_ = r;
  if (btn) btn->setPixelInset(r);
}

// Every attempt (a scene load, a retry) starts with the brake off; the state is class-wide.
void BrakeGUIControl::Start() { ResetBrakeGUI(); }

void BrakeGUIControl::Update() {
  capture();
  if (Input::getKeyUp(engine::KeyCode::B)) brakeState = !brakeState;
  const int W = layoutWidth_;
  if (bg) {
    for (const engine::Touch& t : Input::touches()) {
      if (t.phase != engine::TouchPhase::Began || !bg->hitTest(t.position)) continue;
      if (!PlaneController::isAirField) {
        showTime = 0.0f;
        messageShow = true;
        continue;
      }
      // The switch's two places lie 170 layout pixels either side of the middle. The layout is
      // scaled to the screen at start, so the distance is too; unscaled, the knob would leave its
      // track's ends on any screen but 800 wide (and "off" would not be where it started). Like
      // the layout, they keep to the screen of the start when the window is resized.
      brakeState = !brakeState;
    }
  }
  // The knob shows the state, whichever way it changed (touch, the B key, a reset).
  const int side = 170 * W / 800;
  const float x = brakeState ? static_cast<float>(W / 2 - side) : initRect.x;
  if (knob_.x != x) {
    engine::Rect r = knob_;
    r.x = x;
    setKnob(r);
  }
  if (messageShow) {
    if (showTime >= 3.0f) {
      messageShow = false;
    } else {
      showTime += engine::Time::deltaTime();
      if (warnMessage) {
        if (showTime < 1.0f) warnMessage->color.a = showTime;
        else if (showTime > 1.0f && showTime < 3.0f) warnMessage->color.a = 3.0f - showTime - 0.2f;
      }
    }
  }
}

void BrakeGUIControl::ResetBrakeGUI() {
  capture();
  brakeState = false;
  setKnob(initRect);
}

}  // namespace game
