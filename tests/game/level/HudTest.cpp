// The HUD against the level: countdown and prompt, the gear lever's bands, the brake switch, the
// speed dial's geometry and the layout scaler.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/gui/CanvasUI.h"
#include "engine/gui/GUI.h"
#include "engine/gui/ScreenSpace.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Engine.h"
#include "game/level/BrakeGUIControl.h"
#include "game/level/GameLogic.h"
#include "game/level/GameManager.h"
#include "game/level/GearGUIControl.h"
#include "game/level/Gui.h"
#include "game/level/Instruments.h"
#include "game/level/PlaneController.h"
#include "game/level/guialtimeter.h"
#include "tests/game/level/MissionRun.h"
#include "tests/game/level/ScriptText.h"

using namespace game;
using engine::Input;

namespace {

// Each test gets its own engine and its own scene, but the classes under test keep much of their
// state in statics that outlive any engine. The fixture therefore clears those statics before and
// after every test, so no test inherits a speed, a brake or a game state from the one before.
class HudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAll();
    // The outcome manager and the plane read the preference store: keep it out of the user's.
    dataDir_ = std::filesystem::temp_directory_path() / ("airborne-hud-" + std::to_string(::getpid()));
    // The process id in the folder name keeps test processes that run at the same time apart.
    // Tests within one process share the name one after another, which works because TearDown
    // deletes the folder between them.
    engine::Prefs::setDataDir(dataDir_);
  }
  void TearDown() override {
    resetAll();
    engine::Prefs::reset();
    std::filesystem::remove_all(dataDir_);
  }
  // A new engine clears none of these, as they are class-wide or global. A class that gains static
  // state used by the HUD needs its reset here, or the result of a test starts to depend on the
  // order of the tests.
  static void resetAll() {
    Input::reset();
    engine::GUI::reset();
    engine::AudioSource::resetGlobals();
    PlaneController::resetStatics();
    BrakeGUIControl::resetStatics();
    GameLogic::resetStatics();
    Gui::resetStatics();
  }
  // The input moves on to its next frame only after the engine has run, so whatever a test set
  // just before the call is still fresh while the frame reads it.
  void frame(float seconds = 0.02f) {
    engine.runFrame(seconds);
    Input::newFrame();
  }
  void tap(engine::Vector2 p) {
    Input::beginTouch(0, p);
    frame();
    Input::endTouch(0);
    frame();
  }
  engine::Engine engine;
  std::filesystem::path dataDir_;
};

}  // namespace

TEST_F(HudTest, TheCountdownCountsFiveToOneAndNeverShowsZero) {
  auto& s = engine.scene();
  auto* logic = s.createNode("GameControl")->addComponent<GameLogic>();
  auto* gui = s.createNode("GUI")->addComponent<Gui>();
  std::vector<std::string> shown;
  // At 60 frames a second the first frame has no physics step yet, so it shows the full 5.
  for (int i = 0; i < 400 && logic->gameState != GameLogic::enumGameState::Ingame; ++i) {
    // The cap of 400 frames is about 6.7 s, past the 5 s countdown, so a countdown that never ends
    // fails the checks below instead of hanging the test.
    frame(1.0f / 60.0f);
    // A label stays up for many frames, so only changes are recorded. A single frame showing "0"
    // would add a sixth entry and fail the comparison.
    for (const std::string& t : engine::GUI::texts())
      if (shown.empty() || shown.back() != t) shown.push_back(t);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
  EXPECT_EQ(gui->strLabel, "1");

  // In flight the engine-start prompt fades in over a second, holds, and fades out by 7.3 s.
  engine::Node* promptNode = s.createNode("EngineStarting");
  gui->EngineStarting = promptNode->addComponent<engine::GUIText>();
  // Alpha starts at 0 so that the fade can be seen, and green at 0.5 so that the last check can
  // tell that fading touches alpha alone.
  gui->EngineStarting->color = {1, 0.5f, 0, 0};
  for (int i = 0; i < 30; ++i) frame(1.0f / 60.0f);
  EXPECT_EQ(gui->EngineStarting->text, "Lift Up The GEAR!");
  // Thirty frames are about half a second. In this first second the alpha equals ShowTime itself,
  // so the fade-in is linear and still below 1 here.
  EXPECT_NEAR(gui->EngineStarting->color.a, gui->ShowTime, 1e-4);
  EXPECT_LT(gui->EngineStarting->color.a, 1.0f);
  for (int i = 0; i < 450; ++i) frame(1.0f / 60.0f);
  // With the 30 frames before, 480 frames or about 8 s have passed, beyond the end of the
  // fade-out. The alpha may end slightly below 0, hence the check for at most 0.
  EXPECT_GT(gui->ShowTime, 7.3f);
  EXPECT_LE(gui->EngineStarting->color.a, 0.0f);
  EXPECT_FLOAT_EQ(gui->EngineStarting->color.g, 0.5f);
}

TEST_F(HudTest, WinHidesTheControlsAndPausesAudio) {
  auto& s = engine.scene();
  auto* logic = s.createNode("GameControl")->addComponent<GameLogic>();
  auto* gui = s.createNode("GUI")->addComponent<Gui>();
  gui->radar = s.createNode("radar");
  gui->Touch_control = s.createNode("touch");
  frame();
  // The level ends between two frames: the first lets the components start with the radar and
  // touch controls already assigned, and the second lets them react to the end.
  logic->LevelEnd();
  frame();
  EXPECT_TRUE(engine::AudioSource::globalPause());
  EXPECT_FALSE(gui->radar->activeSelf());
  EXPECT_FALSE(gui->Touch_control->activeSelf());
}

// The layout is a static function of plain numbers, so this test needs neither a scene nor the
// fixture.
TEST(SpeedDial, NeedlesTurnWithSpeedAboutTheDialsCentre) {
  // Speed 10 turns the speed needle by 90 degrees; the planned-speed needle turns by its value.
  const auto l = guialtimeter::layout(800, 480, false, 1.0f, {16, 64}, {12, 80}, 10.0f, 26.4f);
  EXPECT_FLOAT_EQ(l.needleAngle, 90.0f);
  EXPECT_FLOAT_EQ(l.needle1Angle, 26.4f);
  EXPECT_EQ(l.face, 0);
  EXPECT_EQ(l.dial, (engine::Rect{16, 144, 80, 80}));
  // Equal centres matter because the needles turn: one centred elsewhere would swing off the dial
  // as its angle changed.
  EXPECT_EQ(l.needle.center(), l.dial.center());
  EXPECT_EQ(l.needle1.center(), l.dial.center());
  EXPECT_FLOAT_EQ(l.needle.height, 64.0f);

  // The second call changes the screen, the face and the scale together, and the zero speeds keep
  // the needles out of the picture.
  const auto moved = guialtimeter::layout(1600, 960, true, 0.5f, {16, 64}, {12, 80}, 0.0f, 0.0f);
  EXPECT_EQ(moved.face, 1);
  EXPECT_FLOAT_EQ(moved.corner.x, 2.1f);
  EXPECT_FLOAT_EQ(moved.corner.y, 2.0f - 3.0f);
  EXPECT_FLOAT_EQ(moved.dial.width, 160.0f);
  // The needle follows the scale argument and not the screen: 16 x 0.5 = 8 although the screen
  // doubled, while the dial did double, from 80 to 160.
  EXPECT_FLOAT_EQ(moved.needle.width, 8.0f);
}

TEST_F(HudTest, TheSpeedDialDrawsFaceAndNeedlesAndSkipsMissingArt) {
  auto* dial = engine.scene().createNode("dial")->addComponent<guialtimeter>();
  // Speed 10 is the value that gives 90 degrees in the layout test, plenty to tell a turned needle
  // from an unturned one. No plane is in this scene, so nothing else sets the speed.
  PlaneController::speed = 10.0f;
  frame();
  const auto& cmds = engine::GUI::commands();
  // The count is asserted, not just expected, because the next checks index the list, and entry 1
  // is the speed needle only while this order holds.
  ASSERT_EQ(cmds.size(), 3u);  // face, needle, planned-speed needle
  EXPECT_EQ(dial->labelFontSize(), 20);
  // The needle is rotated: its quad is no longer axis-aligned.
  const auto& v = cmds[1].vertices;
  ASSERT_GE(v.size(), 3u);
  EXPECT_NE(v[0].position.y, v[1].position.y);

  // Only the two needles lose their textures, so of the three commands just the face may remain.
  dial->tachoMeter = {};
  dial->tachoMeterNeedle1 = {};
  frame();
  EXPECT_EQ(engine::GUI::commands().size(), 1u);
}

TEST_F(HudTest, TheSpeedDialLeavesTheWarningAfterItInItsOwnColourBelowThePanels) {
  // As in the level: the dial, then the brake warning, then a canvas panel over both.
  auto& s = engine.scene();
  s.createNode("dial")->addComponent<guialtimeter>();
  auto* warning = s.createNode("BrakeWarning")->addComponent<engine::GUIText>();
  warning->text = "The brake works on the runway only";
  warning->color = {1, 0.3f, 0.2f, 0.5f};
  s.createNode("PausePanel")->addComponent<engine::Image>();
  frame();
  const auto& cmds = engine::GUI::commands();
  // The dial's commands are the face and two needles without text, so the first command with text
  // is the warning.
  auto text = std::find_if(cmds.begin(), cmds.end(), [](const engine::GuiCommand& c) { return !c.text.empty(); });
  ASSERT_NE(text, cmds.end());
  EXPECT_EQ(text->color, warning->color) << "tinted by the dial's black content colour";
  // The panel's Image was given no texture, which is how its triangles are told from the dial's.
  // The lowest such layer is the strictest bound for the warning to stay under.
  int panelLayer = 99;
  for (const auto& c : cmds)
    if (c.kind == engine::GuiCommand::Kind::Triangles && c.texture == nullptr) panelLayer = std::min(panelLayer, c.layer);
  EXPECT_LT(text->layer, panelLayer) << "the warning would stand over the panel";
}

TEST_F(HudTest, TheLayoutScalerKeeps800By480AndScalesOtherScreens) {
  // The scaler works when it wakes, with the screen of that moment.
  auto build = [](engine::Engine& e) {
    auto* root = e.scene().createNode("HUD");
    auto* tex = e.scene().createNode("knob", root)->addComponent<engine::GUITexture>();
    tex->setPixelInset({100, -50, 40, 20});
    auto* plain = e.scene().createNode("label", root)->addComponent<engine::GUIText>();
    plain->pixelOffset = {10, 20, 0};
    plain->fontSize = 21;
    auto* bold = e.scene().createNode("title", root)->addComponent<engine::GUIText>();
    bold->bold = true;
    auto* count = e.scene().createNode("Txt_Count", root)->addComponent<engine::GUIText>();
    // The scaler is added last on purpose: it does its work once, on waking, so a child created
    // after this line would keep its unscaled layout.
    root->addComponent<GuiScale>();
    return std::tuple{tex, plain, bold, count};
  };
  {
    Input::setScreenSize(800, 480);
    engine::Engine e;
    auto [tex, plain, bold, count] = build(e);
    EXPECT_EQ(tex->pixelInset(), (engine::Rect{100, -50, 40, 20}));
    EXPECT_EQ(plain->pixelOffset.x, 10.0f);
    EXPECT_EQ(plain->fontSize, 21);
  }
  Input::setScreenSize(1280, 720);
  engine::Engine e;
  auto [tex, plain, bold, count] = build(e);
  // The two axes scale on their own: 1280 / 800 = 1.6 across and 720 / 480 = 1.5 down. So 100 and
  // 40 become 160 and 64, while -50 and 20 become -75 and 30. Font sizes follow the width, as 1.5
  // x 21 would give 31, not 33.
  EXPECT_EQ(tex->pixelInset(), (engine::Rect{160, -75, 64, 30}));
  EXPECT_FLOAT_EQ(plain->pixelOffset.y, 30.0f);
  EXPECT_EQ(plain->fontSize, 33);  // floor(1.6 x 21)
  EXPECT_FLOAT_EQ(plain->color.g, 0.47f);
  // Labels are told apart by their state before scaling. A bold one loses its bold and ends with
  // full green, a plain one gets green 0.47, and the one named Txt_Count starts plain but comes
  // out bold.
  EXPECT_FALSE(bold->bold);
  EXPECT_FLOAT_EQ(bold->color.g, 1.0f);
  EXPECT_TRUE(count->bold);
  EXPECT_FLOAT_EQ(count->color.r, 0.9f);
}

TEST_F(HudTest, MySpeedDropsItsInputWhileItsButtonIsOff) {
  auto* n = engine.scene().createNode("speed");
  auto* s = n->addComponent<MySpeed>();
  s->OnPointerDown();
  // The value 3 lies outside the range on purpose: one frame with the button held must bring it
  // back to 1.
  s->input = 3.0f;
  frame();
  EXPECT_TRUE(s->pressing);
  EXPECT_FLOAT_EQ(s->input, 1.0f);
  // No frame runs after this, so the press and the input must be dropped by the deactivation
  // itself, not by a later update.
  n->setActive(false);
  EXPECT_FALSE(s->pressing);
  EXPECT_FLOAT_EQ(s->input, 0.0f);
}

TEST_F(HudTest, FailureHidesTheRadarAndTheSteeringAndSilencesTheEngineLater) {
  auto& s = engine.scene();
  auto* logic = s.createNode("GameControl")->addComponent<GameLogic>();
  logic->touchsteer = s.createNode("steer");
  auto* gui = s.createNode("GUI")->addComponent<Gui>();
  gui->radar = s.createNode("radar");
  engine::Node* plane = s.createNode("plane");
  auto* controller = plane->addComponent<PlaneController>();
  auto* engineSound = plane->addComponent<engine::AudioSource>();
  engineSound->clip = {"engine"};
  controller->engineAudioSource = engineSound;
  frame();
  engineSound->Play();
  // The state is set directly, so the test covers only the reaction to a failure and needs no
  // crash.
  logic->gameState = GameLogic::enumGameState::Failed;
  frame();
  EXPECT_FALSE(gui->radar->activeSelf());
  EXPECT_FALSE(gui->hide_state);
  EXPECT_FALSE(logic->touchsteer->activeSelf());
  for (int i = 0; i < 70; ++i) frame();  // 1.4 s
  EXPECT_EQ(engineSound->clip.name, "engine");
  // Ten more frames of 0.02 s reach about 1.6 s, so the sound has to be cut between roughly 1.4 s
  // and 1.6 s after the failure.
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_FALSE(engineSound->isPlaying());
  EXPECT_TRUE(engineSound->clip.empty());
}

TEST_F(HudTest, TheAltimeterMeasuresFromTwentyMetresBelowItself) {
  auto& s = engine.scene();
  engine::Node* ground = s.createNode("ground");
  ground->transform().setLocalPosition({0, -1, 0});
  ground->addComponent<engine::BoxCollider>()->setSize({200, 2, 200});
  engine::Node* alt = s.createNode("Altitude");
  alt->transform().setLocalPosition({0, 100, 0});
  auto* meter = alt->addComponent<AltitudeCalculateScript>();
  frame();
  // The box is 2 high and centred at y -1, so its top lies at 0 and the meter hangs 100 above it.
  // The reading must still be 90: over ground it is not the plain height.
  EXPECT_NEAR(meter->Altitude, 90.0f, 1e-3f);
  // The box reaches from -100 to 100 in x, so at x 500 there is nothing to hit.
  alt->transform().setLocalPosition({500, 40, 0});  // nothing below: the world height
  frame();
  EXPECT_FLOAT_EQ(meter->Altitude, 40.0f);
}

TEST_F(HudTest, TheArrowTurnsTowardTheNextCheckpoint) {
  auto& s = engine.scene();
  auto* gm = s.createNode("GameManager")->addComponent<GameManager>();
  engine::Node* root = s.createNode("Level1");
  engine::Node* cp = s.createNode("Checkpoint1", root);
  cp->transform().setLocalPosition({100, 0, 0});
  gm->Level = {root};
  auto* arrow = s.createNode("Arrow")->addComponent<Arrow>();
  frame();
  // The arrow's direction depends on which checkpoint is next, so the index is asserted before the
  // direction is judged.
  ASSERT_EQ(gm->checkpointIndex, 1);
  const engine::Vector3 f = arrow->transform().forward();
  // The arrow stands at the origin and the checkpoint 100 along x, so the unit direction is (1, 0,
  // 0), reached within a single frame.
  EXPECT_NEAR(f.x, 1.0f, 1e-4f);
  EXPECT_NEAR(f.z, 0.0f, 1e-4f);
}

// The level's own HUD, laid out at the start for 800 x 480, then on screens of other sizes as a
// phone turned or a browser's bars coming and going make them: every part of the gear lever and
// the brake switch stays on the screen, and the lever keeps its gear and its travel.
TEST(HudLayout, TheLeverAndTheBrakeStayOnScreenWhenTheScreenChangesSize) {
  Input::setScreenSize(800, 480);
  std::vector<std::string> ev;
  // The presses begin at 5.2 s because gear keys are ignored during the 5 s countdown.
  game::testing::presses(ev, "Home", 4, 5.2);
  game::testing::MissionRun run(0, game::testing::script(ev), {}, "Mission");
  run.runTo(7.0);
  ASSERT_EQ(PlaneController::gearLevel, 4);
  // The starting size appears again in the middle, so the layout must also find its way back from
  // a larger screen.
  const struct {
    int w, h;
  } sizes[] = {{844, 390}, {1280, 720}, {800, 480}, {667, 375}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
    Input::setScreenSize(s.w, s.h);
    // A tenth of a second is about six frames, time for the HUD to notice the new size.
    run.runTo(run.time() + 0.1);
    EXPECT_EQ(PlaneController::gearLevel, 4);
    for (const char* path : {"/LevelRig/GEARGUI", "/LevelRig/BRAKEGUI"}) {
      engine::Node* hud = run.scene().findByPath(path);
      ASSERT_NE(hud, nullptr) << path;
      std::vector<engine::GUITexture*> parts;
      hud->getComponentsInChildren(parts, true);
      // Without this an empty list would skip the loop below and pass with nothing checked.
      ASSERT_FALSE(parts.empty()) << path;
      for (engine::GUITexture* t : parts) {
        const engine::Rect r = t->screenRect();
        EXPECT_GE(r.x, 0.0f) << t->node().path();
        EXPECT_GE(r.y, 0.0f) << t->node().path();
        EXPECT_LE(r.x + r.width, static_cast<float>(s.w)) << t->node().path();
        EXPECT_LE(r.y + r.height, static_cast<float>(s.h)) << t->node().path();
      }
    }
    // The lever's whole travel: its rest place is gear 0, a finger at the track's top gear 4.
    auto* gear = run.scene().findByPath("/LevelRig/GEARGUI")->getComponent<GearGUIControl>();
    EXPECT_EQ(GearGUIControl::gearForKnob(gear->scrollRect.y, gear->layoutHeight()), 0);
    // The track's top is at -82 on a 480 high screen. The product is divided as integers before
    // the cast: at height 390, -31980 / 480 gives -66, not -66.6.
    EXPECT_EQ(GearGUIControl::gearForKnob(static_cast<float>(-82 * s.h / 480), gear->layoutHeight()), 4);
  }
}
