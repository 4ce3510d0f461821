#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
  ENGINE_COMPONENT(SphereCollider)
 public:
  using BaseComponent = Collider;
  static void describe(ClassBuilder<SphereCollider>& c);

  /// m; scaled by the largest axis of the node's scale.
  float radius() const { return radius_; }
  void setRadius(float r);
  ShapeDesc shapeDesc() const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
