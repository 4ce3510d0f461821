/*
 * Holds a body's settings and motion in the component and mirrors them into a Bullet body while a
 * world holds it. Velocity, centre of mass and inertia are read from the world's state when there
 * is one, and from the component's own members otherwise. Forces and torques do not go to Bullet
 * here: they add up in four accumulators for the next step. The pose belongs to the node, so moves
 * and pose reads go through its transform. Numeric setters refuse non-finite input with a warning
 * and leave the old value in place.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/BulletState.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

bool finite(float v) { return std::isfinite(v); }

// Bullet takes a body much heavier than this for a static one, and it falls through the ground, kg.
constexpr float kMaxMass = 1.0e6f;
// Below this the inverse mass overflows or swamps every force (1e-45 is above 0), kg.
constexpr float kMinMass = 1.0e-3f;

// The constant false lets a check log and fail in one expression.
bool refuse(const Rigidbody& rb, const char* what) {
  Log::warning(std::string("Rigidbody.") + what + " on " + rb.node().path() + ": not a finite value, ignored");
  return false;
}

bool check(const Rigidbody& rb, const char* what, float v) { return finite(v) || refuse(rb, what); }
bool check(const Rigidbody& rb, const char* what, const Vector3& v) { return v.isFinite() || refuse(rb, what); }

}  // namespace

ENGINE_REGISTER_COMPONENT(Rigidbody)

Rigidbody::Rigidbody() = default;

// The world was handed a reference to this object, so the body has to leave before its memory
// goes.
Rigidbody::~Rigidbody() {
  if (world_) world_->removeBody(*this);
}

void Rigidbody::describe(ClassBuilder<Rigidbody>& c) {
  c.field("mass", &Rigidbody::mass_);
  c.field("drag", &Rigidbody::drag_);
  c.field("angularDrag", &Rigidbody::angularDrag_);
  c.field("useGravity", &Rigidbody::useGravity_);
  c.field("isKinematic", &Rigidbody::isKinematic_);
  c.field("maxAngularVelocity", &Rigidbody::maxAngularVelocity_);
}

// Unusable masses are replaced, not refused: 0.0005 kg or NaN becomes 1 kg, while 2e6 kg is cut to
// 1e6.
void Rigidbody::Awake() {
  // Values from a scene file arrive unchecked.
  if (!(finite(mass_) && mass_ >= kMinMass)) {
    Log::warning("Rigidbody on " + node().path() + ": mass must be above 0 (at least 0.001 kg), using 1");
    mass_ = 1.0f;
  } else if (mass_ > kMaxMass) {
    Log::warning("Rigidbody on " + node().path() + ": mass above 1e6 kg, using 1e6");
    mass_ = kMaxMass;
  }
  // One node moves with one body; a second would fight the first for the node's pose.
  for (const auto& comp : node().components())
    if (auto* other = dynamic_cast<Rigidbody*>(comp.get()); other && other != this && !other->isDestroying()) {
      Log::warning("Rigidbody on " + node().path() + ": the node has a Rigidbody already; this one is switched off");
      setEnabled(false);
      break;
    } else if (comp.get() == this) {
      // Reaching itself first means no earlier live body exists, so of two on a node the first
      // stays on and the second switches itself off. One already being destroyed does not count.
      break;
    }
  // Bad values fall back to the defaults here, whereas the setters clamp: an angular drag of -1
  // becomes 0.05 here but 0 in setAngularDrag.
  if (!(finite(drag_) && drag_ >= 0.0f)) drag_ = 0.0f;
  if (!(finite(angularDrag_) && angularDrag_ >= 0.0f)) angularDrag_ = 0.05f;
  if (!(finite(maxAngularVelocity_) && maxAngularVelocity_ > 0.0f)) maxAngularVelocity_ = 50.0f;
  // Stands in until a world works out the real tensor, and needs the mass corrected above: 5 kg
  // gives 0.5 on each axis.
  inertiaTensor_ = Vector3(0.1f, 0.1f, 0.1f) * mass_;
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::of(scene())) w->addBody(*this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->removeBody(*this);
}

void Rigidbody::OnDestroy() {
  if (world_) world_->removeBody(*this);
}

// Out-of-range values are refused and the old mass stays, unlike in Awake, which substitutes one.
void Rigidbody::setMass(float kg) {
  if (!check(*this, "mass", kg)) return;
  if (kg < kMinMass || kg > kMaxMass) {
    Log::warning("Rigidbody.mass on " + node().path() + ": must be from 0.001 kg to 1e6 kg, ignored");
    return;
  }
  mass_ = kg;
  if (state_) state_->massPropsInForce = false;
  // The default inertia depends on the mass, so the world is told once the new mass is stored.
  if (world_) world_->setInertiaNow(*this);
}

void Rigidbody::setDrag(float perSecond) {
  if (check(*this, "drag", perSecond)) drag_ = std::max(0.0f, perSecond);
}

void Rigidbody::setAngularDrag(float perSecond) {
  if (check(*this, "angularDrag", perSecond)) angularDrag_ = std::max(0.0f, perSecond);
}

void Rigidbody::setUseGravity(bool on) {
  useGravity_ = on;
  if (world_) world_->applyGravityFlag(*this);
}

// Setting the current value again returns early and does not stop a moving body.
void Rigidbody::setIsKinematic(bool on) {
  if (isKinematic_ == on) return;
  isKinematic_ = on;
  velocity_ = angularVelocity_ = Vector3{};
  if (!state_) return;
  btRigidBody& body = *state_->body;
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.clearForces();
  // The pose stays: the body restarts from where its node is.
  const btTransform pose = body.getWorldTransform();
  // Bullet keeps a separate interpolation pose and velocities; without this reset they would still
  // carry the motion from before the switch.
  body.setInterpolationWorldTransform(pose);
  body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  // No test of world_ is needed: state_ exists only while the body is in a world.
  world_->bodyChanged(*this);
}

// Zero and negative limits are ignored without a warning; only non-finite ones are logged.
void Rigidbody::setMaxAngularVelocity(float radPerSecond) {
  if (check(*this, "maxAngularVelocity", radPerSecond) && radPerSecond > 0.0f) maxAngularVelocity_ = radPerSecond;
}

Vector3 Rigidbody::velocity() const { return state_ ? fromBt(state_->body->getLinearVelocity()) : velocity_; }

// Stored in both places, so the value holds whether the body is in a world now or joins one later.
void Rigidbody::setVelocity(const Vector3& v) {
  if (!check(*this, "velocity", v)) return;
  velocity_ = v;
  if (state_) state_->body->setLinearVelocity(toBt(v));
}

Rigidbody::StateMemory Rigidbody::stateMemory() const {
  StateMemory m;
  if (!state_) return m;
  m.record = state_.get();
  m.recordBytes = sizeof(BodyState);
  m.bodyLink = &state_->body;
  if (const btRigidBody* b = state_->body.get()) {
    // Bullet's getters return references, so these addresses point into the body itself and are
    // good only as long as it lives.
    m.velocity = &b->getLinearVelocity();
    m.angularVelocity = &b->getAngularVelocity();
  }
  return m;
}

Vector3 Rigidbody::angularVelocity() const {
  return state_ ? fromBt(state_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vector3& w) {
  if (!check(*this, "angularVelocity", w)) return;
  angularVelocity_ = w;
  if (state_) state_->body->setAngularVelocity(toBt(w));
}

Vector3 Rigidbody::centerOfMass() const {
  if (!state_) return centerOfMass_;
  // Collider and setter changes are built lazily, so pending ones must be applied before the
  // centre is read.
  world_->ensureBuilt();
  return state_->com;
}

void Rigidbody::setCenterOfMass(const Vector3& local) {
  if (!check(*this, "centerOfMass", local)) return;
  centerOfMass_ = local;
  // The flag, not the value, marks a chosen centre, so (0, 0, 0) can be set explicitly.
  centerOfMassSet_ = true;
  if (world_) world_->bodyChanged(*this);
}

void Rigidbody::resetCenterOfMass() {
  centerOfMassSet_ = false;
  if (world_) world_->bodyChanged(*this);
}

Vector3 Rigidbody::inertiaTensor() const {
  if (!state_) return inertiaTensor_;
  world_->ensureBuilt();
  return state_->inertia;
}

void Rigidbody::setInertiaTensor(const Vector3& diagonal) {
  if (!check(*this, "inertiaTensor", diagonal)) return;
  if (diagonal.x < 0.0f || diagonal.y < 0.0f || diagonal.z < 0.0f) {
    Log::warning("Rigidbody.inertiaTensor on " + node().path() + ": components must not be negative, ignored");
    return;
  }
  inertiaTensor_ = diagonal;
  inertiaTensorSet_ = true;
  if (world_) world_->setInertiaNow(*this);
}

void Rigidbody::resetInertiaTensor() {
  inertiaTensorSet_ = false;
  if (world_) world_->setInertiaNow(*this);
}

// Uses position and rotation without scale, matching the body's frame. Inside a world this may
// trigger a pending build through centerOfMass().
Vector3 Rigidbody::worldCenterOfMass() const { return position() + rotation() * centerOfMass(); }

Vector3 Rigidbody::position() const { return node().transform().position(); }
Quaternion Rigidbody::rotation() const { return node().transform().rotation(); }

// The node moves at once, so position() reflects the new place before the next step.
void Rigidbody::movePosition(const Vector3& p) {
  if (check(*this, "movePosition", p)) node().transform().setPosition(p);
}

void Rigidbody::moveRotation(const Quaternion& q) {
  if (!q.isFinite()) {
    refuse(*this, "moveRotation");
    return;
  }
  // Scaled input is accepted: a quaternion of length 2 gives the same rotation as its unit form.
  node().transform().setRotation(q.normalized());
}

// The tensor is diagonal only along the body's axes, so the vector is turned into them, scaled and
// turned back. With inertia (1, 2, 3) and a quarter turn about z, world (1, 0, 0) gives (2, 0, 0).
Vector3 Rigidbody::worldInertiaTimes(const Vector3& v) const {
  const Quaternion r = rotation();
  const Vector3 local = Quaternion::Inverse(r) * v;
  const Vector3 i = inertiaTensor();
  return r * Vector3(local.x * i.x, local.y * i.y, local.z * i.z);
}

// Mass-free modes are converted on entry, so two sums serve four modes: on 2 kg, an acceleration
// of 3 adds 6 N. The mass at the time of the call counts; a later setMass does not rescale it.
void Rigidbody::addForce(const Vector3& force, ForceMode mode) {
  if (!check(*this, "addForce", force)) return;
  switch (mode) {
    case ForceMode::Force: force_ += force; break;
    case ForceMode::Acceleration: force_ += force * mass_; break;
    case ForceMode::Impulse: impulse_ += force; break;
    case ForceMode::VelocityChange: impulse_ += force * mass_; break;
  }
}

void Rigidbody::addRelativeForce(const Vector3& localForce, ForceMode mode) {
  if (check(*this, "addRelativeForce", localForce)) addForce(rotation() * localForce, mode);
}

void Rigidbody::addTorque(const Vector3& torque, ForceMode mode) {
  if (!check(*this, "addTorque", torque)) return;
  switch (mode) {
    case ForceMode::Force: torque_ += torque; break;
    // Inertia plays the part mass has in addForce, and it depends on the body's rotation at this
    // moment.
    case ForceMode::Acceleration: torque_ += worldInertiaTimes(torque); break;
    case ForceMode::Impulse: angularImpulse_ += torque; break;
    case ForceMode::VelocityChange: angularImpulse_ += worldInertiaTimes(torque); break;
  }
}

void Rigidbody::addRelativeTorque(const Vector3& localTorque, ForceMode mode) {
  if (check(*this, "addRelativeTorque", localTorque)) addTorque(rotation() * localTorque, mode);
}

void Rigidbody::addForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
  // Both inputs are tested before anything is added, so a bad point cannot leave the force applied
  // without its torque.
  if (!check(*this, "addForceAtPosition", force) || !check(*this, "addForceAtPosition", worldPoint)) return;
  const Vector3 arm = worldPoint - worldCenterOfMass();
  addForce(force, mode);
  // Added directly rather than through addTorque, which would scale the mass-free modes by inertia
  // instead of mass. An arm of (1, 0, 0) and a force of (0, 2, 0) give (0, 0, 2), or (0, 0, 6) as
  // an Acceleration on 3 kg.
  const Vector3 t = Vector3::Cross(arm, force);
  // The torque of a mass-free mode is the torque of the same force on this body's mass.
  switch (mode) {
    case ForceMode::Force: torque_ += t; break;
    case ForceMode::Acceleration: torque_ += t * mass_; break;
    case ForceMode::Impulse: angularImpulse_ += t; break;
    case ForceMode::VelocityChange: angularImpulse_ += t * mass_; break;
  }
}

// With the centre at rest and a spin of (0, 0, 2), a point 1 m along x from it moves at (0, 2, 0).
Vector3 Rigidbody::getPointVelocity(const Vector3& worldPoint) const {
  return velocity() + Vector3::Cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vector3 Rigidbody::getRelativePointVelocity(const Vector3& localPoint) const {
  return getPointVelocity(node().transform().transformPoint(localPoint));
}

}  // namespace engine
