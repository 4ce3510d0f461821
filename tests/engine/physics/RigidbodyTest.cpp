// Bodies against closed-form motion: free fall, forces and torques, point velocity, centre of
// mass, inertia and the kinematic switch.
#include <gtest/gtest.h>

#include "tests/support/VectorAsserts.h"

#include <cmath>
#include <functional>

#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using physics_test::kDt;
using physics_test::PhysicsTest;

namespace {
using testsupport::expectNear;
}  // namespace

using RigidbodyTest = PhysicsTest;

TEST_F(RigidbodyTest, FreeFallFollowsTheDiscreteSumAndStaysNearHalfGTSquared) {
  Node* n = node("ball", {0, 100, 0});
  auto* rb = n->addComponent<Rigidbody>();
  rb->setAngularDrag(0.0f);
  const int steps = 50;
  step(steps);
  const float g = 9.81f;
  // Semi-implicit Euler: v first, then x with the new v.
  const float discrete = g * kDt * kDt * steps * (steps + 1) / 2.0f;
  const float t = steps * kDt;
  EXPECT_NEAR(n->transform().position().y, 100.0f - discrete, 1e-3f);
  EXPECT_NEAR(rb->velocity().y, -g * t, 1e-3f);
  EXPECT_NEAR(100.0f - n->transform().position().y, 0.5f * g * t * t, 0.03f * 0.5f * g * t * t);
}

TEST_F(RigidbodyTest, BoxComesToRestOnAFloor) {
  staticBox("floor", {0, -0.5f, 0}, {20, 1, 20});
  Rigidbody* rb = box("crate", {0, 2, 0});
  step(150);
  EXPECT_NEAR(rb->position().y, 0.5f, 0.03f);
  EXPECT_LT(rb->velocity().magnitude(), 0.05f);
}

struct TorqueRow {
  const char* what;
  Vector3 arm;    // from the centre of mass, m
  Vector3 force;  // N
};

TEST_F(RigidbodyTest, ForceAtAnOffsetPointTurnsTheBodyByRCrossF) {
  const TorqueRow rows[] = {
      {"lift at the right wing tip rolls", {1, 0, 0}, {0, 1, 0}},
      {"side force at the nose yaws", {0, 0, 1}, {1, 0, 0}},
      {"forward push on the top pitches", {0, 1, 0}, {0, 0, 2}},
      {"push along the arm gives no torque", {0.5f, 0, 0}, {1, 0, 0}},
      {"mixed arm and force", {0.3f, -0.2f, 0.4f}, {-1, 2, 0.5f}},
  };
  Physics::setGravity({0, 0, 0});
  for (const TorqueRow& row : rows) {
    SCOPED_TRACE(row.what);
    Rigidbody* rb = box("body", {0, 10, 0}, {1, 1, 1}, 2.0f);
    rb->setAngularDrag(0.0f);
    const Vector3 inertia = rb->inertiaTensor();
    EXPECT_NEAR(inertia.x, 2.0f / 6.0f, 1e-4f);  // a cube: m·a²/6
    rb->addForceAtPosition(row.force, rb->worldCenterOfMass() + row.arm);
    step();
    const Vector3 torque = Vector3::Cross(row.arm, row.force);
    const Vector3 expected{torque.x / inertia.x * kDt, torque.y / inertia.y * kDt, torque.z / inertia.z * kDt};
    expectNear(rb->angularVelocity(), expected, 1e-4f);
    expectNear(rb->velocity(), row.force / 2.0f * kDt, 1e-5f);
    scene().destroy(&rb->node());
    scene().flushDestroyed();
  }
}

struct ModeRow {
  ForceMode mode;
  float expectedSpeed;  // m/s after one step of a (1, 0, 0) push on 2 kg
};

TEST_F(RigidbodyTest, ForceModesScaleByMassAndStep) {
  const ModeRow rows[] = {
      {ForceMode::Force, 1.0f / 2.0f * kDt},
      {ForceMode::Acceleration, 1.0f * kDt},
      {ForceMode::Impulse, 1.0f / 2.0f},
      {ForceMode::VelocityChange, 1.0f},
  };
  Physics::setGravity({0, 0, 0});
  for (const ModeRow& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.mode));
    Rigidbody* rb = box("body", {0, 10, 0}, {1, 1, 1}, 2.0f);
    rb->addForce({1, 0, 0}, row.mode);
    step();
    EXPECT_NEAR(rb->velocity().x, row.expectedSpeed, 1e-5f);
    // The same through the body's own axes, turned a quarter about y: local +z is world +x.
    rb->setVelocity({});
    rb->node().transform().setEulerAngles({0, 90, 0});
    rb->addRelativeForce({0, 0, 1}, row.mode);
    step();
    EXPECT_NEAR(rb->velocity().x, row.expectedSpeed, 1e-4f);
    EXPECT_NEAR(rb->velocity().z, 0.0f, 1e-4f);
    scene().destroy(&rb->node());
    scene().flushDestroyed();
  }
}

TEST_F(RigidbodyTest, TorqueModesAndRelativeTorque) {
  Physics::setGravity({0, 0, 0});
  Rigidbody* rb = box("body", {0, 0, 0}, {1, 1, 1}, 6.0f);  // inertia 1 on each axis
  rb->setAngularDrag(0.0f);
  rb->addTorque({0, 1, 0}, ForceMode::VelocityChange);
  step();
  EXPECT_NEAR(rb->angularVelocity().y, 1.0f, 1e-4f);
  rb->setAngularVelocity({});
  rb->node().transform().setRotation(Quaternion::identity());
  rb->node().transform().setEulerAngles({0, 0, 90});  // local +x is world +y
  rb->addRelativeTorque({2, 0, 0}, ForceMode::Impulse);
  step();
  EXPECT_NEAR(rb->angularVelocity().y, 2.0f, 1e-3f);
}

TEST_F(RigidbodyTest, PointVelocityOfASpinningBody) {
  Physics::setGravity({0, 0, 0});
  Rigidbody* rb = box("spinner", {0, 0, 0});
  rb->setAngularDrag(0.0f);
  rb->setVelocity({1, 0, 0});
  rb->setAngularVelocity({0, 2, 0});
  const Vector3 tip = rb->worldCenterOfMass() + Vector3(1, 0, 0);
  // v + w × r = (1, 0, 0) + (0, 2, 0) × (1, 0, 0)
  expectNear(rb->getPointVelocity(tip), {1, 0, -2}, 1e-5f);
  expectNear(rb->getRelativePointVelocity({1, 0, 0}), {1, 0, -2}, 1e-5f);
  // The body point really moves so: a short step carries it by about v·dt.
  const Vector3 before = rb->node().transform().transformPoint({1, 0, 0});
  step();
  const Vector3 after = rb->node().transform().transformPoint({1, 0, 0});
  expectNear((after - before) / kDt, {1, 0, -2}, 0.05f);
}

TEST_F(RigidbodyTest, KinematicSwitchKeepsThePoseAndFollowsTheNode) {
  Rigidbody* rb = box("lift", {0, 10, 0});
  step(10);
  const Vector3 held = rb->position();
  rb->setIsKinematic(true);
  EXPECT_TRUE(rb->isKinematic());
  step(10);
  expectNear(rb->position(), held, 1e-5f);
  EXPECT_EQ(rb->velocity(), Vector3{});
  // A kinematic body goes where its node goes, and so does its collider.
  rb->node().transform().setPosition({5, 3, 0});
  step();
  expectNear(rb->position(), {5, 3, 0}, 1e-5f);
  RaycastHit hit;
  ASSERT_TRUE(world().raycast({5, 20, 0}, {0, -1, 0}, hit, 100.0f, Physics::kAllLayers, false));
  EXPECT_NEAR(hit.point.y, 3.5f, 1e-3f);
  // Back to dynamic: it falls from where it was held.
  rb->setIsKinematic(false);
  step();
  EXPECT_LT(rb->position().y, 3.0f);
  EXPECT_GT(rb->position().y, 2.99f);
  EXPECT_LT(rb->velocity().y, 0.0f);
}

TEST_F(RigidbodyTest, CentreOfMassFromTheCollidersAndMovedByHand) {
  Physics::setGravity({0, 0, 0});
  Node* n = node("dumbbell", {0, 0, 0});
  auto* rb = n->addComponent<Rigidbody>();
  rb->setAngularDrag(0.0f);
  n->addComponent<BoxCollider>();
  node("weight", {2, 0, 0}, n)->addComponent<BoxCollider>();
  expectNear(rb->centerOfMass(), {1, 0, 0}, 1e-5f);
  // Two 0.5 kg cubes 1 m from the centre: 2 · (0.5/6 + 0.5 · 1) about y and z, 2 · 0.5/6 about x.
  expectNear(rb->inertiaTensor(), {1.0f / 6.0f, 1.0f / 6.0f + 1.0f, 1.0f / 6.0f + 1.0f}, 1e-4f);

  rb->setCenterOfMass({2, 0, 0});
  expectNear(rb->centerOfMass(), {2, 0, 0}, 1e-6f);
  n->transform().setEulerAngles({0, 90, 0});
  expectNear(rb->worldCenterOfMass(), {0, 0, -2}, 1e-5f);
  // A push through the moved centre turns nothing; the same push at the node's origin does.
  rb->addForceAtPosition({0, 1, 0}, rb->worldCenterOfMass());
  step();
  EXPECT_LT(rb->angularVelocity().magnitude(), 1e-5f);
  rb->addForceAtPosition({0, 1, 0}, n->transform().position());
  step();
  EXPECT_GT(rb->angularVelocity().magnitude(), 1e-3f);
  // The node stays put while the body turns about its centre of mass.
  rb->setVelocity({});
  rb->setAngularVelocity({0, 1, 0});
  const Vector3 centre = rb->worldCenterOfMass();
  step(10);
  expectNear(rb->worldCenterOfMass(), centre, 1e-3f);

  rb->resetCenterOfMass();
  expectNear(rb->centerOfMass(), {1, 0, 0}, 1e-5f);
}

TEST_F(RigidbodyTest, InertiaTensorSetByHandAndMassScalesTheDefault) {
  Rigidbody* rb = box("body", {0, 0, 0}, {1, 1, 1}, 1.0f);
  rb->setMass(6.0f);
  expectNear(rb->inertiaTensor(), {1, 1, 1}, 1e-4f);
  rb->setInertiaTensor({2, 3, 4});
  expectNear(rb->inertiaTensor(), {2, 3, 4}, 1e-6f);
  Physics::setGravity({0, 0, 0});
  rb->setAngularDrag(0.0f);
  rb->addTorque({0, 0, 4});
  step();
  EXPECT_NEAR(rb->angularVelocity().z, 4.0f / 4.0f * kDt, 1e-5f);
  rb->resetInertiaTensor();
  expectNear(rb->inertiaTensor(), {1, 1, 1}, 1e-4f);
}

// Setting the tensor in force again is passed over (the kit does it every step). After anything
// that moved or rebuilt the body, or set its mass or gravity, it must act as a first setting
// would: the body beside it always takes the full path, and both must turn exactly alike.
TEST_F(RigidbodyTest, ATensorSetAgainActsOnTheBodyAsItStandsNow) {
  struct Case {
    const char* what;
    std::function<void(Rigidbody&)> change;
  };
  const Vector3 tensor{2, 3, 4};
  const Case cases[] = {
      {"nothing", [](Rigidbody&) {}},
      {"turned by hand", [](Rigidbody& rb) { rb.node().transform().setRotation(Quaternion::Euler({0, 90, 0})); }},
      {"turned and given another collider",
       [](Rigidbody& rb) {
         rb.node().transform().setRotation(Quaternion::Euler({90, 0, 0}));
         rb.node().addComponent<SphereCollider>()->setRadius(0.2f);
       }},
      {"its mass changed", [](Rigidbody& rb) { rb.setMass(3.0f); }},
      {"its gravity switched off and on", [](Rigidbody& rb) { rb.setUseGravity(false); rb.setUseGravity(true); }},
      {"made kinematic and back", [](Rigidbody& rb) { rb.setIsKinematic(true); rb.setIsKinematic(false); }},
  };
  float z = 0.0f;
  for (const Case& c : cases) {
    Rigidbody* again = box("again", {0, 0, z}, {1, 1, 1}, 7.0f);
    Rigidbody* fresh = box("fresh", {100, 0, z}, {1, 1, 1}, 7.0f);
    z += 100.0f;
    for (Rigidbody* rb : {again, fresh}) {
      rb->setAngularDrag(0.0f);
      rb->setInertiaTensor(tensor);
    }
    step();
    for (Rigidbody* rb : {again, fresh}) rb->setInertiaTensor(tensor);  // now on the built body
    step();
    for (Rigidbody* rb : {again, fresh}) {
      c.change(*rb);
      world().refreshForQuery();  // as a ray query would, between the change and the setting
    }
    again->setInertiaTensor(tensor);
    fresh->resetInertiaTensor();
    fresh->setInertiaTensor(tensor);
    for (int i = 0; i < 3; ++i) {
      for (Rigidbody* rb : {again, fresh}) {
        rb->addTorque({1, 2, 4});
        rb->addForce({0, 0, 7});
      }
      step();
    }
    const Vector3 wa = again->angularVelocity(), wf = fresh->angularVelocity();
    EXPECT_EQ(wa.x, wf.x) << c.what;
    EXPECT_EQ(wa.y, wf.y) << c.what;
    EXPECT_EQ(wa.z, wf.z) << c.what;
    const Vector3 va = again->velocity(), vf = fresh->velocity();
    EXPECT_EQ(va.y, vf.y) << c.what;
    EXPECT_EQ(va.z, vf.z) << c.what;
  }
}

TEST_F(RigidbodyTest, DragGravitySwitchAndSpinLimit) {
  Rigidbody* rb = box("body", {0, 0, 0});
  rb->setUseGravity(false);
  rb->setDrag(1.0f);
  rb->setVelocity({10, 0, 0});
  step();
  EXPECT_NEAR(rb->velocity().x, 10.0f / (1.0f + kDt), 1e-3f);
  EXPECT_NEAR(rb->velocity().y, 0.0f, 1e-6f);
  rb->setMaxAngularVelocity(3.0f);
  rb->setAngularDrag(0.0f);
  rb->setAngularVelocity({0, 10, 0});
  step();
  EXPECT_NEAR(rb->angularVelocity().magnitude(), 3.0f, 1e-3f);
}

TEST_F(RigidbodyTest, NonFiniteValuesAreRefusedWithALogLine) {
  Rigidbody* rb = box("body", {0, 0, 0});
  rb->setVelocity({1, 2, 3});
  Log::clear();
  const float nan = std::nanf("");
  const float inf = INFINITY;
  rb->setVelocity({nan, 0, 0});
  rb->setAngularVelocity({0, inf, 0});
  rb->setMass(nan);
  rb->setMass(-1.0f);
  rb->setMass(1e30f);  // finite, but more than Bullet can hold up
  rb->setMass(1e-45f);  // above 0, but its inverse is not a number Bullet can work with
  rb->addForce({inf, 0, 0});
  rb->addForceAtPosition({1, 0, 0}, {nan, 0, 0});
  rb->setCenterOfMass({0, nan, 0});
  rb->setInertiaTensor({nan, 1, 1});
  EXPECT_GE(Log::count(), 10u);
  EXPECT_EQ(rb->velocity(), Vector3(1, 2, 3));
  EXPECT_EQ(rb->mass(), 1.0f);
  EXPECT_EQ(rb->pendingForce(), Vector3{});
  step();
  EXPECT_TRUE(rb->position().isFinite());
}

// Finite inputs can still overflow; the world names the body and its node keeps its last pose.
TEST_F(RigidbodyTest, ABodyWhoseStateOverflowsIsNamedAndItsNodeKeepsItsLastPose) {
  Rigidbody* rb = box("runaway", {0, 0, 0});
  rb->setUseGravity(false);
  step();
  EXPECT_TRUE(world().nonFiniteBody().empty());
  rb->setVelocity({3.0e38f, 0, 0});
  step();
  const Vector3 last = rb->node().transform().position();
  ASSERT_TRUE(last.isFinite());
  for (int i = 0; i < 3; ++i) {
    rb->addForce({3.0e38f, 0, 0}, ForceMode::VelocityChange);
    step();
  }
  EXPECT_EQ(world().nonFiniteBody(), "/runaway");
  EXPECT_TRUE(rb->node().transform().position().isFinite());
}

TEST_F(RigidbodyTest, OneBodyANodeAndAReplacedOneTakesOver) {
  staticBox("floor", {0, -0.5f, 0}, {20, 1, 20});
  Rigidbody* first = box("crate", {0, 3, 0});
  Log::clear();
  auto* second = first->node().addComponent<Rigidbody>();
  EXPECT_FALSE(second->enabled());
  EXPECT_TRUE(Log::contains("the node has a Rigidbody already"));
  // Replaced within one frame: the old one is on its way out, the new one is the body.
  scene().destroy(second);
  scene().destroy(first);
  Node& crate = first->node();
  auto* third = crate.addComponent<Rigidbody>();
  EXPECT_TRUE(third->enabled());
  engine.runFrame(kDt);
  step(100);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
  EXPECT_EQ(world().bodyCount(), 1);
}

TEST_F(RigidbodyTest, ADrivenBodyNeverSleeps) {
  staticBox("floor", {0, -0.5f, 0}, {50, 1, 50});
  Rigidbody* rb = box("car", {0, 0.5f, 0});
  step(300);  // long enough for Bullet to put an idle body to sleep
  rb->setVelocity({3, 0, 0});
  step();
  EXPECT_GT(rb->position().x, 0.03f);
}

TEST_F(RigidbodyTest, ABodySurvivingASceneLoadKeepsFlyingInTheNextWorld) {
  SceneSource empty;
  empty.build = [](Scene&, const SceneSource::Prepared&) { return true; };
  engine.scenes().registerScene("Next", empty);
  Rigidbody* rb = box("plane", {0, 50, 0});
  rb->setVelocity({10, 0, 0});
  rb->node().surviveLoads();
  step(5);
  ASSERT_TRUE(engine.scenes().loadSceneNow("Next"));
  ASSERT_EQ(&rb->scene(), &scene());
  const Vector3 before = rb->position();
  EXPECT_NEAR(rb->velocity().x, 10.0f, 1e-4f);
  step(5);
  EXPECT_EQ(world().bodyCount(), 1);
  EXPECT_EQ(world().colliderCount(), 1);
  EXPECT_NEAR(rb->position().x - before.x, 10.0f * 5 * kDt, 1e-3f);
  EXPECT_LT(rb->position().y, before.y);
}

TEST_F(RigidbodyTest, CollidersJoiningAndLeavingReshapeTheBody) {
  Physics::setGravity({0, 0, 0});
  Node* n = node("plane", {0, 0, 0});
  auto* rb = n->addComponent<Rigidbody>();
  n->addComponent<BoxCollider>();
  Node* wing = node("wing", {3, 0, 0}, n);
  wing->addComponent<BoxCollider>();
  expectNear(rb->centerOfMass(), {1.5f, 0, 0}, 1e-5f);
  step();
  RaycastHit hit;
  EXPECT_TRUE(world().raycast({3, 10, 0}, {0, -1, 0}, hit, 100, Physics::kAllLayers, false));
  EXPECT_EQ(hit.rigidbody, rb);
  wing->setActive(false);
  expectNear(rb->centerOfMass(), {0, 0, 0}, 1e-5f);
  EXPECT_FALSE(world().raycast({3, 10, 0}, {0, -1, 0}, hit, 100, Physics::kAllLayers, false));
  step();
  wing->setActive(true);
  // A sphere added at run time below the body joins it as well.
  node("gear", {0, -1, 0}, n)->addComponent<SphereCollider>()->setRadius(0.25f);
  step();
  EXPECT_TRUE(world().raycast({3, 10, 0}, {0, -1, 0}, hit, 100, Physics::kAllLayers, false));
  ASSERT_TRUE(world().raycast({0, -10, 0}, {0, 1, 0}, hit, 100, Physics::kAllLayers, false));
  EXPECT_EQ(hit.node->name(), "gear");
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_NEAR(hit.point.y, -1.25f, 1e-4f);
  // Without its body the colliders stay where they are, static.
  scene().destroy(rb);
  scene().flushDestroyed();
  step();
  ASSERT_TRUE(world().raycast({0, -10, 0}, {0, 1, 0}, hit, 100, Physics::kAllLayers, false));
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(world().bodyCount(), 0);
}
