#pragma once
// A gun's projectile: launched from the barrel, it flies with extra forces and drag, and ends in
// an explosion when it strikes something (a contact, or a look-ahead ray) or quietly when its
// lifetime runs out. Spent projectiles sleep on their gun's list until it launches them again.
//
// A projectile with a rigid body on its node flies by the body and strikes by contact too; one
// without flies by its own velocity under gravity and strikes by the look-ahead ray alone. Only
// the latter is free of allocation when its node is hidden and shown again (a body re-enters
// the physics world each time).
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"

namespace kit {

class GSGunAux;

class GSProjectileAux : public engine::Component {
  ENGINE_COMPONENT(GSProjectileAux)
 public:
  bool debugEnabled = false;
  bool alive = false;    ///< flying
  bool isActive = true;  ///< node shown
  engine::Ref<GSGunAux> controller;
  engine::Ref<GSProjectileAux> nextSleeped;
  float lifeTime = -1.0f;  ///< s left
  engine::Vector3 acceleration{};       ///< N, world
  engine::Vector3 localAcceleration{};  ///< N, the projectile's own axes
  float dragParallel = 0.0f;            ///< 1/s, along the nose
  float dragPerpendicular = 0.01f;      ///< 1/s, across it
  engine::Vector3 velocity{}, velocityProjection{}, velocityPerpendicular{};  ///< m/s
  bool raycastImprovedCollision = true;
  float raycastImprovedCollisionInitialDistance = -1.0f;  ///< m ahead; negative: the node's size
  float raycastImprovedCollisionFinalDistance = -1.0f;    ///< m long; negative: 100 × the flight of n steps
  int raycastImprovedCollisionNthFrames = 5;
  int raycastImprovedCollisionCurrentFrame = 0;
  int raycastImprovedCollisionLayermask = -1;
  bool raycastImprovedCollisionApplyAtPosition = true;
  engine::Vector3 raycastImprovedCollisionApplyPosition{};
  bool raycastImprovedCollisionApplyDirectly = true;
  bool raycastImprovedCollisionProjected = false;
  engine::Vector3 raycastImprovedCollisionProjectionVector{};
  engine::Vector3 calcXScale_xp{0.5f, 0, 0}, calcXScale_xn{-0.5f, 0, 0};
  engine::Vector3 calcYScale_yp{0, 0.5f, 0}, calcYScale_yn{0, -0.5f, 0};
  engine::Vector3 calcZScale_zp{0, 0, 0.5f}, calcZScale_zn{0, 0, -0.5f};
  /// kg, of a projectile without a rigid body (the recoil and the forces use it).
  float mass = 0.05f;
  /// A projectile without a rigid body falls.
  bool useGravity = true;

  static void describe(engine::ClassBuilder<GSProjectileAux>& c);

  bool projectileWakeUp(GSGunAux* controller, float lifeTime, bool debugEnabled);
  bool projectileSleep(GSProjectileAux* nextSleeped);
  GSProjectileAux* projectileNextSleeped() const { return nextSleeped.get(); }
  float calcXScale(const engine::Node& n) const;
  float calcYScale(const engine::Node& n) const;
  float calcZScale(const engine::Node& n) const;

  /// The launch: pose and velocity (m/s, world).
  void launch(const engine::Vector3& position, const engine::Quaternion& rotation, const engine::Vector3& v);
  /// kg: the body's, else `mass`.
  float projectileMass() const;
  /// m/s, world: the body's, else its own.
  engine::Vector3 currentVelocity() const;
  /// Strikes: an explosion through the gun, then to sleep.
  void impact();

  void Awake() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  void hide();
  void removeSelf();
  engine::Rigidbody* body_ = nullptr;
};

}  // namespace kit
