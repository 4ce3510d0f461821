/*
 * Ties a collider's life to the physics world and holds the surface values that all shapes share.
 * OnEnable registers it with the scene's world; disabling, destroying and the destructor take it
 * out again while world_ is set. Setters check, store and then call shapeChanged, which does
 * nothing without a world, so values set earlier simply wait in the fields.
 */
#include "engine/physics/Collider.h"

#include <cmath>
#include <string>

#include "engine/log/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletState.h"
#include "engine/scene/Node.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Collider)

Collider::Collider() = default;

Collider::~Collider() {
  // Last chance to leave the world, which would otherwise keep a pointer to a dead collider.
  if (world_) world_->removeCollider(*this);
}

void Collider::describe(ClassBuilder<Collider>& c) {
  c.field("isTrigger", &Collider::isTrigger_);
  c.field("center", &Collider::center_);
  c.field("friction", &Collider::friction_);
  c.field("bounciness", &Collider::bounciness_);
}

void Collider::Awake() {
  if (!center_.isFinite()) {
    Log::warning(classInfo().name + " on " + node().path() + ": center is not finite, using 0");
    center_ = {};
  }
  // Described fields skip the setters' checks, so bad values are replaced here before use. NaN
  // fails isfinite and gets the default too.
  if (!(std::isfinite(friction_) && friction_ >= 0.0f)) friction_ = 0.6f;
  if (!(std::isfinite(bounciness_) && bounciness_ >= 0.0f)) bounciness_ = 0.0f;
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::of(scene())) w->addCollider(*this);
}

void Collider::OnDisable() {
  if (world_) world_->removeCollider(*this);
}

void Collider::OnDestroy() {
  if (world_) world_->removeCollider(*this);
}

void Collider::shapeChanged() {
  if (world_) world_->colliderChanged(*this);
}

void Collider::setIsTrigger(bool on) {
  if (isTrigger_ == on) return;
  isTrigger_ = on;
  shapeChanged();
}

void Collider::setCenter(const Vector3& c) {
  if (!c.isFinite()) {
    Log::warning(classInfo().name + ".center on " + node().path() + ": not a finite value, ignored");
    return;
  }
  center_ = c;
  shapeChanged();
}

void Collider::setFriction(float f) {
  if (!(std::isfinite(f) && f >= 0.0f)) {
    Log::warning(classInfo().name + ".friction on " + node().path() + ": must be a number >= 0, ignored");
    return;
  }
  friction_ = f;
  shapeChanged();
}

void Collider::setBounciness(float b) {
  if (!(std::isfinite(b) && b >= 0.0f)) {
    Log::warning(classInfo().name + ".bounciness on " + node().path() + ": must be a number >= 0, ignored");
    return;
  }
  // Values above 1 are clamped, not refused: 1.5 is stored as 1.
  bounciness_ = std::min(b, 1.0f);
  shapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  if (world_ && state_) {
    world_->ensureBuilt();
    // Tested again because ensureBuilt can change the world's records; without a state the walk
    // below answers instead.
    if (state_) return state_->body;
  }
  // The walk starts at the collider's own node and passes over disabled bodies, so an enabled one
  // further up can still be found.
  for (const Node* n = &node(); n; n = n->parent())
    if (Rigidbody* rb = n->getComponent<Rigidbody>(); rb && rb->enabled()) return rb;
  return nullptr;
}

}  // namespace engine
