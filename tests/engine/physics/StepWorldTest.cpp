// The world's own step and solver against Bullet's: two worlds built alike, one with Bullet's
// solver and made to take Bullet's step (a tick callback that does nothing sends it there), must
// stay equal bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/physics/internal/StepSolver.h"
#include "engine/physics/internal/StepWorld.h"

namespace {

using engine::physics_detail::StepSolver;
using engine::physics_detail::StepWorld;

struct Case {
  const char* name;
  int bodies;        // dynamic boxes dropped onto the ground in a heap, so that they touch
  bool sleep;        // bodies may fall asleep (else they never do, as the engine's)
  bool ccd;          // every other body sweeps its motion, thrown down fast
  bool kinematic;    // a kinematic paddle sweeps through the heap
  bool compound;     // boxes of three parts each
  bool joints;       // every tenth body is joined to the next by a ball joint
};

void bulletsOwnStep(btDynamicsWorld*, btScalar) {}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A Bullet world with its own parts, as engine/physics keeps them.
struct World {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<StepWorld> owner;
  StepWorld& world;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;
  btRigidBody* paddle = nullptr;

  World(const Case& c, bool bullets)
      : solver(bullets ? std::make_unique<btSequentialImpulseConstraintSolver>() : std::make_unique<StepSolver>()),
        owner(std::make_unique<StepWorld>(&dispatcher, &broadphase, solver.get(), &config)),
        world(*owner) {
    if (bullets) world.setInternalTickCallback(&bulletsOwnStep);
    world.setGravity(btVector3(0, -9.81f, 0));
    add(0.0f, btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0)), box(btVector3(50, 1, 50)));
    for (int i = 0; i < c.bodies; ++i) {
      const btVector3 at((i % 5) * 0.9f - 2.0f, 1.0f + (i / 25) * 1.1f + (i % 3) * 0.3f, ((i / 5) % 5) * 0.9f - 2.0f);
      btCollisionShape* shape = c.compound ? threeParts() : box(btVector3(0.4f, 0.4f, 0.4f));
      btRigidBody* b = add(1.0f + (i % 4), btTransform(btQuaternion(0.1f * i, 0.05f * i, 0), at), shape);
      b->setLinearVelocity(btVector3((i % 7) * 0.3f, 0, -(i % 5) * 0.2f));
      b->setAngularVelocity(btVector3(0, (i % 3) * 0.5f, 0.2f));
      b->setDamping(0.05f, 0.1f);
      if (!c.sleep) b->setActivationState(DISABLE_DEACTIVATION);
      if (c.ccd && i % 2) {
        // Fast enough to cross a body's size in a step, so the sweep hits the ground or a box.
        b->setCcdMotionThreshold(0.01f);
        b->setCcdSweptSphereRadius(0.3f);
        b->setLinearVelocity(btVector3(0, -30.0f, 0));
      }
      if (i % 4 == 0) b->applyCentralForce(btVector3(3, 0, 0));
    }
    if (c.joints)
      for (std::size_t i = 1; i + 1 < bodies.size(); i += 10) {
        joints.push_back(std::make_unique<btPoint2PointConstraint>(*bodies[i], *bodies[i + 1], btVector3(0.45f, 0, 0),
                                                                   btVector3(-0.45f, 0, 0)));
        world.addConstraint(joints.back().get(), true);
      }
    if (c.kinematic) {
      paddle = add(0.0f, btTransform(btQuaternion::getIdentity(), btVector3(-6, 1, 0)), box(btVector3(0.3f, 1, 3)));
      paddle->setCollisionFlags(paddle->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      paddle->setActivationState(DISABLE_DEACTIVATION);
    }
  }

  ~World() {
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }

  btCollisionShape* box(const btVector3& half) {
    shapes.push_back(std::make_unique<btBoxShape>(half));
    return shapes.back().get();
  }
  btCollisionShape* threeParts() {
    auto compound = std::make_unique<btCompoundShape>();
    btCollisionShape* core = box(btVector3(0.3f, 0.2f, 0.4f));
    btCollisionShape* wing = box(btVector3(0.6f, 0.05f, 0.15f));
    compound->addChildShape(btTransform::getIdentity(), core);
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.1f, 0.1f)), wing);
    compound->addChildShape(btTransform(btQuaternion(0.3f, 0, 0), btVector3(0, 0.2f, -0.35f)), wing);
    shapes.push_back(std::move(compound));
    return shapes.back().get();
  }
  btRigidBody* add(float mass, const btTransform& pose, btCollisionShape* shape) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = pose;
    bodies.push_back(std::make_unique<btRigidBody>(info));
    world.addRigidBody(bodies.back().get());
    return bodies.back().get();
  }
  void step(int n) {
    if (paddle) {
      btTransform t = paddle->getWorldTransform();
      t.setOrigin(btVector3(-6.0f + 0.05f * static_cast<float>(n), 1, 0));
      paddle->setWorldTransform(t);
    }
    for (std::size_t i = 1; i < bodies.size(); i += 3) bodies[i]->applyTorque(btVector3(0, 0.5f, 0));
    world.stepSimulation(1.0f / 60.0f, 0, 1.0f / 60.0f);
  }
};

bool sameBits(const btVector3& a, const btVector3& b) { return std::memcmp(&a, &b, 3 * sizeof(btScalar)) == 0; }

std::string differences(const btRigidBody& a, const btRigidBody& b) {
  std::string d;
  const btTransform& ta = a.getWorldTransform();
  const btTransform& tb = b.getWorldTransform();
  if (!sameBits(ta.getOrigin(), tb.getOrigin())) d += " position";
  for (int r = 0; r < 3; ++r)
    if (!sameBits(ta.getBasis()[r], tb.getBasis()[r])) d += " rotation";
  if (!sameBits(a.getInterpolationWorldTransform().getOrigin(), b.getInterpolationWorldTransform().getOrigin()))
    d += " interpolation";
  if (!sameBits(a.getLinearVelocity(), b.getLinearVelocity())) d += " velocity";
  if (!sameBits(a.getAngularVelocity(), b.getAngularVelocity())) d += " spin";
  if (!sameBits(a.getTotalForce(), b.getTotalForce())) d += " force";
  if (a.getActivationState() != b.getActivationState()) d += " activation";
  if (a.getDeactivationTime() != b.getDeactivationTime()) d += " sleep time";
  if (a.getHitFraction() != b.getHitFraction()) d += " hit fraction";
  return d;
}

class StepWorldSameAsBullet : public testing::TestWithParam<Case> {};

TEST_P(StepWorldSameAsBullet, EveryBodyEqualsBulletsOwnStepBitForBit) {
  const Case& c = GetParam();
  World own(c, false);
  World bullet(c, true);
  int touching = 0;
  for (int n = 0; n < 240; ++n) {
    own.step(n);
    bullet.step(n);
    ASSERT_EQ(own.dispatcher.getNumManifolds(), bullet.dispatcher.getNumManifolds()) << "step " << n;
    for (std::size_t i = 0; i < own.bodies.size(); ++i) {
      const std::string d = differences(*own.bodies[i], *bullet.bodies[i]);
      ASSERT_TRUE(d.empty()) << "step " << n << ", body " << i << ":" << d;
    }
    touching = own.dispatcher.getNumManifolds();
  }
  EXPECT_GT(touching, 0) << "the bodies should end up touching";
  if (c.sleep) {
    int asleep = 0;
    for (const auto& b : own.bodies) asleep += b->getActivationState() == ISLAND_SLEEPING;
    EXPECT_GT(asleep, 0) << "some bodies should have fallen asleep";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Heaps, StepWorldSameAsBullet,
    testing::Values(
        // A few boxes.
        Case{"FewBoxes", 6, false, false, false, false, false},
        // A heap of boxes, free while they fall and touching once landed.
        Case{"ManyBoxes", 100, false, false, false, false, false},
        // Bodies settle and fall asleep: the sleep states the fused pass sets.
        Case{"ManySleeping", 100, true, false, false, false, false},
        // Half the bodies sweep their motion: predictive contacts and clamped integration.
        Case{"ManySwept", 100, false, true, false, false, false},
        // A kinematic body pushes through the heap.
        Case{"KinematicPaddle", 80, false, false, true, false, false},
        // Pairs of bodies joined by ball joints, falling into the heap.
        Case{"Joined", 60, true, false, false, false, true},
        // Bodies of several parts, as aircraft are.
        Case{"ManyCompounds", 90, true, true, true, true, true}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
