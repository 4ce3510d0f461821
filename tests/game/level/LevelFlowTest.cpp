// The level's state machine over the StraightCourse scene: the countdown, the crash path through Win to
// Failed, and the operations the HUD calls.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/gui/CanvasUI.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/Time.h"
#include "game/flow/MainMenu.h"
#include "game/flow/PrefKeys.h"
#include "game/level/Instruments.h"
#include "tests/game/level/MissionRun.h"
#include "tests/game/level/ScriptText.h"

using namespace game;
using namespace game::testing;
using State = GameLogic::enumGameState;

TEST(GameLogicFlow, CountdownHoldsThePlaneUntilJustAfterTheStartDelay) {
  // Gear keys during the countdown must not move the plane.
  std::vector<std::string> ev;
  // The four presses start at 1 s, well inside the countdown, so all of them should be dropped
  // rather than saved up for the start.
  presses(ev, "Home", 4, 1.0);
  MissionRun run(0, script(ev));
  // The start-up happens within the first frame, so the state and the start time can be read only
  // after it. The physics clock is then still at 0, which makes the start time the bare delay of
  // 5.
  run.engine().runFrame(1.0f / 60.0f);
  ASSERT_EQ(run.state(), State::Starting);
  EXPECT_FLOAT_EQ(run.logic().startTime, 5.0f);
  engine::Vector3 start = run.planeNode().transform().position();
  double lastStarting = 0.0, firstIngame = -1.0;
  while (run.time() < 6.0) {
    run.engine().runFrame(1.0f / 60.0f);
    if (run.state() == State::Starting) {
      // Physics time is recorded, not real time, because the bounds below are stated in physics
      // steps. This ends up as the last moment of the countdown, and firstIngame, -1 until set, as
      // the first moment after it.
      lastStarting = run.physicsTime();
      EXPECT_EQ(PlaneController::speed, 0.0f);
    } else if (firstIngame < 0.0) {
      firstIngame = run.physicsTime();
      EXPECT_EQ(run.state(), State::Ingame);
    }
  }
  // A step at exactly 5.0 still belongs to the countdown. The small slack covers rounding in the
  // summed steps.
  EXPECT_LE(lastStarting, 5.0 + 1e-6);
  EXPECT_GT(firstIngame, 5.0);
  // The bound is one physics step of 0.02 s plus a little slack, so the switch must come on the
  // very first step past the delay.
  EXPECT_LT(firstIngame, 5.0 + 0.021);
  EXPECT_NEAR(run.planeNode().transform().position().z, start.z, 1e-3);
  EXPECT_EQ(PlaneController::gearLevel, 0);
}

TEST(GameLogicFlow, OtherStartDelaysEndOnTheFirstFramePastThem) {
  // A delay of 0 is the edge case: the state must still be Starting at time 0 and change on the
  // next step.
  for (float delay : {0.0f, 1.5f}) {
    MissionRun run(0, script({}));
    run.logic().startDelay = delay;  // before the level's start-up, which runs with the first frame
    double firstIngame = -1.0;
    // The loop gives up half a second after the delay. firstIngame then stays -1 and fails the
    // lower bound below.
    while (run.time() < delay + 0.5 && firstIngame < 0.0) {
      run.engine().runFrame(1.0f / 60.0f);
      if (run.state() == State::Ingame) firstIngame = run.physicsTime();
      else EXPECT_EQ(run.state(), State::Starting) << delay;
    }
    EXPECT_FLOAT_EQ(run.logic().startTime, delay);
    EXPECT_GT(firstIngame, delay) << delay;
    EXPECT_LT(firstIngame, delay + 0.021) << delay;
  }
}

TEST(GameLogicFlow, WallCrashShowsWinFor1_2SecondsThenFailedAndTheFailPanel) {
  // Climb off the runway to pass over the landing field below the wall's top, then fly on.
  std::vector<std::string> ev;
  presses(ev, "Home", 4, 5.2);
  MissionRun run(0, script(ev));
  // A held speed makes the flight repeatable, so the same climb leads to the same height at the
  // wall.
  run.holdSpeed(30.0f);
  ASSERT_TRUE(run.runUntil([] { return !PlaneController::isAirField; }, 20.0));
  double t = run.time();
  // A short climb: to about 30 m, under the completion volume and the wall's top.
  engine::Input::setKey(engine::KeyCode::DownArrow, true);
  run.runTo(t + 1.0);
  engine::Input::setKey(engine::KeyCode::DownArrow, false);
  // The crash is recognised by the plane's node being switched off. The lookup behind planeNode
  // also finds inactive nodes, so the plane's position can still be read afterwards.
  ASSERT_TRUE(run.runUntil([&] { return !run.planeNode().activeSelf(); }, 80.0)) << "no crash";
  double crash = run.time();
  EXPECT_NEAR(run.planeNode().transform().position().z, 1200.0f, 5.0f);
  // The state is Win at first even though the plane crashed. Code that reads Win must not take it
  // for success until the delay is over.
  EXPECT_EQ(run.state(), State::Win);
  // The two stops at 1.15 s and 1.3 s bracket the 1.2 s delay, leaving a few frames of room on
  // either side.
  run.runTo(crash + 1.15);
  EXPECT_EQ(run.state(), State::Win);
  EXPECT_FALSE(run.panelShown("/GUI/FailPanel"));
  run.runTo(crash + 1.3);
  EXPECT_EQ(run.state(), State::Failed);
  EXPECT_TRUE(run.panelShown("/GUI/FailPanel"));
  EXPECT_FALSE(run.panelShown("/GUI/CompletePanel"));
  EXPECT_FALSE(run.panelShown("/GUI/ControlZanth"));
  EXPECT_EQ(engine::AudioSource::globalVolume(), 0.0f);
  EXPECT_TRUE(run.scene().findNode("Fire", false) || run.scene().findNode("Fire(Clone)", false)) << "no fire";
}

TEST(GameLogicFlow, OperationsTheHudCalls) {
  MissionRun run(0, script({}));
  run.runTo(0.5);
  GameLogic& logic = run.logic();
  engine::Node* steer = run.scene().findByPath("/GUI/ControlZanth");
  logic.ControlsHide(true);
  EXPECT_FALSE(steer->activeSelf());
  logic.ControlsHide(false);
  EXPECT_TRUE(steer->activeSelf());

  logic.SpeedLowSound();
  EXPECT_FLOAT_EQ(logic.otherAudioSource->volume, 0.65f);
  EXPECT_EQ(logic.otherAudioSource->oneShots().size(), 1u);

  // NextLevel during the countdown also clears the altimeter and the planned speed; in Ingame
  // it does not.
  auto* altimeter = run.scene().findByPath("/plane/Altitude")->getComponent<AltitudeCalculateScript>();
  altimeter->Altitude = 42.0f;
  run.plane().plannedSpeed = 3.0f;
  // The level is half a second into its countdown here, so the new start time must count from the
  // present physics time: about 0.5 + 5 = 5.5 s.
  logic.NextLevel();
  EXPECT_EQ(run.plane().plannedSpeed, 0.0f);
  EXPECT_EQ(altimeter->Altitude, 0.0f);
  EXPECT_EQ(logic.gameState, State::Starting);
  EXPECT_NEAR(logic.startTime, run.physicsTime() + 5.0, 1e-4);
  // Setting the state by hand avoids waiting out the countdown. Both values are then set again, so
  // their survival shows that this call left them alone.
  logic.gameState = State::Ingame;
  altimeter->Altitude = 42.0f;
  run.plane().plannedSpeed = 3.0f;
  logic.NextLevel();
  EXPECT_EQ(run.plane().plannedSpeed, 3.0f);
  EXPECT_EQ(altimeter->Altitude, 42.0f);

  logic.ScreenFade(false);
  EXPECT_TRUE(logic.fading);
  EXPECT_FALSE(logic.fadeIn);
  // The fade is still running just after the call and must have finished by itself within 2.1 s.
  run.runTo(run.time() + 2.1);
  EXPECT_FALSE(logic.fading);
}

// One press of the back key must not throw the level away: it asks, and a second press (or the
// panel's way back) returns to the level as it was.
TEST(GameLogicFlow, EscapeAsksBeforeLeavingAndLeadsBackIntoTheLevel) {
  // The first press opens the panel, the second closes it, and the third opens it again so that
  // the button can be tried.
  MissionRun run(0, script({at(6.0, press("Escape")), at(7.0, press("Escape")), at(8.0, press("Escape"))}));
  run.runTo(6.2);
  EXPECT_FALSE(run.engine().quitRequested());
  EXPECT_TRUE(run.panelShown("GUI/QuitPanel"));
  EXPECT_FALSE(run.panelShown("GUI/PausePanel"));
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  // The time scale is 0 while the panel is open, but runTo and the script go by real time, so the
  // press at 7 s still arrives.
  run.runTo(7.2);
  EXPECT_FALSE(run.panelShown("GUI/QuitPanel"));
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(run.state(), GameLogic::enumGameState::Ingame);
  run.runTo(8.2);
  ASSERT_TRUE(run.panelShown("GUI/QuitPanel"));
  run.scene().findByPath("GUI/QuitPanel/Box/BackButton")->getComponent<engine::Button>()->Press();
  run.runTo(8.4);
  EXPECT_FALSE(run.panelShown("GUI/QuitPanel"));
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_FALSE(run.engine().quitRequested());
}

TEST(GameLogicFlow, RestartAndNextReloadTheScene) {
  struct Row {
    const char* what;
    bool next;
    int levelAfter;
  };
  for (Row r : {Row{"restart", false, 0}, Row{"next", true, 1}}) {
    std::vector<std::string> ev;
    presses(ev, "Home", 2, 5.2);
    MissionRun run(0, script(ev));
    run.runTo(8.0);
    ASSERT_GT(PlaneController::speed, 0.0f);
    // This pointer belongs to the old scene, so it may be used only until the next frame runs the
    // reload. Later checks go through run.logic(), which looks the component up again.
    GameLogic* before = &run.logic();
    int loads = run.engine().scenes().loadsCompleted();
    if (r.next) {
      run.manager().Next();
    } else {
      before->RestartLevel();
      EXPECT_EQ(before->gameState, State::Starting);
    }
    run.runTo(8.1);
    // Exactly one load is allowed: a second one would restart the countdown again.
    EXPECT_EQ(run.engine().scenes().loadsCompleted(), loads + 1) << r.what;
    EXPECT_EQ(run.state(), State::Starting);
    EXPECT_EQ(MainMenu::CurrentLevel, r.levelAfter);
    // Only the way through Next leaves this mark in the store. A restart must not set it, and each
    // row starts from a new store.
    EXPECT_EQ(engine::Prefs::getInt(PrefKeys::kNextLevelPlay), r.next ? 1 : 0);
    EXPECT_TRUE(run.manager().Level[r.levelAfter]->activeSelf()) << r.what;
    EXPECT_NEAR(run.logic().startTime, 8.0 + 5.0, 0.05);  // the fresh scene started at 8 s
    EXPECT_EQ(PlaneController::speed, 0.0f);
    EXPECT_NEAR(run.planeNode().transform().position().z, 0.0f, 0.01f) << "a fresh plane at the start";
  }
}
