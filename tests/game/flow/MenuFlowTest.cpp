// The menus over the real scenes and a real store: the starting coins, the garage against the
// store, the level locks, the loading screens and the chain of scenes from the first screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/gui/CanvasUI.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/HouseAds.h"
#include "engine/prefs/Prefs.h"
#include "game/flow/LoadingScreen.h"
#include "game/flow/MainMenu.h"
#include "game/flow/MainmenuScript.h"
#include "game/flow/PrefKeys.h"
#include "tests/game/level/MissionRun.h"
#include "tests/game/level/ScriptText.h"

using namespace game;
using namespace game::testing;
using engine::Prefs;
namespace Keys = game::PrefKeys;

namespace {

// A script without events, for tests that act through taps and direct calls instead.
const std::string kNoInput = script({});

// The run serves only to name the scene when the menu is not there.
MainMenu& menuOf(MissionRun& run) {
  MainMenu* m = MainMenu::Instance();
  EXPECT_NE(m, nullptr) << run.sceneName();
  return *m;
}

std::string textAt(MissionRun& run, const char* path) {
  engine::Node* n = run.scene().findByPath(path);
  auto* t = n ? n->getComponent<engine::Text>() : nullptr;
  return t ? t->text : "<none>";
}

// Runs until the scene `name` is loaded (and has run a frame), at most `limit` more seconds.
bool reach(MissionRun& run, const std::string& name, double limit) {
  // runUntil takes an absolute time, hence the sum. If the scene never comes, && skips the extra
  // 0.05 s and the result is false; otherwise the comma expression runs it and yields true.
  return run.runUntil([&] { return run.sceneName() == name; }, run.time() + limit) && (run.runTo(run.time() + 0.05), true);
}

}  // namespace

TEST(MainMenuStore, StartingCoinsComeOnceAndTheBalanceIsReadEachFrame) {
  // Two runs share this directory, the second standing for a later start of the game with the same
  // store.
  auto dir = MissionRun::newDataDir();
  {
    // The inner block ends the first run before the second opens the same store.
    MissionRun run(0, kNoInput, dir, "Main");
    run.runTo(0.1);
    EXPECT_EQ(Prefs::getInt(Keys::kCoins), 500);
    EXPECT_EQ(Prefs::getInt(Keys::kOnetime), 10);
    EXPECT_EQ(textAt(run, "MainMenu/CoinBar/Value"), "500");
    // Changed in the store without telling the menu, so the label can only follow by reading the
    // balance again.
    Prefs::setInt(Keys::kCoins, 120);
    run.runTo(0.2);
    EXPECT_EQ(textAt(run, "MainMenu/CoinBar/Value"), "120");
    EXPECT_EQ(menuOf(run).openPanel(), "modes");
  }
  // The 10 stored under kOnetime marks the grant as given; a second grant would change the 120.
  MissionRun again(0, kNoInput, dir, "Main");
  again.runTo(0.1);
  EXPECT_EQ(Prefs::getInt(Keys::kCoins), 120) << "the grant is once only";
  std::filesystem::remove_all(dir);
}

TEST(MainMenuStore, BuyingTakesThePriceOnlyWhenTheCoinsSuffice) {
  MissionRun run(0, kNoInput, {}, "Main");
  run.runTo(0.1);
  MainMenu& menu = menuOf(run);
  ASSERT_TRUE(run.tap("MainMenu/ModeSelection/GarageButton"));
  EXPECT_EQ(menu.openPanel(), "garage");
  // Plane 3 costs 4000: with 500 coins the coins panel opens and nothing is taken.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.tap("MainMenu/GaragePanel/NextButton"));
  // The garage starts on plane 0, and each tap moves on by one.
  EXPECT_EQ(menu.CarNumber, 3);
  EXPECT_TRUE(run.panelShown("MainMenu/GaragePanel/BuyButton"));
  EXPECT_FALSE(run.panelShown("MainMenu/GaragePanel/SelectButton"));
  EXPECT_EQ(textAt(run, "MainMenu/GaragePanel/Price"), "4000");
  ASSERT_TRUE(run.tap("MainMenu/GaragePanel/BuyButton"));
  EXPECT_EQ(menu.openPanel(), "coins");
  EXPECT_EQ(Prefs::getInt(Keys::kCoins), 500);
  EXPECT_EQ(Prefs::getInt(Keys::kCar[3]), 0);
  // The coins panel has to go before the garage's Buy button is tapped again; the plane shown is
  // still number 3, so only the balance differs.
  ASSERT_TRUE(run.tap("MainMenu/InAppPanel/Box/CloseButton"));
  // With exactly the price: 0 left, owned, the success message, the coins panel closed.
  Prefs::setInt(Keys::kCoins, 4000);
  ASSERT_TRUE(run.tap("MainMenu/GaragePanel/BuyButton"));
  EXPECT_EQ(Prefs::getInt(Keys::kCoins), 0);
  EXPECT_EQ(Prefs::getInt(Keys::kCar[3]), 1);
  EXPECT_EQ(menu.openPanel(), "purchased");
  EXPECT_EQ(textAt(run, "MainMenu/PurchasedPanel/Box/Message"), "You have successfully Unlocked This Plane");
  EXPECT_FALSE(run.panelShown("MainMenu/InAppPanel"));
  ASSERT_TRUE(run.tap("MainMenu/PurchasedPanel/Box/OkButton"));
  // Owning the plane swaps Buy for Select on the same plane, without leaving the garage.
  EXPECT_TRUE(run.panelShown("MainMenu/GaragePanel/SelectButton"));
  EXPECT_FALSE(run.panelShown("MainMenu/GaragePanel/BuyButton"));
  // Selecting stores the plane's number and also leads back to the mode choice.
  ASSERT_TRUE(run.tap("MainMenu/GaragePanel/SelectButton"));
  EXPECT_EQ(Prefs::getInt(Keys::kSelectedCar), 3);
  EXPECT_EQ(menu.openPanel(), "modes");
}

TEST(MainMenuStore, TheGarageWrapsAndShowsOnePlaneWithItsFigures) {
  MissionRun run(0, kNoInput, {}, "Main");
  run.runTo(0.1);
  MainMenu& menu = menuOf(run);
  menu.Garage();
  // One step back from plane 0 wraps round to the last plane, 7; the step forward further down
  // wraps from 7 to 0.
  menu.PrevBtn();
  run.runTo(0.2);
  EXPECT_EQ(menu.CarNumber, 7);
  for (int i = 0; i < MainMenu::kPlanes; ++i) {
    // Exactly one plane and its figures may show, so the other indices are checked to be hidden as
    // well.
    EXPECT_EQ(menu.Car[static_cast<std::size_t>(i)]->activeInHierarchy(), i == 7) << i;
    EXPECT_EQ(menu.SpeedPanel[static_cast<std::size_t>(i)]->activeInHierarchy(), i == 7) << i;
  }
  EXPECT_EQ(textAt(run, "MainMenu/GaragePanel/Stats7/Name"), "Phantom");
  menu.NextBtn();
  EXPECT_EQ(menu.CarNumber, 0);
}

TEST(MainMenuStore, LevelLocksFollowTheStoredProgress) {
  struct Row {
    const char* button;
    const char* progressKey;
    int progress;
    int playable;  // buttons 1..playable interactable
  };
  // A stored progress of n opens n + 1 levels, up to the ten buttons: 0 opens 1, 4 opens 5, 9
  // opens 10, and 25 still opens 10.
  const Row rows[] = {
      {"MissionsButton", "MissionLevels", 0, 1},
      {"MountainButton", "MountainLevels", 4, 5},
      {"TestflightButton", "TestFlightLevels", 9, 10},
      {"StormButton", "StromLevels", 25, 10},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.button);
    MissionRun run(0, kNoInput, {}, "Main");
    Prefs::setInt(Keys::kRateUs, 1);
    // Each mode counts under its own key, so only the row's mode is given progress, in a run of
    // its own.
    Prefs::setInt(r.progressKey, r.progress);
    run.runTo(0.1);
    const std::string path = std::string("MainMenu/ModeSelection/") + r.button;
    ASSERT_TRUE(run.tap(path.c_str()));
    MainMenu& menu = menuOf(run);
    EXPECT_EQ(menu.openPanel(), "levels");
    for (int i = 0; i < MainMenu::kLevelButtons; ++i) {
      engine::Button* b = menu.Level[static_cast<std::size_t>(i)].get();
      EXPECT_EQ(b->interactable, i < r.playable) << i;
      // The picture has to agree with the button's state: a level that cannot be played shows the
      // lock.
      EXPECT_EQ(b->node().getComponent<engine::Image>()->sprite.name, i < r.playable ? "white" : "lock") << i;
    }
  }
}

TEST(MainMenuStore, BadStoredValuesFallBackSafely) {
  MissionRun run(0, kNoInput, {}, "Main");
  // Marks the starting coins as already given, so that the grant does not replace the bad balance
  // below.
  Prefs::setInt(Keys::kOnetime, 10);
  Prefs::setInt(Keys::kCoins, -40);
  Prefs::setInt(Keys::kSelectedCar, 12);
  // Cleared so that the count at the end covers only the warnings raised from here on.
  engine::Log::clear();
  run.runTo(0.2);
  MainMenu& menu = menuOf(run);
  EXPECT_EQ(textAt(run, "MainMenu/CoinBar/Value"), "0");
  // Only planes 0 to 7 exist, so a stored 12 falls back to plane 0.
  EXPECT_EQ(menu.CarNumber, 0);
  menu.Garage();
  menu.NextBtn();
  menu.Buy();  // 1500 coins against a balance that reads 0
  EXPECT_EQ(Prefs::getInt(Keys::kCar[1]), 0);
  EXPECT_EQ(menu.openPanel(), "coins");
  // The balance is read in each frame, so a warning without a guard would be repeated many times;
  // the two bad values must give two lines in total.
  int warnings = 0;
  for (const auto& line : engine::Log::lines())
    warnings += line.text.find("stored coins -40 read as 0") != std::string::npos || line.text.find("SelectedCar 12") != std::string::npos;
  EXPECT_EQ(warnings, 2) << "each said once";
}

TEST(MainMenuStore, AVideoForFreeCoinsPaysAThousand) {
  MissionRun run(0, kNoInput, {}, "Main");
  run.runTo(0.1);
  MainMenu& menu = menuOf(run);
  menu.Garage();
  menu.NextBtn();
  // Plane 1 costs more than the 500 starting coins, so the attempt opens the coins panel with its
  // Watch button.
  menu.Buy();
  ASSERT_EQ(menu.openPanel(), "coins");
  ASSERT_TRUE(run.tap("MainMenu/InAppPanel/Box/WatchButton"));
  // The kind of reward is stored at the tap, before the coins are paid.
  EXPECT_EQ(Prefs::getString(Keys::kRewardType), "CoinReward");
  // The 500 starting coins and the reward of 1000 make 1500. The payment comes some time after the
  // tap, so the run goes on until it arrives, for 60 s at most.
  EXPECT_TRUE(run.runUntil([] { return Prefs::getInt(Keys::kCoins) == 1500; }, run.time() + 60.0));
  EXPECT_FALSE(run.panelShown("MainMenu/InAppPanel"));
}

TEST(MainMenuStore, TheBackKeyClosesWhatIsOnTopAndLeadsToTheStartMenu) {
  // The three presses fall between the checks below: coins to garage before 0.7, garage to modes
  // before 1.2, and modes to the start menu at 1.5.
  MissionRun run(0, script({at(0.5, press("Escape")), at(1.0, press("Escape")), at(1.5, press("Escape"))}), {}, "Main");
  Prefs::setInt(Keys::kRateUs, 1);
  run.runTo(0.1);
  MainMenu& menu = menuOf(run);
  // Opens the levels first, to show that closing the garage leads to the modes and not back to the
  // levels.
  menu.MissionsMode();
  menu.Garage();
  menu.Buy();  // plane 0 is owned: nothing to buy; the garage stays
  menu.NextBtn();
  menu.Buy();
  ASSERT_EQ(menu.openPanel(), "coins");
  run.runTo(0.7);
  EXPECT_EQ(menu.openPanel(), "garage");
  run.runTo(1.2);
  EXPECT_EQ(menu.openPanel(), "modes");
  // The wait runs from 1.2 to 2.2 s, which takes in the last press at 1.5.
  EXPECT_TRUE(reach(run, "StartMenu", 1.0));
}

TEST(StartMenu, TheBackKeyTogglesTheExitConfirmationAndOnlyYesQuits) {
  MissionRun run(0, script({at(0.5, press("Escape")), at(1.0, press("Escape")), at(1.5, press("Escape"))}), {}, "StartMenu");
  run.runTo(0.2);
  auto* menu = run.scene().findFirst<MainmenuScript>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->openPanel(), "menu");
  run.runTo(0.7);
  EXPECT_EQ(menu->openPanel(), "exit");
  run.runTo(1.2);
  EXPECT_EQ(menu->openPanel(), "menu");
  // The third press opens the exit question again, so the Yes button is there to tap, and none of
  // the presses has asked to quit.
  run.runTo(1.7);
  EXPECT_FALSE(run.engine().quitRequested());
  ASSERT_TRUE(run.tap("StartMenu/ExitPanel/Box/YesButton"));
  EXPECT_TRUE(run.engine().quitRequested());
}

TEST(StartMenu, TheSoundToggleStoresItsStateAndSetsTheVolume) {
  MissionRun run(0, kNoInput, {}, "StartMenu");
  run.runTo(0.1);
  EXPECT_TRUE(run.panelShown("StartMenu/MenuPanel/SoundOnButton"));
  ASSERT_TRUE(run.tap("StartMenu/MenuPanel/SoundOnButton"));
  // The stored value is 1 for sound off and 0 for sound on, so a fresh store, which reads 0,
  // starts with sound.
  EXPECT_EQ(Prefs::getInt(Keys::kSound), 1);
  EXPECT_EQ(engine::AudioSource::globalVolume(), 0.0f);
  // Each button shows the present state, and tapping it switches to the other one.
  EXPECT_TRUE(run.panelShown("StartMenu/MenuPanel/SoundOffButton"));
  EXPECT_FALSE(run.panelShown("StartMenu/MenuPanel/SoundOnButton"));
  ASSERT_TRUE(run.tap("StartMenu/MenuPanel/SoundOffButton"));
  EXPECT_EQ(Prefs::getInt(Keys::kSound), 0);
  EXPECT_EQ(engine::AudioSource::globalVolume(), 1.0f);
}

TEST(LoadingScreens, TheBarFollowsTheLoadAndAnUnknownModeStillLoadsALevel) {
  struct Row {
    const char* mode;
    const char* scene;
  };
  // "Jumbo" is not a known mode and falls back to the Mission scene. "TestFlight" loads a scene
  // whose name is spelled differently.
  for (const Row& r : {Row{"TestFlight", "TestFligh"}, Row{"AirShow", "AirShow"}, Row{"Jumbo", "Mission"}}) {
    SCOPED_TRACE(r.mode);
    MissionRun run(0, kNoInput, {}, "Loading");
    Prefs::setString(Keys::kGameMode, r.mode);
    auto* screen = run.scene().findFirst<LoadLevel>();
    ASSERT_NE(screen, nullptr);
    run.runTo(2.0);
    // Half full after 2 s; by 4.5 s the bar has to be full.
    EXPECT_NEAR(screen->fill(), 0.5f, 0.02f);
    // The shown number is cut, not rounded: a fill of 0.496 reads "49%".
    EXPECT_EQ(textAt(run, "Canvas/Percent"), std::to_string(static_cast<int>(screen->fill() * 100)) + "%");
    run.runTo(4.5);
    EXPECT_EQ(textAt(run, "Canvas/Percent"), "100%");
    EXPECT_TRUE(reach(run, r.scene, 4.0));
  }
}

// The whole chain a new player walks: first screen, start menu, main menu, level, and back.
TEST(SceneFlow, FromTheFirstScreenToTheFirstMissionLevelAndBackToTheMenu) {
  MissionRun run(0, kNoInput, {}, "Splash");
  Prefs::setInt(Keys::kRateUs, 1);
  auto* splash = run.scene().findFirst<loadmenu>();
  ASSERT_NE(splash, nullptr);
  // The times given to reach are upper limits, not exact lengths; each scene only has to arrive
  // within its limit.
  ASSERT_TRUE(reach(run, "StartMenu", 12.0));
  ASSERT_TRUE(run.tap("StartMenu/MenuPanel/PlayButton"));
  EXPECT_TRUE(run.panelShown("StartMenu/LoadingPanel"));
  // The start menu leads to SelectEnvironment, while leaving a level leads to Main. Both scenes
  // hold the same MainMenu, so the same paths work in each.
  ASSERT_TRUE(reach(run, "SelectEnvironment", 8.5));
  ASSERT_TRUE(run.tap("MainMenu/ModeSelection/MissionsButton"));
  ASSERT_TRUE(run.tap("MainMenu/LevelSelectPanel/Level1"));
  // The buttons count from 1 and the levels from 0, so Level1 is level 0, the one checked to be
  // active further down.
  EXPECT_EQ(MainMenu::CurrentLevel, 0);
  ASSERT_TRUE(reach(run, "Loading", 1.0));
  ASSERT_TRUE(reach(run, "Mission", 8.0));
  EXPECT_EQ(Prefs::getString(Keys::kGameMode), "MissionMod");
  EXPECT_TRUE(run.manager().Level.at(0)->activeInHierarchy());
  // Calls the handler by name on the GUI node, in place of a tap on the level's menu button.
  run.scene().findNode("GUI", true)->sendMessage("MainMenuButtonPress");
  ASSERT_TRUE(reach(run, "Main", 1.0));
  EXPECT_EQ(menuOf(run).openPanel(), "modes");
}

// Every mode's scene is reached through the menus and holds a level that plays.
TEST(SceneFlow, EveryModeIsReachedFromTheMainMenu) {
  struct Row {
    const char* button;
    const char* mode;
    const char* scene;
  };
  const Row rows[] = {
      {"MissionsButton", "MissionMod", "Mission"}, {"MountainButton", "Mountain", "Mountain"},
      {"StormButton", "Strom", "Strom"},           {"AirshowButton", "AirShow", "AirShow"},
      {"PlanedamageButton", "PlaneDamage", "PlaneDamage"}, {"TestflightButton", "TestFlight", "TestFligh"},
  };
  // One run goes through all six modes, so each row also checks that the menu still works after
  // the level played before it.
  MissionRun run(0, kNoInput, {}, "Main");
  Prefs::setInt(Keys::kRateUs, 1);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    // For the first row the menu is already there; later rows wait here for the return asked for
    // at the end of the previous pass.
    ASSERT_TRUE(reach(run, "Main", 2.0));
    const std::string mode = std::string("MainMenu/ModeSelection/") + r.button;
    ASSERT_TRUE(run.tap(mode.c_str()));
    EXPECT_EQ(Prefs::getString(Keys::kGameMode), r.mode);
    // A mode choice may bring a full-screen ad; the player closes it.
    run.runTo(run.time() + 0.5);
    engine::HouseAds::instance().closeFullScreen();
    ASSERT_TRUE(run.tap("MainMenu/LevelSelectPanel/Level1"));
    ASSERT_TRUE(reach(run, r.scene, 10.0));
    EXPECT_TRUE(run.manager().Level.at(0)->activeInHierarchy());
    run.runTo(run.time() + 6.0);
    // After 6 s without input the level must still be in play, neither failed nor finished.
    EXPECT_EQ(run.logic().gameState, GameLogic::enumGameState::Ingame);
    run.scene().findNode("GUI", true)->sendMessage("MainMenuButtonPress");
  }
}

TEST(FrontScreens, NoButtonStandsWhereTheAdsGo) {
  // The ads' slots on the 800 x 480 reference screen (y down): the main banner at the top right,
  // the medium rectangle at the bottom left.
  struct Slot {
    // The corners are in reference pixels: x0, y0 is the top left and x1, y1 the bottom right.
    const char* name;
    float x0, y0, x1, y1;
  } slots[] = {{"the main banner's slot", 480, 0, 800, 50}, {"the medium rectangle's slot", 0, 230, 300, 480}};
  auto check = [&](MissionRun& run, const std::string& screen) {
    std::vector<engine::Button*> buttons;
    run.scene().findAll(buttons);
    // With no buttons found the loop below would pass without checking anything.
    EXPECT_GE(buttons.size(), 2u) << screen;
    for (engine::Button* b : buttons) {
      const engine::Rect r = b->screenRect();
      for (const Slot& s : slots) {
        // Two boxes overlap only if they do so along both axes. The comparisons are strict, so a
        // button whose right edge lies exactly on x = 480 does not count as inside the banner's
        // slot.
        const bool overlaps = r.x < s.x1 && r.x + r.width > s.x0 && r.y < s.y1 && r.y + r.height > s.y0;
        EXPECT_FALSE(overlaps) << screen << ": " << b->node().path() << " in " << s.name << " at (" << r.x << ", " << r.y
                               << ", " << r.width << " x " << r.height << ")";
      }
    }
  };
  // Fixes the screen at the reference size, so the buttons' rectangles and the slots are in the
  // same units.
  const std::string screen800 = R"({"screen": {"width": 800, "height": 480}, "events": []})";
  {
    MissionRun run(0, screen800, {}, "StartMenu");
    run.runTo(0.1);
    check(run, "the start menu");
    // Switched on directly, since only the layout matters here and not the way the player gets to
    // it.
    run.scene().findByPath("/StartMenu/ExitPanel")->setActive(true);
    check(run, "the exit question");
  }
  MissionRun run(0, screen800, {}, "SelectEnvironment");
  run.runTo(0.1);
  check(run, "the modes");
  menuOf(run).MissionsMode();
  run.runTo(0.2);
  check(run, "the levels");
  menuOf(run).Garage();
  run.runTo(0.3);
  check(run, "the garage");
  for (const char* dialog : {"/MainMenu/RatePanel", "/MainMenu/InAppPanel", "/MainMenu/PurchasedPanel"}) {
    run.scene().findByPath(dialog)->setActive(true);
    check(run, dialog);
    // Hidden again so that the next dialog is checked without this one's buttons.
    run.scene().findByPath(dialog)->setActive(false);
  }
}
