#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
  ENGINE_COMPONENT(CapsuleCollider)
 public:
  using BaseComponent = Collider;
  enum class Direction { X = 0, Y = 1, Z = 2 };
  static void describe(ClassBuilder<CapsuleCollider>& c);

  /// m.
  float radius() const { return radius_; }
  void setRadius(float r);
  /// m, end to end including the caps (at least twice the radius).
  float height() const { return height_; }
  void setHeight(float h);
  Direction direction() const { return direction_; }
  void setDirection(Direction d);
  ShapeDesc shapeDesc() const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  Direction direction_ = Direction::Y;
};

}  // namespace engine
