/*
 * Aims a gun at the mouse pointer and fires reusable projectiles. Once Start has run, each physics
 * step finds a target along the camera's ray, turns yaw and pitch towards it, then tests the
 * trigger against the reload timer. A shot lights the halo and launches at once or when the halo
 * ends. Projectiles and explosions come from two free lists, with the heads kept here and the
 * links in the sleeping objects; a new copy is made when a list is empty, and the On… callbacks
 * put objects back.
 */
#include "kit/aux/GSGunAux.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "kit/aero/GWindBasic.h"
#include "kit/aux/AuxMath.h"
#include "kit/aux/GSExplosionAux.h"
#include "kit/aux/GSProjectileAux.h"
#include "kit/core/GAircraft.h"

namespace kit {

using engine::Vector3;

void GSGunAux::describe(engine::ClassBuilder<GSGunAux>& c) {
  c.field("debugEnabled", &GSGunAux::debugEnabled);
  c.field("parent", &GSGunAux::parent);
  c.field("inputShotSource", &GSGunAux::inputShotSource, InputChannelTypes::sourceNameTable());
  c.field("inputShotKey", &GSGunAux::inputShotKey, engine::keyCodeNameTable());
  c.field("inputShotSourceVelmoAxis", &GSGunAux::inputShotSourceVelmoAxis);
  c.field("inputShotRate", &GSGunAux::inputShotRate).within(1e-3, 1e4);
  c.field("inputShotRate_value", &GSGunAux::inputShotRate_value).within(-1e4, 1e4);
  c.field("dualGunCouple", &GSGunAux::dualGunCouple);
  c.field("shotSound", &GSGunAux::shotSound);
  c.field("ownSound", &GSGunAux::ownSound);
  c.field("raycastEnabled", &GSGunAux::raycastEnabled);
  c.field("raycastMinDistance", &GSGunAux::raycastMinDistance).within(0.0, 1e9);
  c.field("raycastLayermask", &GSGunAux::raycastLayermask);
  c.field("gunBarrel", &GSGunAux::gunBarrel);
  c.field("gunVibration", &GSGunAux::gunVibration).within(-1e9, 1e9);
  c.field("gunHalo", &GSGunAux::gunHalo);
  c.field("gunHaloLifetime", &GSGunAux::gunHaloLifetime).within(0.0, 1e4);
  c.field("shotAfterGunHalo", &GSGunAux::shotAfterGunHalo);
  c.field("gunYawPivot", &GSGunAux::gunYawPivot);
  c.field("gunPitchPivot", &GSGunAux::gunPitchPivot);
  c.field("gunYawPivotMin", &GSGunAux::gunYawPivotMin).within(-360.0, 360.0);
  c.field("gunYawPivotMax", &GSGunAux::gunYawPivotMax).within(-360.0, 360.0);
  c.field("gunYawPivotVelocity", &GSGunAux::gunYawPivotVelocity).within(0.0, 1e6);
  c.field("gunPitchPivotMin", &GSGunAux::gunPitchPivotMin).within(-360.0, 360.0);
  c.field("gunPitchPivotMax", &GSGunAux::gunPitchPivotMax).within(-360.0, 360.0);
  c.field("gunPitchPivotVelocity", &GSGunAux::gunPitchPivotVelocity).within(0.0, 1e6);
  c.field("targetPosition", &GSGunAux::targetPosition);
  c.field("targetDirection", &GSGunAux::targetDirection);
  c.field("targetForwardRight", &GSGunAux::targetForwardRight);
  c.field("targetRight", &GSGunAux::targetRight);
  c.field("projectileClass", &GSGunAux::projectileClass);
  c.field("projectileBornAtDistance", &GSGunAux::projectileBornAtDistance).within(-1e4, 1e4);
  c.field("projectileLifetime", &GSGunAux::projectileLifetime).within(0.0, 1e5);
  c.field("projectileInitialSpeed", &GSGunAux::projectileInitialSpeed).within(-1e5, 1e5);
  c.field("projectileAcceleration", &GSGunAux::projectileAcceleration);
  c.field("projectileLocalAcceleration", &GSGunAux::projectileLocalAcceleration);
  c.field("projectileParallelDrag", &GSGunAux::projectileParallelDrag).within(0.0, 1e4);
  c.field("projectilePerpendicularDrag", &GSGunAux::projectilePerpendicularDrag).within(0.0, 1e4);
  c.field("explosionClass", &GSGunAux::explosionClass);
  c.field("explosionLifetime", &GSGunAux::explosionLifetime).within(0.0, 1e5);
  c.field("explosionSize", &GSGunAux::explosionSize).within(0.0, 1e6);
  c.field("explosionForce", &GSGunAux::explosionForce).within(-1e6, 1e6);
  c.field("explosionSpeed", &GSGunAux::explosionSpeed);
}

void GSGunAux::checkSettings() {
  constexpr const char* k = "GSGunAux";
  // The limits repeat those in describe(). The rate's lower limit must stay above zero because the
  // reload time is computed as 1 / inputShotRate.
  aux::keepNumber(inputShotRate, 1e-3f, 1e4f, 1.0f, k, "inputShotRate");
  aux::keepNumber(inputShotRate_value, -1e4f, 1e4f, 1.0f, k, "inputShotRate_value");
  aux::keepNumber(raycastMinDistance, 0.0f, 1e9f, 30.0f, k, "raycastMinDistance");
  aux::keepNumber(gunVibration, -1e9f, 1e9f, 250.0f, k, "gunVibration");
  aux::keepNumber(gunHaloLifetime, 0.0f, 1e4f, 0.1f, k, "gunHaloLifetime");
  aux::keepNumber(gunYawPivotVelocity, 0.0f, 1e6f, 50.0f, k, "gunYawPivotVelocity");
  aux::keepNumber(gunPitchPivotVelocity, 0.0f, 1e6f, 50.0f, k, "gunPitchPivotVelocity");
  aux::keepNumber(projectileBornAtDistance, -1e4f, 1e4f, 1.0f, k, "projectileBornAtDistance");
  aux::keepNumber(projectileLifetime, 0.0f, 1e5f, 30.0f, k, "projectileLifetime");
  aux::keepNumber(projectileInitialSpeed, -1e5f, 1e5f, 500.0f, k, "projectileInitialSpeed");
  aux::keepNumber(projectileParallelDrag, 0.0f, 1e4f, 0.0f, k, "projectileParallelDrag");
  aux::keepNumber(projectilePerpendicularDrag, 0.0f, 1e4f, 0.05f, k, "projectilePerpendicularDrag");
  aux::keepNumber(explosionLifetime, 0.0f, 1e5f, 5.0f, k, "explosionLifetime");
  aux::keepNumber(explosionSize, 0.0f, 1e6f, 1.0f, k, "explosionSize");
  aux::keepNumber(explosionForce, -1e6f, 1e6f, 0.0f, k, "explosionForce");
  aux::keepVector(projectileAcceleration, 1e9f, k, "projectileAcceleration");
  aux::keepVector(projectileLocalAcceleration, 1e9f, k, "projectileLocalAcceleration");
  aux::keepVector(explosionSpeed, 1e5f, k, "explosionSpeed");
}

void GSGunAux::Start() {
  checkSettings();
  if (!gunBarrel) gunBarrel.reset(&node());
  if (ownSound && !shotSound) shotSound.reset(getComponent<engine::AudioSource>());
  int budget = 99;
  // The walk starts at this node and climbs at most 99 nodes. The nearest aircraft and the nearest
  // rigidbody are taken, possibly from different nodes; a parent that is already set is kept.
  for (engine::Node* n = &node(); n && budget-- > 0; n = n->parent()) {
    if (!parent)
      if (GAircraft* a = n->getComponent<GAircraft>()) parent.reset(a);
    if (!parentRigidbody)
      if (engine::Rigidbody* rb = n->getComponent<engine::Rigidbody>()) parentRigidbody.reset(rb);
  }
  if (engine::Node* h = gunHalo.get()) h->setActive(false);
  startedOk = true;
}

void GSGunAux::slew(float target, float& current, float velocity, float lo, float hi, float dt) const {
  // The angle moves by whole steps: 50 degrees per second at 0.02 s is 1 degree per step.
  const float step = velocity * dt;
  if (target > current) current += step;
  if (target < current) current -= step;
  // std::clamp requires lo <= hi, so a reversed pair is reduced to lo and the angle is held there.
  current = std::clamp(current, lo, std::max(lo, hi));
}

bool GSGunAux::triggerHeld() const {
  const bool key = engine::Input::getKey(inputShotKey);
  const bool button = engine::Input::getButton(inputShotSourceVelmoAxis);
  switch (inputShotSource) {
    case TAxisSource::keys:
    case TAxisSource::keys_exp: return key;
    case TAxisSource::velmo_axis:
    case TAxisSource::velmo_axis_exp: return button;
    // The inverted sources fire while the button is up; the _exp variants act like the plain ones,
    // and a source not listed here never fires.
    case TAxisSource::inv_velmo_axis:
    case TAxisSource::inv_velmo_axis_exp: return !button;
    case TAxisSource::mix:
    case TAxisSource::mix_exp: return key || button;
    case TAxisSource::inv_mix:
    case TAxisSource::inv_mix_exp: return key || !button;
    default: return false;
  }
}

void GSGunAux::FixedUpdate() {
  if (!startedOk) return;
  const float dt = engine::Time::fixedDeltaTime();

  // This countdown stands before the crash and camera checks, so a lit halo still goes out, and a
  // delayed shot still leaves, after a crash. The timer falls below zero once per halo, which
  // makes the delayed launch happen once.
  if (gunHaloRemainingLifetime >= 0.0f) {
    gunHaloRemainingLifetime -= dt;
    if (gunHaloRemainingLifetime < 0.0f) {
      if (gunHaloEnabled)
        if (engine::Node* h = gunHalo.get()) h->setActive(false);
      gunHaloEnabled = false;
      if (shotAfterGunHalo) projectileLaunch();
    }
  }
  // A crash stops the aiming, the trigger and the reload countdown alike.
  if (GAircraft* a = parent.get(); a && a->isCrashed) return;

  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  engine::Node& barrel = gunBarrel ? *gunBarrel.get() : node();
  const Vector3 muzzle = barrel.transform().position();
  Vector3 origin, direction;
  camera->screenPointToRay(engine::Input::mousePosition(), engine::Input::screenWidth(), engine::Input::screenHeight(),
                           origin, direction);
  engine::RaycastHit hit;
  // Hits closer to the camera than raycastMinDistance are rejected, so something just in front of
  // the view does not draw the aim. For an accepted hit the direction runs from the muzzle, not
  // the camera, so the two lines meet at the target.
  if (raycastEnabled && engine::Physics::raycast(origin, direction, hit, 1e9f, raycastLayermask) &&
      hit.distance >= raycastMinDistance) {
    targetPosition = hit.point;
    targetDirection = (hit.point - muzzle).normalized();
  } else {
    targetDirection = direction;
    targetPosition = muzzle + direction * 1000.0f;
  }

  const Vector3 u = transform().up();
  const Vector3 f = transform().forward();
  // Removes the part along u, leaving the heading in the gun's base plane. With u = (0, 1, 0), a
  // target direction of (0, 0.6, 0.8) becomes (0, 0, 0.8), then (0, 0, 1), and targetRight is (1,
  // 0, 0).
  targetForwardRight = (targetDirection - u * Vector3::Dot(targetDirection, u)).normalized();
  targetRight = Vector3::Cross(u, targetForwardRight);

  // The yaw is measured from this node's forward axis, not from the yaw pivot's, so it is a full
  // target angle for currentYaw and not a remaining error.
  applyYaw = aux::signedAngle(f, targetForwardRight, u);
  slew(applyYaw, currentYaw, gunYawPivotVelocity, gunYawPivotMin, gunYawPivotMax, dt);
  applyPitch = aux::signedAngle(targetForwardRight, targetDirection, targetRight);
  slew(applyPitch, currentPitch, gunPitchPivotVelocity, gunPitchPivotMin, gunPitchPivotMax, dt);
  if (engine::Node* p = gunYawPivot.get()) p->transform().setLocalEulerAngles({0.0f, currentYaw, 0.0f});
  if (engine::Node* p = gunPitchPivot.get()) p->transform().setLocalEulerAngles({currentPitch, 0.0f, 0.0f});

  if (triggerHeld() && inputShotRate_value <= 0.0f) {
    // Adding the interval keeps the small remainder, so the average rate holds under steady fire:
    // at 10 shots per second, −0.005 becomes 0.095 and not 0.1. The countdown below stops once the
    // timer is at or under zero, so idle time does not build up extra shots.
    inputShotRate_value += 1.0f / inputShotRate;
    if (GSGunAux* other = dualGunCouple.get()) other->dualGunCoupleHasBeenFired();
    projectileShot();
  }
  if (inputShotRate_value > 0.0f) inputShotRate_value -= dt;
}

bool GSGunAux::dualGunCoupleHasBeenFired() {
  // Makes the partner wait at least half an interval, 0.05 s at 10 shots per second, so a coupled
  // pair alternates. The max keeps a longer wait from being cut short.
  inputShotRate_value = std::max(inputShotRate_value, 0.5f / inputShotRate);
  return true;
}

bool GSGunAux::projectileShot() {
  if (debugEnabled) engine::Log::info("GSGunAux: shot performed");
  gunHaloEnabled = true;
  if (engine::Node* h = gunHalo.get()) {
    h->setActive(true);
    // The halo's lifetime doubles as the launch delay when shotAfterGunHalo is set; the sound
    // below plays at the trigger in either case.
    gunHaloRemainingLifetime = gunHaloLifetime;
    if (!shotAfterGunHalo) projectileLaunch();
  } else {
    projectileLaunch();
  }
  if (engine::AudioSource* s = shotSound.get()) s->Play();
  return true;
}

bool GSGunAux::projectileLaunch() {
  GSProjectileAux* p = firstSleepedProjectile.get();
  if (p) {
    // The head moves on before the projectile is given a null link; otherwise the rest of the list
    // would be lost.
    firstSleepedProjectile.reset(p->projectileNextSleeped());
    p->projectileSleep(nullptr);
  } else {
    GSProjectileAux* t = projectileClass.get();
    // With no sleeping projectile and no template there is no launch, and shots is not raised.
    if (!t) return false;
    if (debugEnabled) engine::Log::info("No more sleeped projectiles, instantiating projectile...");
    engine::Node* copy = scene().instantiate(t->node());
    p = copy ? copy->getComponent<GSProjectileAux>() : nullptr;
    if (!p) return false;
    p->alive = false;
    ++projectileCopies;
  }
  p->projectileWakeUp(this, projectileLifetime, debugEnabled);
  engine::Node& barrel = gunBarrel ? *gunBarrel.get() : node();
  const Vector3 forward = barrel.transform().forward();
  const Vector3 base = parentRigidbody ? parentRigidbody->velocity() : Vector3::zero();
  // The projectile inherits the carrier's velocity, so it leaves the barrel at
  // projectileInitialSpeed relative to the aircraft.
  const Vector3 v = base + forward * projectileInitialSpeed;
  p->launch(barrel.transform().position() + forward * projectileBornAtDistance, barrel.transform().rotation(), v);
  p->acceleration = projectileAcceleration;
  p->localAcceleration = projectileLocalAcceleration;
  p->dragParallel = projectileParallelDrag;
  p->dragPerpendicular = projectilePerpendicularDrag;
  const float m = p->projectileMass();
  if (engine::Rigidbody* rb = parentRigidbody.get()) {
    const float M = rb->mass();
    // The push scales with the mass ratio: m = 0.1, M = 1000 and a speed of 600 give 0.0001 ×
    // 10000 × 600 = 600 against v. It acts at the barrel, so it can also turn the body.
    rb->addForceAtPosition(-v * (m / M * 10000.0f), barrel.transform().position());
    if (GAircraft* a = parent.get())
      a->vibrationSet(forward, -(gunVibration * projectileInitialSpeed * m) / M, 1.0f, 777.0f);
  }
  ++shots;
  return true;
}

bool GSGunAux::explosionPlace(const Vector3& position, const engine::Quaternion& rotation, float size,
                              const Vector3& speed) {
  GSExplosionAux* e = firstSleepedExplosion.get();
  if (e) {
    firstSleepedExplosion.reset(e->explosionNextSleeped());
    e->explosionSleep(nullptr);
  } else {
    GSExplosionAux* t = explosionClass.get();
    if (!t) return false;
    if (debugEnabled) engine::Log::info("No more sleeped explosions, instantiating explosion...");
    engine::Node* copy = scene().instantiate(t->node());
    e = copy ? copy->getComponent<GSExplosionAux>() : nullptr;
    if (!e) return false;
    // The copy takes over the template's state, and explosionWakeUp refuses a blast that is alive.
    e->alive = false;
    ++explosionCopies;
  }
  e->explosionWakeUp(this, explosionLifetime, debugEnabled);
  e->transform().setPosition(position);
  e->transform().setRotation(rotation);
  // A reused blast still holds the values of its last use. FixedUpdate scales from size, and
  // writing the scale here gives the full size before the first step.
  e->size = size;
  e->speed = speed;
  e->scale = {size, size, size};
  e->transform().setLocalScale(e->scale);
  // Reached only when a blast was obtained, so without an explosionClass there is no gust either.
  GWindBasic::blowSet(position, explosionForce, explosionLifetime, 7777.0f, 1.75f);
  return true;
}

bool GSGunAux::OnProjectileImpact(GSProjectileAux* p) {
  ++hits;
  // The projectile's position is read before it goes back to the list. The result is ignored, so a
  // failed explosion does not stop the projectile from being reused.
  explosionPlace(p->transform().position(), p->transform().rotation(), explosionSize, explosionSpeed);
  return OnProjectileDied(p);
}

bool GSGunAux::OnProjectileDied(GSProjectileAux* p) {
  // The old head is passed on before the head changes; the other way round the projectile would be
  // linked to itself. It must not be on the list already.
  p->projectileSleep(firstSleepedProjectile.get());
  firstSleepedProjectile.reset(p);
  return true;
}

// Called by the blast at the end of its life. The last one returned is the first one
// explosionPlace takes again.
bool GSGunAux::OnExplosionDied(GSExplosionAux* e) {
  e->explosionSleep(firstSleepedExplosion.get());
  firstSleepedExplosion.reset(e);
  return true;
}

ENGINE_REGISTER_COMPONENT(GSGunAux)

}  // namespace kit
