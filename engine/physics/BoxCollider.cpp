/*
 * Supplies the physics world with a box kept as full edge lengths. setSize turns down bad values
 * and reports an accepted size through shapeChanged; shapeDesc then derives the half extents.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/log/Log.h"
#include "engine/scene/Node.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(BoxCollider)

void BoxCollider::describe(ClassBuilder<BoxCollider>& c) { c.field("size", &BoxCollider::size_); }

void BoxCollider::setSize(const Vector3& s) {
  if (!s.isFinite() || s.x < 0.0f || s.y < 0.0f || s.z < 0.0f) {
    Log::warning("BoxCollider.size on " + node().path() + ": must be finite and not negative, ignored");
    return;
  }
  size_ = s;
  shapeChanged();
}

ShapeDesc BoxCollider::shapeDesc() const {
  ShapeDesc d;
  if (!size_.isFinite()) return d;
  d.kind = ShapeDesc::Kind::Box;
  d.center = center();
  // The described field is size_ itself, not setSize, so a negative edge is folded here: (-2, 4,
  // 1) gives (1, 2, 0.5).
  d.halfExtents = {std::fabs(size_.x) * 0.5f, std::fabs(size_.y) * 0.5f, std::fabs(size_.z) * 0.5f};
  return d;
}

}  // namespace engine
