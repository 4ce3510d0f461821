// The HUD's panel actions over the StraightCourse scene, driven by input scripts: pause freezing
// the level clock, resume, retry and the quit confirmation, and the analytics lines they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/gui/GUI.h"
#include "engine/platform/Analytics.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/Time.h"
#include "game/flow/MainMenu.h"
#include "game/level/GameTime.h"
#include "game/level/Gui.h"
#include "tests/game/level/MissionRun.h"
#include "tests/game/level/ScriptText.h"

using namespace game;
using namespace game::testing;

namespace {

// Plays timed scripts against a whole level: an event calls a method on a node or presses a button
// at a given second, and runTo stops between events so that panels, time scale, clock and load
// count can be read before and after. Script time runs on while the game's time scale is 0, which
// lets a later event end a pause. Analytics events land as one JSON object per line in the run's
// data directory; they are read back in written order, and a missing file gives an empty list.
std::vector<nlohmann::json> analyticsLines(const std::filesystem::path& dir) {
  std::vector<nlohmann::json> out;
  std::ifstream in(dir / engine::Analytics::kFileName);
  for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
  return out;
}

// Needs a loaded level with a GameManager node, as neither lookup is checked. The reference
// belongs to the current scene, so fetch it again after a reload.
GameTime& clockOf(MissionRun& run) { return *run.scene().findNode("GameManager")->getComponent<GameTime>(); }

// Declare it before the MissionRun: locals are destroyed in reverse order, so the second reset
// comes after the run has ended, also when an ASSERT leaves the test early.
struct AnalyticsReset {
  AnalyticsReset() { engine::Analytics::reset(); }
  ~AnalyticsReset() { engine::Analytics::reset(); }
};

}  // namespace

TEST(HudFlow, PauseFreezesTheClockAndResumeContinuesIt) {
  AnalyticsReset reset;
  MissionRun run(1, script({at(8.0, call("GUI", "pauseButtonPress")), at(12.0, call("GUI", "resumeButton"))}));
  // Stops just short of the pause at 8.0, to make sure there is a running clock to freeze.
  run.runTo(7.9);
  GameTime& clock = clockOf(run);
  ASSERT_TRUE(clock.timeLimit) << "the second level has a clock";
  run.runTo(8.2);
  const float frozen = clock.seconds;
  const std::string shown = clock.shownText();
  EXPECT_TRUE(run.panelShown("/GUI/PausePanel"));
  EXPECT_FALSE(run.panelShown("/GUI/ControlZanth"));
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_FALSE(run.panelShown("/GUI/EngineStarting")) << "the prompt would cover the panel";
  // 3.7 s of script time after the last reading, still before the resume at 12.0.
  run.runTo(11.9);
  EXPECT_FLOAT_EQ(clock.seconds, frozen);
  EXPECT_EQ(clock.shownText(), shown);

  run.runTo(13.0);
  EXPECT_FALSE(run.panelShown("/GUI/PausePanel"));
  EXPECT_TRUE(run.panelShown("/GUI/ControlZanth"));
  EXPECT_TRUE(run.panelShown("/GUI/EngineStarting"));
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  // One second has passed since the resume; the tolerance allows for a few frames of offset around
  // the event.
  EXPECT_NEAR(clock.seconds, frozen - 1.0f, 0.05f) << "the clock goes on from where it stood";

  const auto lines = analyticsLines(run.dataDir());
  // One line in total: resuming writes none.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "GamePause");
  EXPECT_NEAR(lines[0]["time"].get<double>(), 8.0, 0.05);
}

TEST(HudFlow, ThePausePanelCoversTheWholeHudButTheSpeedDial) {
  MissionRun run(1, script({at(8.0, call("GUI/PauseButton", "Press"))}));
  run.runTo(8.2);
  ASSERT_TRUE(run.panelShown("/GUI/PausePanel"));
  // Drawing order: by layer, then as recorded.
  const auto& cmds = engine::GUI::commands();
  // Sorts pointers and leaves the recorded list alone; they hold while no further frame is run.
  std::vector<const engine::GuiCommand*> order;
  for (const auto& c : cmds) order.push_back(&c);
  // Must be stable, as commands in the same layer are drawn in the order they were recorded.
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->layer < b->layer; });
  // The overlay has no name to search for, so it is recognised by its look: untextured triangles
  // in black at 0.55 alpha. A change to that colour has to be made here too.
  auto overlay = std::find_if(order.begin(), order.end(), [](const engine::GuiCommand* c) {
    return c->kind == engine::GuiCommand::Kind::Triangles && !c->texture && c->color.a == 0.55f && c->color.r == 0.0f;
  });
  ASSERT_NE(overlay, order.end()) << "no dimming overlay drawn";
  // After it, on the canvas, only the panel's own box (x 210..590, y 45..435, with its Settings and
  // best-run buttons) and its labels.
  const engine::Rect box{210, 45, 380, 390};
  for (auto it = overlay + 1; it != order.end(); ++it) {
    const engine::GuiCommand& c = **it;
    if (c.layer > 0) continue;  // immediate mode: the speed dial stays on top
    if (c.kind == engine::GuiCommand::Kind::Text) {
      // A label counts by the centre of its rectangle, while shapes below must lie inside with
      // every vertex, give or take half a pixel.
      EXPECT_TRUE(box.contains(c.rect.center())) << "\"" << c.text << "\" drawn over the pause panel";
    } else {
      for (const auto& v : c.vertices)
        EXPECT_TRUE(v.position.x >= box.x - 0.5f && v.position.x <= box.x + box.width + 0.5f &&
                    v.position.y >= box.y - 0.5f && v.position.y <= box.y + box.height + 0.5f)
            << "a shape at " << v.position.x << ", " << v.position.y << " drawn over the pause panel";
    }
  }
}

TEST(HudFlow, NoOnTheQuitConfirmationStartsTheLevelOver) {
  MissionRun run(1, script({at(8.0, call("GUI/PauseButton", "Press")),
                            at(8.5, call("GUI/PausePanel/Box/MenuButton", "Press")),
                            at(9.0, call("GUI/QuitPanel/Box/NoButton", "Press"))}));
  run.runTo(8.7);
  // Taken with the confirmation open and before No at 9.0, so the one extra load below can only
  // come from that button.
  const int loads = run.engine().scenes().loadsCompleted();
  run.runTo(9.3);
  EXPECT_EQ(run.scene().name(), "StraightCourse");
  EXPECT_EQ(run.engine().scenes().loadsCompleted(), loads + 1);
  EXPECT_EQ(run.state(), GameLogic::enumGameState::Starting);
  EXPECT_FALSE(run.panelShown("/GUI/QuitPanel"));
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  // The run began with level 1, so a restart must neither advance the number nor fall back to 0.
  EXPECT_EQ(MainMenu::CurrentLevel, 1) << "the same level again";
}

TEST(HudFlow, TheFirstLevelHasNoClock) {
  MissionRun run(0, script({}));
  run.runTo(7.0);
  EXPECT_FALSE(clockOf(run).timeLimit);
  EXPECT_FALSE(run.panelShown("/GUI/TimeDownMenu"));
}

TEST(HudFlow, RetryReloadsTheLevelAndCountsTheReplay) {
  AnalyticsReset reset;
  MissionRun run(0, script({at(8.0, call("GUI", "pauseButtonPress")), at(9.0, call("GUI", "retryButtonPress"))}));
  run.runTo(8.5);
  // Counted while paused, so the load that first brought up the level is already in it.
  const int loads = run.engine().scenes().loadsCompleted();
  run.runTo(9.5);
  EXPECT_EQ(run.engine().scenes().loadsCompleted(), loads + 1);
  EXPECT_EQ(run.state(), GameLogic::enumGameState::Starting);
  EXPECT_FALSE(run.panelShown("/GUI/PausePanel"));
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  const auto lines = analyticsLines(run.dataDir());
  // The pause wrote the first line and the retry the second, so the file carries on across the
  // reload.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["event"], "Level Replay");
}

TEST(HudFlow, QuitAsksFirstAndYesGoesToTheMainMenu) {
  MissionRun run(0, script({at(8.0, call("GUI", "pauseButtonPress")), at(8.5, call("GUI", "quitButtonPress")),
                            at(9.0, call("GUI/QuitPanel/Box/YesButton", "Press"))}));
  // Set to 1 beforehand, so that the 0 read at the end shows that leaving for the menu cleared it.
  // It comes after the run is built, to land in that run's store.
  engine::Prefs::setInt("nextlevelplay", 1);
  run.runTo(8.7);
  EXPECT_FALSE(run.panelShown("/GUI/PausePanel"));
  EXPECT_TRUE(run.panelShown("/GUI/QuitPanel"));
  // The pause panel has given way to the question, yet the time scale must stay at 0 until an
  // answer comes.
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f) << "still paused while asking";
  run.runTo(9.3);
  EXPECT_EQ(run.scene().name(), "Main");
  EXPECT_EQ(engine::Prefs::getInt("nextlevelplay"), 0);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST(HudFlow, NextGoesToThePlaneGarageWithTheFollowingLevel) {
  MissionRun run(0, script({at(7.0, call("GUI", "NextButton"))}));
  run.runTo(7.3);
  EXPECT_EQ(run.scene().name(), "SelectPlanes");
  // Started on level 0, so the number has already moved on when the garage opens, and the stored
  // flag is 1, the value that quitting to the menu clears.
  EXPECT_EQ(MainMenu::CurrentLevel, 1);
  EXPECT_EQ(engine::Prefs::getInt("nextlevelplay"), 1);
}
