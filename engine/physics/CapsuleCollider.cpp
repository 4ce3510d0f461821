/*
 * Supplies the physics world with a capsule given by radius, end-to-end height and axis. The
 * setters store a value and call shapeChanged, while limits that involve more than one value are
 * applied in shapeDesc, leaving the stored fields as they were set.
 */
#include "engine/physics/CapsuleCollider.h"

#include <cmath>

#include "engine/log/Log.h"
#include "engine/scene/Node.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CapsuleCollider)

void CapsuleCollider::describe(ClassBuilder<CapsuleCollider>& c) {
  c.field("radius", &CapsuleCollider::radius_);
  c.field("height", &CapsuleCollider::height_);
  c.field("direction", &CapsuleCollider::direction_, {{"X", 0}, {"Y", 1}, {"Z", 2}});
}

void CapsuleCollider::setRadius(float r) {
  if (!std::isfinite(r) || r < 0.0f) {
    Log::warning("CapsuleCollider.radius on " + node().path() + ": must be finite and not negative, ignored");
    return;
  }
  radius_ = r;
  shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
  if (!std::isfinite(h) || h < 0.0f) {
    Log::warning("CapsuleCollider.height on " + node().path() + ": must be finite and not negative, ignored");
    return;
  }
  height_ = h;
  shapeChanged();
}

void CapsuleCollider::setDirection(Direction d) {
  direction_ = d;
  shapeChanged();
}

ShapeDesc CapsuleCollider::shapeDesc() const {
  ShapeDesc d;
  // Kind stays None for a non-finite value, so no capsule is described.
  if (!std::isfinite(radius_) || !std::isfinite(height_)) return d;
  d.kind = ShapeDesc::Kind::Capsule;
  d.center = center();
  // A radius of 0.5 with height 0.6 yields height 1.0 below; height_ keeps 0.6 and counts again
  // once the radius shrinks.
  d.radius = std::fabs(radius_);
  // The caps alone make the shortest capsule.
  d.height = std::max(std::fabs(height_), 2.0f * d.radius);
  const int axis = static_cast<int>(direction_);
  // A described value outside 0..2 falls back to Y.
  d.axis = (axis >= 0 && axis <= 2) ? axis : 1;
  return d;
}

}  // namespace engine
