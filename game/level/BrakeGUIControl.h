#pragma once
// The runway brake switch: the B key or a touch on it toggles BrakeGUIControl::brakeState; a
// touch in the air only restarts the 3 s warning. Rectangles are designer arrays
// {x, y, width, height} on the 800 x 480 layout (origin bottom-left), scaled when it starts.
#include <vector>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "game/level/ScreenRect.h"

namespace game {

class BrakeGUIControl : public engine::Component {
  ENGINE_COMPONENT(BrakeGUIControl)

 public:
  std::vector<float> bgRect{20.0f, 20.0f, 120.0f, 60.0f};  ///< touch area
  std::vector<float> btnRect{30.0f, 25.0f, 50.0f, 50.0f};  ///< the knob at start
  engine::Color warnColor{1.0f, 0.2f, 0.2f, 0.0f};          ///< the warning text's colour

  /// Brake on; read by the plane controller. Survives scene loads.
  static bool brakeState;
  bool messageShow = false;
  float showTime = 0.0f;  ///< s

  static void describe(engine::ClassBuilder<BrakeGUIControl>& c);
  static void resetStatics();

  void Start() override;
  void Update() override;
  void ResetBrakeGUI();

  const ScreenRect& knob() const { return btn_; }

 private:
  void layout();
  ScreenRect bg_, init_, btn_;
  bool laidOut_ = false;
};

}  // namespace game
