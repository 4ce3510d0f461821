// The level's outcome over the StraightCourse scene: completion pays and unlocks once, a replay keeps
// the progress, the checkpoint chain and counter, and the extra-time reward.
#include <gtest/gtest.h>

#include <limits>

#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "game/flow/PrefKeys.h"
#include "game/level/GameTime.h"
#include "game/services/AdManager.h"
#include "tests/game/level/MissionRun.h"
#include "tests/game/level/ScriptText.h"

using namespace game;
using namespace game::testing;
using engine::Prefs;

namespace {
// Climbs into the completion volume and waits for the completion panel.
void flyToCompletion(MissionRun& run) {
  run.holdSpeed(30.0f);
  // The climb key is pressed only after the plane has left the runway, so the take-off itself
  // needs nothing but the held speed.
  ASSERT_TRUE(run.runUntil([] { return !PlaneController::isAirField; }, 20.0));
  double t = run.time();
  // Three seconds of climb. The key state is static, so without the release below the key would
  // stay down for the rest of the flight.
  engine::Input::setKey(engine::KeyCode::DownArrow, true);
  run.runTo(t + 3.0);
  engine::Input::setKey(engine::KeyCode::DownArrow, false);
  ASSERT_TRUE(run.runUntil([&] { return run.panelShown("/GUI/CompletePanel"); }, 80.0)) << "no completion";
}
}  // namespace

// The progress is read as 0 before the flight, so the 1 at the end can come only from this
// completion.
TEST(GameManagerOutcome, CompletionPays850OnceAndUnlocksTheNextLevel) {
  MissionRun run(0, script({}));
  EXPECT_EQ(Prefs::getInt(PrefKeys::kMissionLevels), 0);
  flyToCompletion(run);
  double t = run.time();
  EXPECT_EQ(run.state(), GameLogic::enumGameState::Win);
  // The wait runs past the second completion call. A second payment would leave 1700 coins instead
  // of 850.
  run.runTo(t + 3.0);  // the second ComplteFinal comes 1 s after the first
  EXPECT_EQ(Prefs::getInt(PrefKeys::kCoins), 850);
  EXPECT_EQ(Prefs::getInt(PrefKeys::kMissionLevels), 1);
  EXPECT_FALSE(run.panelShown("/GUI/ControlZanth"));
  EXPECT_FALSE(run.panelShown("/GUI/FailPanel"));
}

TEST(GameManagerOutcome, CompletedWinsAtOnceAndShowsThePanel2_2SecondsLater) {
  MissionRun run(0, script({at(6.0, call("GameManager", "Completed"))}));
  run.runTo(6.1);
  EXPECT_EQ(run.state(), GameLogic::enumGameState::Win);
  EXPECT_FALSE(run.logic().fadeIn);  // the level fades out
  // The call came at 6.0, so a delay of 2.2 s ends at 8.2. The checks at 8.15 and 8.3 close in on
  // that moment from both sides.
  run.runTo(8.15);
  EXPECT_FALSE(run.panelShown("/GUI/CompletePanel"));
  // The win state is set at once, but progress is not yet stored. It appears together with the
  // panel, as the checks after 8.3 show.
  EXPECT_EQ(Prefs::getInt(PrefKeys::kMissionLevels), 0);
  run.runTo(8.3);
  EXPECT_TRUE(run.panelShown("/GUI/CompletePanel"));
  EXPECT_EQ(Prefs::getInt(PrefKeys::kMissionLevels), 1);
  EXPECT_EQ(Prefs::getInt(PrefKeys::kCoins), 850);
  EXPECT_EQ(run.state(), GameLogic::enumGameState::Win);
}

TEST(GameManagerOutcome, ReplayingAnEarlierLevelKeepsTheProgress) {
  struct Row {
    int level, progressBefore, progressAfter;
  };
  // Progress rises by one when the level played equals the stored number: level 2 at progress 2
  // gives 3, and level 1 at progress 1 gives 2. Level 0 at progress 2 is a replay and leaves the 2
  // alone.
  for (Row r : {Row{0, 2, 2}, Row{2, 2, 3}, Row{1, 1, 2}}) {
    auto dir = MissionRun::newDataDir();
    {
      // The run lives in an inner scope so that it is destroyed before its data directory is
      // deleted below.
      MissionRun run(r.level, script({}), dir);
      Prefs::setInt(PrefKeys::kMissionLevels, r.progressBefore);
      Prefs::setInt(PrefKeys::kCoins, 100);
      run.manager().GameComplete();
      run.runTo(0.2);
      EXPECT_EQ(Prefs::getInt(PrefKeys::kMissionLevels), r.progressAfter) << r.level;
      // The coins are paid in the replay row too: 100 + 850 = 950, whether or not the progress
      // moved.
      EXPECT_EQ(Prefs::getInt(PrefKeys::kCoins), 950);
      run.manager().GameComplete();  // harmless when repeated
      run.runTo(0.4);
      EXPECT_EQ(Prefs::getInt(PrefKeys::kCoins), 950);
    }
    std::filesystem::remove_all(dir);
  }
}

TEST(GameManagerOutcome, UnknownModeStoresNothingButShowsThePanel) {
  // Two of these strings resemble the name of a mission mode. A near match must count as unknown
  // just like plain nonsense.
  for (const char* mode : {"Nonsense", "", "missionmod", "Mission"}) {
    MissionRun run(0, script({}));
    Prefs::setString(PrefKeys::kGameMode, mode);
    run.manager().GameComplete();
    run.runTo(0.1);
    EXPECT_TRUE(run.panelShown("/GUI/CompletePanel")) << mode;
    EXPECT_EQ(Prefs::getInt(PrefKeys::kMissionLevels), 0) << mode;
    // Reading a missing key as an int also gives 0, so the check above cannot tell a stored 0 from
    // nothing stored. This one can.
    EXPECT_FALSE(Prefs::hasKey(PrefKeys::kMissionLevels)) << mode;
  }
}

TEST(GameManagerOutcome, LevelContentAndCheckpointChain) {
  struct Row {
    int level;
    const char* counter;  // checkpoints of the level
  };
  for (Row r : {Row{0, " 3"}, Row{1, " 4"}, Row{2, " 5"}}) {
    MissionRun run(r.level, script({}));
    run.runTo(0.1);
    GameManager& gm = run.manager();
    // The leading blank is part of the counter text, so the comparison fails without it.
    EXPECT_EQ(gm.CheckPointCounterText, r.counter);
    EXPECT_EQ(gm.checkpointIndex, 1);
    // Exactly one of the three level nodes may be active, the one whose index is the level number.
    for (int l = 0; l < 3; ++l) EXPECT_EQ(gm.Level[l]->activeSelf(), l == r.level);
    // The loop starts at 1, the index the chain starts from, and makes no claim about entry 0. Of
    // the rest, only the first checkpoint is active, and the later ones wait their turn.
    for (std::size_t i = 1; i < gm.checkPoint.size(); ++i) EXPECT_EQ(gm.checkPoint[i]->activeSelf(), i == 1);
    // LandingPoint is called directly, without flying through the chain. The marker and the arrow
    // must have switched by the time it returns, since no frame runs in between.
    gm.LandingPoint();
    EXPECT_TRUE(run.panelShown("/World/LandingMarker"));
    EXPECT_FALSE(run.panelShown("/GUI/Arrow"));
  }
}

TEST(GameManagerOutcome, SelectedPlaneModelIsTheOnlyOneShown) {
  // 0 and 7 are the ends of the valid range for eight models, 5 lies inside it and 9 beyond it.
  for (int selected : {0, 5, 7, 9}) {
    auto dir = MissionRun::newDataDir();
    {
      Prefs::reset();
      Prefs::setDataDir(dir);
      // The choice is written before the run is built and reaches it through the data directory
      // that both use.
      Prefs::setInt(PrefKeys::kSelectedCar, selected);
      Prefs::reset();
      MissionRun run(0, script({}), dir);
      engine::Node* models = run.scene().findByPath("/plane/Models");
      int expected = selected > 7 ? 0 : selected;  // out of range: the scene's own choice
      // The children of the node stand in the order of the selection numbers. All eight are
      // checked, so a second visible model fails the test as well as a wrong one.
      for (int i = 0; i < 8; ++i) EXPECT_EQ(models->child(i)->activeSelf(), i == expected) << selected << " " << i;
    }
    std::filesystem::remove_all(dir);
  }
}

TEST(GameManagerOutcome, ExtraTimeRewardAdds20SecondsEachTime) {
  // The reward is earned twice by two routes. The first goes through the offer panel and its
  // button, the second calls RewardedYes directly with no panel shown before it.
  std::vector<std::string> ev = {
      at(10.0, call("GameManager", "ShowRewardedPanel")), at(10.5, call("GUI/RewardedPanel/YesButton", "Press")),
      at(11.0, call("AdManager", "RewardedAdReward")),    at(12.0, call("GameManager", "RewardedYes")),
      at(12.5, call("AdManager", "RewardedAdReward")),
  };
  // A run without events, stopped at the same 13.0 s, gives the clock reading to compare with. The
  // time that passes in both runs then cancels out of the difference.
  MissionRun plain(0, script({}));
  plain.runTo(13.0);
  auto total = [](MissionRun& r) {
    auto* clock = r.manager().getComponent<GameTime>();
    return clock->minutes * 60.0f + clock->seconds;
  };
  // The reading is taken as a plain number before the second run is built, because the runs share
  // static state.
  float baseline = total(plain);
  MissionRun run(0, script(ev));
  run.runTo(10.6);
  EXPECT_TRUE(run.panelShown("/GUI/RewardedPanel"));
  // The kind of reward is stored on the press at 10.5, before the ad reports back at 11.0. The
  // panel stays up in between.
  EXPECT_EQ(Prefs::getString(PrefKeys::kRewardType), "TimeIncrease");
  run.runTo(11.1);
  EXPECT_FALSE(run.panelShown("/GUI/RewardedPanel"));
  run.runTo(13.0);
  // Two rewards of 20 s each make 40. The tolerance allows for float rounding in the clock.
  EXPECT_NEAR(total(run) - baseline, 40.0f, 0.05f);
  EXPECT_FALSE(run.manager().getComponent<GameTime>()->GameOverFlag);
  EXPECT_EQ(AdManager::Instance()->currentSeqNum, 3);
}

TEST(GameManagerOutcome, DecliningExtraTimeFails) {
  MissionRun run(0, script({at(6.0, call("GameManager", "ShowRewardedPanel")), at(7.0, call("GUI/RewardedPanel/NoButton", "Press"))}));
  run.runTo(7.1);
  // The check comes 0.1 s after the press, so declining must fail the level almost at once.
  EXPECT_EQ(run.state(), GameLogic::enumGameState::Failed);
  EXPECT_TRUE(run.panelShown("/GUI/FailPanel"));
  EXPECT_FALSE(run.panelShown("/GUI/RewardedPanel"));
}

TEST(GameManagerOutcome, TheOfferNeverCoversACompletedLevel) {
  MissionRun run(0, script({}));
  run.runTo(6.0);
  run.manager().GameComplete();
  // The offer follows the completion with no frame in between, so the refusal cannot rely on a
  // later update.
  run.manager().ShowRewardedPanel();
  EXPECT_FALSE(run.panelShown("/GUI/RewardedPanel"));
  EXPECT_TRUE(run.panelShown("/GUI/CompletePanel"));
}

TEST(GameManagerOutcome, RewardComponentsPayOnceWhenFirstActivated) {
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Row {
    const char* cls;
    int before, after;
  };
  // The level reward adds 850 and the test flight 100: 7 becomes 857 or 107, and -40 becomes 60.
  // From kMax - 100 the sum would overflow an int, so the total must stop at kMax.
  for (Row r : {Row{"RewardLevelComplete", 7, 857}, Row{"TestFlightReward", 7, 107},
                Row{"RewardLevelComplete", kMax - 100, kMax}, Row{"TestFlightReward", -40, 60}}) {
    MissionRun run(0, script({}));
    Prefs::setInt(PrefKeys::kCoins, r.before);
    engine::Node* panel = run.scene().createNode("Panel");
    // The node is switched off before the component is added, so the component cannot pay early.
    // The unchanged total after the first frames proves it.
    panel->setActive(false);
    ASSERT_NE(panel->addComponent(r.cls), nullptr);
    run.runTo(0.1);
    EXPECT_EQ(Prefs::getInt(PrefKeys::kCoins), r.before) << r.cls;
    panel->setActive(true);
    run.runTo(0.2);
    // Switching off and on again is a second activation, which must pay nothing.
    panel->setActive(false);
    panel->setActive(true);
    run.runTo(0.3);
    EXPECT_EQ(Prefs::getInt(PrefKeys::kCoins), r.after) << r.cls << " from " << r.before;
  }
}

TEST(GameManagerOutcome, AWonLevelStaysWonAndALostOneStaysLost) {
  // After a slow landing the plane rolls on and hits the wall: still won.
  {
    MissionRun run(0, script({}));
    // 32.9 is just under the limit of 33, so the speed-limit zone counts as a good landing.
    run.holdSpeed(32.9f);
    ASSERT_TRUE(run.runUntil([&] { return run.panelShown("/GUI/CompletePanel"); }, 40.0));
    // The plane's node is switched off by a crash, which is how the test notices the wall.
    ASSERT_TRUE(run.runUntil([&] { return !run.planeNode().activeSelf(); }, 80.0)) << "no wall";
    // Two more seconds leave room for a delayed failure panel, so its absence below means
    // something.
    run.runTo(run.time() + 2.0);
    EXPECT_TRUE(run.panelShown("/GUI/CompletePanel"));
    EXPECT_FALSE(run.panelShown("/GUI/FailPanel"));
    EXPECT_NE(run.state(), GameLogic::enumGameState::Failed);
    EXPECT_EQ(Prefs::getInt(PrefKeys::kMissionLevels), 1);
  }
  // A fast pass through a second speed limit after the slow landing crashes the plane, but the
  // level stays won and the plane is not left dead for the next level.
  {
    MissionRun run(0, script({}));
    run.holdSpeed(32.9f);
    ASSERT_TRUE(run.runUntil([&] { return run.panelShown("/GUI/CompletePanel"); }, 40.0));
    // The volume stands at 720, beyond the level's own zone near 640. The slow landing therefore
    // comes first and the plane meets this one at 40, above the limit.
    run.placeVolume("SpeedLimit", 720.0f);
    run.holdSpeed(40.0f);
    ASSERT_TRUE(run.runUntil([&] { return !run.planeNode().activeSelf(); }, 60.0)) << "no second speed limit";
    // The position shows that the second zone stopped the plane, not the wall further on.
    EXPECT_NEAR(run.planeNode().transform().position().z, 718.0f, 3.0f);
    run.runTo(run.time() + 2.0);
    EXPECT_TRUE(run.panelShown("/GUI/CompletePanel"));
    EXPECT_FALSE(run.panelShown("/GUI/FailPanel"));
    EXPECT_NE(run.state(), GameLogic::enumGameState::Failed);
    EXPECT_FALSE(PlaneController::dead);
  }
  // A completion arriving after the failure panel stores and pays nothing.
  {
    MissionRun run(0, script({}));
    run.runTo(6.0);
    run.manager().Failed();
    // The failure panel comes with a delay, so the completion is held back until it is up.
    run.runTo(7.5);
    ASSERT_TRUE(run.panelShown("/GUI/FailPanel"));
    run.manager().GameComplete();
    run.runTo(8.0);
    EXPECT_FALSE(run.panelShown("/GUI/CompletePanel"));
    EXPECT_EQ(Prefs::getInt(PrefKeys::kMissionLevels), 0);
    EXPECT_EQ(Prefs::getInt(PrefKeys::kCoins), 0);
  }
}
