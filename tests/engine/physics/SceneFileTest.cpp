// Physics components from scene files: every designer field loads and saves, and the example
// scene runs as it should.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/SceneFiles.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RayProbe.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/RunReport.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using physics_test::PhysicsTest;

// Feeds scenes through the loader and checks what arrives in components, physics world, saved JSON
// and log. The fixture's load() prepares a scene from inline text or a file, then builds it into
// the fixture's scene. The tests read component values, step the engine and look at the world's
// counts, the resting poses or the run report. Stepping has to come after load(), since body and
// collider counts are read only once the world has run. The determinism test stands outside the
// fixture and makes its own engine for each run.
class SceneFileTest : public PhysicsTest {
 protected:
  // An empty path selects the inline text, so a file test passes {} as text and the path second.
  // Callers wrap the call in ASSERT_TRUE, because the tests go on to dereference nodes that a
  // failed build may not have made.
  bool load(const std::string& text, const std::filesystem::path& file = {}) {
    auto prepared = file.empty() ? SceneFiles::readText(text, "test.json", SceneFiles::Kind::Scene, {})
                                 : SceneFiles::read(file, SceneFiles::Kind::Scene, file.parent_path().parent_path());
    // For a file the third argument above is two levels up: content/scenes/PhysicsDemo.json gives
    // content, the same root the determinism test names outright.
    std::string error;
    // The build runs inside a beginBuild/endBuild pair. The result is checked after endBuild(), so
    // the pair is closed even when the build reports an error.
    scene().beginBuild();
    bool ok = SceneFiles::build(scene(), *prepared, nullptr, nullptr, error);
    scene().endBuild();
    // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which a function
    // returning bool can't do.
    EXPECT_TRUE(ok) << error;
    return ok;
  }
};

TEST_F(SceneFileTest, EveryPhysicsFieldLoadsAndSaves) {
  // The nodes carry one collider of each kind plus a body and a probe. A new designer field needs
  // a value here and a check below, or its loading goes untested.
  ASSERT_TRUE(load(R"({"nodes": [
    {"name": "Body", "layer": "AirField1", "components": [
      {"class": "Rigidbody", "mass": 3, "drag": 0.5, "angularDrag": 0.2, "useGravity": false,
       "isKinematic": true, "maxAngularVelocity": 9},
      {"class": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [2, 3, 4],
       "friction": 0.3, "bounciness": 0.5}]},
    {"name": "Ball", "components": [{"class": "SphereCollider", "radius": 1.5}]},
    {"name": "Pole", "components": [{"class": "CapsuleCollider", "radius": 0.2, "height": 3, "direction": "Z"}]},
    {"name": "Land", "components": [{"class": "TerrainCollider", "size": [10, 2, 10], "samplesX": 2,
       "samplesZ": 2, "heights": [0, 1, 0, 1]}]},
    {"name": "Tri", "components": [{"class": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]],
       "triangles": [0, 2, 1]}]},
    {"name": "Gear", "components": [{"class": "WheelCollider", "radius": 0.3, "suspensionDistance": 0.2,
       "spring": 20000, "damper": 2000, "mass": 15, "brakeTorque": 50, "forwardExtremumValue": 900,
       "sidewaysStiffness": 0.5}]},
    {"name": "Probe", "components": [{"class": "RayProbe", "direction": [0, 0, 1], "maxDistance": 50,
       "layerMask": 256, "includeTriggers": true}]}
  ]})"));
  // The float checks from here on are exact, with no tolerance: 0.2 in the text must arrive as the
  // very float 0.2f, so a setter that rescales or rounds a value would fail.
  auto* rb = scene().findNode("Body")->getComponent<Rigidbody>();
  EXPECT_EQ(scene().findNode("Body")->layer(), LayerMask::kAirField1);
  EXPECT_EQ(rb->mass(), 3.0f);
  EXPECT_EQ(rb->drag(), 0.5f);
  EXPECT_EQ(rb->angularDrag(), 0.2f);
  EXPECT_FALSE(rb->useGravity());
  EXPECT_TRUE(rb->isKinematic());
  EXPECT_EQ(rb->maxAngularVelocity(), 9.0f);
  auto* bc = scene().findNode("Body")->getComponent<BoxCollider>();
  EXPECT_TRUE(bc->isTrigger());
  EXPECT_EQ(bc->center(), Vector3(0, 1, 0));
  EXPECT_EQ(bc->size(), Vector3(2, 3, 4));
  EXPECT_EQ(bc->friction(), 0.3f);
  EXPECT_EQ(bc->bounciness(), 0.5f);
  EXPECT_EQ(scene().findNode("Ball")->getComponent<SphereCollider>()->radius(), 1.5f);
  auto* cap = scene().findNode("Pole")->getComponent<CapsuleCollider>();
  EXPECT_EQ(cap->direction(), CapsuleCollider::Direction::Z);
  EXPECT_EQ(cap->height(), 3.0f);
  auto* land = scene().findNode("Land")->getComponent<TerrainCollider>();
  // 2 samples along X times 2 along Z make the 4 heights given.
  EXPECT_EQ(land->heights().size(), 4u);
  EXPECT_EQ(land->size(), Vector3(10, 2, 10));
  // triangles() is a flat list of vertex indices, so one triangle counts as 3.
  EXPECT_EQ(scene().findNode("Tri")->getComponent<MeshCollider>()->triangles().size(), 3u);
  auto* gear = scene().findNode("Gear")->getComponent<WheelCollider>();
  EXPECT_EQ(gear->radius(), 0.3f);
  EXPECT_EQ(gear->suspensionDistance(), 0.2f);
  EXPECT_EQ(gear->spring(), 20000.0f);
  EXPECT_EQ(gear->damper(), 2000.0f);
  EXPECT_EQ(gear->mass(), 15.0f);
  EXPECT_EQ(gear->brakeTorque(), 50.0f);
  EXPECT_EQ(gear->forwardFriction().extremumValue, 900.0f);
  EXPECT_EQ(gear->sidewaysFriction().stiffness, 0.5f);
  auto* probe = scene().findNode("Probe")->getComponent<RayProbe>();
  EXPECT_EQ(probe->layerMask, 256);
  EXPECT_TRUE(probe->includeTriggers);
  // All of it is in the world.
  step();
  // Only Body has a Rigidbody. The six colliders are box, sphere, capsule, terrain, mesh and
  // wheel; the ray probe doesn't count as one.
  EXPECT_EQ(world().bodyCount(), 1);
  EXPECT_EQ(world().colliderCount(), 6);

  nlohmann::json saved;
  std::string error;
  ASSERT_TRUE(SceneFiles::save(scene(), saved, error)) << error;
  // dump() without an indent writes no blank after the colon, and a float keeps its decimal part,
  // so mass 3 is searched for as "mass":3.0. The search covers the whole text and doesn't tell
  // which node a key belongs to.
  const std::string text = saved.dump();
  for (const char* key : {"\"mass\":3.0", "\"isKinematic\":true", "\"direction\":\"Z\"", "\"heights\"",
                          "\"triangles\"", "\"isTrigger\":true"})
    EXPECT_NE(text.find(key), std::string::npos) << key;
}

TEST_F(SceneFileTest, BadValuesFromAFileFallBackWithALogLine) {
  // Cleared before loading, so that the lines found below come from this scene alone.
  Log::clear();
  // Bad values must not fail the load itself. Floor spans x from 40 to 60 with its top at y = 0
  // and catches Heavy and Twice; Body starts at the origin with no floor beneath it. Land asks for
  // 3 × 3 = 9 heights but gives 2.
  ASSERT_TRUE(load(R"({"nodes": [
    {"name": "Body", "components": [{"class": "Rigidbody", "mass": -3}, {"class": "BoxCollider"}]},
    {"name": "Land", "components": [{"class": "TerrainCollider", "samplesX": 3, "samplesZ": 3, "heights": [0, 1]}]},
    {"name": "Floor", "transform": {"position": [50, -0.5, 0]}, "components": [{"class": "BoxCollider", "size": [20, 1, 20]}]},
    {"name": "Heavy", "transform": {"position": [50, 2, 0]},
     "components": [{"class": "Rigidbody", "mass": 3e38}, {"class": "BoxCollider"}]},
    {"name": "Twice", "transform": {"position": [55, 2, 0]},
     "components": [{"class": "Rigidbody"}, {"class": "Rigidbody", "mass": 5}, {"class": "BoxCollider"}]},
    {"name": "Giant", "transform": {"position": [45, 2, 0]},
     "components": [{"class": "Rigidbody"}, {"class": "SphereCollider", "radius": 3e38}]},
    {"name": "Tiny", "transform": {"position": [60, 2, 0]}, "components": [{"class": "Rigidbody", "mass": 1e-45}]},
    {"name": "BigWheel", "transform": {"position": [70, 2, 0]}, "components": [{"class": "WheelCollider", "radius": 1e30}]}
  ]})"));
  // A radius that would overflow the wheel's ray and forces takes the default.
  EXPECT_EQ(scene().findNode("BigWheel")->getComponent<WheelCollider>()->radius(), 0.5f);
  EXPECT_TRUE(Log::contains("WheelCollider on /BigWheel: unusable values replaced by defaults"));
  EXPECT_EQ(scene().findNode("Body")->getComponent<Rigidbody>()->mass(), 1.0f);
  // Above 0, yet its inverse overflows: a denormal mass falls back like a negative one.
  EXPECT_EQ(scene().findNode("Tiny")->getComponent<Rigidbody>()->mass(), 1.0f);
  // The node's path matters here: Body's mass of -3 logs the same reason, so the words alone
  // wouldn't prove that Tiny was reported.
  EXPECT_TRUE(Log::contains("Rigidbody on /Tiny: mass must be above 0"));
  step(100);  // the broken terrain and the giant's shape are left out, the rest runs
  EXPECT_TRUE(Log::contains("mass must be above 0"));
  EXPECT_TRUE(Log::contains("TerrainCollider on /Land"));
  EXPECT_LT(scene().findNode("Body")->transform().position().y, 0.0f);
  // Too heavy for Bullet: it would take the body for a static one and let it fall through.
  EXPECT_TRUE(Log::contains("Rigidbody on /Heavy: mass above 1e6 kg"));
  // The floor's top is at 0 and the box is 1 high, so its centre comes to rest at 0.5. Falling
  // through would leave it far below.
  EXPECT_NEAR(scene().findNode("Heavy")->transform().position().y, 0.5f, 0.05f);
  // A second body on a node would fight the first for the node's pose.
  EXPECT_TRUE(Log::contains("Rigidbody on /Twice: the node has a Rigidbody already"));
  EXPECT_NEAR(scene().findNode("Twice")->transform().position().y, 0.5f, 0.05f);
  // Body, Heavy, Twice, Giant and Tiny count once each; the refused second Rigidbody on Twice adds
  // nothing.
  EXPECT_EQ(world().bodyCount(), 5);
  // A shape of astronomic size would spread infinities through the body.
  EXPECT_TRUE(Log::contains("SphereCollider on /Giant: reaches further than 1000 km"));
  EXPECT_TRUE(scene().findNode("Giant")->getComponent<Rigidbody>()->velocity().isFinite());
}

TEST_F(SceneFileTest, TheExampleSceneDropsABodyOnTheTerrainThroughATrigger) {
  ASSERT_TRUE(load({}, std::filesystem::path(AIRBORNE_SOURCE_DIR) / "content" / "scenes" / "PhysicsDemo.json"));
  for (int i = 0; i < 250; ++i) engine.runFrame(physics_test::kDt);
  Node* crate = scene().findNode("Crate");
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
  const auto& gates = world().triggerCounts();
  // Asserted first, because at() throws when the key is missing. One enter and one exit mean that
  // the steps spent inside the volume aren't counted again.
  ASSERT_EQ(gates.count("/Gate"), 1u);
  EXPECT_EQ(gates.at("/Gate").enters, 1);
  EXPECT_EQ(gates.at("/Gate").exits, 1);
  auto* probe = scene().findNode("Probe")->getComponent<RayProbe>();
  EXPECT_TRUE(probe->hit);
  EXPECT_EQ(probe->hitNode, "/Terrain");
  EXPECT_NEAR(probe->distance, 30.0f, 1e-3f);
  // The report lists every trigger, also one that nothing crossed.
  scene().createNode("Spare")->addComponent<BoxCollider>()->setIsTrigger(true);
  nlohmann::json report;
  // No frame runs between adding Spare and filling the report, which is why its counts are 0.
  RunReport::fill(engine, report);
  const nlohmann::json& triggers = report["physics"]["triggers"];
  // Must stop the test on a wrong size: indexing a const JSON array past its end is undefined.
  ASSERT_EQ(triggers.size(), 2u) << triggers.dump();
  EXPECT_EQ(triggers[0], (nlohmann::json{{"volume", "/Gate"}, {"enters", 1}, {"exits", 1}}));
  EXPECT_EQ(triggers[1], (nlohmann::json{{"volume", "/Spare"}, {"enters", 0}, {"exits", 0}}));
}

TEST(PhysicsDeterminism, TheSameSceneGivesTheSamePosesBitForBit) {
  // Each call makes a new Engine, so nothing from the first run can leak into the second.
  auto run = [] {
    Engine engine;
    auto prepared = SceneFiles::read(std::filesystem::path(AIRBORNE_SOURCE_DIR) / "content" / "scenes" / "PhysicsDemo.json",
                                     SceneFiles::Kind::Scene, std::filesystem::path(AIRBORNE_SOURCE_DIR) / "content");
    std::string error;
    engine.scene().beginBuild();
    EXPECT_TRUE(SceneFiles::build(engine.scene(), *prepared, nullptr, nullptr, error)) << error;
    engine.scene().endBuild();
    for (int i = 0; i < 200; ++i) engine.runFrame(physics_test::kDt);
    std::vector<float> out;
    for (const char* name : {"Crate", "Ball"}) {
      const Transform& t = engine.scene().findNode(name)->transform();
      const Vector3 p = t.position();
      const Quaternion q = t.rotation();
      // Seven floats a node, three of position and four of rotation, so 14 for the two nodes.
      out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
  };
  const std::vector<float> first = run();
  // Compared with ==, not a tolerance. A NaN in a pose fails too, as it never equals itself.
  EXPECT_EQ(run(), first);
}
