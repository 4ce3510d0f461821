// Ray casts through layer masks and trigger choices, against every kind of collider; layer names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using physics_test::PhysicsTest;

namespace {
// A column of things below a ray cast straight down from y = 100 at the origin.
class RaycastTest : public PhysicsTest {
 protected:
  void SetUp() override {
    // Top to bottom: a trigger, a box on "Ignore Raycast", a box on "Water", a body's child
    // sphere on "AirField", and the ground.
    BoxCollider* t = staticBox("cloud", {0, 50, 0}, {4, 2, 4});
    t->setIsTrigger(true);
    staticBox("ghost", {0, 40, 0}, {2, 2, 2})->node().setLayer(LayerMask::kIgnoreRaycast);
    staticBox("lake", {0, 30, 0}, {2, 2, 2})->node().setLayer(LayerMask::kWater);
    Node* plane = node("plane", {0, 20, 0});
    auto* rb = plane->addComponent<Rigidbody>();
    rb->setIsKinematic(true);
    Node* wheel = node("wheel", {0, 19, 0}, plane);
    wheel->setLayer(LayerMask::kAirField);
    wheel->addComponent<SphereCollider>();
    staticBox("ground", {0, -1, 0}, {100, 2, 100});
  }
};

struct RayRow {
  const char* what;
  int mask;
  bool triggers;
  float maxDistance;
  const char* expectNode;  // null: no hit
  float expectY;
};
}  // namespace

TEST_F(RaycastTest, ClosestHitThroughMasksAndTriggers) {
  const int all = Physics::kAllLayers;
  const RayRow rows[] = {
      {"default mask skips the trigger and Ignore Raycast", Physics::kDefaultRaycastLayers, false, 1000, "lake", 31},
      {"triggers when asked", Physics::kDefaultRaycastLayers, true, 1000, "cloud", 51},
      {"every layer includes Ignore Raycast", all, false, 1000, "ghost", 41},
      {"without Water", all & ~LayerMask::bit(LayerMask::kWater) & ~LayerMask::bit(LayerMask::kIgnoreRaycast), false,
       1000, "wheel", 19.5f},
      {"only the ground's layer below the plane", LayerMask::bit(LayerMask::kDefault), false, 1000, "ground", 0},
      {"too short", all, false, 50, nullptr, 0},
      {"by name", LayerMask::getMask({"AirField"}), false, 1000, "wheel", 19.5f},
      {"empty mask", 0, true, 1000, nullptr, 0},
      {"infinite length", Physics::kDefaultRaycastLayers, false, Physics::kInfinity, "lake", 31},
  };
  for (const RayRow& row : rows) {
    SCOPED_TRACE(row.what);
    RaycastHit hit;
    bool got = world().raycast({0, 100, 0}, {0, -1, 0}, hit, row.maxDistance, row.mask, row.triggers);
    if (!row.expectNode) {
      EXPECT_FALSE(got);
      continue;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.node->name(), row.expectNode);
    EXPECT_NEAR(hit.point.y, row.expectY, 1e-3f);
    EXPECT_NEAR(hit.distance, 100.0f - row.expectY, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_EQ(hit.collider, hit.node->getComponent<Collider>());
  }
}

TEST_F(RaycastTest, HitOnABodyNamesItsColliderAndBody) {
  RaycastHit hit;
  ASSERT_TRUE(world().raycast({0, 19, -10}, {0, 0, 1}, hit, 100, Physics::kAllLayers, false));
  EXPECT_EQ(hit.node->name(), "wheel");
  EXPECT_EQ(hit.rigidbody, scene().findNode("plane")->getComponent<Rigidbody>());
  EXPECT_NEAR(hit.point.z, -0.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
}

TEST_F(RaycastTest, ThroughTheRunningEngineAndWithBadArguments) {
  RaycastHit hit;
  EXPECT_TRUE(Physics::raycast({0, 100, 0}, {0, -2, 0}, hit));  // the direction need not be unit
  EXPECT_EQ(hit.node->name(), "lake");
  EXPECT_TRUE(Physics::raycast({0, 100, 0}, {0, -1, 0}, 1000.0f));
  const float nan = std::nanf("");
  EXPECT_FALSE(Physics::raycast({nan, 100, 0}, {0, -1, 0}, hit));
  EXPECT_FALSE(Physics::raycast({0, 100, 0}, {0, 0, 0}, hit));
  EXPECT_FALSE(Physics::raycast({0, 100, 0}, {0, -1, 0}, hit, -5.0f));
  EXPECT_FALSE(Physics::raycast({0, 100, 0}, {0, -1, 0}, hit, nan));
}

TEST_F(RaycastTest, AMovedStaticColliderIsHitWhereItIsNow) {
  Node* lake = scene().findNode("lake");
  lake->transform().setPosition({0, 60, 0});
  RaycastHit hit;
  ASSERT_TRUE(world().raycast({0, 100, 0}, {0, -1, 0}, hit, 1000, Physics::kDefaultRaycastLayers, false));
  EXPECT_NEAR(hit.point.y, 61.0f, 1e-3f);
  lake->setActive(false);
  ASSERT_TRUE(world().raycast({0, 100, 0}, {0, -1, 0}, hit, 1000, Physics::kDefaultRaycastLayers, false));
  EXPECT_EQ(hit.node->name(), "wheel");
}

TEST_F(RaycastTest, StaticCollidersMovedAfterManyStepsAreFoundWhereTheyAreNow) {
  // Static scenery keeps its bounding box from step to step; one that does move, here through
  // its parent after a long still spell, must be seen at the new place by rays and by bodies.
  Node* rig = node("rig", {30, 0, 0});
  BoxCollider* shelf = staticBox("shelf", {30, 10, 0}, {4, 1, 4});
  shelf->node().setParent(rig, true);
  step(100);
  const auto topAt = [&](float x) {
    RaycastHit hit;
    EXPECT_TRUE(world().raycast({x, 100, 0}, {0, -1, 0}, hit, 1000, Physics::kDefaultRaycastLayers, false));
    return hit.point.y;
  };
  EXPECT_NEAR(topAt(30), 10.5f, 1e-3f);
  rig->transform().setPosition({-30, 0, 0});
  EXPECT_NEAR(topAt(-30), 10.5f, 1e-3f) << "before a step";
  EXPECT_NEAR(topAt(30), 0.0f, 1e-3f) << "the old place is empty";
  step(100);
  EXPECT_NEAR(topAt(-30), 10.5f, 1e-3f) << "after steps";
  Rigidbody* crate = box("crate", {-30, 14, 0});
  step(100);
  EXPECT_NEAR(crate->node().transform().position().y, 11.0f, 0.05f) << "a body lands on it";
}

TEST_F(RaycastTest, StaticCollidersFollowWhateverTheyHangUnderNow) {
  // Static scenery hears of moves from above it: after a re-parenting only the new chain counts.
  Node* oldRig = node("oldRig", {30, 0, 0});
  Node* top = node("top", {0, 0, 0});
  Node* newRig = node("newRig", {30, 0, 0}, top);
  BoxCollider* shelf = staticBox("shelf", {30, 10, 0}, {4, 1, 4});
  shelf->node().setParent(oldRig, true);
  step(50);
  shelf->node().setParent(newRig, true);
  step(50);
  struct Move {
    const char* what;
    std::function<void()> apply;
    float x;  // where the shelf is now
  };
  const Move moves[] = {
      {"the old parent moved", [&] { oldRig->transform().setPosition({-60, 0, 0}); }, 30.0f},
      {"the new parent moved", [&] { newRig->transform().setPosition({-30, 0, 0}); }, -30.0f},
      {"the new parent's parent moved", [&] { top->transform().setPosition({0, 0, 20}); }, -30.0f},
  };
  float z = 0.0f;
  for (const Move& m : moves) {
    m.apply();
    z = top->transform().position().z;
    for (const char* when : {"before a step", "after steps"}) {
      RaycastHit hit;
      ASSERT_TRUE(world().raycast({m.x, 100, z}, {0, -1, 0}, hit, 1000, Physics::kDefaultRaycastLayers, false))
          << m.what << ", " << when;
      EXPECT_EQ(hit.node, &shelf->node()) << m.what << ", " << when;
      EXPECT_NEAR(hit.point.y, 10.5f, 1e-3f) << m.what << ", " << when;
      step(20);
    }
  }
}

TEST_F(RaycastTest, RaysWithinOneStepSeeEachChangeBetweenThem) {
  // No step runs between these rays: each must see the scene as the script just left it.
  Node* plane = scene().findNode("plane");
  Node* wheel = plane->findChild("wheel");
  auto* sphere = wheel->getComponent<SphereCollider>();
  const int mask = LayerMask::bit(LayerMask::kAirField) | LayerMask::bit(0);
  const auto cast = [&](const char* step, const char* node, float y) {
    RaycastHit hit;
    const bool got = world().raycast({0, 100, 0}, {0, -1, 0}, hit, 1000, mask, false);
    if (!node) {
      EXPECT_FALSE(got) << step;
      return;
    }
    ASSERT_TRUE(got) << step;
    EXPECT_EQ(hit.node->name(), node) << step;
    EXPECT_NEAR(hit.point.y, y, 1e-3f) << step;
  };
  cast("as built", "wheel", 19.5f);
  cast("nothing changed", "wheel", 19.5f);
  plane->transform().setPosition({0, 25, 0});
  cast("the body's node moved", "wheel", 24.5f);
  wheel->transform().setLocalPosition({5, -1, 0});
  cast("the child moved aside", "ground", 0.0f);
  wheel->transform().setLocalPosition({0, -1, 0});
  cast("the child moved back", "wheel", 24.5f);
  sphere->setEnabled(false);
  cast("collider switched off", "ground", 0.0f);
  sphere->setEnabled(true);
  cast("collider switched on", "wheel", 24.5f);
  wheel->transform().setLocalScale({3, 3, 3});
  cast("the child grew", "wheel", 25.5f);
  wheel->transform().setLocalScale({1, 1, 1});
  cast("the child shrank back", "wheel", 24.5f);
  wheel->setLayer(LayerMask::kWater);
  cast("the child went to a layer the ray does not see", "ground", 0.0f);
  wheel->setLayer(LayerMask::kAirField);
  cast("and came back", "wheel", 24.5f);
  Node* arm = node("arm", {20, 0, 0});
  wheel->setParent(arm, false);
  cast("the child moved under another node", "ground", 0.0f);
  wheel->setParent(plane, false);
  cast("and back under the body", "wheel", 24.5f);
  plane->setActive(false);
  cast("the body's node switched off", "ground", 0.0f);
  plane->setActive(true);
  cast("and on again", "wheel", 24.5f);
  scene().destroy(sphere);
  cast("collider destroyed", "ground", 0.0f);
  scene().destroy(scene().findNode("ground"));
  cast("ground node destroyed", nullptr, 0.0f);
}

TEST_F(PhysicsTest, PartsOfABodyAreFoundWhereEveryMoveBelowItLeftThem) {
  // A body's parts are posed again only when something below the body moved: a move at any
  // depth, after a long still spell, before and after a step, must show where the part is.
  // Parts on a layer the ray does not see let it through to what lies below.
  staticBox("ground", {0, -1, 0}, {100, 2, 100});
  Node* body = node("body", {0, 20, 0});
  auto* rb = body->addComponent<Rigidbody>();
  rb->setIsKinematic(true);
  Node* hinge = node("hinge", {0, 20, 0}, body);
  Node* part = node("part", {0, 20, 0}, hinge);
  part->addComponent<BoxCollider>()->setSize({2, 2, 2});
  Node* other = node("other", {0, 10, 0}, body);
  other->addComponent<BoxCollider>()->setSize({2, 2, 2});
  other->setLayer(LayerMask::kWater);
  const int mask = LayerMask::bit(0);
  step(100);
  struct Move {
    const char* what;
    std::function<void()> apply;
    float x;    // where a ray down finds the part's top
    float top;  // 0: nothing there but the ground
  };
  const Move moves[] = {
      {"as built", [] {}, 0.0f, 21.0f},
      {"the part moved in its parent", [&] { part->transform().setLocalPosition({6, 0, 0}); }, 6.0f, 21.0f},
      {"its old place is empty", [] {}, 0.0f, 0.0f},
      {"the hinge between it and the body moved",
       [&] { hinge->transform().setLocalPosition({0, 5, 0}); }, 6.0f, 26.0f},
      {"the hinge turned a half turn about z",
       [&] { hinge->transform().setLocalEulerAngles({0, 0, 180}); }, -6.0f, 26.0f},
      {"the part grew", [&] { part->transform().setLocalScale({2, 2, 2}); }, -6.0f, 27.0f},
      {"the body moved: the part with it", [&] { body->transform().setPosition({10, 20, 0}); }, 4.0f, 27.0f},
      {"the part went to a layer the ray does not see", [&] { part->setLayer(LayerMask::kWater); }, 4.0f, 0.0f},
      {"and came back", [&] { part->setLayer(0); }, 4.0f, 27.0f},
  };
  const auto topAt = [&](float x) {
    RaycastHit hit;
    return world().raycast({x, 100, 0}, {0, -1, 0}, hit, 1000, mask, false) ? hit.point.y : -1.0f;
  };
  for (const Move& m : moves) {
    m.apply();
    EXPECT_NEAR(topAt(m.x), m.top, 1e-3f) << m.what << ", before a step";
    step(20);
    EXPECT_NEAR(topAt(m.x), m.top, 1e-3f) << m.what << ", after steps";
  }
  EXPECT_NEAR(topAt(10.0f), 0.0f, 1e-3f) << "the part on Water under the body's centre is not seen";
}

TEST_F(PhysicsTest, TheFirstRayAfterAStepFindsWhatTheStepMoved) {
  // A falling body, with and without a trigger riding on it, and a box that a script moves
  // between the step and the ray: each is found where it is when the ray goes out.
  staticBox("ground", {0, -1, 0}, {100, 2, 100});
  BoxCollider* crate = staticBox("crate", {10, 5, 0}, {2, 2, 2});
  Node* faller = node("faller", {0, 20, 0});
  faller->addComponent<Rigidbody>();
  faller->addComponent<BoxCollider>()->setSize({1, 1, 1});
  Node* lone = node("lone", {-10, 20, 0});
  lone->addComponent<Rigidbody>();
  lone->addComponent<BoxCollider>()->setSize({1, 1, 1});
  const auto topAt = [&](float x, bool triggers) {
    RaycastHit hit;
    return world().raycast({x, 100, 0}, {0, -1, 0}, hit, 1000, LayerMask::bit(0), triggers) ? hit.point.y : -1.0f;
  };
  for (bool riding : {false, true}) {
    SphereCollider* sensor = nullptr;
    if (riding) {
      sensor = node("sensor", faller->transform().position() + Vector3{0, 2, 0}, faller)->addComponent<SphereCollider>();
      sensor->setRadius(0.5f);
      sensor->setIsTrigger(true);
    }
    for (int i = 0; i < 20; ++i) {
      step();
      const float y = faller->transform().position().y;
      ASSERT_LT(y, 20.0f);
      EXPECT_NEAR(topAt(-10.0f, false), lone->transform().position().y + 0.5f, 1e-3f) << "step " << i;
      EXPECT_NEAR(topAt(0.0f, false), y + 0.5f, 1e-3f) << "step " << i << (riding ? ", with a rider" : "");
      if (riding) {
        EXPECT_NEAR(topAt(0.0f, true), y + 2.5f, 1e-3f) << "the rider, step " << i;
      }
      if (i == 10) {
        step();
        crate->node().transform().setPosition({10, 7, 0});
        EXPECT_NEAR(topAt(10.0f, false), 8.0f, 1e-3f) << "a box moved after the step";
      }
    }
    if (sensor) scene().destroy(&sensor->node());
  }
}

TEST_F(PhysicsTest, RaysCloseAboveWideBoxesAndBallsHitAtTheirSurface) {
  // Bullet alone misses most of these: a 20 km runway's top seen from centimetres above it, and
  // a ball as wide as a hill. Every ray of the grid must hit, at the surface.
  staticBox("runway", {0, -5, 0}, {20000, 10, 20000});
  Node* hill = node("hill", {50000, -2000, 0});
  hill->addComponent<SphereCollider>()->setRadius(2000.0f);
  struct Target {
    const char* what;
    Vector3 at;
    float top;
  };
  const Target targets[] = {{"runway", {0, 0, 0}, 0.0f}, {"hill", {50000, 0, 0}, 0.0f}};
  for (const Target& tg : targets) {
    int misses = 0;
    float worst = 0.0f;
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j) {
        const float h = 0.05f + 2.95f * static_cast<float>(i * 20 + j) / 399.0f;
        const Vector3 from = tg.at + Vector3{-1.0f + 0.1f * static_cast<float>(i), h, -1.0f + 0.1f * static_cast<float>(j)};
        RaycastHit hit;
        if (!world().raycast(from, {0, -1, 0}, hit, 1000000000.0f, Physics::kAllLayers, false)) {
          ++misses;
          continue;
        }
        worst = std::max(worst, std::fabs(hit.point.y - tg.top));
        worst = std::max(worst, std::fabs(hit.distance - (from.y - tg.top)));
      }
    EXPECT_EQ(misses, 0) << tg.what;
    EXPECT_LT(worst, 2e-3f) << tg.what;
  }
  // Sideways onto the runway's edge and from inside it (no hit, as before).
  RaycastHit hit;
  ASSERT_TRUE(world().raycast({-10010, -1, 0}, {1, 0, 0}, hit, 100.0f, Physics::kAllLayers, false));
  EXPECT_NEAR(hit.point.x, -10000.0f, 1e-2f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
  EXPECT_FALSE(world().raycast({0, -1, 0}, {0, -1, 0}, hit, 3.0f, Physics::kAllLayers, false));
}

using ShapeTest = PhysicsTest;

TEST_F(ShapeTest, TerrainHeightsAndABodyDroppedOnIt) {
  // 3 × 3 samples over 20 m × 20 m, 10 m high at 1: a ridge along z through x = 10.
  Node* land = node("land", {0, 0, 0});
  auto* terrain = land->addComponent<TerrainCollider>();
  ASSERT_TRUE(terrain->setHeights(3, 3, {0, 0.5f, 0, 0, 0.5f, 0, 0, 0.5f, 0}, {20, 10, 20}));
  EXPECT_NEAR(terrain->sampleHeight({0, 0, 0}), 5.0f, 1e-4f);
  EXPECT_NEAR(terrain->sampleHeight({-5, 0, 3}), 2.5f, 1e-4f);
  const float rows[][2] = {{0, 5}, {-5, 2.5f}, {5, 2.5f}, {-9, 0.5f}};  // x, expected height
  for (const auto& r : rows) {
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({r[0], 50, 2}, {0, -1, 0}, hit, 100, Physics::kAllLayers, false)) << r[0];
    EXPECT_NEAR(hit.point.y, r[1], 1e-3f) << r[0];
    EXPECT_EQ(hit.collider, terrain);
  }
  // A ball dropped on the flank rolls down towards the low edge.
  Node* ball = node("ball", {-4, 8, 0});
  auto* rb = ball->addComponent<Rigidbody>();
  ball->addComponent<SphereCollider>()->setRadius(0.5f);
  step(100);
  EXPECT_LT(ball->transform().position().x, -4.5f);
  EXPECT_GT(ball->transform().position().y, terrain->sampleHeight(ball->transform().position()));
  EXPECT_LT(rb->velocity().y, 1.0f);
  // Bad grids are refused and the old one kept.
  Log::clear();
  EXPECT_FALSE(terrain->setHeights(3, 3, {0, 1}, {20, 10, 20}));
  EXPECT_FALSE(terrain->setHeights(1, 1, {0}, {20, 10, 20}));
  EXPECT_FALSE(terrain->setHeights(2, 2, {0, 0, std::nanf(""), 0}, {20, 10, 20}));
  EXPECT_EQ(terrain->samplesX(), 3);
  EXPECT_TRUE(Log::count() >= 3);
}

TEST_F(ShapeTest, ABodyDroppedOnFlatGroundStaysWhereItLands) {
  // Flat ground at y = 1 (terrain and mesh of 10 m cells, or a box); a level 1 m crate or a
  // ball of 1 m across dropped on it must neither slide nor turn nor roll away.
  enum class Ground { Terrain, Mesh, Box };
  struct Row {
    const char* what;
    Ground ground;
    bool ball;
    float drop;  // m from the body's bottom to the ground
    Vector3 at;  // x, z of the drop
  };
  const Row rows[] = {
      {"crate on terrain, a short drop", Ground::Terrain, false, 2, {-3, 0, 3}},
      {"crate on terrain, a long drop", Ground::Terrain, false, 8.5f, {-3, 0, 3}},
      {"crate on terrain, on a cell's diagonal", Ground::Terrain, false, 8.5f, {-5, 0, 5}},
      {"crate on a mesh, a short drop", Ground::Mesh, false, 2, {-3, 0, 3}},
      {"crate on a mesh, a long drop", Ground::Mesh, false, 8.5f, {-3, 0, 3}},
      {"crate on a box", Ground::Box, false, 8.5f, {-3, 0, 3}},
      {"ball on terrain", Ground::Terrain, true, 8.5f, {-3, 0, 3}},
      {"ball on a mesh", Ground::Mesh, true, 8.5f, {-3, 0, 3}},
      {"ball on a box", Ground::Box, true, 8.5f, {-3, 0, 3}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Engine fresh;
    fresh.clock().fixedDeltaTime = physics_test::kDt;
    Scene& sc = fresh.scene();
    Node* ground = sc.createNode("ground");
    ground->transform().setPosition({0, 1, 0});
    switch (r.ground) {
      case Ground::Terrain:
        ASSERT_TRUE(
            ground->addComponent<TerrainCollider>()->setHeights(5, 5, std::vector<float>(25, 0.0f), {40, 10, 40}));
        break;
      case Ground::Mesh:
        ASSERT_TRUE(ground->addComponent<MeshCollider>()->setMesh(
            {{-20, 0, -20}, {0, 0, -20}, {20, 0, -20}, {-20, 0, 0}, {0, 0, 0}, {20, 0, 0}, {-20, 0, 20}, {0, 0, 20},
             {20, 0, 20}},
            {0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5, 3, 6, 4, 4, 6, 7, 4, 7, 5, 5, 7, 8}));
        break;
      case Ground::Box: {
        auto* floor = ground->addComponent<BoxCollider>();
        floor->setSize({40, 1, 40});
        floor->setCenter({0, -0.5f, 0});
        break;
      }
    }
    Node* body = sc.createNode("body");
    body->transform().setPosition({r.at.x, 1.5f + r.drop, r.at.z});
    auto* rb = body->addComponent<Rigidbody>();
    rb->setMass(20);
    if (r.ball) body->addComponent<SphereCollider>()->setRadius(0.5f);
    else body->addComponent<BoxCollider>();
    PhysicsWorld& w = *PhysicsWorld::of(sc);
    for (int i = 0; i < 250; ++i) w.step(physics_test::kDt);
    const Vector3 p = body->transform().position();
    EXPECT_NEAR(p.x, r.at.x, 0.02f);
    EXPECT_NEAR(p.z, r.at.z, 0.02f);
    EXPECT_NEAR(p.y, 1.5f, 0.03f);
    EXPECT_LT(Quaternion::Angle(body->transform().rotation(), Quaternion::identity()), 1.0f);
  }
}

TEST_F(ShapeTest, MeshCapsuleAndScaledColliders) {
  // A ramp of two triangles, 10 m square, rising to 5 m at +z.
  Node* ramp = node("ramp", {0, 0, 0});
  auto* mesh = ramp->addComponent<MeshCollider>();
  ASSERT_TRUE(mesh->setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 5, 5}, {-5, 5, 5}}, {0, 2, 1, 0, 3, 2}));
  EXPECT_FALSE(mesh->setMesh({{0, 0, 0}}, {0, 1, 2}));
  RaycastHit hit;
  ASSERT_TRUE(world().raycast({0, 20, 0}, {0, -1, 0}, hit, 100, Physics::kAllLayers, false));
  EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
  // A lying capsule, 4 m end to end along x, radius 0.5.
  auto* cap = node("log", {20, 0, 0})->addComponent<CapsuleCollider>();
  cap->setDirection(CapsuleCollider::Direction::X);
  cap->setHeight(4);
  ASSERT_TRUE(world().raycast({10, 0, 0}, {1, 0, 0}, hit, 100, Physics::kAllLayers, false));
  EXPECT_NEAR(hit.point.x, 18.0f, 1e-3f);
  ASSERT_TRUE(world().raycast({20, 10, 0}, {0, -1, 0}, hit, 100, Physics::kAllLayers, false));
  EXPECT_NEAR(hit.point.y, 0.5f, 5e-3f);  // Bullet casts rays at capsules to millimetres
  // A box with an offset centre on a scaled node.
  Node* crate = node("crate", {40, 0, 0});
  crate->transform().setLocalScale({2, 2, 2});
  auto* bc = crate->addComponent<BoxCollider>();
  bc->setCenter({0, 1, 0});
  ASSERT_TRUE(world().raycast({40, 10, 0}, {0, -1, 0}, hit, 100, Physics::kAllLayers, false));
  EXPECT_NEAR(hit.point.y, 3.0f, 1e-3f);
  // Resized at run time.
  bc->setSize({1, 3, 1});
  ASSERT_TRUE(world().raycast({40, 10, 0}, {0, -1, 0}, hit, 100, Physics::kAllLayers, false));
  EXPECT_NEAR(hit.point.y, 5.0f, 1e-3f);
  crate->transform().setLocalScale({1, 1, 1});
  ASSERT_TRUE(world().raycast({40, 10, 0}, {0, -1, 0}, hit, 100, Physics::kAllLayers, false));
  EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
}

TEST(LayerMaskTest, NamesMasksAndTheLayerMatrix) {
  LayerMask::reset();
  Physics::reset();
  const struct {
    const char* name;
    int layer;
  } rows[] = {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4},
              {"UI", 5},      {"AirField", 8},     {"AirField1", 9},      {"NoSuchLayer", -1}};
  for (const auto& r : rows) {
    EXPECT_EQ(LayerMask::nameToLayer(r.name), r.layer) << r.name;
    if (r.layer >= 0) {
      EXPECT_EQ(LayerMask::layerToName(r.layer), r.name);
    }
  }
  EXPECT_EQ(LayerMask::layerToName(3), "");
  EXPECT_EQ(LayerMask::layerToName(40), "");
  EXPECT_EQ(LayerMask::getMask({"Water", "AirField", "nothing"}), (1 << 4) | (1 << 8));
  EXPECT_TRUE(LayerMask::setLayerName(12, "Clouds"));
  EXPECT_EQ(LayerMask::nameToLayer("Clouds"), 12);
  EXPECT_FALSE(LayerMask::setLayerName(2, "Mine"));
  EXPECT_FALSE(LayerMask::setLayerName(13, "Clouds"));
  LayerMask::reset();
  EXPECT_EQ(LayerMask::nameToLayer("Clouds"), -1);
  EXPECT_EQ(LayerMask::nameToLayer("AirField"), 8);

  EXPECT_FALSE(Physics::getIgnoreLayerCollision(3, 7));
  Physics::ignoreLayerCollision(3, 7);
  EXPECT_TRUE(Physics::getIgnoreLayerCollision(7, 3));
  EXPECT_FALSE(Physics::getIgnoreLayerCollision(3, 3));
  Physics::ignoreLayerCollision(3, 40);
  Physics::reset();
  EXPECT_FALSE(Physics::getIgnoreLayerCollision(3, 7));
  EXPECT_EQ(Physics::gravity(), Vector3(0, -9.81f, 0));
}
