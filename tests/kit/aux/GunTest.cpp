// Guns, projectiles and explosions on a small firing range: the rate of fire and its couple,
// aiming, the trigger sources, strikes and timeouts, the pools, and refused settings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/input/Input.h"
#include "kit/aux/AuxMath.h"
#include "tests/kit/aux/GunRange.h"
#include "tests/support/VectorAsserts.h"

using engine::Vector3;
using kittest::GunRange;

// Fires guns in simulated time and checks shot and hit counts, pooled copies, poses, forces and
// log lines. A shot goes from the trigger, or a direct projectileShot() call, through an optional
// flash to the launch. The projectile then strikes and starts an explosion, or times out; spent
// projectiles and explosions sleep until a later shot takes them back. Time moves in whole steps
// of 0.02 s, so the runs are cut to end between expected events and the tolerances allow for about
// a step.
TEST(Gun, FiresAtItsRateOnceTheFirstCoolDownHasRun) {
  GunRange r;
  r.gun->inputShotRate = 10.0f;
  r.holdTrigger(true);
  // 0.98 s is 49 steps, one short of the cool-down's end. The next three steps reach 1.04 s, past
  // the first shot but before the second, due about 0.1 s after it.
  r.run(0.98f);
  EXPECT_EQ(r.gun->shots, 0) << "the cool-down starts at 1 s";
  r.run(0.06f);
  EXPECT_EQ(r.gun->shots, 1);
  r.run(1.0f);
  EXPECT_EQ(r.gun->shots, 11) << "then one shot every 0.1 s";
  r.holdTrigger(false);
  r.run(1.0f);
  EXPECT_EQ(r.gun->shots, 11);
}

TEST(Gun, WithAFlashEachShotLaunchesWhenItsFlashEnds) {
  GunRange r;
  engine::Node* halo = r.engine.scene().createNode("Halo", r.gunNode);
  r.gun->gunHalo.reset(halo);
  r.gun->inputShotRate = 5.0f;
  r.run(GunRange::kDt);
  EXPECT_FALSE(halo->activeSelf()) << "hidden when the gun starts";
  r.holdTrigger(true);
  // Waits for the flash without assuming its step. The limit of 100 steps, 2 s, makes a gun that
  // stays dark fail the assert instead of hanging the test.
  for (int i = 0; i < 100 && !halo->activeSelf(); ++i) r.run(GunRange::kDt);
  ASSERT_TRUE(halo->activeSelf());
  EXPECT_EQ(r.gun->shots, 0) << "the projectile waits for the flash";
  r.run(0.12f);
  EXPECT_FALSE(halo->activeSelf());
  EXPECT_EQ(r.gun->shots, 1);
  r.run(1.0f);
  EXPECT_EQ(r.gun->shots, 6);
}

TEST(Gun, CoupledGunsTakeTurns) {
  GunRange r;
  engine::Node* second = r.engine.scene().createNode("Gun2", r.plane);
  auto* b = second->addComponent<kit::GSGunAux>();
  b->projectileClass.reset(r.bullet);
  b->explosionClass.reset(r.blast);
  for (kit::GSGunAux* g : {r.gun, b}) g->inputShotRate = 2.0f;
  r.gun->dualGunCouple.reset(b);
  b->dualGunCouple.reset(r.gun);
  b->inputShotRate_value = 1.25f;  // B would fire 0.25 s after A on its own
  r.holdTrigger(true);
  int last = 0, turns = 0;  // +1 for A, -1 for B
  for (int step = 0; step < 300; ++step) {
    // The counts are taken before each single step, so a change pins the shot to that step and the
    // order of the guns can be followed.
    const int a0 = r.gun->shots, b0 = b->shots;
    r.run(GunRange::kDt);
    const int who = r.gun->shots > a0 ? 1 : b->shots > b0 ? -1 : 0;
    if (who == 0) continue;
    EXPECT_NE(who, last) << "two shots in a row from one gun at step " << step;
    last = who;
    ++turns;
  }
  // The loop above also passes when neither gun fires, so a minimum number of turns is needed.
  EXPECT_GE(turns, 10);
  EXPECT_NEAR(r.gun->shots, b->shots, 1);
}

// The rows set out the rules: keys reads Return, the velmo sources read Fire1, and mix accepts
// either. The inv forms invert the button but not the key, so inv_mix_exp with both down is still
// held, through the key. The sources none and user read as released.
TEST(Gun, TheTriggerSourcesReadTheKeyAndTheButton) {
  using S = kit::GSGunAux::TAxisSource;
  struct Row {
    S source;
    bool key, button, held;
  } rows[] = {
      {S::keys, true, false, true},         {S::keys, false, true, false},
      {S::velmo_axis, false, true, true},   {S::velmo_axis_exp, true, false, false},
      {S::inv_velmo_axis, false, false, true}, {S::inv_velmo_axis, false, true, false},
      {S::mix, false, true, true},          {S::mix, true, false, true},
      {S::mix_exp, false, false, false},    {S::inv_mix, false, false, true},
      {S::inv_mix, false, true, false},     {S::inv_mix_exp, true, true, true},
      {S::none, true, true, false},         {S::user, true, true, false},
  };
  GunRange r;
  for (const Row& row : rows) {
    SCOPED_TRACE(kit::InputChannelTypes::fromTAxisSource(row.source) + std::string(row.key ? " key" : "") +
                 (row.button ? " button" : ""));
    r.gun->inputShotSource = row.source;
    engine::Input::setKey(engine::KeyCode::Return, row.key);
    r.holdTrigger(row.button);
    EXPECT_EQ(r.gun->triggerHeld(), row.held);
  }
  engine::Input::setKey(engine::KeyCode::Return, false);
  r.holdTrigger(false);
  engine::Input::setMouseButton(0, true);
  r.gun->inputShotSource = S::velmo_axis;
  EXPECT_TRUE(r.gun->triggerHeld()) << "Fire1 is also the left mouse button";
}

TEST(Gun, OneHundredShotsAtAWallGiveOneHundredExplosionsFromSmallPools) {
  GunRange r;
  r.gun->inputShotRate = 10.0f;
  r.gun->explosionLifetime = 0.45f;
  r.gun->explosionForce = 3.0f;
  r.holdTrigger(true);
  // The first shot comes at about 1 s and the hundredth at 1 + 99 × 0.1 = 10.9 s. Stopping at
  // 10.95 s falls short of the next one at 11 s.
  r.run(1.0f + 9.95f);
  r.holdTrigger(false);
  // The last projectile still has to land and its explosion to burn for 0.45 s before the hits are
  // complete and burning() is back to 0.
  r.run(1.0f);
  EXPECT_EQ(r.gun->shots, 100);
  EXPECT_EQ(r.gun->hits, 100);
  // The wall is 100 m out at 500 m/s: a projectile flies a few steps, and each explosion burns
  // for 0.45 s, so only a handful of each are ever out at once.
  EXPECT_LE(r.gun->projectileCopies, 2);
  // Ten shots a second times 0.45 s is 4.5 explosions at once, so five copies, give or take one.
  EXPECT_GE(r.gun->explosionCopies, 4);
  EXPECT_LE(r.gun->explosionCopies, 6);
  EXPECT_EQ(r.burning(), 0);
  EXPECT_FLOAT_EQ(kit::GWindBasic::blowPeak, 3.0f) << "each explosion starts a blow";
}

TEST(Gun, ExplosionsAtTheWallShrinkAndDrift) {
  GunRange r;
  r.gun->explosionLifetime = 5.0f;
  r.gun->explosionSize = 2.0f;
  r.gun->explosionSpeed = {0.0f, 1.0f, 0.0f};
  r.gun->projectileShot();
  // From the launch at z = 3 to the wall's face at 99 is 96 m, or 0.19 s at 500 m/s, so ten steps
  // are enough.
  r.run(0.2f);
  ASSERT_EQ(r.gun->hits, 1);
  kit::GSExplosionAux* e = r.gun->firstSleepedExplosion.get();
  ASSERT_EQ(e, nullptr) << "it burns, so it is not asleep";
  for (engine::Component* c : r.engine.scene().allComponents())
    if (auto* x = dynamic_cast<kit::GSExplosionAux*>(c); x && x->alive) e = x;
  ASSERT_NE(e, nullptr);
  EXPECT_NEAR(e->transform().position().z, 99.0f, 0.5f) << "on the wall's face";
  // lifeTime counts down, and the strike may come before the end of the 0.2 s run, so the time
  // left is read here. The next run leaves 2.5 s of the 5: the size is then 2 × 0.5 = 1 and the
  // drift 2.5 s × 1 m/s = 2.5 m.
  const float born = e->lifeTime;
  r.run(born - 2.5f);
  EXPECT_NEAR(e->transform().localScale().x, 1.0f, 0.01f) << "half its size half-way through";
  EXPECT_NEAR(e->transform().position().y, 2.5f, 0.05f);
  r.run(2.52f);
  EXPECT_FALSE(e->alive);
  EXPECT_FALSE(e->node().activeSelf());
  EXPECT_EQ(r.gun->firstSleepedExplosion.get(), e);
}

TEST(Gun, AProjectileIntoNothingSleepsAtItsLifetimeWithoutAnExplosion) {
  GunRange r(0.0f);  // no wall
  r.gun->projectileLifetime = 1.0f;
  r.gun->projectileShot();
  ASSERT_EQ(r.gun->shots, 1);
  r.run(0.96f);
  ASSERT_EQ(r.gun->firstSleepedProjectile.get(), nullptr);
  r.run(0.1f);
  kit::GSProjectileAux* p = r.gun->firstSleepedProjectile.get();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->alive);
  EXPECT_FALSE(p->node().activeSelf());
  EXPECT_EQ(r.gun->hits, 0);
  EXPECT_EQ(r.gun->explosionCopies, 0);
  // The slack of 15 m is one and a half steps of flight, at 10 m a step.
  EXPECT_NEAR(p->transform().position().z, 3.0f + 500.0f * 1.0f, 15.0f) << "it flew its lifetime at 500 m/s";
  // The next shot takes it back.
  r.gun->projectileShot();
  EXPECT_EQ(r.gun->firstSleepedProjectile.get(), nullptr);
  EXPECT_EQ(r.gun->projectileCopies, 1);
}

TEST(Gun, ALaunchAddsTheAircraftsVelocityAndPushesItBack) {
  GunRange r;
  r.run(GunRange::kDt);
  // Set after the frame, with no frame to follow: the body is still at the origin, so the launch
  // point is z = 3, and the recoil is still pending when it is read.
  r.body->setVelocity({0.0f, 0.0f, 50.0f});
  r.gun->projectileShot();
  kit::GSProjectileAux* p = nullptr;
  for (engine::Component* c : r.engine.scene().allComponents())
    if (auto* x = dynamic_cast<kit::GSProjectileAux*>(c); x && x->alive) p = x;
  ASSERT_NE(p, nullptr);
  testsupport::expectNear(p->currentVelocity(), {0.0f, 0.0f, 550.0f}, 1e-3f);
  testsupport::expectNear(p->transform().position(), {0.0f, 0.0f, 3.0f}, 1e-4f);
  // −v × m / M × 10000 = −550 × 0.05 / 1000 × 10000 along z.
  EXPECT_NEAR(r.body->pendingForce().z, -275.0f, 0.01f);
}

TEST(Gun, WithoutTemplatesTheShotStillFlashes) {
  GunRange r;
  engine::Node* halo = r.engine.scene().createNode("Halo", r.gunNode);
  r.gun->gunHalo.reset(halo);
  r.gun->projectileClass.reset();
  r.run(GunRange::kDt);
  EXPECT_FALSE(halo->activeSelf()) << "hidden at start";
  // projectileShot() succeeds once the flash starts, while projectileLaunch() fails for want of a
  // projectile to send. shots counts launches, so it stays at 0.
  EXPECT_TRUE(r.gun->projectileShot());
  EXPECT_TRUE(halo->activeSelf());
  EXPECT_FALSE(r.gun->projectileLaunch());
  r.run(0.12f);
  EXPECT_FALSE(halo->activeSelf());
  EXPECT_EQ(r.gun->shots, 0);
}

TEST(Gun, TheTurretTurnsTowardThePointerAtItsSlewRate) {
  GunRange r;
  engine::Node* yaw = r.engine.scene().createNode("Yaw", r.gunNode);
  r.gun->gunYawPivot.reset(yaw);
  engine::Input::setMousePosition({800.0f, 240.0f});  // the right edge: about 43 degrees right
  r.run(0.5f);
  // The slew is 50 × 0.02 = 1 degree a step. The run has 25 steps and 24 degrees are expected,
  // with a tolerance of about one step.
  EXPECT_NEAR(r.gun->currentYaw, 50.0f * 0.48f, 1.1f) << "50 degrees per second";
  r.run(2.0f);
  const float settled = r.gun->currentYaw;
  EXPECT_NEAR(settled, r.gun->applyYaw, 1.0f);
  EXPECT_GT(settled, 20.0f);
  r.run(0.2f);
  EXPECT_FLOAT_EQ(r.gun->currentYaw, settled) << "within a step of the target it stays";
  EXPECT_NEAR(yaw->transform().localEulerAngles().y, settled, 1e-3f);
  // A limit below the current angle applies at once: one step takes the turret from over 20
  // degrees to 10, where slewing would move it by 1.
  r.gun->gunYawPivotMax = 10.0f;
  r.run(GunRange::kDt);
  EXPECT_FLOAT_EQ(r.gun->currentYaw, 10.0f);
}

// The results follow the arcsine of the cross product, which spans −90 to 90 degrees. As sin 135 =
// sin 45, the angle alone cannot tell ahead from behind.
TEST(Gun, TheSignedAngleCoversAQuarterTurnEachWay) {
  const Vector3 up{0, 1, 0};
  struct Row {
    Vector3 to;
    float degrees;
  } rows[] = {
      {{0, 0, 1}, 0.0f},
      {{1, 0, 1}, 45.0f},
      {{1, 0, 0}, 90.0f},
      {{-1, 0, 0}, -90.0f},
      {{0.0f, 0, -1}, 0.0f},     // straight behind: no cross product
      {{1, 0, -1}, 45.0f},       // behind and right reads as 45, not 135
  };
  for (const Row& row : rows)
    EXPECT_NEAR(kit::aux::signedAngle({0, 0, 1}, row.to.normalized(), up), row.degrees, 1e-3f);
}

TEST(Gun, ACrashedAircraftsGunNeitherAimsNorFires) {
  GunRange r;
  r.run(GunRange::kDt);
  // With no cool-down left, the crash is what holds back the shot. The value staying at 0 also
  // shows that the cool-down is not started again.
  r.gun->inputShotRate_value = 0.0f;
  r.aircraft->isCrashed = true;
  r.holdTrigger(true);
  r.run(1.0f);
  EXPECT_EQ(r.gun->shots, 0);
  EXPECT_FLOAT_EQ(r.gun->inputShotRate_value, 0.0f);
}

TEST(Gun, NonFiniteOrHugeSettingsAreRefusedAtStart) {
  GunRange r;
  r.gun->inputShotRate = std::numeric_limits<float>::quiet_NaN();
  r.gun->projectileInitialSpeed = 1e30f;
  r.gun->explosionSpeed = {std::numeric_limits<float>::infinity(), 0, 0};
  // The settings are checked in this first frame. A refused number returns to its default, 1 or
  // 500, and one infinite component sets the whole vector to zero.
  r.run(GunRange::kDt);
  EXPECT_FLOAT_EQ(r.gun->inputShotRate, 1.0f);
  EXPECT_FLOAT_EQ(r.gun->projectileInitialSpeed, 500.0f);
  testsupport::expectNear(r.gun->explosionSpeed, {});
  EXPECT_TRUE(engine::Log::contains("GSGunAux: inputShotRate"));
  EXPECT_TRUE(engine::Log::contains("GSGunAux: projectileInitialSpeed"));
  EXPECT_TRUE(engine::Log::contains("GSGunAux: explosionSpeed"));
}
