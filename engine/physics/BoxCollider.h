#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
  ENGINE_COMPONENT(BoxCollider)
 public:
  using BaseComponent = Collider;
  static void describe(ClassBuilder<BoxCollider>& c);

  /// m, full edge lengths in the node's frame.
  const Vector3& size() const { return size_; }
  void setSize(const Vector3& s);
  ShapeDesc shapeDesc() const override;

 private:
  Vector3 size_{1.0f, 1.0f, 1.0f};
};

}  // namespace engine
