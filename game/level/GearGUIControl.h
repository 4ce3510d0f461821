#pragma once
// The five-position gear lever on the node "GEARGUI". The knob's place selects
// PlaneController::gearLevel through a band table; touches on the track move the knob, and so do
// the desktop gear keys (through the plane controller).
//
// `bg` (the track) and `scroll` (the knob) are screen-space textures; the knob's anchor sits at
// the vertical middle of the screen, so its y is measured from there. Without a knob texture the
// lever keeps its knob to itself (keys still work); without a track, touches are ignored.
#include "engine/gui/GUI.h"
#include "engine/gui/ScreenSpace.h"
#include "engine/scene/Component.h"

namespace game {

class GearGUIControl : public engine::Component {
  ENGINE_COMPONENT(GearGUIControl)

 public:
  engine::Ref<engine::GUITexture> bg;
  engine::Ref<engine::GUITexture> scroll;
  /// The track's and the knob's rectangles at start; `scrollRect` is the knob's rest place.
  engine::Rect bgRect;
  engine::Rect scrollRect{725.0f, -210.0f, 50.0f, 24.0f};

  static void describe(engine::ClassBuilder<GearGUIControl>& c);

  void Start() override;
  void Update() override;

  void ResetGearScroll();
  void SetGearScroll1();

  /// The knob's y in screen pixels from the vertical middle.
  float scrollY() const { return knob_.y; }
  void setScrollY(float y);
  const engine::Rect& knob() const { return knob_; }
  /// The gear band of a knob y on a screen `screenHeight` pixels high.
  static int gearForKnob(float y, int screenHeight);
  /// The screen height the lever's layout was scaled for at start: its bands and key steps keep
  /// to it, so a window resized during the level does not shift the gear.
  int layoutHeight();
  /// The layout scaled by `a` across and `b` down for a screen now `screenHeight` high (the knob
  /// keeps its gear).
  void rescale(float a, float b, int screenHeight);

 private:
  void capture();
  void setKnob(const engine::Rect& r);
  engine::Rect knob_{725.0f, -210.0f, 50.0f, 24.0f};
  bool captured_ = false;
  int layoutHeight_ = 480;
};

}  // namespace game
