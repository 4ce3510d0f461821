// Prefab placements, placing a file into a running scene, and loading scenes off the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/content/BuildList.h"
#include "engine/content/ContentFolder.h"
#include "engine/content/LayerNames.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "tests/engine/content/ContentTestComponents.h"
#include "tests/engine/content/ContentTestSupport.h"

namespace {
using content_test::Kinds;
using content_test::Target;
using engine::Node;

// Writes a small content folder of nested prefabs and scenes, then takes its files through three
// routes: a scene file built by hand into a Scene, one prefab file placed under a node of a
// running Engine, and asynchronous loads of scenes from the build list. Asynchronous loads finish
// through engine frames, so a helper pumps frames until the load reports done. The current content
// folder and the layer names are static state, which the fixture clears after each test.
void runUntilDone(engine::Engine& engine, const engine::AsyncLoad& op) {
  // The limit is ten seconds of real time, so a load that never finishes ends the wait with isDone
  // still false instead of hanging the test run.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!op.isDone && std::chrono::steady_clock::now() < until) {
    engine.runFrame(0.02f);
    // The short sleep leaves time for the loading thread; without it the loop would spin through
    // frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class Prefabs : public content_test::ScratchContent {
 protected:
  void SetUp() override {
    ScratchContent::SetUp();
    // A wing whose component points inside the prefab, both from its top and relatively.
    write("prefabs/Wing.json", R"({"root": {"name": "Wing", "tag": "Part",
      "components": [{"class": "Kinds", "buddy": "/Wing/Tip", "nodes": ["Tip", "Tip/.."], "target": {"path": "Tip"}}],
      "children": [{"name": "Tip", "components": [{"class": "Target", "id": 3}]}]}})");
    write("prefabs/Plane.json", R"({"root": {"name": "Plane", "children": [
      {"prefab": "prefabs/Wing", "name": "WingL", "transform": {"position": [-2, 0, 0]}},
      {"prefab": "prefabs/Wing.json", "name": "WingR", "active": false, "transform": {"position": [2, 0, 0]}}]}})");
    // The order of the scenes gives their index: Field is 0 and Broken is 1.
    write("build.json", R"({"scenes": ["Field", "Broken"], "layers": {"Aircraft": 12}})");
    // Placements nest here: Player is a Plane, which holds two Wings. Tower refers by absolute
    // path into WingR, a node that comes out of a prefab and is inactive.
    write("scenes/Field.json", R"({"nodes": [
      {"prefab": "prefabs/Plane", "name": "Player", "layer": "Default", "transform": {"position": [0, 10, 0]}},
      {"name": "Tower", "components": [{"class": "Kinds", "buddy": "/Player/WingR/Tip", "count": 5}]}]})");
    // The text is valid JSON, but no component class is called Nope, so the fault lies in the
    // content and not in the syntax.
    write("scenes/Broken.json", R"({"nodes": [{"name": "A", "components": [{"class": "Nope"}]}]})");
  }
  void TearDown() override {
    engine::ContentFolder::resetStatics();
    engine::LayerNames::resetStatics();
    ScratchContent::TearDown();
  }
};

TEST_F(Prefabs, PlacementsOverrideTheRootAndKeepReferencesInsideEachCopy) {
  engine::Scene scene("Field");
  auto prepared = readScene("scenes/Field.json");
  ASSERT_TRUE(prepared->ok()) << prepared->error;
  std::string error;
  scene.beginBuild();
  ASSERT_TRUE(engine::SceneFiles::build(scene, *prepared, nullptr, nullptr, error)) << error;
  scene.endBuild();

  Node* left = scene.findByPath("/Player/WingL");
  Node* right = scene.findByPath("/Player/WingR");
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(scene.findByPath("/Player")->transform().localPosition(), engine::Vector3(0, 10, 0));
  EXPECT_EQ(left->transform().localPosition(), engine::Vector3(-2, 0, 0));
  EXPECT_EQ(left->tag(), "Part");  // not overridden: the prefab's own
  EXPECT_FALSE(right->activeSelf());
  // The prefab file says "/Wing/Tip", yet this copy is named WingL. The path is read in the
  // prefab's own terms and ends at the Tip of the same copy.
  auto* kl = left->getComponent<Kinds>();
  EXPECT_EQ(kl->buddy.get(), left->findChild("Tip"));
  EXPECT_EQ(kl->nodes[0].get(), left->findChild("Tip"));
  // "Tip/.." goes down to the child and back up, which ends at the component's own node.
  EXPECT_EQ(kl->nodes[1].get(), left);
  EXPECT_EQ(kl->target.get(), left->findChild("Tip")->getComponent<Target>());
  EXPECT_EQ(right->getComponent<Kinds>()->buddy.get(), right->findChild("Tip"));
  // A path written in the scene uses the names the placements gave, and it finds its node although
  // WingR is switched off.
  EXPECT_EQ(scene.findByPath("/Tower")->getComponent<Kinds>()->buddy.get(), right->findChild("Tip"));
}

TEST_F(Prefabs, AFilePlacedInTheRunningSceneWakesWithItsFieldsSet) {
  engine::Engine engine;
  engine::ContentFolder::setCurrent(root);
  std::string error;
  Node* holder = engine.scene().createNode("Holder");
  Node* wing = engine::SceneFiles::instantiate(root / "prefabs/Wing.json", error, holder);
  ASSERT_NE(wing, nullptr) << error;
  EXPECT_EQ(wing->parent(), holder);
  auto* k = wing->getComponent<Kinds>();
  EXPECT_TRUE(k->buddyAtAwake);  // woke after its references were set
  EXPECT_EQ(k->buddy.get(), wing->findChild("Tip"));

  EXPECT_EQ(engine::SceneFiles::instantiate(root / "prefabs/Nope.json", error), nullptr);
  // The message names the file relative to the content folder, although the call passed a path
  // starting with root.
  EXPECT_EQ(error, "prefabs/Nope.json: no such file");
  write("elsewhere/bad.json", "{\"root\": 3}");
  EXPECT_EQ(engine::SceneFiles::instantiate(root / "elsewhere/bad.json", error), nullptr);
  // After the file name comes a JSON pointer to the faulty value, here /root.
  EXPECT_EQ(error, "elsewhere/bad.json: /root: expected a node (an object), found a number");
  // The one root is Holder; the wing hangs below it.
  EXPECT_EQ(engine.scene().roots().size(), 1u);  // nothing of the bad files was built
}

TEST_F(Prefabs, ScenesOfTheBuildListLoadOffTheMainThreadAndBadOnesKeepTheCurrentScene) {
  engine::BuildList list;
  std::string error;
  ASSERT_TRUE(list.load(root, error)) << error;
  EXPECT_EQ(list.scenes, (std::vector<std::string>{"Field", "Broken"}));
  // Loading the build list also fills the static layer names, here from "layers" in build.json.
  EXPECT_EQ(engine::LayerNames::find("Aircraft"), 12);
  engine::Engine engine;
  list.registerWith(engine.scenes());

  auto op = engine.scenes().loadSceneAsync("Field");
  runUntilDone(engine, *op);
  ASSERT_TRUE(op->isDone);
  EXPECT_FALSE(op->failed);
  EXPECT_EQ(engine.scene().name(), "Field");
  ASSERT_NE(engine.scene().findByPath("/Tower"), nullptr);
  EXPECT_EQ(engine.scene().findByPath("/Tower")->getComponent<Kinds>()->count, 5);

  // The failure about to come is expected, so its message is kept off the output. It is still
  // recorded, as the search for its text below shows.
  engine::Log::setEcho(false);
  // Scenes can be asked for by index too; 1 is Broken.
  auto bad = engine.scenes().loadSceneAsync(1);
  runUntilDone(engine, *bad);
  engine::Log::setEcho(true);
  EXPECT_TRUE(bad->failed);
  // A failed load replaces nothing: Field stays current with its nodes in place.
  EXPECT_EQ(engine.scene().name(), "Field");
  EXPECT_NE(engine.scene().findByPath("/Tower"), nullptr);
  EXPECT_TRUE(engine::Log::contains("scenes/Broken.json: /nodes/0/components/0/class: unknown component class \"Nope\""));

  // Only listed names are scenes: nothing else becomes a file name.
  EXPECT_FALSE(engine.scenes().loadScene("../prefabs/Wing"));
  EXPECT_TRUE(list.sceneFile("prefabs/Wing").empty());
  EXPECT_EQ(list.sceneFile("Field"), root / "scenes" / "Field.json");
}

}  // namespace
