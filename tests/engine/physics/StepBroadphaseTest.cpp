// The broadphase's room around fast movers: how much, how often a flying body's leaf is put back,
// and that contacts with it still come when the shapes meet.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/physics/internal/StepBroadphase.h"
#include "engine/physics/internal/StepWorld.h"

namespace {

using engine::physics_detail::StepBroadphase;
using engine::physics_detail::StepWorld;

TEST(StepBroadphase, RoomIsBulletsOrSomeStepsOfTheLastMove) {
  const btScalar least = 0.05f;
  const btScalar k = StepBroadphase::kStepsOfRoom;
  struct Row {
    const char* what;
    btVector3 dMin, dMax;  // shift of each side of the box since the leaf's last update, m
    btScalar room;
  } rows[] = {
      {"still", {0, 0, 0}, {0, 0, 0}, least},
      {"creeping, less than Bullet's room", {0.001f, 0, 0}, {0.001f, 0, 0}, least},
      {"both sides on half a metre", {0, 0, 0.5f}, {0, 0, 0.5f}, k * 0.5f},
      {"backwards", {0, -0.5f, 0}, {0, -0.5f, 0}, k * 0.5f},
      // The step's box reaches from this pose to the next; the ray's box before it held the pose
      // alone: one side stays, the other moves a whole step.
      {"only the leading side", {0, 0, 0}, {0, 0, 0.5f}, k * 0.5f},
      {"only the trailing side", {0.3f, 0, 0}, {0, 0, 0}, k * 0.3f},
      {"the largest axis counts", {0.1f, -0.2f, 0.05f}, {0.1f, -0.2f, 0.05f}, k * 0.2f},
  };
  const btVector3 lo(-1, -2, -3), hi(1, 2, 3);
  for (const Row& r : rows)
    EXPECT_FLOAT_EQ(StepBroadphase::roomFor(lo, hi, lo + r.dMin, hi + r.dMax, least), r.room) << r.what;
}

// A world with one box flying level at `speed` towards a wall 30 m ahead.
struct Flight {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  std::unique_ptr<btDbvtBroadphase> broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<StepWorld> world;
  btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
  btBoxShape wallShape{btVector3(5, 5, 0.5f)};
  std::unique_ptr<btRigidBody> body, wall;

  Flight(bool room, float speed) {
    broadphase = room ? std::make_unique<StepBroadphase>() : std::make_unique<btDbvtBroadphase>();
    world = std::make_unique<StepWorld>(&dispatcher, broadphase.get(), &solver, &config);
    world->setGravity(btVector3(0, 0, 0));
    btVector3 inertia;
    box.calculateLocalInertia(1.0f, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &box, inertia);
    body = std::make_unique<btRigidBody>(info);
    body->setActivationState(DISABLE_DEACTIVATION);
    body->setLinearVelocity(btVector3(0, 0, speed));
    world->addRigidBody(body.get());
    btRigidBody::btRigidBodyConstructionInfo still(0.0f, nullptr, &wallShape);
    still.m_startWorldTransform.setOrigin(btVector3(0, 0, 30));
    wall = std::make_unique<btRigidBody>(still);
    world->addRigidBody(wall.get());
  }
  ~Flight() {
    world->removeRigidBody(wall.get());
    world->removeRigidBody(body.get());
  }
  // The body's leaf box changes only when the leaf is put back.
  btVector3 leafCorner() const { return static_cast<btDbvtProxy*>(body->getBroadphaseHandle())->leaf->volume.Mins(); }
  int putsBack = 0;
  void step() {
    const btVector3 before = leafCorner();
    world->stepSimulation(1.0f / 50.0f, 0, 1.0f / 50.0f);
    if (!(leafCorner() == before)) ++putsBack;
  }
  int touchingPoints() const {
    int n = 0;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) n += dispatcher.getManifoldByIndexInternal(i)->getNumContacts();
    return n;
  }
};

TEST(StepBroadphase, AFastBodysLeafIsPutBackEveryFewStepsAndItStillHitsTheWallWhenItGetsThere) {
  struct Row {
    const char* what;
    float speed;        // m/s
    int mostPutsBack;   // of 40 steps with Bullet's own room, the body's leaf is put back each step
  } rows[] = {
      {"a glider, half a metre a step", 25.0f, 12},
      {"a slow one, 10 cm a step", 5.0f, 12},
  };
  for (const Row& r : rows) {
    Flight roomy(true, r.speed), bullets(false, r.speed);
    int firstTouchRoomy = -1, firstTouchBullets = -1;
    for (int n = 0; n < 40; ++n) {
      roomy.step();
      bullets.step();
    }
    EXPECT_LE(roomy.putsBack, r.mostPutsBack) << r.what;
    EXPECT_GE(bullets.putsBack, 39) << r.what << ": Bullet's room should need a put-back a step";
    // On to the wall, 30 m ahead: the first touch comes in the same step either way, and until
    // then the two bodies flew the same path.
    for (int n = 40; n < 4000 && (firstTouchRoomy < 0 || firstTouchBullets < 0); ++n) {
      roomy.step();
      bullets.step();
      if (firstTouchRoomy < 0 && roomy.touchingPoints() > 0) firstTouchRoomy = n;
      if (firstTouchBullets < 0 && bullets.touchingPoints() > 0) firstTouchBullets = n;
      if (firstTouchRoomy < 0 && firstTouchBullets < 0) {
        ASSERT_EQ(roomy.body->getWorldTransform().getOrigin(), bullets.body->getWorldTransform().getOrigin())
            << r.what << ", step " << n;
      }
    }
    EXPECT_GT(firstTouchBullets, 40) << r.what;
    EXPECT_EQ(firstTouchRoomy, firstTouchBullets) << r.what;
    const btScalar front = roomy.body->getWorldTransform().getOrigin().z() + 0.5f;
    EXPECT_NEAR(front, 29.5f, r.speed / 50.0f + 0.1f) << r.what << ": touches at the wall's face";
  }
}

}  // namespace
