// Trigger and collision callbacks: each once per step, to both sides, ending with one exit.
#include <gtest/gtest.h>

#include <algorithm>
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

// Its callbacks are all inherited: it must still hear them.
class InheritedRecorder : public ContactRecorder {
  ENGINE_COMPONENT(InheritedRecorder)
 public:
  using BaseComponent = ContactRecorder;
};
ENGINE_REGISTER_COMPONENT(InheritedRecorder)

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

TEST_F(ContactTest, CallbacksReachClassesThatInheritThemAndNotThoseWithout) {
  crossing();
  auto* heir = flyer->node().addComponent<InheritedRecorder>();
  step(100);
  EXPECT_EQ(heir->triggerEnter, 1);
  EXPECT_EQ(heir->triggerExit, 1);
  EXPECT_EQ(heir->triggerStay, flyerLog->triggerStay);
  EXPECT_TRUE(heir->handles(ClassInfo::kOnTriggerStay));
  EXPECT_FALSE(flyer->handles(ClassInfo::kOnTriggerStay)) << "the body has no trigger code of its own";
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

namespace {
// Writes every trigger callback of its node, step by step, for comparing whole runs.
class TriggerTrace : public Component {
  ENGINE_COMPONENT(TriggerTrace)
 public:
  std::vector<std::string>* out = nullptr;
  void OnTriggerEnter(Collider& other) override { note("enter", other); }
  void OnTriggerStay(Collider& other) override { note("stay", other); }
  void OnTriggerExit(Collider& other) override { note("exit", other); }

 private:
  void note(const char* what, Collider& other) {
    out->push_back(std::to_string(PhysicsWorld::of(scene())->stepCount()) + " " + node().name() + " " + what + " " +
                   other.node().name());
  }
};
ENGINE_REGISTER_COMPONENT(TriggerTrace)

struct Flight {
  const char* what;
  Vector3 gateTurn;  // degrees
  Vector3 from;      // m
  Vector3 velocity;  // m/s
  Vector3 spin;      // rad/s
  bool compound;     // a wing, a nose and a tail on child nodes, else one box
  Vector3 jumpTo;    // a teleport at step 60 (zero: none), m
};

// The trace of a body flying through a 20 x 12 x 16 m trigger box for 240 steps, with Bullet
// working out every pair or with pairs deep inside left out; `skipped` counts the pairs left out.
std::vector<std::string> flyThrough(const Flight& f, bool leaveOut, int& skipped) {
  Engine engine;
  engine.clock().fixedDeltaTime = physics_test::kDt;
  Scene& scene = engine.scene();
  std::vector<std::string> trace;
  Node* gate = scene.createNode("gate");
  gate->transform().setEulerAngles(f.gateTurn);
  gate->addComponent<BoxCollider>()->setSize({20, 12, 16});
  gate->getComponent<BoxCollider>()->setIsTrigger(true);
  gate->addComponent<TriggerTrace>()->out = &trace;
  Node* plane = scene.createNode("plane");
  plane->transform().setPosition(f.from);
  auto* rb = plane->addComponent<Rigidbody>();
  rb->setUseGravity(false);
  rb->setAngularDrag(0.0f);
  if (f.compound) {
    Node* wing = scene.createNode("wing", plane);
    wing->transform().setLocalPosition({0, 0.5f, 0});
    wing->addComponent<BoxCollider>()->setSize({6, 0.2f, 1});
    Node* nose = scene.createNode("nose", plane);
    nose->transform().setLocalPosition({0, 0, 1.5f});
    nose->addComponent<SphereCollider>()->setRadius(0.4f);
    Node* tail = scene.createNode("tail", plane);
    tail->transform().setLocalPosition({0, 0, -5});
    tail->addComponent<SphereCollider>()->setRadius(0.3f);
  } else {
    plane->addComponent<BoxCollider>()->setSize({2, 1, 3});
  }
  rb->setVelocity(f.velocity);
  rb->setAngularVelocity(f.spin);
  PhysicsWorld& world = *PhysicsWorld::of(scene);
  world.setTriggerShortcut(leaveOut);
  skipped = 0;
  for (int i = 0; i < 240; ++i) {
    if (i == 60 && f.jumpTo != Vector3{}) plane->transform().setPosition(f.jumpTo);
    world.step(physics_test::kDt);
    skipped += world.triggerShortcutsLastStep();
  }
  return trace;
}
}  // namespace

TEST(TriggerDeepInside, LeavingOutPairsDeepInsideATriggerBoxChangesNoCallback) {
  const Flight flights[] = {
      // straight through along x, the gate square to the world
      {"box along x", {0, 0, 0}, {-20, 0, 0}, {10, 0, 0}, {}, false, {}},
      // a tumbling compound through a gate turned about two axes, out through a corner region
      {"tumbling compound, turned gate", {0, 35, 20}, {-18, -6, -10}, {9, 3, 5}, {1.5f, 0.7f, 2.0f}, true, {}},
      // slowly, so that it spends long near each face
      {"slow box along z", {0, 0, 0}, {0, 0, -10}, {0, 0, 1.2f}, {}, false, {}},
      // at rest inside, then teleported out
      {"resting, then out", {0, 0, 0}, {0, 0, 0}, {}, {}, true, {0, 30, 0}},
      // from outside straight to deep inside
      {"jump in", {10, 45, 0}, {0, 40, 0}, {0, 0, 3}, {0, 1, 0}, true, {1, 0, 0}},
      // out through a face of a gate turned about two axes, along the gate's own x
      {"out along the turned gate's x", {30, 50, 0}, {0, 0, 0}, {5.14f, 0, -6.13f}, {}, true, {}},
      {"out along the turned gate's y", {30, 50, 0}, {0, 0, 0}, {2.30f, 5.20f, 1.93f}, {}, true, {}},
      // half out through the top at rest, the wing not touching yet, then deep inside
      {"straddling, then in", {0, 0, 0}, {0, 6.2f, 0}, {}, {}, true, {0, -1, 0}},
      // the tail comes in while the rest is well inside
      {"tail coming in", {0, 0, 0}, {0, 0, -4}, {0, 0, 1}, {}, true, {}},
      // grazing along a face, never deep inside
      {"along the top face", {0, 0, 0}, {-20, 5.6f, 0}, {8, 0, 0}, {}, false, {}},
  };
  for (const Flight& f : flights) {
    SCOPED_TRACE(f.what);
    int skippedFull = 0, skippedLeft = 0;
    auto full = flyThrough(f, false, skippedFull);
    auto left = flyThrough(f, true, skippedLeft);
    // The callbacks of one step go out in the order of the colliders' addresses.
    std::sort(full.begin(), full.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(skippedFull, 0);
    EXPECT_EQ(left, full);
    EXPECT_NE(std::find_if(full.begin(), full.end(), [](const std::string& e) { return e.find(" enter ") != std::string::npos; }),
              full.end());
    if (std::string(f.what) != "along the top face") EXPECT_GT(skippedLeft, 0);
    else EXPECT_EQ(skippedLeft, 0);
  }
}

// Members leaving one after another, with no step between, in any order: each one's exits go
// out once, and the rest keep their rays and contacts.
TEST_F(ContactTest, MembersLeavingInAnyOrderLeaveTheRestAsTheyWere) {
  enum class How { Destroy, Deactivate, ColliderOff };
  struct Row {
    const char* name;
    std::vector<int> leaving;  // box indices, in the order they go
    How how;
  };
  const Row rows[] = {
      {"first to last", {0, 1, 2, 3}, How::Deactivate},
      {"last to first", {5, 4, 3, 2}, How::Destroy},
      {"every other", {4, 0, 2}, How::ColliderOff},
      {"from the middle out", {2, 3, 1, 4, 0, 5}, How::Deactivate},
  };
  float z = 0.0f;  // each row in its own lane, away from the last
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    z += 10.0f;
    Node* floor = &staticBox("floor", {0, -0.5f, z}, {40, 1, 4})->node();
    auto* floorLog = floor->addComponent<ContactRecorder>();
    std::vector<Rigidbody*> boxes;
    std::vector<ContactRecorder*> logs;
    for (int i = 0; i < 6; ++i) {
      const std::string name = "box" + std::to_string(i);
      boxes.push_back(box(name.c_str(), {i * 3.0f - 7.5f, 0.5f, z}));
      logs.push_back(boxes.back()->node().addComponent<ContactRecorder>());
    }
    step(30);  // all resting on the floor
    for (auto* log : logs) ASSERT_EQ(log->collisionEnter, 1);
    const int exitsBefore = floorLog->collisionExit;
    const int colliders = world().colliderCount();

    for (int i : row.leaving) {
      Node& n = boxes[static_cast<std::size_t>(i)]->node();
      if (row.how == How::Destroy) scene().destroy(&n);
      else if (row.how == How::Deactivate) n.setActive(false);
      else n.getComponent<BoxCollider>()->setEnabled(false);
      world().refreshForQuery();  // leaving is seen by the next query at the latest
    }
    scene().flushDestroyed();
    step(5);
    EXPECT_EQ(world().colliderCount(), colliders - static_cast<int>(row.leaving.size()));
    EXPECT_EQ(floorLog->collisionExit - exitsBefore, static_cast<int>(row.leaving.size()));
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      const bool gone = std::find(row.leaving.begin(), row.leaving.end(), i) != row.leaving.end();
      const float x = i * 3.0f - 7.5f;
      RaycastHit hit;
      ASSERT_TRUE(world().raycast({x, 10, z}, {0, -1, 0}, hit, 20, Physics::kAllLayers, false));
      if (gone) {
        EXPECT_EQ(hit.node, floor);
        if (row.how != How::Destroy) {
          EXPECT_EQ(logs[static_cast<std::size_t>(i)]->collisionExit, 1);
        }
        continue;
      }
      EXPECT_EQ(hit.node->name(), "box" + std::to_string(i));
      EXPECT_NEAR(hit.point.y, 1.0f, 0.05f);
      EXPECT_EQ(logs[static_cast<std::size_t>(i)]->collisionExit, 0);
      EXPECT_EQ(logs[static_cast<std::size_t>(i)]->collisionEnter, 1);
      EXPECT_EQ(logs[static_cast<std::size_t>(i)]->lastStayStep, world().stepCount());
    }
    // The world still knows every survivor: a change of shape shows at the next ray.
    for (int i = 0; i < 6; ++i) {
      if (std::find(row.leaving.begin(), row.leaving.end(), i) != row.leaving.end()) continue;
      SCOPED_TRACE(i);
      Node& n = boxes[static_cast<std::size_t>(i)]->node();
      n.transform().setLocalScale({1, 0.5f, 1});
      RaycastHit hit;
      ASSERT_TRUE(world().raycast({n.transform().position().x, 10, z}, {0, -1, 0}, hit, 20, Physics::kAllLayers, false));
      EXPECT_NEAR(hit.point.y, n.transform().position().y + 0.25f, 0.01f);
    }
    // A member back in joins the others and stands on the floor again.
    if (row.how != How::Destroy) {
      Node& back = boxes[static_cast<std::size_t>(row.leaving.front())]->node();
      back.setActive(true);
      back.getComponent<BoxCollider>()->setEnabled(true);
      step(3);
      RaycastHit hit;
      ASSERT_TRUE(world().raycast({back.transform().position().x, 10, z}, {0, -1, 0}, hit, 20, Physics::kAllLayers, false));
      EXPECT_EQ(hit.node, &back);
      EXPECT_EQ(logs[static_cast<std::size_t>(row.leaving.front())]->collisionEnter, 2);
    }
  }
}
