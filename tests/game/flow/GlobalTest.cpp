/*
 * Checks how the player's progress is kept in the preference store: stars per level, the highest
 * level per environment, the level number and the chosen environment. The fixture gives each test
 * an empty data directory and fresh static fields, so a test sees only what it stored itself.
 * Values go in through Global and are read back as raw preferences, or the other way round, which
 * pins down the stored keys and text as well as the results.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "engine/prefs/Prefs.h"
#include "game/flow/Global.h"
#include "game/flow/GlovalScript.h"
#include "game/flow/MainMenu.h"
#include "game/flow/PrefKeys.h"

namespace {
using engine::Prefs;
using game::Global;
namespace Keys = game::PrefKeys;

class Progress : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run side by side out of each other's
    // directories.
    dir = std::filesystem::temp_directory_path() /
          ("airborne-progress-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that broke off may have left a directory of the same name, and its values would spoil
    // the empty start.
    std::filesystem::remove_all(dir);
    Prefs::setDataDir(dir);
    Global::resetStatics();
  }
  void TearDown() override {
    Prefs::reset();
    Global::resetStatics();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
};

TEST_F(Progress, AFreshInstallReadsEveryKeyAsZeroOrEmpty) {
  for (const game::GameModeInfo& m : game::GameModes::kAll) EXPECT_EQ(Prefs::getInt(m.progressKey), 0) << m.mode;
  EXPECT_EQ(Prefs::getInt(Keys::kSelectedCar), 0);
  for (std::size_t i = 1; i < Keys::kCar.size(); ++i) EXPECT_EQ(Prefs::getInt(Keys::kCar[i]), 0);
  EXPECT_EQ(Prefs::getInt(Keys::kOnetime), 0);
  EXPECT_EQ(Prefs::getString(Keys::kGameMode), "");
  EXPECT_EQ(game::MainMenu::CurrentLevel, 0);
  EXPECT_TRUE(game::GlovalScript::soundTurnOffFlag);
  // A mode's name and its scene's name can differ, and lookups go by the exact stored spelling:
  // "Strom" is found, "Storm" is not.
  EXPECT_EQ(game::GameModes::find("Strom")->levelScene, "Strom");
  EXPECT_EQ(game::GameModes::find("TestFlight")->levelScene, "TestFligh");
  EXPECT_EQ(game::GameModes::find("Storm"), nullptr);
}

TEST_F(Progress, StarsPerLevel) {
  EXPECT_EQ(Global::getStarNum(3), 0);  // stores the initial value
  EXPECT_EQ(Prefs::getString(Keys::kLevelStar), Global::kInitialStars);

  // Entries count from 0, so index 2 is the third one. There are 20 of them, which makes 19 the
  // last valid index.
  Prefs::setString(Keys::kLevelStar, "0:1:2:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0");
  EXPECT_EQ(Global::getStarNum(2), 2);
  EXPECT_EQ(Global::getStarNum(20), 0);
  EXPECT_EQ(Global::getStarNum(-1), 0);

  Prefs::setString(Keys::kLevelStar, Global::kInitialStars);
  Global::setStarNum(19, 3);
  EXPECT_EQ(Prefs::getString(Keys::kLevelStar), "0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:3");
  // Writing one entry must keep the others, here the 3 stored just before in the last place.
  Global::setStarNum(0, 2);
  EXPECT_EQ(Prefs::getString(Keys::kLevelStar), "2:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:3");
  Global::setStarNum(20, 1);  // outside the entries: unchanged
  Global::setStarNum(-1, 1);
  EXPECT_EQ(Prefs::getString(Keys::kLevelStar), "2:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:3");

  // A hand-mended entry that is not a number reads as no stars.
  Prefs::setString(Keys::kLevelStar, "1:x:3");
  EXPECT_EQ(Global::getStarNum(1), 0);
  EXPECT_EQ(Global::getStarNum(2), 3);
}

TEST_F(Progress, SetStarNumOnAnEmptyStoreStartsFromTheInitialZeros) {
  // No read comes first, so the setter itself has to fill in the other 19 entries.
  Global::setStarNum(4, 2);
  EXPECT_EQ(Prefs::getString(Keys::kLevelStar), "0:0:0:0:2:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0");
}

TEST_F(Progress, MaxLevelPerEnvironment) {
  for (int env = 0; env < 5; ++env) Prefs::setInt(Keys::kMaxLevel[static_cast<std::size_t>(env)], 10 + env);
  struct Row {
    int env;
    int reads;
  };
  // Environments outside 0 to 4 read as 0 instead of reaching past the keys.
  for (Row r : {Row{0, 10}, Row{1, 11}, Row{3, 13}, Row{4, 14}, Row{5, 0}, Row{-1, 0}}) {
    Global::currentEnvironmentSceneryNum = r.env;
    EXPECT_EQ(Global::getMaxLevel(), r.reads) << "environment " << r.env;
  }
  Global::currentEnvironmentSceneryNum = 3;
  Global::setMaxLevel(30);
  // The key is spelled out to pin the stored name; environment 0 uses plain "MaxLevel", without a
  // number.
  EXPECT_EQ(Prefs::getInt("MaxLevel3"), 30);
  Global::currentEnvironmentSceneryNum = 4;  // no key for environment 4: nothing is written
  Global::setMaxLevel(40);
  EXPECT_EQ(Prefs::getInt("MaxLevel4"), 14);
  Global::currentEnvironmentSceneryNum = 0;
  Global::setMaxLevel(7);
  EXPECT_EQ(Prefs::getInt("MaxLevel"), 7);
}

TEST_F(Progress, LevelNumberAndEnvironmentAreStored) {
  Global::setLevelNo(6);
  Global::setCurrentEnvironmentSceneryNum(2);
  // The values must outlast the closing of the store.
  Prefs::close();
  EXPECT_EQ(Global::getLevelNo(), 6);
  EXPECT_EQ(Prefs::getInt(Keys::kLevelNo), 6);
  EXPECT_EQ(Global::getCurrentEnvironmentSceneryNum(), 2);
  EXPECT_EQ(Global::currentEnvironmentSceneryNum, 0);  // the class-wide field is separate
}

}  // namespace
