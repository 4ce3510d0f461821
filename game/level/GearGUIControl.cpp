/*
 * Turns the height of the lever's knob into a gear. Update moves the knob to a touch on the track,
 * then writes the band it lies in to PlaneController::gearLevel on every frame, so a lasting gear
 * change has to move the knob. knob_ holds the position and the texture merely follows it.
 */
#include "game/level/GearGUIControl.h"

#include "engine/input/Input.h"
#include "game/level/PlaneController.h"

namespace game {

using engine::Input;

ENGINE_REGISTER_COMPONENT(GearGUIControl)

void GearGUIControl::describe(engine::ClassBuilder<GearGUIControl>& c) {
  c.field("bg", &GearGUIControl::bg);
  c.field("scroll", &GearGUIControl::scroll);
  c.method("ResetGearScroll", &GearGUIControl::ResetGearScroll);
  c.method("SetGearScroll1", &GearGUIControl::SetGearScroll1);
}

// The rectangles are taken on first use: the plane controller resets the lever from its own
// start, which may come before this component's.
void GearGUIControl::capture() {
  if (captured_) return;
  captured_ = true;
  layoutHeight_ = Input::screenHeight();
  if (bg) bgRect = bg->pixelInset();
  // Without a texture the default rectangle from the header stays in force as the rest place.
  if (scroll) scrollRect = scroll->pixelInset();
  knob_ = scrollRect;
}

void GearGUIControl::setKnob(const engine::Rect& r) {
  knob_ = r;
  if (scroll) scroll->setPixelInset(r);
}

void GearGUIControl::setScrollY(float y) {
  capture();
  engine::Rect r = knob_;
  r.y = y;
  setKnob(r);
}

void GearGUIControl::Start() { capture(); }

int GearGUIControl::layoutHeight() {
  capture();
  return layoutHeight_;
}

void GearGUIControl::rescale(float a, float b, int screenHeight) {
  if (!captured_) return;  // it reads the scaled rectangles when it starts
  auto scaled = [a, b](engine::Rect r) { return engine::Rect{r.x * a, r.y * b, r.width * a, r.height * b}; };
  // The gear is read against the old height before anything is scaled, as the value to preserve.
  const int gear = gearForKnob(knob_.y, layoutHeight_);
  bgRect = scaled(bgRect);
  scrollRect = scaled(scrollRect);
  layoutHeight_ = screenHeight;
  engine::Rect k = scaled(knob_);
  // Rounding the bands to whole pixels must not move a knob that lay on a band's edge.
  for (int i = 0; i < 8 && gearForKnob(k.y, layoutHeight_) < gear; ++i) k.y += 1.0f;
  // Example: a knob at -98 on 480 rows is in gear 4. On 320 rows it scales to -65.33 while the
  // bound truncates to -65, which reads as gear 3; one step up to -64.33 restores gear 4.
  for (int i = 0; i < 8 && gearForKnob(k.y, layoutHeight_) > gear; ++i) k.y -= 1.0f;
  setKnob(k);
}

int GearGUIControl::gearForKnob(float y, int H) {
  auto bound = [H](int b) { return static_cast<float>(b * H / 480); };
  if (y >= bound(-98)) return 4;
  if (y >= bound(-130)) return 3;
  if (y >= bound(-162)) return 2;
  if (y >= bound(-194)) return 1;
  return 0;
}

void GearGUIControl::Update() {
  capture();
  const int H = Input::screenHeight();
  if (bg) {
    for (const engine::Touch& t : Input::touches()) {
      if (t.phase != engine::TouchPhase::Began && t.phase != engine::TouchPhase::Moved) continue;
      if (bg->hitTest(t.position))
        setKnob({scrollRect.x, t.position.y - static_cast<float>(H / 2), scrollRect.width, scrollRect.height});
    }
  }
  // Example on 480 rows: a touch at y 100 puts the knob at 100 - 240 = -140, between -162 and
  // -130, so gear 2.
  PlaneController::gearLevel = gearForKnob(knob_.y, layoutHeight_);
}

void GearGUIControl::ResetGearScroll() {
  capture();
  setKnob(scrollRect);
}

void GearGUIControl::SetGearScroll1() {
  capture();
  engine::Rect r = scrollRect;
  // -178 is the middle of gear 1's band, which runs from -194 to -162 on a 480-row layout.
  r.y = static_cast<float>(-178 * layoutHeight_ / 480);
  setKnob(r);
}

}  // namespace game
