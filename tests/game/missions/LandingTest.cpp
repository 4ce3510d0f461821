// A landing judged at the strip's speed limit: too fast wrecks the plane, just slow enough wins,
// and then the plane comes to rest on the strip instead of rolling on into the wall beyond.
#include <gtest/gtest.h>

#include "game/level/PlaneController.h"
#include "game/missions/endLevel.h"
#include "tests/game/level/MissionRun.h"
#include "tests/game/level/ScriptText.h"

using namespace game;
using game::testing::MissionRun;
using game::testing::script;

TEST(Landing, TooFastWrecksJustSlowEnoughWinsAndStops) {
  struct Row {
    float speed;
    bool wins;
  };
  for (const Row r : {Row{33.0f, false}, Row{32.9f, true}}) {
    SCOPED_TRACE(r.speed);
    MissionRun run(0, script({}));
    // The straight course's landing field, z 600..900, with the stop a landing strip has.
    auto* stop = run.scene().findByPath("/World/LandingZone")->addComponent<endLevel>();
    run.holdSpeed(r.speed);
    ASSERT_TRUE(run.runUntil([&] { return run.panelShown("/GUI/CompletePanel") || !run.planeNode().activeSelf(); }, 60.0));
    EXPECT_EQ(run.panelShown("/GUI/CompletePanel"), r.wins);
    if (!r.wins) {
      EXPECT_TRUE(PlaneController::dead || run.panelShown("/GUI/FailPanel") || !run.planeNode().activeSelf());
      continue;
    }
    run.scene().destroy(run.scene().findNode("SpeedHold", true));  // the player's hand off the lever
    ASSERT_TRUE(run.runUntil([&] { return stop->stopped(); }, run.time() + 10.0)) << "the plane never came to rest";
    const float z = run.planeNode().transform().position().z;
    run.runTo(run.time() + 5.0);
    EXPECT_TRUE(run.planeNode().activeSelf()) << "it rolled on into something";
    EXPECT_FLOAT_EQ(PlaneController::speed, 0.0f);
    EXPECT_NEAR(run.planeNode().transform().position().z, z, 0.5f) << "at rest";
    EXPECT_LT(z, 900.0f) << "on the strip";
  }
}
