#pragma once
// An on-screen stick of the touch-control kit. A finger that first touches inside its circle
// drives it until lifted; the value is the finger's offset from the centre over the radius,
// limited to the unit circle. Each axis can be switched off, and then reads 0.
#include <string>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class TouchStick : public Component {
  ENGINE_COMPONENT(TouchStick)

 public:
  enum class Axis { Horizontal, Vertical };

  std::string stickName = "Stick";
  std::string horizontalAxisName = "Horizontal";
  std::string verticalAxisName = "Vertical";
  /// Centre on an 800 x 480 layout (pixels, origin bottom-left); scaled to the real screen.
  Vector3 center{120.0f, 120.0f, 0.0f};
  /// Radius on the 800 x 480 layout (pixels), scaled by the screen height.
  float radius = 80.0f;
  bool horizontalEnabled = true;
  bool verticalEnabled = true;

  static void describe(ClassBuilder<TouchStick>& c);

  void Update() override;
  void OnDisable() override;

  void setAxisEnabled(Axis axis, bool enabled);
  bool axisEnabled(Axis axis) const;
  void EnableXAxis() { setAxisEnabled(Axis::Horizontal, true); }
  void DisableXAxis() { setAxisEnabled(Axis::Horizontal, false); }
  void EnableYAxis() { setAxisEnabled(Axis::Vertical, true); }
  void DisableYAxis() { setAxisEnabled(Axis::Vertical, false); }

  /// -1..1 of one axis, 0 while the axis is disabled.
  float axisValue(Axis axis) const;
  /// The named axis if this stick provides it; 0 otherwise.
  float axisValue(const std::string& name) const;
  /// Both axes before the enable switches.
  Vector2 rawValue() const;
  /// Holds the stick at a value, as a scripted finger would; (0, 0) lets go.
  void setHeldValue(Vector2 value);
  bool touched() const { return finger_ >= 0; }

 private:
  Vector2 touchValue_;
  Vector2 heldValue_;
  int finger_ = -1;
};

/// The kit's controller: the sticks below its node, read together by axis name and found by
/// stick name.
class TouchController : public Component {
  ENGINE_COMPONENT(TouchController)

 public:
  /// The value of larger magnitude among the active sticks that provide the axis; 0 if none.
  float getAxis(const std::string& name) const;
  /// The stick of that name below this node (active or not); null if there is none.
  TouchStick* getStick(const std::string& stickName) const;

 private:
  // The active sticks below, kept until a component comes or goes or any activity changes: the
  // plane asks for its axes several times a step.
  mutable std::vector<TouchStick*> sticks_;
  mutable unsigned long long sticksComponentsAt_ = ~0ull, sticksActivityAt_ = ~0ull;
  mutable std::vector<TouchStick*> allSticks_;  // getStick's, active or not
};

}  // namespace engine
