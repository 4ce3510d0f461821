/*
 * Moves a projectile from wake-up to impact or timeout and lets it be used again. The gun wakes it
 * and launches it; FixedUpdate then applies forces and drag, moving it directly if it has no rigid
 * body. Contacts, the path ray and the look-ahead ray all end in impact. Either ending clears
 * alive, then reports to the gun and hides the node, or destroys the projectile if it has no gun.
 */
#include "kit/aux/GSProjectileAux.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/aux/GSGunAux.h"

namespace kit {

using engine::Vector3;

void GSProjectileAux::describe(engine::ClassBuilder<GSProjectileAux>& c) {
  c.field("debugEnabled", &GSProjectileAux::debugEnabled);
  c.field("acceleration", &GSProjectileAux::acceleration);
  c.field("localAcceleration", &GSProjectileAux::localAcceleration);
  c.field("dragParallel", &GSProjectileAux::dragParallel).within(0.0, 1e4);
  c.field("dragPerpendicular", &GSProjectileAux::dragPerpendicular).within(0.0, 1e4);
  c.field("raycastImprovedCollision", &GSProjectileAux::raycastImprovedCollision);
  c.field("raycastImprovedCollisionInitialDistance", &GSProjectileAux::raycastImprovedCollisionInitialDistance)
      .within(-1.0, 1e6);
  c.field("raycastImprovedCollisionFinalDistance", &GSProjectileAux::raycastImprovedCollisionFinalDistance)
      .within(-1.0, 1e9);
  c.field("raycastImprovedCollisionNthFrames", &GSProjectileAux::raycastImprovedCollisionNthFrames).within(1, 10000);
  c.field("raycastImprovedCollisionLayermask", &GSProjectileAux::raycastImprovedCollisionLayermask);
  c.field("raycastImprovedCollisionApplyAtPosition", &GSProjectileAux::raycastImprovedCollisionApplyAtPosition);
  c.field("raycastImprovedCollisionApplyDirectly", &GSProjectileAux::raycastImprovedCollisionApplyDirectly);
  c.field("mass", &GSProjectileAux::mass).within(1e-6, 1e6);
  c.field("useGravity", &GSProjectileAux::useGravity);
}

void GSProjectileAux::Awake() { body_ = getComponent<engine::Rigidbody>(); }

// Refuses a projectile still in flight, so one copy can't be fired twice at once. The look-ahead
// state is reset because a hit point stored in the last flight could trigger an impact straight
// away. Position and velocity are left to launch.
bool GSProjectileAux::projectileWakeUp(GSGunAux* gun, float life, bool debug) {
  if (alive) return false;
  alive = true;
  controller.reset(gun);
  lifeTime = life;
  debugEnabled = debug;
  raycastImprovedCollisionProjected = false;
  raycastImprovedCollisionCurrentFrame = 0;
  isActive = true;
  node().setActive(true);
  if (!body_) body_ = getComponent<engine::Rigidbody>();
  return true;
}

bool GSProjectileAux::projectileSleep(GSProjectileAux* next) {
  nextSleeped.reset(next);
  return true;
}

// Measures the world distance between two local points, so the scale of parent nodes counts too.
float GSProjectileAux::calcXScale(const engine::Node& n) const {
  const engine::Transform& t = n.transform();
  return (t.transformPoint(calcXScale_xp) - t.transformPoint(calcXScale_xn)).magnitude();
}
float GSProjectileAux::calcYScale(const engine::Node& n) const {
  const engine::Transform& t = n.transform();
  return (t.transformPoint(calcYScale_yp) - t.transformPoint(calcYScale_yn)).magnitude();
}
float GSProjectileAux::calcZScale(const engine::Node& n) const {
  const engine::Transform& t = n.transform();
  return (t.transformPoint(calcZScale_zp) - t.transformPoint(calcZScale_zn)).magnitude();
}

void GSProjectileAux::launch(const Vector3& position, const engine::Quaternion& rotation, const Vector3& v) {
  transform().setPosition(position);
  transform().setRotation(rotation);
  velocity = v;
  if (body_) {
    body_->setVelocity(v);
    // A reused body would otherwise keep the spin of its last flight.
    body_->setAngularVelocity(Vector3::zero());
  }
}

float GSProjectileAux::projectileMass() const { return body_ ? body_->mass() : mass; }

Vector3 GSProjectileAux::currentVelocity() const { return body_ ? body_->velocity() : velocity; }

void GSProjectileAux::hide() {
  isActive = false;
  node().setActive(false);
}

void GSProjectileAux::removeSelf() {
  controller.reset();
  nextSleeped.reset();
  scene().destroy(this);
}

void GSProjectileAux::FixedUpdate() {
  if (!alive) {
    if (isActive) hide();
    return;
  }
  // A projectile woken with a negative life gets no drag, timeout or rays here; only a contact can
  // end its flight.
  if (lifeTime < 0.0f) return;
  const float dt = engine::Time::fixedDeltaTime();
  lifeTime -= dt;

  Vector3 v = currentVelocity();
  // With a body, the forces go to the physics engine and v remains the velocity read before them.
  // Without one they are integrated here: 10 N on 2 kg over 0.02 s adds 0.1 m/s.
  if (body_) {
    if (acceleration.sqrMagnitude() > 0.0f) body_->addForce(acceleration);
    if (localAcceleration.sqrMagnitude() > 0.0f) body_->addRelativeForce(localAcceleration);
  } else {
    Vector3 force = acceleration;
    if (localAcceleration.sqrMagnitude() > 0.0f) force += transform().rotation() * localAcceleration;
    v += force * (dt / std::max(mass, 1e-6f));
    if (useGravity) v += engine::Physics::gravity() * dt;
  }
  if (dragParallel > 0.0f || dragPerpendicular > 0.0f) {
    const Vector3 d = transform().forward();
    velocityProjection = d * Vector3::Dot(v, d);
    velocityPerpendicular = v - velocityProjection;
    // The clamp stops drag from reversing the motion. A drag of 0.05 over 0.02 s removes 0.1 % of
    // that component; 100 would give 2, is cut to 1 and stops it dead.
    if (dragParallel > 0.0f) velocityProjection *= 1.0f - std::clamp(dragParallel * dt, 0.0f, 1.0f);
    if (dragPerpendicular > 0.0f) velocityPerpendicular *= 1.0f - std::clamp(dragPerpendicular * dt, 0.0f, 1.0f);
    v = velocityProjection + velocityPerpendicular;
  }
  velocity = v;
  if (body_) {
    body_->setVelocity(v);
  } else {
    // Without a body no contact comes: the step's own path is the contact test.
    const Vector3 from = transform().position();
    // At 500 m/s and 0.02 s the ray covers the full 10 m of the step, so thin obstacles aren't
    // jumped over. A hit returns before the timeout check, so it counts even in the last step.
    const float along = v.magnitude() * dt;
    engine::RaycastHit hit;
    if (along > 0.0f &&
        engine::Physics::raycast(from, v, hit, along, raycastImprovedCollisionLayermask)) {
      transform().setPosition(hit.point);
      impact();
      return;
    }
    transform().setPosition(from + v * dt);
  }

  if (lifeTime < 0.0f) {
    // Cleared before the gun is told, so a contact arriving later can't report this projectile
    // again.
    alive = false;
    if (debugEnabled) engine::Log::info("GSProjectileAux: projectile timeout");
    if (GSGunAux* gun = controller.get()) {
      gun->OnProjectileDied(this);
      hide();
    } else {
      removeSelf();
    }
    return;
  }

  if (!raycastImprovedCollision) return;
  const Vector3 here = transform().position();
  // The dot product turns non-negative once the projectile passes the plane through the stored hit
  // point. Flying along +z toward a hit at z = 100, it gives -2 at z = 98 and 3 at z = 103, where
  // the impact comes. A later ray that hits replaces the plane; one that misses leaves it.
  if (raycastImprovedCollisionProjected &&
      Vector3::Dot(here - raycastImprovedCollisionApplyPosition, raycastImprovedCollisionProjectionVector) >= 0.0f) {
    if (raycastImprovedCollisionApplyAtPosition) transform().setPosition(raycastImprovedCollisionApplyPosition);
    impact();
    return;
  }
  if (++raycastImprovedCollisionCurrentFrame < raycastImprovedCollisionNthFrames) return;
  raycastImprovedCollisionCurrentFrame = 0;
  // A negative distance means it is derived on first use and then stored, so later flights of this
  // copy keep it. Starting the ray ahead by the largest scale helps it clear the projectile's own
  // shape.
  if (raycastImprovedCollisionInitialDistance < 0.0f)
    raycastImprovedCollisionInitialDistance =
        std::max({0.0f, calcXScale(node()), calcYScale(node()), calcZScale(node())});
  // Taken from the speed at that moment: 500 m/s, 0.02 s and a ray every step give 1000 m.
  if (raycastImprovedCollisionFinalDistance < 0.0f)
    raycastImprovedCollisionFinalDistance =
        v.magnitude() * dt * static_cast<float>(raycastImprovedCollisionNthFrames) * 100.0f;
  const Vector3 forward = transform().forward();
  engine::RaycastHit hit;
  if (engine::Physics::raycast(here + forward * raycastImprovedCollisionInitialDistance, forward, hit,
                               raycastImprovedCollisionFinalDistance, raycastImprovedCollisionLayermask)) {
    // Applying directly moves the projectile to the hit at once, however far ahead it lies;
    // otherwise the point is kept until the projectile reaches it.
    if (raycastImprovedCollisionApplyDirectly) {
      transform().setPosition(hit.point);
      impact();
    } else {
      raycastImprovedCollisionApplyPosition = hit.point;
      raycastImprovedCollisionProjectionVector = forward;
      raycastImprovedCollisionProjected = true;
    }
  }
}

void GSProjectileAux::OnCollisionEnter(const engine::Collision&) { impact(); }

void GSProjectileAux::impact() {
  // A contact and a ray can find the same hit; the first clears alive and the second stops here.
  if (!alive) return;
  alive = false;
  if (debugEnabled) engine::Log::info("GSProjectileAux: projectile impact!");
  if (GSGunAux* gun = controller.get()) {
    // The gun is called before the node is hidden, while the projectile is still active at the
    // place of impact.
    gun->OnProjectileImpact(this);
    hide();
  } else {
    removeSelf();
  }
}

ENGINE_REGISTER_COMPONENT(GSProjectileAux)

}  // namespace kit
