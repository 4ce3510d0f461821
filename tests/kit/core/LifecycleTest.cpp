// The aircraft's start sequence, per-step pipeline, pause switches, placement, inertia shaping
// and crash detector.
#include <gtest/gtest.h>

#include "tests/support/VectorAsserts.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/SceneFiles.h"
#include "engine/scene/Engine.h"
#include "kit/aero/GWindBasic.h"
#include "tests/kit/core/KitFixture.h"

using kit::GAircraft;
using engine::Vector3;

namespace {
struct Lifecycle : ::testing::Test, kittest::AircraftFixture {};

using testsupport::expectNear;
}  // namespace

TEST_F(Lifecycle, StartWithoutRigidBodyLeavesTheAircraftInert) {
  engine::Node* bare = scene.createNode("bare");
  auto* g = bare->addComponent<GAircraft>();
  scene.createNode("w_surface_", bare);
  g->Restart();
  EXPECT_FALSE(g->assembled());
  EXPECT_TRUE(engine::Log::contains("GAircraft needs to be attached to a RigidBody!"));
  EXPECT_EQ(g->labeled_surfaces_count, 0);
  EXPECT_FALSE(GAircraft::singleton);
  g->Update();
  g->FixedUpdate();  // counts its first frame, then stops at the missing body
  EXPECT_EQ(g->simulationFirstFrames, 0);
  EXPECT_EQ(g->rigidbodyVelocity_lastValue, Vector3::zero());
}

TEST_F(Lifecycle, BodyBoxOfOneSurfaceAndOfNone) {
  restart();
  EXPECT_FLOAT_EQ(aircraft->body_min_x, 0.0f);
  EXPECT_FLOAT_EQ(aircraft->body_max_x, 0.0001f);
  EXPECT_TRUE(GAircraft::singleton == aircraft);
  add("w_surface_", nullptr, {1, 2, 3});
  restart();
  EXPECT_FLOAT_EQ(aircraft->body_min_x, 1.0f);
  EXPECT_FLOAT_EQ(aircraft->body_max_x, 1.0001f);
  EXPECT_FLOAT_EQ(aircraft->body_max_z, 3.0001f);
  EXPECT_NEAR(aircraft->body_radius, 0.00005f, 1e-6f);
  expectNear(aircraft->body_center, {1.00005f, 2.00005f, 3.00005f});
  add("v_surface_", nullptr, {-1, 2, 7});
  restart();
  EXPECT_FLOAT_EQ(aircraft->body_radius, 2.0f);
  EXPECT_TRUE(engine::Log::contains("GAircraft: looking for the airplane parts..."));
}

TEST_F(Lifecycle, FirstStepIsADropStepWithoutForces) {
  restart();
  body->setVelocity({0, 0, 30});
  aircraft->FixedUpdate();
  EXPECT_EQ(aircraft->simulationFirstFrames, 0);
  EXPECT_EQ(aircraft->rigidbodyVelocity, Vector3::zero());
  EXPECT_EQ(aircraft->rigidbodyVelocity_lastValue, Vector3::zero());
  EXPECT_FALSE(aircraft->simulationForcesActive);
  EXPECT_FALSE(GAircraft::GAircraftDropPointVelocity);  // cleared at the end of the step
  aircraft->FixedUpdate();
  EXPECT_TRUE(aircraft->simulationForcesActive);
  EXPECT_EQ(aircraft->rigidbodyVelocity_lastValue, (Vector3{0, 0, 30}));
  // A crashed helicopter stops applying forces from the next step on.
  aircraft->crashType = GAircraft::TCrashType::helicopter;
  aircraft->isCrashed = true;
  aircraft->FixedUpdate();
  EXPECT_FALSE(aircraft->simulationForcesActive);
}

// The stages of a step share one ask of the wind and the vibration; a change between steps (a
// blow, a vibration, a move through a blow) must reach the next step, and a custom wind source
// that answers by the call is asked by every stage as before.
TEST_F(Lifecycle, EachStepMeetsTheWindAndVibrationOfItsOwnTime) {
  struct Counting : kit::GWindInterface {
    int calls = 0;
    Vector3 windAtImplementation(const Vector3&) override { return {static_cast<float>(++calls), 0, 0}; }
  };
  kit::GWindBasic::reset();
  add("w_surface_", nullptr, {0, 0, 1}, {2, 0.1f, 1});
  aircraft->gaugesAirspeedGenerate = true;
  restart();
  body->setVelocity({0, 0, 30});
  engine::Clock& clock = engine::Time::clock();
  auto step = [&] {
    clock.realTime += 0.03;  // past the refresh of both
    aircraft->FixedUpdate();
  };
  for (int i = 0; i < 2; ++i) step();
  struct Change {
    const char* what;
    std::function<void()> change;
  };
  const Change changes[] = {
      {"calm", [] {}},
      {"a blow nearby", [&] { kit::GWindBasic::blowSet(root->transform().position() + Vector3{5, 0, 0}, 40, 2, 1, 1); }},
      {"the blow going on", [] {}},
      {"moved through the blow", [&] { root->transform().setPosition({2, 0, 3}); }},
      {"a vibration", [&] { aircraft->vibrationSet({0, 1, 0}, 3, 1, 5); }},
      {"the vibration dying", [] {}},
  };
  for (const Change& c : changes) {
    c.change();
    step();
    const Vector3 expected = -kit::GWindBasic::windAt(root->transform().position()) - aircraft->vibrationGet();
    EXPECT_EQ(aircraft->neg_windspeed.x, expected.x) << c.what;
    EXPECT_EQ(aircraft->neg_windspeed.y, expected.y) << c.what;
    EXPECT_EQ(aircraft->neg_windspeed.z, expected.z) << c.what;
  }
  Counting counting;
  kit::GWindBasic::windManager = &counting;
  step();
  EXPECT_GE(counting.calls, 3) << "the drives, the gauges and the trails each ask a custom source";
  kit::GWindBasic::reset();
}

TEST_F(Lifecycle, SurfaceDebugLinesOnlyWithTheAssemblyLog) {
  add("w_surface_debug_", nullptr, {0, 0, 0}, {2, 0.1f, 1});
  for (bool logOn : {true, false}) {
    aircraft->globalDebugNodes = logOn;
    restart();
    engine::Log::clear();
    body->setVelocity({0, 0, 30});
    for (int i = 0; i < 3; ++i) aircraft->FixedUpdate();
    EXPECT_EQ(engine::Log::contains("surf name(w_surface_debug_)"), logOn) << "log " << logOn;
  }
}

TEST_F(Lifecycle, PauseSwitches) {
  restart();
  engine::Time::clock().realTime = 5.0;
  GAircraft::isPhysicsPaused = true;
  EXPECT_TRUE(aircraft->checkPausedStatus());
  EXPECT_TRUE(body->isKinematic());
  EXPECT_TRUE(aircraft->wasPaused);
  EXPECT_FLOAT_EQ(aircraft->ignoreCrashUntil, 5.0f);
  engine::Time::clock().realTime = 6.0;
  EXPECT_TRUE(aircraft->checkPausedStatus());  // still frozen
  GAircraft::isPhysicsPaused = false;
  engine::Time::clock().realTime = 7.0;
  EXPECT_FALSE(aircraft->checkPausedStatus());
  EXPECT_FALSE(body->isKinematic());
  EXPECT_FALSE(aircraft->wasPaused);
  EXPECT_FLOAT_EQ(aircraft->ignoreCrashUntil, 7.0f);  // the resuming step is not crash-checked

  GAircraft::isSimulationPaused = true;
  engine::Time::clock().realTime = 8.0;
  const int frames = aircraft->simulationFirstFrames;
  aircraft->FixedUpdate();
  EXPECT_EQ(aircraft->simulationFirstFrames, frames);  // the pipeline did not run
  EXPECT_FALSE(body->isKinematic());
  EXPECT_FLOAT_EQ(aircraft->ignoreCrashUntil, 8.0f);
  GAircraft::isSimulationPaused = false;
  EXPECT_FALSE(aircraft->checkPausedStatus());
}

TEST_F(Lifecycle, APhysicsPauseInFlightIsNoCrash) {
  // Freezing the body zeroes its velocity: the step that resumes must not read that as an impact.
  restart();
  auto& clock = engine::Time::clock();
  clock.fixedTime = 5.0;
  clock.realTime = 10.0;
  aircraft->ignoreCrashUntil = 10.5f;  // the start's zero sample
  body->setVelocity({0, 0, 50});
  aircraft->FixedUpdate();
  aircraft->FixedUpdate();
  clock.realTime = 11.0;
  aircraft->FixedUpdate();
  ASSERT_FALSE(aircraft->isCrashed);
  GAircraft::isPhysicsPaused = true;
  clock.realTime = 12.0;
  aircraft->FixedUpdate();
  clock.realTime = 13.0;
  aircraft->FixedUpdate();
  GAircraft::isPhysicsPaused = false;
  clock.realTime = 14.0;
  aircraft->FixedUpdate();
  EXPECT_FALSE(body->isKinematic());
  EXPECT_FALSE(aircraft->isCrashed);
  clock.realTime = 14.02;
  aircraft->FixedUpdate();  // from rest again: no impact either
  EXPECT_FALSE(aircraft->isCrashed);
}

TEST_F(Lifecycle, PauseMutesTheNitroSound) {
  engine::Node* n = scene.createNode("sound_nitro");
  auto* src = n->addComponent<engine::AudioSource>();
  restart();
  ASSERT_EQ(aircraft->nitroSound.get(), src);
  aircraft->kThrottle_ntr_multiplier = 1.6f;
  aircraft->FixedUpdate();
  EXPECT_NEAR(src->volume, 0.6f, 1e-6f);
  GAircraft::isSimulationPaused = true;
  aircraft->FixedUpdate();
  EXPECT_FLOAT_EQ(src->volume, 0.0f);
}

TEST_F(Lifecycle, FourteenPlacementForms) {
  restart();
  engine::Node* ref = scene.createNode("spot");
  ref->transform().setPosition({10, 20, 30});
  ref->transform().setEulerAngles({0, 90, 0});
  const Vector3 p{1, 2, 3}, e{0, 90, 0}, atRef{10, 20, 30};
  GAircraft& g = *aircraft;
  struct Case {
    const char* form;
    std::function<bool()> place;
    Vector3 position;
    bool speedApplied;
    float speed;
    bool throttleApplied;
    float throttle;
  };
  const Case cases[] = {
      {"1", [&] { return g.placeAt(p, e, true, 50.0f, true, 0.5f); }, p, true, 50, true, 0.5f},
      {"2", [&] { return g.placeAt(ref, true, 50.0f, true, 0.5f); }, atRef, true, 50, true, 0.5f},
      {"3", [&] { return g.placeAt(p, e, true, 50.0f); }, p, true, 50, false, 0},
      {"4", [&] { return g.placeAt(ref, true, 50.0f); }, atRef, true, 50, false, 0},
      {"5", [&] { return g.placeAt(p, e, true, 50.0f, true); }, p, true, 50, true, 0},
      {"6", [&] { return g.placeAt(ref, true, 50.0f, true); }, atRef, true, 50, true, 0},
      {"7 stops the aircraft", [&] { return g.placeAt(p, e, true, true, 0.5f); }, p, true, 0, true, 0.5f},
      {"8", [&] { return g.placeAt(ref, true, true, 0.5f); }, atRef, true, 0, true, 0.5f},
      {"9", [&] { return g.placeAt(p, e, 50.0f, 0.5f); }, p, true, 50, true, 0.5f},
      {"9 tiny speed, throttle out of range", [&] { return g.placeAt(p, e, 0.005f, 2.0f); }, p, false, 0, false, 0},
      {"9 negative throttle", [&] { return g.placeAt(p, e, -20.0f, -0.1f); }, p, true, -20, false, 0},
      {"10", [&] { return g.placeAt(ref, 50.0f, 0.5f); }, atRef, true, 50, true, 0.5f},
      {"11", [&] { return g.placeAt(p, e, 50.0f); }, p, true, 50, false, 0},
      {"11 tiny speed", [&] { return g.placeAt(p, e, -0.005f); }, p, false, 0, false, 0},
      {"12", [&] { return g.placeAt(ref, 50.0f); }, atRef, true, 50, false, 0},
      {"13", [&] { return g.placeAt(p, e); }, p, false, 0, false, 0},
      {"14", [&] { return g.placeAt(ref); }, atRef, false, 0, false, 0},
  };
  const Vector3 before{5, 5, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    root->transform().setPosition({});
    root->transform().setEulerAngles({});
    body->setIsKinematic(true);
    body->setVelocity(before);
    body->setAngularVelocity({1, 1, 1});
    g.inputThrottle_internal = g.inputThrottle_internal2 = -1.0f;
    GAircraft::GAircraftDropPointVelocity = false;
    EXPECT_TRUE(c.place());
    expectNear(root->transform().position(), c.position);
    expectNear(root->transform().forward(), {1, 0, 0});
    EXPECT_TRUE(GAircraft::GAircraftDropPointVelocity);
    if (c.speedApplied) {
      EXPECT_FALSE(body->isKinematic());
      expectNear(body->velocity(), Vector3{c.speed, 0, 0});
      EXPECT_EQ(body->angularVelocity(), Vector3::zero());
    } else {
      EXPECT_TRUE(body->isKinematic());
      expectNear(body->velocity(), before);
    }
    EXPECT_FLOAT_EQ(g.inputThrottle_internal, c.throttleApplied ? c.throttle : -1.0f);
    EXPECT_FLOAT_EQ(g.inputThrottle_internal2, c.throttleApplied ? c.throttle : -1.0f);
  }
  EXPECT_TRUE(g.placeAt(static_cast<engine::Node*>(nullptr)));  // no reference: nothing moves

  // Non-finite values from a script are dropped, the rest of the placement still happens.
  root->transform().setPosition(p);
  body->setVelocity(before);
  g.inputThrottle_internal = -1.0f;
  const float nan = std::nanf("");
  EXPECT_TRUE(g.placeAt(Vector3{nan, 0, 0}, e, true, nan, true, 0.25f));
  expectNear(root->transform().position(), p);
  expectNear(body->velocity(), before);
  EXPECT_FLOAT_EQ(g.inputThrottle_internal, 0.25f);
}

TEST_F(Lifecycle, InertiaShaping) {
  body->setInertiaTensor({10, 20, 30});
  add("a_surface_", nullptr, {-1, 0, 0});
  add("b_surface_", nullptr, {1, 1, 3});  // extents 2, 1, 3
  restart();
  EXPECT_EQ(aircraft->kineticsInertiaTensor_original, (Vector3{10, 20, 30}));
  aircraft->ProcessKinetics();
  expectNear(body->inertiaTensor(), {10, 20, 30});  // unit weights: the body's own tensor

  aircraft->kineticsInertiaTensorScale = {2, 1, 1};
  aircraft->kineticsMassRedistribution = {1, 2, 1};
  aircraft->ProcessKinetics();
  const float dx2 = 4, dy2 = 1, dz2 = 9;
  const Vector3 expected{2 * 10 * (4 * dy2 + dz2) / (dy2 + dz2), 20 * (dz2 + dx2) / (dz2 + dx2),
                         30 * (4 * dy2 + dx2) / (dy2 + dx2)};
  expectNear(body->inertiaTensor(), expected);
  expectNear(aircraft->kineticsInertiaTensor, expected);
  aircraft->ProcessKinetics();  // still based on the body's own tensor, not compounding
  expectNear(body->inertiaTensor(), expected);
  EXPECT_FLOAT_EQ(aircraft->tmp_z2, 9.0f);

  // A tensor written from outside becomes the base and is not overwritten.
  aircraft->kineticsInertiaTensorScale = {1, 1, 1};
  aircraft->kineticsMassRedistribution = {1, 1, 1};
  aircraft->kineticsInertiaTensor = {2, 3, 4};
  for (int i = 0; i < 3; ++i) {
    aircraft->ProcessKinetics();
    expectNear(body->inertiaTensor(), {2, 3, 4});
  }
  EXPECT_EQ(aircraft->kineticsInertiaTensor, (Vector3{2, 3, 4}));
}

TEST_F(Lifecycle, ADesignerTensorSurvivesStartAndRestart) {
  body->setInertiaTensor({10, 20, 30});
  aircraft->kineticsInertiaTensor = {2, 3, 4};
  restart();
  EXPECT_EQ(aircraft->kineticsInertiaTensor_original, Vector3::zero());
  aircraft->FixedUpdate();
  expectNear(body->inertiaTensor(), {2, 3, 4});
  restart();
  aircraft->FixedUpdate();
  expectNear(body->inertiaTensor(), {2, 3, 4});
}

TEST_F(Lifecycle, CrashDetector) {
  restart();
  auto& clock = engine::Time::clock();
  auto step = [&](Vector3 last, Vector3 now) {
    aircraft->rigidbodyVelocity_lastValue = last;
    aircraft->rigidbodyVelocity = now;
    aircraft->checkBreakOnFixedUpdate();
  };
  clock.realTime = 10.0;

  // Early on the physics clock the hold counters are small: a hard knock does not count.
  clock.fixedTime = 0.02;
  step({0, 0, 0}, {0, 0, 20});
  EXPECT_FALSE(aircraft->isCrashed);
  // Past the hold times one step above the first level is enough.
  clock.fixedTime = 5.0;
  step({0, 0, 20}, {0, 0, 20});  // calm step: counter 1 reset, counter 2 reset
  step({0, 0, 20}, {0, 0, 10});
  EXPECT_TRUE(aircraft->isCrashed);
  step({0, 0, 20}, {0, 0, 10});
  EXPECT_FLOAT_EQ(aircraft->crashAcceleration1HoldTime_count, 0.0f);  // crashed: counters held at 0
  aircraft->isCrashed = false;

  // The grace period and the `none` type switch the detector off.
  aircraft->ignore_check_simulation_broken();
  step({0, 0, 0}, {0, 0, 100});
  step({0, 0, 0}, {0, 0, 100});
  EXPECT_FALSE(aircraft->isCrashed);
  clock.realTime = 11.5;
  aircraft->crashType = GAircraft::TCrashType::none;
  step({0, 0, 0}, {0, 0, 100});
  step({0, 0, 0}, {0, 0, 100});
  EXPECT_FALSE(aircraft->isCrashed);
  aircraft->crashType = GAircraft::TCrashType::airplane;

  // At rest: upright is fine, upside down is a crash.
  step({0, 0, 0}, {0, 0, 0.01f});
  EXPECT_FALSE(aircraft->isCrashed);
  root->transform().setEulerAngles({0, 0, 180});
  step({0, 0, 0}, {0, 0, 0.01f});
  EXPECT_TRUE(aircraft->isCrashed);
}

TEST_F(Lifecycle, RestartKeepsCrashAndFirstFrameState) {
  restart();
  aircraft->FixedUpdate();
  aircraft->isCrashed = true;
  add("late_surface_");
  restart();
  EXPECT_TRUE(aircraft->isCrashed);
  EXPECT_EQ(aircraft->simulationFirstFrames, 0);
  EXPECT_EQ(aircraft->labeled_surfaces_count, 1);  // nodes added between starts are seen on restart
}

TEST(LifecycleFleet, TenAircraftPlacedInOneStepAllTakeItAsADropStep) {
  // The drop flag is class-wide: the first aircraft's step clears it, yet every aircraft stepped
  // in the same physics step must still see it, or the others read the placement as a jump.
  engine::Log::setEcho(false);
  engine::Engine e;
  e.clock().fixedDeltaTime = 0.02f;
  GAircraft::resetStatics();
  const auto file = std::filesystem::path(AIRBORNE_SOURCE_DIR) / "content/aircraft/Glider.json";
  std::vector<GAircraft*> fleet;
  for (int i = 0; i < 10; ++i) {
    std::string error;
    engine::Node* n = engine::SceneFiles::instantiate(file, error, nullptr, &e.scene());
    ASSERT_TRUE(n) << error;
    fleet.push_back(n->getComponentInChildren<GAircraft>());
    ASSERT_TRUE(fleet.back());
  }
  e.runFrame(0.0f);
  auto placeAll = [&](float height) {
    for (std::size_t i = 0; i < fleet.size(); ++i)
      fleet[i]->placeAt(Vector3{30.0f * static_cast<float>(i), height, 0.0f}, Vector3{}, true, 25.0f);
  };
  placeAll(500.0f);
  for (int step = 0; step < 100; ++step) e.runFrame(0.02f);
  placeAll(1500.0f);  // far from where they were: a plain step would see 1 km in 0.02 s
  for (int step = 0; step < 50; ++step) {
    e.runFrame(0.02f);
    for (std::size_t i = 0; i < fleet.size(); ++i) {
      SCOPED_TRACE(i);
      const float speed = fleet[i]->rigidbody()->velocity().magnitude();
      ASSERT_LT(speed, 60.0f) << "aircraft " << i << " at step " << step;
      ASSERT_LT(fleet[i]->totalLift.magnitude(), 10000.0f) << "aircraft " << i << " at step " << step;
    }
  }
  GAircraft::resetStatics();
}
