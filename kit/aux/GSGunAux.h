#pragma once
// A gun on an aircraft: it turns its yaw and pitch pivots toward the point under the pointer (seen
// through the main camera) and, while its trigger is held, fires at its rate. A shot launches a
// projectile with the aircraft's velocity plus the muzzle speed, pushes the aircraft back and
// shakes it. Projectiles and explosions are copied from templates only when the gun's lists of
// sleeping ones are empty, so a warm gun fires without making anything.
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "kit/controls/InputChannels.h"

namespace kit {

class GAircraft;
class GSProjectileAux;
class GSExplosionAux;

class GSGunAux : public engine::Component {
  ENGINE_COMPONENT(GSGunAux)
 public:
  using TAxisSource = InputChannelTypes::TAxisSource;

  bool debugEnabled = false;
  engine::Ref<GAircraft> parent;  ///< found at start when empty
  TAxisSource inputShotSource = TAxisSource::velmo_axis;
  engine::KeyCode inputShotKey = engine::KeyCode::Return;
  std::string inputShotSourceVelmoAxis = "Fire1";
  float inputShotRate = 1.0f;        ///< shots per second
  float inputShotRate_value = 1.0f;  ///< s until the next shot may go
  engine::Ref<GSGunAux> dualGunCouple;  ///< fires alternately with this one
  engine::Ref<engine::AudioSource> shotSound;
  bool ownSound = true;
  bool raycastEnabled = true;
  float raycastMinDistance = 30.0f;  ///< m: closer scene hits are not aimed at
  int raycastLayermask = -24;        ///< every layer but 0, 1, 2 and 4
  engine::Ref<engine::Rigidbody> parentRigidbody;
  engine::Ref<engine::Node> gunBarrel;  ///< the muzzle; the gun's own node when empty
  float gunVibration = 250.0f;
  engine::Ref<engine::Node> gunHalo;  ///< muzzle flash
  float gunHaloLifetime = 0.1f;       ///< s
  bool shotAfterGunHalo = true;       ///< launch when the flash ends
  float gunHaloRemainingLifetime = -1.0f;
  bool gunHaloEnabled = true;
  engine::Ref<engine::Node> gunYawPivot, gunPitchPivot;
  float gunYawPivotMin = -180.0f, gunYawPivotMax = 180.0f;  ///< degrees
  float gunYawPivotVelocity = 50.0f;                        ///< degrees/s
  float gunPitchPivotMin = -180.0f, gunPitchPivotMax = 180.0f;
  float gunPitchPivotVelocity = 50.0f;
  float applyYaw = 0.0f, currentYaw = 0.0f, applyPitch = 0.0f, currentPitch = 0.0f;  ///< degrees
  engine::Vector3 targetPosition{}, targetDirection{}, targetForwardRight{}, targetRight{};
  engine::Ref<GSProjectileAux> projectileClass;
  float projectileBornAtDistance = 1.0f;   ///< m ahead of the barrel
  float projectileLifetime = 30.0f;        ///< s
  float projectileInitialSpeed = 500.0f;   ///< m/s
  engine::Vector3 projectileAcceleration{};       ///< N, world
  engine::Vector3 projectileLocalAcceleration{};  ///< N, projectile axes
  float projectileParallelDrag = 0.0f;            ///< 1/s
  float projectilePerpendicularDrag = 0.05f;      ///< 1/s
  engine::Ref<GSProjectileAux> firstSleepedProjectile;
  engine::Ref<GSExplosionAux> explosionClass;
  float explosionLifetime = 5.0f;  ///< s, also the blow's duration
  float explosionSize = 1.0f;
  float explosionForce = 0.0f;        ///< the blow's strength
  engine::Vector3 explosionSpeed{};   ///< m/s
  engine::Ref<GSExplosionAux> firstSleepedExplosion;
  bool startedOk = false;

  // Counts for tools and tests.
  int shots = 0;          ///< projectiles launched
  int hits = 0;           ///< projectiles that struck
  int projectileCopies = 0;  ///< copies made of the template
  int explosionCopies = 0;

  static void describe(engine::ClassBuilder<GSGunAux>& c);

  bool projectileShot();
  bool projectileLaunch();
  bool explosionPlace(const engine::Vector3& position, const engine::Quaternion& rotation, float size,
                      const engine::Vector3& speed);
  bool OnProjectileImpact(GSProjectileAux* projectile);
  bool OnProjectileDied(GSProjectileAux* projectile);
  bool OnExplosionDied(GSExplosionAux* explosion);
  bool dualGunCoupleHasBeenFired();
  /// Whether the trigger is held this step, by `inputShotSource`.
  bool triggerHeld() const;

  void Start() override;
  void FixedUpdate() override;

 private:
  void checkSettings();
  void slew(float target, float& current, float velocity, float lo, float hi, float dt) const;
};

}  // namespace kit
