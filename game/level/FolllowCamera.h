#pragma once
// Keeps the level's main camera behind and above the player's plane: every physics step it moves
// toward a point behind the plane (a fixed distance when slow, along the velocity when fast),
// raised by a height, and looks at the plane. Orbit mode circles the plane instead.
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace game {

class FolllowCamera : public engine::Component {
  ENGINE_COMPONENT(FolllowCamera)

 public:
  engine::Ref<engine::Node> target;  ///< the plane (its velocity comes from its rigid body)
  float distance = 10.0f;            ///< divisor of the trailing offset
  float height = 5.0f;               ///< m above the trailing point
  float heightDamping = 2.0f;        ///< per second
  bool rotateFlag = false;           ///< orbit mode
  float orbitDegreesPerSecond = 6.0f;  ///< orbit rate

  static void describe(engine::ClassBuilder<FolllowCamera>& c);

  void rotateAround() { rotateFlag = true; }
  void refreshAround() { rotateFlag = false; }

  /// The point the camera heads for, for a target at `position` facing `forward` moving at
  /// `velocity` (m/s).
  engine::Vector3 wantedPosition(const engine::Vector3& position, const engine::Vector3& forward,
                                 const engine::Vector3& velocity) const;
  /// Spherical interpolation of two points as vectors from the origin: direction and length.
  static engine::Vector3 slerpPoints(const engine::Vector3& a, const engine::Vector3& b, float t);

  void Start() override;
  void FixedUpdate() override;

 private:
  engine::Vector3 velocityOfTarget();
  engine::Vector3 lastTargetPosition_;
  bool hasLast_ = false;
};

}  // namespace game
