// The ghost of the level's best run, in the StraightCourse level with its real HUD: where it
// flies, what it is made of, what the HUD and the won panel say, and the setting that turns it off.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/gui/CanvasUI.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "game/flow/Settings.h"
#include "game/replay/GhostRun.h"
#include "game/replay/ReplayRecorder.h"
#include "tests/game/level/MissionRun.h"
#include "tests/game/level/ScriptText.h"

namespace game {
namespace {

using testing::MissionRun;
using testing::script;

/// A won best run of level 0 kept in `dir`, as the reader gives it back (the path quantized).
ReplayFile keepBest(const std::filesystem::path& dir) {
  ReplayFile f;
  f.scene = "StraightCourse";
  f.outcome = RunOutcome::Won;
  f.levelTime = 8.0;
  f.frames = 480;
  f.splits = {1.0f};
  for (int i = 0; i <= 80; ++i)
    f.path.push_back({{i * 0.7f, 40.0f + i * 0.25f, i * 3.1f}, engine::Quaternion::Euler({5.0f, i * 2.0f, 10.0f})});
  std::string error;
  const std::filesystem::path file = bestRunFile(dir / "replays", f.scene, 0);
  EXPECT_TRUE(f.save(file, error)) << error;
  ReplayFile stored;
  EXPECT_TRUE(ReplayFile::load(file, stored, error)) << error;
  return stored;
}

GhostRun& ghostOf(MissionRun& run) {
  std::vector<GhostRun*> g;
  run.scene().findAll(g, true);
  EXPECT_EQ(g.size(), 1u);
  return *g.front();
}

TEST(GhostRun, FliesTheStoredPathExactlyByTheLevelTime) {
  const std::filesystem::path dir = MissionRun::newDataDir();
  const ReplayFile best = keepBest(dir);
  MissionRun run(0, script({}), dir);
  run.runTo(0.05);
  GhostRun& g = ghostOf(run);
  ASSERT_NE(g.ghost(), nullptr);
  for (double t : {0.5, 1.37, 4.0, 7.95}) {
    run.runTo(t);
    const PathSample want = best.pathAt(g.levelTime());
    EXPECT_EQ(g.ghost()->transform().position(), want.position) << t;
    const engine::Quaternion q = g.ghost()->transform().rotation();
    EXPECT_NEAR(q.x, want.rotation.x, 1e-6f);
    EXPECT_NEAR(q.w, want.rotation.w, 1e-6f);
  }
  // A second after the best run ended there, it is gone.
  run.runTo(9.2);
  EXPECT_FALSE(g.ghost()->activeInHierarchy());
  std::filesystem::remove_all(dir);
}

TEST(GhostRun, IsATranslucentModelOfThePlaneWithNothingThatFlies) {
  const std::filesystem::path dir = MissionRun::newDataDir();
  keepBest(dir);
  MissionRun run(0, script({}), dir);
  run.runTo(0.05);
  engine::Node* ghost = ghostOf(run).ghost();
  ASSERT_NE(ghost, nullptr);
  std::vector<engine::MeshRenderer*> meshes;
  ghost->getComponentsInChildren(meshes, true);
  ASSERT_FALSE(meshes.empty());
  for (engine::MeshRenderer* m : meshes) {
    EXPECT_EQ(m->material.name, "Ghost");
    EXPECT_LT(m->color.a, 1.0f);
    EXPECT_FALSE(m->castShadows);
  }
  std::vector<engine::Collider*> colliders;
  std::vector<engine::Rigidbody*> bodies;
  ghost->getComponentsInChildren(colliders, true);
  ghost->getComponentsInChildren(bodies, true);
  EXPECT_TRUE(colliders.empty());
  EXPECT_TRUE(bodies.empty());
  std::filesystem::remove_all(dir);
}

TEST(GhostRun, SaysAheadOrBehindAtEachTargetAndOnTheWonPanel) {
  const std::filesystem::path dir = MissionRun::newDataDir();
  keepBest(dir);
  MissionRun run(0, script({testing::at(6.0, testing::call("GameManager", "Completed"))}), dir);
  run.runTo(0.5);
  GhostRun& g = ghostOf(run);
  ++run.manager().targetsPassed;  // a target passed at 0.5 s; the best run passed it at 1.0 s
  run.runTo(0.6);
  ASSERT_TRUE(g.splitText);
  EXPECT_EQ(g.splitText->text.rfind("Ahead of your best: -0.", 0), 0u) << g.splitText->text;
  run.runTo(4.0);
  EXPECT_EQ(g.splitText->text, "") << "a split stays a few seconds";
  run.runTo(6.5);  // won at 6 s against the best run's 8
  ASSERT_TRUE(g.bestText);
  EXPECT_EQ(g.bestText->text.rfind("New best run! -", 0), 0u) << g.bestText->text;
  EXPECT_NE(g.bestText->text.find("8.00 s"), std::string::npos) << g.bestText->text;
  EXPECT_EQ(GhostRun::difference(1.234), "+1.23 s");
  EXPECT_EQ(GhostRun::difference(-0.5), "-0.50 s");
  EXPECT_EQ(GhostRun::difference(-0.001), "+0.00 s");
  std::filesystem::remove_all(dir);
}

TEST(GhostRun, TheSettingTurnsItOffAndNoBestRunMeansNoGhost) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "setting off" : "no best run");
    const std::filesystem::path dir = MissionRun::newDataDir();
    if (keep) {
      keepBest(dir);
      engine::Prefs::setDataDir(dir);
      engine::Prefs::setInt(Settings::kGhost, 0);
      engine::Prefs::close();
    }
    MissionRun run(0, script({}), dir);
    run.runTo(1.0);
    EXPECT_EQ(ghostOf(run).ghost(), nullptr);
    EXPECT_EQ(run.scene().findNode("Ghost", true), nullptr);
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
}  // namespace game
