// The settings screen over the real scenes and store: each change is stored and applies at once,
// survives a restart, and reaches the level's controller; bad stored values read as defaults.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/gui/CanvasUI.h"
#include "engine/input/TouchStick.h"
#include "engine/log/Log.h"
#include "engine/platform/Analytics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/QualitySettings.h"
#include "game/flow/MainmenuScript.h"
#include "game/flow/Settings.h"
#include "tests/game/level/MissionRun.h"
#include "tests/game/level/ScriptText.h"

using namespace game;
using namespace game::testing;
using engine::Prefs;

// Taps buttons by node path in a MissionRun and compares the results with the live engine values,
// the Prefs entries and the label text. A restart is imitated by clearing the statics of Settings
// and of the engine class that holds the applied value, then building a second run over the same
// data directory, so the values have to come back from the store. Settings live in process-wide
// statics, which is why some tests put a changed value back before they end.
TEST(SettingsScreen, ChangesApplyAtOnceAndSurviveARestart) {
  auto dir = MissionRun::newDataDir();
  {
    // The enclosing block ends this run before the restart below builds another over the same
    // directory.
    MissionRun run(0, script({}), dir, "StartMenu");
    run.runTo(0.1);
    ASSERT_TRUE(run.tap("StartMenu/MenuPanel/SettingsButton"));
    EXPECT_EQ(run.scene().findFirst<MainmenuScript>()->openPanel(), "settings");
    // Two steps of 0.1 take the volume from its default 1.0 to 0.8, shown as 80%; one step up
    // takes the sensitivity from 1.0 to 1.1.
    ASSERT_TRUE(run.tap("StartMenu/SettingsPanel/Mastervolume/Down"));
    ASSERT_TRUE(run.tap("StartMenu/SettingsPanel/Mastervolume/Down"));
    ASSERT_TRUE(run.tap("StartMenu/SettingsPanel/Sensitivity/Up"));
    ASSERT_TRUE(run.tap("StartMenu/SettingsPanel/Invertpitch/Do"));
    ASSERT_TRUE(run.tap("StartMenu/SettingsPanel/Lefthandedcontrols/Do"));
    ASSERT_TRUE(run.tap("StartMenu/SettingsPanel/Analytics/Do"));
    EXPECT_FLOAT_EQ(engine::AudioSource::masterVolume(), 0.8f);
    EXPECT_FLOAT_EQ(Prefs::getFloat(Settings::kMasterVolume), 0.8f);
    EXPECT_FALSE(engine::Analytics::settings().enabled);
    auto* value = run.scene().findByPath("StartMenu/SettingsPanel/Mastervolume/Value")->getComponent<engine::Text>();
    EXPECT_EQ(value->text, "80%");
    ASSERT_TRUE(run.tap("StartMenu/SettingsPanel/DoneButton"));
    EXPECT_EQ(run.scene().findFirst<MainmenuScript>()->openPanel(), "menu");
    // Analytics back on for the other tests' runs.
    Settings::Values v = Settings::current();
    // Only this field changes in the copy: the volume, sensitivity and inverted pitch must stay as
    // tapped for the restart.
    v.analytics = true;
    Settings::set(v);
  }
  Settings::resetStatics();
  // The applied volume is a static of its own and would otherwise outlive the imitated restart.
  engine::AudioSource::resetGlobals();
  // A restart into a level: the stick on the right for the left hand, the stronger steering.
  MissionRun level(0, script({at(6.0, keyDown("RightArrow"))}), dir);
  // Read before a frame has run, so the stored values must be in place once the run is built.
  EXPECT_FLOAT_EQ(Settings::current().masterVolume, 0.8f);
  EXPECT_FLOAT_EQ(Settings::current().sensitivity, 1.1f);
  EXPECT_TRUE(Settings::current().invertPitch);
  level.runTo(6.5);
  std::vector<engine::TouchStick*> sticks;
  level.scene().findAll(sticks, true);
  ASSERT_FALSE(sticks.empty());
  // The stick's centre lies 110 pixels from the right edge of an 800 pixel wide screen.
  EXPECT_FLOAT_EQ(sticks.front()->center.x, 800.0f - 110.0f);
  // The arrow is held from 6.0, so by 6.5 the planned steer is the full horSens times the stored
  // 1.1.
  EXPECT_NEAR(level.plane().plannedSteer, 1.1f * level.plane().horSens, 1e-4f);
  std::filesystem::remove_all(dir);
}

TEST(SettingsScreen, ThePausePanelLeadsToTheSettingsAndBack) {
  MissionRun run(0, script({at(6.0, press("Escape"))}));
  run.runTo(5.8);
  run.scene().findNode("GUI", true)->sendMessage("pauseButtonPress");
  run.runTo(5.9);
  // The panel may sit under either path; the second tap is tried only if the first finds nothing
  // to press.
  ASSERT_TRUE(run.tap("LevelRig/GUI/PausePanel/Box/SettingsButton") || run.tap("GUI/PausePanel/Box/SettingsButton"));
  engine::Node* settings = run.scene().findNode("SettingsPanel", true);
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(settings->activeInHierarchy());
  // Escape is scripted for 6.0, after the settings were opened at 5.9, so it must close one panel
  // and leave the pause panel up.
  run.runTo(6.2);  // the back key closes the settings, back to the pause panel
  EXPECT_FALSE(settings->activeInHierarchy());
  EXPECT_TRUE(run.scene().findNode("PausePanel", true)->activeInHierarchy());
}

TEST(SettingsScreen, BadStoredValuesReadAsDefaults) {
  MissionRun run(0, script({}), {}, "StartMenu");
  // Written after the run is built, so that they land in its store and load() below meets them.
  Prefs::setFloat(Settings::kSensitivity, 7.0f);
  Prefs::setInt(Settings::kControl, 9);
  Prefs::setFloat(Settings::kMasterVolume, -1.0f);
  Prefs::setInt(Settings::kQuality, 9);
  // Drops earlier lines, so the count below covers this load alone: one for each of the four bad
  // values.
  engine::Log::clear();
  Settings::load();
  EXPECT_EQ(Settings::current().quality, 3);
  EXPECT_EQ(engine::QualitySettings::level(), 3);
  EXPECT_FLOAT_EQ(Settings::current().sensitivity, 1.0f);
  EXPECT_EQ(Settings::current().control, Settings::Control::Tilt);
  EXPECT_FLOAT_EQ(Settings::current().masterVolume, 1.0f);
  int lines = 0;
  for (const auto& l : engine::Log::lines()) lines += l.text.find("out of range") != std::string::npos;
  EXPECT_EQ(lines, 4);
}

TEST(SettingsScreen, TheGraphicsQualityRowStepsWithinZeroToFiveAndIsReadAtStart) {
  auto dir = MissionRun::newDataDir();
  {
    MissionRun run(0, script({}), dir, "StartMenu");
    run.runTo(0.1);
    ASSERT_TRUE(run.tap("StartMenu/MenuPanel/SettingsButton"));
    auto* value = run.scene().findByPath("StartMenu/SettingsPanel/Graphicsquality/Value")->getComponent<engine::Text>();
    struct Step {
      const char* button;
      int times;
      int level;
      const char* shown;
    };
    // From the default 3: one up gives 4, three up stop at 5, seven down reach 0 after five and
    // stay there, two up give 2. The surplus taps check both ends.
    for (const Step& s : {Step{"Up", 1, 4, "4 Beautiful"}, Step{"Up", 3, 5, "5 Fantastic"}, Step{"Down", 7, 0, "0 Fastest"},
                          Step{"Up", 2, 2, "2 Simple"}}) {
      for (int i = 0; i < s.times; ++i) ASSERT_TRUE(run.tap((std::string("StartMenu/SettingsPanel/Graphicsquality/") + s.button).c_str()));
      run.runTo(run.time() + 0.05);
      EXPECT_EQ(engine::QualitySettings::level(), s.level) << s.button << " x" << s.times;
      EXPECT_EQ(Prefs::getInt(Settings::kQuality), s.level);
      EXPECT_EQ(value->text, s.shown);
    }
  }
  // The next start reads it before the first frame is drawn.
  Settings::resetStatics();
  // Without this the level would still be 2 from the taps and the check below would prove nothing
  // about the store.
  engine::QualitySettings::resetStatics();
  MissionRun level(0, script({}), dir);
  Settings::load();
  EXPECT_EQ(engine::QualitySettings::level(), 2);
  Settings::Values v = Settings::current();
  v.quality = 3;  // the default again for the other tests
  Settings::set(v);
  engine::QualitySettings::resetStatics();
  std::filesystem::remove_all(dir);
}
