// The level's ad placements over the real Mission scene, with the house ads' states scripted as a
// player's input script would: the extra-time offer paid by a finished video, and the sequencer
// and its reward surviving a scene load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/HouseAds.h"
#include "engine/prefs/Prefs.h"
#include "game/flow/PrefKeys.h"
#include "game/level/GameTime.h"
#include "game/services/AdManager.h"
#include "tests/game/level/MissionRun.h"
#include "tests/game/level/ScriptText.h"

using namespace game;
using namespace game::testing;
using engine::HouseAds;

namespace {

std::string ads(const std::string& states) { return "\"ads\":" + states; }

float clockSeconds(MissionRun& r) {
  auto* clock = r.manager().getComponent<GameTime>();
  return clock->minutes * 60.0f + clock->seconds;
}

TEST(AdPlacements, TheExtraTimeOfferPaysOnlyForAFinishedVideo) {
  struct Row {
    const char* what;
    const char* states;  // the house ads from the start
    bool shows;          // a video is up right after the offer is taken
    bool paid;
  };
  const Row rows[] = {
      {"the video network's rewarded video", R"({"video": "fill"})", true, true},
      {"no video: the primary network's rewarded video", R"({"video": "nofill"})", true, true},
      {"nothing on either network", R"({"video": "nofill", "primary": "nofill"})", false, false},
      {"skipped", R"({"video": "skip"})", true, false},
      {"failed while showing", R"({"video": "fail"})", true, false},
      {"an unsupported device, primary fills", R"({"video": "unsupported"})", true, true},
  };
  MissionRun plain(0, script({}));
  plain.runTo(13.0);
  const float baseline = clockSeconds(plain);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    MissionRun run(0, script({at(0.0, ads(r.states)), at(6.0, call("GameManager", "ShowRewardedPanel")),
                              at(6.5, call("GUI/RewardedPanel/YesButton", "Press"))}));
    run.runTo(7.0);
    EXPECT_EQ(HouseAds::instance().screen() != HouseAds::Screen::None, r.shows);
    run.runTo(13.0);
    EXPECT_EQ(HouseAds::instance().screen(), HouseAds::Screen::None);
    EXPECT_EQ(run.panelShown("/GUI/RewardedPanel"), !r.paid);
    EXPECT_NEAR(clockSeconds(run) - baseline, r.paid ? 20.0f : 0.0f, 0.05f);
    EXPECT_EQ(AdManager::rewardsPaid, r.paid ? 1 : 0);
  }
}

TEST(AdPlacements, TheSequencerAndItsRewardSurviveASceneLoadDuringTheVideo) {
  MissionRun run(0, script({at(6.0, call("GameManager", "ShowRewardedPanel")),
                            at(6.5, call("GUI/RewardedPanel/YesButton", "Press"))}));
  run.runTo(7.0);
  AdManager* before = AdManager::Instance();
  ASSERT_NE(before, nullptr);
  ASSERT_EQ(HouseAds::instance().screen(), HouseAds::Screen::Video);
  run.engine().scenes().reloadScene();
  run.runTo(8.0);
  EXPECT_EQ(AdManager::Instance(), before);  // the new scene's copy removed itself
  std::vector<AdManager*> all;
  run.scene().findAll(all, true);
  int live = 0;
  for (AdManager* a : all) live += a->isDestroying() ? 0 : 1;
  EXPECT_EQ(live, 1);
  const float reloaded = clockSeconds(run);
  run.runTo(14.0);
  EXPECT_EQ(AdManager::rewardsPaid, 1);
  EXPECT_GE(clockSeconds(run) - reloaded, 20.0f - 6.0f);  // the reloaded level got the 20 s
}

TEST(AdPlacements, ACoinRewardPaysAThousandCoinsEvenFromALevelPlacement) {
  MissionRun run(0, script({}));
  run.runTo(6.0);
  engine::Prefs::setInt(PrefKeys::kCoins, 10);
  engine::Prefs::setString(PrefKeys::kRewardType, RewardTypes::kCoinReward);
  AdManager::Instance()->ShowSequence(3);
  run.runTo(13.0);
  EXPECT_EQ(engine::Prefs::getInt(PrefKeys::kCoins), 1010);
  EXPECT_EQ(AdManager::rewardsPaid, 1);
}

}  // namespace
