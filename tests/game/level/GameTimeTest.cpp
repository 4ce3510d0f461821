// The level clock against the HUD: rollover, warning, expiry, and pause freezing it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/gui/CanvasUI.h"
#include "engine/platform/Analytics.h"
#include "engine/scene/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/flow/MainMenu.h"
#include "game/level/GameManager.h"
#include "game/level/GameTime.h"
#include "game/level/Gui.h"

using namespace game;

namespace {

// Runs the level clock in a bare Engine, with no level loaded: the fixture builds the Gui,
// GameManager and GameTime nodes by hand, and tests set a limit and step frames of a quarter
// second. The clock takes its limit on the first frame, then counts down, writes its text, posts
// the warning as a notice on the Gui and on expiry brings up the reward panel; RewardUser leads
// back to a running clock. The last two tests need no fixture and check the time format and the
// camera button.
constexpr float kFrame = 0.25f;  // exact in binary, so the clock lands on whole seconds

class GameTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Gui::resetStatics();
    engine::Analytics::reset();
    // The process id keeps test processes that run side by side out of each other's folder.
    dataDir = std::filesystem::temp_directory_path() / ("airborne-gametime-" + std::to_string(::getpid()));
    engine::Prefs::setDataDir(dataDir);
    gui = engine.scene().createNode("GUI")->addComponent<Gui>();
    engine::Node* manager = engine.scene().createNode("GameManager");
    outcome = manager->addComponent<GameManager>();
    outcome->RewardedPanel = engine.scene().createNode("RewardedPanel");
    clock = manager->addComponent<GameTime>();
    clock->_text = engine.scene().createNode("clockText")->addComponent<engine::Text>();
    // Starts as true, so a test that later finds it false knows the clock turned it off itself.
    clock->timeLimit = true;
  }
  // These statics outlive the fixture: a leftover CurrentLevel, for one, would make the next test
  // pick another level's limit.
  void TearDown() override {
    engine::Prefs::reset();
    std::filesystem::remove_all(dataDir);
    MainMenu::resetStatics();
    engine::Analytics::reset();
    engine::AudioSource::resetGlobals();
  }
  // The lists are indexed by MainMenu::CurrentLevel, so a single entry serves level 0 only.
  void limit(float m, float s) {
    clock->mins = {m};
    clock->secs = {s};
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
  }
  // Compares the notice now on the Gui, so it turns false again once the notice is cleared.
  bool warned() const { return gui->notifyText == Gui::limitedTimeText(); }

  // Shares its name with the namespace; before :: a variable is ignored in name lookup, so
  // engine::Prefs still means the namespace. The raw pointers below belong to nodes in this
  // engine's scene.
  engine::Engine engine;
  Gui* gui = nullptr;
  GameTime* clock = nullptr;
  GameManager* outcome = nullptr;
  std::filesystem::path dataDir;
  bool offered() const { return outcome->RewardedPanel->activeSelf(); }
};

}  // namespace

TEST_F(GameTimeTest, OneMinuteRollsOverWarnsInTheLastTenSecondsAndExpiresOnce) {
  limit(1, 0);
  frames(1);
  EXPECT_FLOAT_EQ(clock->minutes, 0.0f);
  // The rollover sets 59 flat rather than 59.75; the next frame takes its quarter off and 58.75
  // shows as 58.
  EXPECT_FLOAT_EQ(clock->seconds, 59.0f);
  EXPECT_EQ(clock->shownText(), "") << "the rollover frame does not redraw";
  frames(1);
  EXPECT_EQ(clock->shownText(), "00:58");

  // 58.75 s in quarter seconds: 10.25 s are left after 194 more frames.
  frames(194);
  EXPECT_FLOAT_EQ(clock->seconds, 10.25f);
  EXPECT_EQ(clock->shownText(), "00:10");
  EXPECT_FALSE(warned());
  // This frame brings the clock from 10.25 to exactly 10, where the warning begins although the
  // shown text stays the same.
  frames(1);
  EXPECT_TRUE(warned());
  EXPECT_EQ(clock->shownText(), "00:10");

  // 39 quarters are 9.75 s, which leaves one last frame before zero.
  frames(39);
  EXPECT_FLOAT_EQ(clock->seconds, 0.25f);
  EXPECT_FALSE(clock->GameOverFlag);
  frames(1);
  EXPECT_TRUE(clock->GameOverFlag);
  EXPECT_TRUE(offered());
  // Hidden by hand, so that a second offer in the frames below would show up.
  outcome->RewardedPanel->setActive(false);
  EXPECT_EQ(clock->shownText(), "00:00") << "never a negative second";
  EXPECT_EQ(clock->_text->text, "00:00");
  frames(1);
  // Text after expiry is the short 0:00, which format cannot give because it pads both parts.
  EXPECT_EQ(clock->shownText(), "0:00");
  frames(20);
  EXPECT_EQ(clock->shownText(), "0:00") << "it stays at zero until a reward";
  EXPECT_TRUE(warned());
  EXPECT_FALSE(offered()) << "the offer is made once";
  EXPECT_EQ(clock->ReadCurrentTIme(), "CurrentTime : 00:00");
}

TEST_F(GameTimeTest, TheClockTextIsWrittenEveryFrameOverWhateverElseWroteIt) {
  struct Row {
    float minutes, seconds;
    const char* shown;
  } rows[] = {{0, 5.5f, "00:05"}, {12, 3, "12:03"}, {2, 59.99f, "02:59"}, {0, -0.5f, "00:00"},
              {10, 10, "10:10"}, {9.99f, 9.99f, "09:09"}, {123, 0.25f, "123:00"}};
  // Both parts are cut, not rounded, and padded to two digits; a negative second reads as 00 and
  // minutes above 99 keep their third digit.
  for (const Row& r : rows) EXPECT_EQ(GameTime::format(r.minutes, r.seconds), r.shown) << r.minutes << " " << r.seconds;

  limit(1, 30);
  frames(3);
  EXPECT_EQ(clock->shownText(), "01:29");
  // Something else writes the clock's text: the next frame puts the time back, though the
  // time it shows is the same as before.
  clock->_text->text = "written elsewhere";
  // The clock goes from 29.25 to 29.0, so a write made only when the shown time changes would
  // leave the foreign text standing.
  frames(1);
  EXPECT_EQ(clock->shownText(), "01:29");
  EXPECT_EQ(clock->_text->text, "01:29");
  frames(4);
  EXPECT_EQ(clock->_text->text, "01:28");
}

TEST_F(GameTimeTest, FiveSecondsWarnFromTheFirstFrame) {
  limit(0, 5);
  frames(1);
  EXPECT_EQ(clock->shownText(), "00:04");
  EXPECT_TRUE(warned());
}

TEST_F(GameTimeTest, ExtraSecondsReArmTheClockAndTheWarningFades) {
  limit(0, 1);
  // Four frames use up the second; two more run past the expiry.
  frames(6);
  ASSERT_TRUE(clock->GameOverFlag);
  ASSERT_TRUE(offered());
  outcome->RewardUser();
  EXPECT_FALSE(offered());
  frames(1);
  EXPECT_EQ(clock->shownText(), "00:19");
  EXPECT_FALSE(clock->GameOverFlag);
  // Over 10 s are still left after these frames, so the warning is not posted again and the old
  // notice can run out.
  frames(12);  // 3 s without a warning clears the notice
  EXPECT_EQ(gui->notifyText, "");
  // 25 s, more than the reward gave.
  frames(100);
  EXPECT_TRUE(clock->GameOverFlag) << "it can expire again";
  EXPECT_TRUE(offered());
}

TEST_F(GameTimeTest, PauseFreezesTheClockAndResumeContinuesIt) {
  limit(2, 30);
  frames(4);
  const float before = clock->seconds;
  const std::string shown = clock->shownText();
  EXPECT_FLOAT_EQ(before, 29.0f);
  EXPECT_EQ(shown, "02:29");

  gui->pauseButtonPress();
  frames(40);
  EXPECT_FLOAT_EQ(clock->seconds, before);
  EXPECT_EQ(clock->shownText(), shown);
  EXPECT_FALSE(gui->hide_state);
  EXPECT_TRUE(engine::AudioSource::globalPause());
  EXPECT_EQ(engine::Analytics::count("GamePause"), 1u);

  gui->resumeButton();
  frames(1);
  // Exactly one frame less: the 10 s of paused frames are not made up for on resume.
  EXPECT_FLOAT_EQ(clock->seconds, before - kFrame);
  EXPECT_TRUE(gui->hide_state);
  EXPECT_FALSE(engine::AudioSource::globalPause());
}

TEST_F(GameTimeTest, EachLevelTakesItsOwnLimit) {
  clock->mins = {0, 3, 1};
  clock->secs = {0, 20, 45};
  MainMenu::CurrentLevel = 2;
  frames(1);
  // Index 2 holds 1:45; one frame leaves 1:44.75.
  EXPECT_FLOAT_EQ(clock->minutes, 1.0f);
  EXPECT_EQ(clock->shownText(), "01:44");
}

TEST_F(GameTimeTest, OnlyTheListedLevelsHaveAClock) {
  clock->mins = {1, 1, 1};
  clock->secs = {0, 0, 0};
  clock->levelsWithClock = {1, 2};
  clock->TimeDownMenu = engine.scene().createNode("TimeDownMenu");
  MainMenu::CurrentLevel = 0;
  // Level 0 has a limit of one minute in the lists, but levelsWithClock leaves it out, and that
  // decides.
  frames(3);
  EXPECT_FALSE(clock->timeLimit);
  EXPECT_FALSE(clock->TimeDownMenu->activeSelf());
  EXPECT_FLOAT_EQ(clock->seconds, 0.0f) << "a level without a clock never counts";
}

TEST_F(GameTimeTest, WithoutALimitForTheLevelTheClockIsOff) {
  // With no entry for the current level the clock must switch itself off instead of reading past
  // the end of the lists.
  clock->mins = {};
  clock->secs = {};
  frames(3);
  EXPECT_FALSE(clock->timeLimit);
  EXPECT_EQ(clock->shownText(), "");
}

TEST(GameTimeFormat, PadsBothParts) {
  EXPECT_EQ(GameTime::format(0, 9.9f), "00:09");
  EXPECT_EQ(GameTime::format(12, 59), "12:59");
  EXPECT_EQ(GameTime::format(3, 10), "03:10");
}

TEST(GuiCameraViews, ThreeViewsCycleAndTheArrowHidesOnlyInViewOne) {
  engine::Engine engine;
  auto& scene = engine.scene();
  auto* gui = scene.createNode("GUI")->addComponent<Gui>();
  gui->mainarrow = scene.createNode("arrow");
  for (const char* n : {"cam0", "cam1", "cam2"}) gui->_camera_obj.push_back(scene.createNode(n));
  struct Row {
    int view;
    bool arrow;
  };
  // The start is view 0, so four presses give 1, 2, 0, 1: the wrap is covered, and so is the arrow
  // coming back after view 1 and hiding again.
  for (const Row& r : {Row{1, false}, Row{2, true}, Row{0, true}, Row{1, false}}) {
    gui->camera_button();
    EXPECT_EQ(gui->currentActiveObject, r.view);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gui->_camera_obj[i]->activeSelf(), i == r.view) << "view " << r.view;
    EXPECT_EQ(gui->mainarrow->activeSelf(), r.arrow) << "view " << r.view;
  }
}
