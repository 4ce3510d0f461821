#pragma once
// The five-position gear lever on the node "GEARGUI". The knob's place selects
// PlaneController::gearLevel through a band table; touches on the track move the knob, and so do
// the desktop gear keys (through the plane controller).
//
// Rectangles are designer arrays {x, y, width, height} on the 800 x 480 layout, scaled to the
// screen when the lever starts; x is from the left edge, y from the vertical middle of the
// screen (up positive), and y is the rectangle's lower edge.
#include <vector>

#include "engine/scene/Component.h"
#include "game/level/ScreenRect.h"

namespace game {

class GearGUIControl : public engine::Component {
  ENGINE_COMPONENT(GearGUIControl)

 public:
  std::vector<float> bgRect{720.0f, -230.0f, 60.0f, 175.0f};     ///< the track
  std::vector<float> scrollRect{725.0f, -210.0f, 50.0f, 24.0f};  ///< the knob at rest

  static void describe(engine::ClassBuilder<GearGUIControl>& c);

  void Start() override;
  void Update() override;

  void ResetGearScroll();
  void SetGearScroll1();

  /// The knob's y in screen pixels from the vertical middle.
  float scrollY() const { return scroll_.y; }
  void setScrollY(float y) { scroll_.y = y; }
  const ScreenRect& knob() const { return scroll_; }
  /// The gear band of a knob y on a screen `screenHeight` pixels high.
  static int gearForKnob(float y, int screenHeight);

 private:
  void layout();
  ScreenRect bg_, rest_, scroll_;
  bool laidOut_ = false;
};

}  // namespace game
