#pragma once
// The runway brake switch: the B key or a touch on it toggles BrakeGUIControl::brakeState; a
// touch in the air only restarts the 3 s warning. `bg` (the touch area) and `btn` (the knob) are
// screen-space textures anchored at the bottom-left corner; `warnMessage` is the warning text.
#include "engine/gui/GUI.h"
#include "engine/gui/ScreenSpace.h"
#include "engine/scene/Component.h"

namespace game {

class BrakeGUIControl : public engine::Component {
  ENGINE_COMPONENT(BrakeGUIControl)

 public:
  engine::Ref<engine::GUITexture> bg;
  engine::Ref<engine::GUITexture> btn;
  engine::Ref<engine::GUIText> warnMessage;

  /// Brake on; read by the plane controller. Survives scene loads.
  static bool brakeState;
  engine::Rect initRect;  ///< the knob at start
  bool messageShow = false;
  float showTime = 0.0f;  ///< s

  static void describe(engine::ClassBuilder<BrakeGUIControl>& c);
  static void resetStatics();

  void Start() override;
  void Update() override;
  void ResetBrakeGUI();

  const engine::Rect& knob() const { return knob_; }
  /// The layout scaled by `a` across and `b` down for a screen now `screenWidth` wide.
  void rescale(float a, float b, int screenWidth);

 private:
  void capture();
  void setKnob(const engine::Rect& r);
  engine::Rect knob_;
  bool captured_ = false;
  int layoutWidth_ = 800;  ///< pixels: the screen width the layout was scaled for
};

}  // namespace game
