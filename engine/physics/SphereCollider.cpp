/*
 * Describes a sphere to the physics code; the radius is checked in setRadius() and again in
 * shapeDesc(), since the registered field exposes radius_ directly.
 */
#include "engine/physics/SphereCollider.h"

#include <cmath>

#include "engine/log/Log.h"
#include "engine/scene/Node.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(SphereCollider)

void SphereCollider::describe(ClassBuilder<SphereCollider>& c) { c.field("radius", &SphereCollider::radius_); }

void SphereCollider::setRadius(float r) {
  if (!std::isfinite(r) || r < 0.0f) {
    Log::warning("SphereCollider.radius on " + node().path() + ": must be finite and not negative, ignored");
    return;
  }
  radius_ = r;
  shapeChanged();
}

ShapeDesc SphereCollider::shapeDesc() const {
  ShapeDesc d;
  if (!std::isfinite(radius_)) return d;
  d.kind = ShapeDesc::Kind::Sphere;
  d.center = center();
  // A negative radius reaching the field counts by its size: -2 gives 2.
  d.radius = std::fabs(radius_);
  return d;
}

}  // namespace engine
