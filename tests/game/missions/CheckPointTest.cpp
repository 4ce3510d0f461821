// The checkpoint chain kept by GameManager and the flight-area boundary, over fixture levels.
#include <gtest/gtest.h>

#include "engine/gui/ScreenSpace.h"
#include "game/level/GameLogic.h"
#include "game/level/GameManager.h"
#include "game/missions/FailScript.h"
#include "tests/game/missions/MissionFixture.h"

using namespace game;
using game::testing::MissionTest;
using State = GameLogic::enumGameState;

namespace {

// Checkpoint i stands at z = 40 * i with a box 2 deep, so C1 spans z 39 to 41 and C2 spans 79 to
// 81. The probe is 1 long and touches C1 once its centre reaches 38.5.
std::string checkpoint(const char* cls, int i) {
  return std::string(R"({"name": "C)") + std::to_string(i) + R"(", "transform": {"position": [0, 0, )" +
         std::to_string(i * 40) + R"(]}, "components": [{"class": ")" + cls +
         R"("}, {"class": "BoxCollider", "isTrigger": true, "size": [10, 10, 2]}]})";
}

/// A level of `count` checkpoints of class `cls` in a row along +z, and the manager's panels.
std::string level(const char* cls, int count) {
  // The finished text ends on a closed node without a comma, so a caller adds more root nodes by
  // appending text that starts with one, as BoundaryTest does.
  std::string cps;
  for (int i = 1; i <= count; ++i) cps += (i > 1 ? "," : "") + checkpoint(cls, i);
  return MissionTest::gameControl() + R"(,
    {"name": "Complete", "active": false}, {"name": "Fail", "active": false},
    {"name": "Landing", "active": false}, {"name": "Approach"}, {"name": "Arrow"},
    {"name": "GameManager", "components": [{"class": "GameManager", "completePanel": "/Complete",
       "failPanel": "/Fail", "Level": ["L0"], "LandingArea": ["/Landing", "/Approach"], "Arrow": "/Arrow"}],
     "children": [{"name": "L0", "children": [)" + cps + "]}]}";
}

class CheckPointTest : public MissionTest {
 protected:
  GameManager& gm() { return comp<GameManager>("GameManager"); }
  State state() { return comp<GameLogic>("GameControl").gameState; }
};
using BoundaryBase = CheckPointTest;

TEST_F(CheckPointTest, PassedInOrderToTheMissionsEnd) {
  load(level("CheckPointsMissions", 3));
  // Parked short of C1, so the chain is seen in its starting state with nothing passed yet.
  fly({0, 0, -10}, {0, 0, 0});
  run(0.1);
  EXPECT_EQ(gm().checkpointIndex, 1);
  EXPECT_TRUE(node("GameManager/L0/C1").activeSelf());
  EXPECT_FALSE(node("GameManager/L0/C2").activeSelf()) << "only the target is active";

  node("plane").setTag("Crate");  // not the plane: no effect
  // Goes from z 30 to 50, right through C1. The same flight with the Plane tag counts further
  // down, so the tag alone makes the difference.
  fly({0, 0, 30}, {0, 0, 20});
  run(1.0);
  EXPECT_EQ(gm().checkpointIndex, 1);

  node("plane").setTag("Plane");
  fly({0, 0, 30}, {0, 0, 20});  // C1 at 40
  run(1.0);
  EXPECT_EQ(gm().checkpointIndex, 2);
  EXPECT_EQ(scene().findByPath("GameManager/L0/C1"), nullptr) << "the passed checkpoint is gone";
  EXPECT_TRUE(node("GameManager/L0/C2").activeSelf());
  // Takes the probe from about z 50 to 120, its front past C3's near face at 119. The index stays
  // at 3, since no fourth checkpoint exists to become the target.
  run(3.5);  // C2 at 80, C3 at 120
  EXPECT_EQ(gm().checkpointIndex, 3);
  EXPECT_EQ(state(), State::Win);
  EXPECT_FALSE(node("Complete").activeSelf());
  run(2.5);
  EXPECT_TRUE(node("Complete").activeSelf()) << "the completion panel, 2.2 s after the last checkpoint";
}

TEST_F(CheckPointTest, TheLastOfALandingChainShowsTheLandingArea) {
  for (int count : {1, 2}) {
    SCOPED_TRACE(count);
    load(level("CheckPoint", count));
    fly({0, 0, 30}, {0, 0, 20});
    // With one checkpoint, 2.1 s at 20 units a second ends at z 72, past C1. With two, 4.1 s ends
    // at 112, past C2 at 80.
    run(0.1 + count * 2.0);
    EXPECT_TRUE(node("Landing").activeSelf());
    EXPECT_FALSE(node("Approach").activeSelf());
    EXPECT_FALSE(node("Arrow").activeSelf());
    EXPECT_EQ(state(), State::Ingame) << "the landing is still to come";
    // load adds to the scene, so the first pass is cleared away or its nodes would share their
    // paths with those of the second. The pointers are copied first because destroying roots may
    // change the list being walked.
    std::vector<engine::Node*> roots;
    for (const auto& r : scene().roots()) roots.push_back(r.get());
    for (engine::Node* r : roots) scene().destroy(r);
    run(0.02);
  }
}

class BoundaryTest : public BoundaryBase {
 protected:
  void SetUp() override {
    load(level("CheckPointsMissions", 1) + R"(,
      {"name": "Warn", "components": [{"class": "GUIText"}]}, {"name": "Timer", "components": [{"class": "GUIText"}]},
      {"name": "Area", "tag": "Boing747", "components": [{"class": "BoxCollider", "isTrigger": true, "size": [100, 100, 100]},
        {"class": "FailScript", "warning_text": {"path": "/Warn", "class": "GUIText"}, "timer_text": {"path": "/Timer", "class": "GUIText"}, "startDelay": 20}]})");
    // The area reaches 50 units each way from the origin. The probe rests at its centre for a
    // second, so each test starts from a plane that is already inside.
    fly({0, 0, 0}, {0, 0, 0});
    run(1.0);
  }
  FailScript& area() { return comp<FailScript>("Area"); }
  engine::GUIText& text(const char* p) { return comp<engine::GUIText>(p); }
};

TEST_F(BoundaryTest, StartingInsideShowsNothing) {
  EXPECT_FALSE(area().counting());
  EXPECT_EQ(text("Warn").text, "");
}

TEST_F(BoundaryTest, LeavingCountsDownAndFailsWhenLessThanASecondIsLeft) {
  fly({45, 0, 0}, {50, 0, 0});
  // Moves from x 45 to 60. The probe's back edge leaves the box when its centre is at 50.5, after
  // about 0.11 s.
  run(0.3);
  fly({200, 0, 0}, {0, 0, 0});
  run(0.5);
  EXPECT_TRUE(area().counting());
  EXPECT_EQ(text("Warn").text, TurnBackWarning::kText);
  // About 0.7 s of the 20 have gone, so the range takes 19 or 20, whichever way the remainder is
  // rounded.
  EXPECT_GE(area().secondsLeft(), 19);
  EXPECT_LE(area().secondsLeft(), 20);
  // Some 18.7 s have gone and 1.3 are left, so the flight is still on. The next 1.5 s cross the
  // one-second mark, where the level fails.
  run(18.0);
  EXPECT_EQ(state(), State::Ingame);
  EXPECT_FALSE(node("Fail").activeSelf());
  run(1.5);
  EXPECT_EQ(state(), State::Failed);
  EXPECT_TRUE(node("Fail").activeSelf()) << "the player gets the failure panel to retry";
}

TEST_F(BoundaryTest, ComingBackStopsTheCountdown) {
  fly({45, 0, 0}, {50, 0, 0});
  run(0.5);
  // Flies from x 60 back to 35 and touches the box at 50.5 after about 0.2 s, well within the
  // countdown.
  fly({60, 0, 0}, {-50, 0, 0});
  run(0.5);
  fly({0, 0, 0}, {0, 0, 0});
  EXPECT_FALSE(area().counting());
  EXPECT_EQ(text("Timer").text, "");
  run(2.0);
  EXPECT_EQ(text("Warn").text, TurnBackWarning::kText) << "the warning on screen still fades out";
  // Longer than the 20 s countdown, so one that was still running would have failed the level by
  // now.
  run(25.0);
  EXPECT_EQ(state(), State::Ingame);
}

}  // namespace

namespace {

TEST_F(CheckPointTest, TheOutOfAreaWarningNeverFailsTheLevel) {
  load(level("CheckPointsMissions", 1) + R"(,
    {"name": "Warn", "components": [{"class": "GUIText"}]}, {"name": "Timer", "components": [{"class": "GUIText"}]},
    {"name": "Edge", "transform": {"position": [0, 0, -300]}, "components": [
      {"class": "BoxCollider", "isTrigger": true, "size": [100, 100, 100]},
      {"class": "PlaneWithOutDetectedScript", "startDelay": 3,
       "_planeBack": {"path": "/Warn", "class": "GUIText"}, "timeText": {"path": "/Timer", "class": "GUIText"}}]})");
  fly({0, 0, -300}, {0, 0, 0});
  // fly and node find the probe by the name "plane", so the rename must come after the last fly.
  node("plane").setName("groundsensor");  // the plane's part that the edge reacts to
  run(1.0);
  EXPECT_EQ(comp<engine::GUIText>("Warn").text, TurnBackWarning::kText);
  const std::string left = comp<engine::GUIText>("Timer").text;
  EXPECT_TRUE(left == "2" || left == "1") << left;
  run(10.0);  // past its countdown and its ten seconds of warning
  EXPECT_EQ(comp<engine::GUIText>("Warn").text, "");
  EXPECT_EQ(state(), State::Ingame);
  EXPECT_FALSE(node("Fail").activeSelf());
}

}  // namespace
