// Trigger and collision callbacks: each once per step, to both sides, ending with one exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Collision.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using physics_test::PhysicsTest;

namespace {

class ContactRecorder : public Component {
  ENGINE_COMPONENT(ContactRecorder)
 public:
  int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
  int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
  std::vector<std::string> log;  // "enter:<other node>" etc., in order
  Collision last;
  long long lastStayStep = -1;
  int staysInOneStep = 0;

  void OnTriggerEnter(Collider& other) override {
    ++triggerEnter;
    log.push_back("enter:" + other.node().name());
  }
  void OnTriggerStay(Collider& other) override {
    ++triggerStay;
    countStay();
  }
  void OnTriggerExit(Collider& other) override {
    ++triggerExit;
    log.push_back("exit:" + other.node().name());
  }
  void OnCollisionEnter(const Collision& c) override {
    ++collisionEnter;
    last = c;
    log.push_back("hit:" + c.node->name() + ":" + c.node->tag());
  }
  void OnCollisionStay(const Collision& c) override {
    ++collisionStay;
    countStay();
  }
  void OnCollisionExit(const Collision& c) override {
    ++collisionExit;
    log.push_back("left:" + c.node->name());
  }

 private:
  void countStay() {
    long long s = PhysicsWorld::of(scene())->stepCount();
    if (s == lastStayStep) ++staysInOneStep;
    lastStayStep = s;
  }
};
ENGINE_REGISTER_COMPONENT(ContactRecorder)

using V = std::vector<std::string>;

}  // namespace

class ContactTest : public PhysicsTest {
 protected:
  // A 2 m trigger cube at the origin and a 0.5 m box flying through it along +x at 5 m/s.
  void crossing() {
    volume = staticBox("gate", {0, 0, 0}, {2, 2, 2});
    volume->setIsTrigger(true);
    gateLog = volume->node().addComponent<ContactRecorder>();
    flyer = box("flyer", {-4, 0, 0}, {0.5f, 0.5f, 0.5f});
    flyer->setUseGravity(false);
    flyer->setVelocity({5, 0, 0});
    flyerLog = flyer->node().addComponent<ContactRecorder>();
  }
  BoxCollider* volume = nullptr;
  Rigidbody* flyer = nullptr;
  ContactRecorder* gateLog = nullptr;
  ContactRecorder* flyerLog = nullptr;
};

TEST_F(ContactTest, ABoxCrossingATriggerEntersAndExitsExactlyOnce) {
  crossing();
  step(100);  // 10 m of flight: well past the volume
  for (ContactRecorder* r : {gateLog, flyerLog}) {
    EXPECT_EQ(r->triggerEnter, 1);
    EXPECT_EQ(r->triggerExit, 1);
    EXPECT_EQ(r->staysInOneStep, 0);
    // 2.5 m of overlap at 5 m/s is about 25 steps, all stays but the first.
    EXPECT_GE(r->triggerStay, 20);
    EXPECT_LE(r->triggerStay, 30);
    EXPECT_EQ(r->collisionEnter, 0);
  }
  EXPECT_EQ(gateLog->log, (V{"enter:flyer", "exit:flyer"}));
  EXPECT_EQ(flyerLog->log, (V{"enter:gate", "exit:gate"}));
  // A trigger stops nothing.
  EXPECT_NEAR(flyer->velocity().x, 5.0f, 1e-4f);
}

TEST_F(ContactTest, ACollisionWithAWallReachesBothSides) {
  Node* wall = &staticBox("wall", {3, 0, 0}, {1, 4, 4})->node();
  wall->setTag("wall");
  auto* wallLog = wall->addComponent<ContactRecorder>();
  Rigidbody* rb = box("plane", {0, 0, 0});
  rb->setUseGravity(false);
  rb->setVelocity({10, 0, 0});
  auto* planeLog = rb->node().addComponent<ContactRecorder>();
  step(30);
  ASSERT_EQ(planeLog->collisionEnter, 1);
  ASSERT_EQ(wallLog->collisionEnter, 1);
  EXPECT_EQ(planeLog->log.front(), "hit:wall:wall");
  EXPECT_EQ(wallLog->log.front(), "hit:plane:Untagged");
  // The plane saw the wall coming at 10 m/s; contact normals point away from the wall.
  EXPECT_NEAR(planeLog->last.relativeVelocity.x, -10.0f, 0.5f);
  EXPECT_NEAR(wallLog->last.relativeVelocity.x, 10.0f, 0.5f);
  EXPECT_EQ(planeLog->last.rigidbody, nullptr);
  EXPECT_EQ(wallLog->last.rigidbody, rb);
  ASSERT_FALSE(planeLog->last.contacts.empty());
  EXPECT_LT(planeLog->last.contacts[0].normal.x, -0.9f);
  EXPECT_GT(wallLog->last.contacts[0].normal.x, 0.9f);
  EXPECT_NEAR(planeLog->last.contacts[0].point.x, 2.5f, 0.1f);
  // The wall stopped the plane.
  EXPECT_LT(rb->velocity().x, 1.0f);
  // Pulled away: one exit each.
  rb->setVelocity({});
  rb->node().transform().setPosition({-5, 0, 0});
  step(2);
  EXPECT_EQ(planeLog->collisionExit, 1);
  EXPECT_EQ(wallLog->collisionExit, 1);
  EXPECT_EQ(planeLog->collisionEnter, 1);
}

TEST_F(ContactTest, AColliderOnAChildNodeReportsToItsNodeAndTheBodyNode) {
  staticBox("floor", {0, -0.5f, 0}, {20, 1, 20})->node().setTag("Ground");
  Node* plane = node("plane", {0, 2, 0});
  plane->addComponent<Rigidbody>();
  auto* bodyLog = plane->addComponent<ContactRecorder>();
  Node* gear = node("gear", {0, 1.5f, 0}, plane);
  gear->addComponent<SphereCollider>()->setRadius(0.25f);
  auto* gearLog = gear->addComponent<ContactRecorder>();
  EXPECT_EQ(gear->getComponent<SphereCollider>()->attachedRigidbody(), plane->getComponent<Rigidbody>());
  step(100);
  EXPECT_EQ(bodyLog->collisionEnter, 1);
  EXPECT_EQ(gearLog->collisionEnter, 1);
  EXPECT_EQ(bodyLog->last.node->name(), "floor");
  // The compound rests on its one sphere.
  EXPECT_NEAR(gear->transform().position().y, 0.25f, 0.03f);
}

TEST_F(ContactTest, ANodeDestroyedInContactGetsItsExitAndNothingAfter) {
  crossing();
  step(35);  // the flyer is inside the gate
  ASSERT_EQ(flyerLog->triggerEnter, 1);
  scene().destroy(&flyer->node());
  step(3);
  EXPECT_EQ(flyerLog->triggerExit, 1);
  EXPECT_EQ(gateLog->triggerExit, 1);
  const int stays = gateLog->triggerStay;
  scene().flushDestroyed();
  step(3);
  EXPECT_EQ(gateLog->triggerStay, stays);
  EXPECT_EQ(gateLog->log, (V{"enter:flyer", "exit:flyer"}));
}

TEST_F(ContactTest, ANodeDeactivatedInContactGetsItsExitAtOnceAndEntersAgainWhenBack) {
  crossing();
  flyer->setVelocity({});
  flyer->node().transform().setPosition({0, 0, 0});
  step(2);
  ASSERT_EQ(gateLog->triggerEnter, 1);
  flyer->node().setActive(false);
  EXPECT_EQ(flyerLog->triggerExit, 1);
  EXPECT_EQ(gateLog->triggerExit, 1);
  const int stays = gateLog->triggerStay;
  step(3);
  EXPECT_EQ(gateLog->triggerStay, stays);
  EXPECT_EQ(flyerLog->triggerStay + flyerLog->triggerEnter, stays + 1);
  flyer->node().setActive(true);
  step(2);
  EXPECT_EQ(gateLog->triggerEnter, 2);
  EXPECT_EQ(flyerLog->triggerEnter, 2);
}

TEST_F(ContactTest, ATriggerSwitchedOffWithABodyInsideSendsItsExitAndNoMore) {
  crossing();
  step(35);
  ASSERT_EQ(gateLog->triggerEnter, 1);
  volume->node().setActive(false);
  EXPECT_EQ(flyerLog->triggerExit, 1);
  step(20);
  EXPECT_EQ(flyerLog->triggerEnter, 1);
  EXPECT_EQ(flyerLog->triggerExit, 1);
}

TEST_F(ContactTest, IgnoredLayerPairsPassThroughWithoutContacts) {
  Node* floor = &staticBox("floor", {0, -0.5f, 0}, {20, 1, 20})->node();
  floor->addComponent<ContactRecorder>();
  floor->setLayer(LayerMask::kWater);
  Rigidbody* rb = box("diver", {0, 2, 0});
  rb->node().setLayer(10);
  auto* log = rb->node().addComponent<ContactRecorder>();
  Physics::ignoreLayerCollision(LayerMask::kWater, 10);
  EXPECT_TRUE(Physics::getIgnoreLayerCollision(10, LayerMask::kWater));
  step(60);
  EXPECT_LT(rb->position().y, -1.0f);
  EXPECT_EQ(log->collisionEnter, 0);
  EXPECT_EQ(floor->getComponent<ContactRecorder>()->collisionEnter, 0);
  // Colliding again once the pair is switched back on.
  Physics::ignoreLayerCollision(LayerMask::kWater, 10, false);
  rb->setVelocity({});
  rb->node().transform().setPosition({0, 2, 0});
  step(60);
  EXPECT_NEAR(rb->position().y, 0.5f, 0.05f);
  EXPECT_EQ(log->collisionEnter, 1);
  // Switched off while resting on the floor: it sinks through at once.
  Physics::ignoreLayerCollision(LayerMask::kWater, 10);
  step(30);
  EXPECT_LT(rb->position().y, 0.0f);
  EXPECT_EQ(log->collisionExit, 1);
  // A body moved to a layer that collides again lands on the floor.
  rb->setVelocity({});
  rb->node().transform().setPosition({0, 2, 0});
  step(5);
  rb->node().setLayer(LayerMask::kDefault);
  step(60);
  EXPECT_NEAR(rb->position().y, 0.5f, 0.05f);
}

TEST_F(ContactTest, KinematicBodyEntersAStaticTrigger) {
  crossing();
  flyer->setIsKinematic(true);
  for (int i = 0; i < 40; ++i) {
    flyer->node().transform().translate({0.2f, 0, 0});
    step();
  }
  EXPECT_EQ(gateLog->triggerEnter, 1);
  EXPECT_EQ(gateLog->triggerExit, 1);
}

namespace {
// Like a speed-limit volume: it switches the entering plane off from inside its callback.
class Catcher : public Component {
  ENGINE_COMPONENT(Catcher)
 public:
  void OnTriggerEnter(Collider& other) override { other.node().setActive(false); }
};
ENGINE_REGISTER_COMPONENT(Catcher)

// Drives its body every physics step, as the arcade plane controller does.
class Driver : public Component {
  ENGINE_COMPONENT(Driver)
 public:
  void FixedUpdate() override { getComponent<Rigidbody>()->setVelocity({5, 0, 0}); }
};
ENGINE_REGISTER_COMPONENT(Driver)
}  // namespace

TEST_F(ContactTest, ACallbackSwitchingTheOtherSideOffEndsThePairInTheEngineLoop) {
  crossing();
  volume->node().addComponent<Catcher>();
  flyer->node().addComponent<Driver>();
  for (int i = 0; i < 60; ++i) engine.runFrame(physics_test::kDt);
  EXPECT_FALSE(flyer->node().activeSelf());
  EXPECT_EQ(gateLog->triggerEnter, 1);
  EXPECT_EQ(gateLog->triggerExit, 1);
  EXPECT_EQ(gateLog->triggerStay, 0);
  EXPECT_EQ(flyerLog->triggerExit, 1);
  // It stopped where it was caught, just inside the gate.
  EXPECT_LT(flyer->position().x, -0.5f);
}
