// The arcade controller flying the plane of the StraightCourse scene: the target speed of every gear on
// the runway and in the air, braking backwards, boost, and the speed-limit zone's threshold.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/input/TouchStick.h"
#include "engine/log/Log.h"
#include "game/level/BrakeGUIControl.h"
#include "tests/game/level/MissionRun.h"
#include "tests/game/level/ScriptText.h"

using namespace game;
using namespace game::testing;
using State = GameLogic::enumGameState;

TEST(PlaneFlight, GroundGearsReachTheirTableSpeeds) {
  // Indexed by gear, from standing still in gear 0 to 12 in gear 4.
  const float expected[5] = {0, 4, 6, 10, 12};
  for (int gear = 0; gear <= 4; ++gear) {
    std::vector<std::string> ev;
    presses(ev, "Home", gear, 5.2);
    MissionRun run(0, script(ev));
    // The time allows a tenth of a second for each key press and 6.5 s to settle. For gear 4 that
    // is 12.1 s, when the plane must still be on the runway.
    run.runTo(5.2 + 0.1 * gear + 6.5);
    EXPECT_TRUE(PlaneController::isAirField) << gear;
    EXPECT_EQ(PlaneController::gearLevel, gear);
    EXPECT_FLOAT_EQ(run.plane().plannedSpeed, expected[gear]) << gear;
    EXPECT_FLOAT_EQ(PlaneController::speed, expected[gear]) << gear;
    if (gear > 0) {
      EXPECT_GT(run.planeNode().transform().position().z, 1.0f);
    }
    // The engine loop: the low clip up to a planned speed of 10, the high one above.
    engine::AudioSource* engineSource = run.plane().engineAudioSource.get();
    ASSERT_NE(engineSource, nullptr);
    EXPECT_TRUE(engineSource->isPlaying());
    EXPECT_EQ(engineSource->clip.name, expected[gear] > 10 ? "engine_high" : "engine_low") << gear;
  }
}

TEST(PlaneFlight, AirGearsReachTwoPointTwoTimesTheirTableSpeeds) {
  struct Row {
    int gear;
    float speed;  // 2.2 x airSpeedLevel
  };
  // Divided by 2.2, the speeds give table values of 2, 6, 12, 14 and 16.
  for (Row r : {Row{0, 4.4f}, Row{1, 13.2f}, Row{2, 26.4f}, Row{3, 30.8f}, Row{4, 35.2f}}) {
    const float target = 2.2f * static_cast<float>(GameLogic::airSpeedLevel[r.gear]);
    EXPECT_NEAR(target, r.speed, 1e-5f);
    std::vector<std::string> ev;
    // Every row takes off in gear 4 and shifts down in the air, so the low gears are tested
    // without having to lift the plane themselves.
    presses(ev, "Home", 4, 5.2);
    MissionRun run(0, script(ev));
    ASSERT_TRUE(run.runUntil([] { return !PlaneController::isAirField; }, 40.0)) << "no take-off";
    EXPECT_TRUE(PlaneController::isTakeOff);
    EXPECT_FALSE(engine::Log::contains("ccc=")) << "a leftover debug line on every take-off";
    double t = run.time();
    // Gear 0 needs four presses and gear 4 none. Each press is held for 0.05 s and released for
    // 0.05 s, so that the next one counts as a new press.
    for (int i = 0; i < 4 - r.gear; ++i) {
      engine::Input::setKey(engine::KeyCode::End, true);
      run.runTo(t + 0.05 + 0.1 * i);
      engine::Input::setKey(engine::KeyCode::End, false);
      run.runTo(t + 0.1 + 0.1 * i);
    }
    EXPECT_EQ(PlaneController::gearLevel, r.gear);
    // The comparison is exact on purpose. The speed must land on the target itself, not hover
    // around it, and the target is computed in float to match.
    EXPECT_TRUE(run.runUntil([&] { return PlaneController::speed == target; }, t + 14.0))
        << "gear " << r.gear << " at " << PlaneController::speed;
    EXPECT_EQ(run.plane().plannedSpeed, target);
    EXPECT_FALSE(PlaneController::isAirField) << "landed before the speed was reached";
    // In the air the plane banks; trails show from 30 and stay down to 26.
    EXPECT_EQ(run.plane().trailsOn, r.speed >= 30.0f) << r.gear;
  }
}

TEST(PlaneFlight, BrakingRollsBackwardsDownToMinusThreeWithTheNoseForward) {
  std::vector<std::string> ev;
  presses(ev, "Home", 4, 5.2);
  // The brake goes on together with the first gear press, so it has to win over gear 4.
  ev.push_back(at(5.2, press("B")));
  MissionRun run(0, script(ev));
  run.runTo(5.7);
  EXPECT_TRUE(BrakeGUIControl::brakeState);
  // Minus twice the 12 that gear 4 would give on the runway.
  EXPECT_FLOAT_EQ(run.plane().plannedSpeed, -24.0f);
  float s0 = PlaneController::speed;
  run.runTo(6.7);
  EXPECT_NEAR(PlaneController::speed - s0, -1.4f, 0.03f);  // 1.4 per second
  run.runTo(9.0);
  // The planned speed is still far lower, but rolling backwards stops at -3. The floor applies to
  // the speed, not to the plan.
  EXPECT_FLOAT_EQ(PlaneController::speed, -3.0f);
  float z0 = run.planeNode().transform().position().z;
  run.runTo(10.0);
  // One second at -3 moves the plane 3 units back along the runway.
  EXPECT_NEAR(run.planeNode().transform().position().z - z0, -3.0f, 0.1f);
  // A forward z close to 1 means the plane backs up without turning round to face its motion.
  EXPECT_GT(run.planeNode().transform().forward().z, 0.99f);
}

TEST(PlaneFlight, BoostRaisesToFiftyThenDecaysToThePlannedSpeed) {
  std::vector<std::string> ev;
  presses(ev, "Home", 4, 5.2);
  MissionRun run(0, script(ev));
  ASSERT_TRUE(run.runUntil([] { return !PlaneController::isAirField; }, 40.0));
  double t = run.time();
  // Up and away from the landing field, then gear 1 (13.2) and boost.
  engine::Input::setKey(engine::KeyCode::DownArrow, true);
  run.runTo(t + 1.0);
  engine::Input::setKey(engine::KeyCode::DownArrow, false);
  // Three presses bring gear 4 down to 1.
  for (int i = 0; i < 3; ++i) {
    engine::Input::setKey(engine::KeyCode::End, true);
    run.runTo(t + 1.05 + 0.1 * i);
    engine::Input::setKey(engine::KeyCode::End, false);
    run.runTo(t + 1.1 + 0.1 * i);
  }
  ASSERT_EQ(PlaneController::gearLevel, 1);
  run.plane().SpeedboosterUp();
  // The jump to 50 happens inside the call, as no frame has run yet.
  EXPECT_FLOAT_EQ(PlaneController::speed, 50.0f);
  double boost = run.time();
  run.runTo(boost + 1.0);
  // The boost fades by 1.5 per second: 50 - 1.5 = 48.5 after one second.
  EXPECT_NEAR(PlaneController::speed, 48.5f, 0.05f);
  run.runTo(boost + 2.1);  // the buttons swap 2 s after the boost
  EXPECT_FALSE(run.panelShown("/GUI/SpeedBostButton"));
  EXPECT_TRUE(run.panelShown("/GUI/SpeedDownButton"));
  run.runTo(boost + 7.9);  // and back 6 s later
  EXPECT_FALSE(run.panelShown("/GUI/SpeedBostButton"));
  run.runTo(boost + 8.1);
  EXPECT_TRUE(run.panelShown("/GUI/SpeedBostButton"));
  // The trails came on with the boost and stay on down to 26.
  EXPECT_TRUE(run.plane().trailsOn);
  ASSERT_TRUE(run.runUntil([] { return PlaneController::speed < 27.0f; }, boost + 20.0));
  EXPECT_TRUE(run.plane().trailsOn);
  ASSERT_TRUE(run.runUntil([] { return PlaneController::speed <= 26.0f; }, boost + 20.0));
  // The trails are switched during a frame, so one more is run to let the controller act on the
  // speed just reached.
  run.engine().runFrame(0.02f);
  EXPECT_FALSE(run.plane().trailsOn);
  const float planned = run.plane().plannedSpeed;
  EXPECT_NEAR(planned, 13.2f, 1e-5f);
  EXPECT_TRUE(run.runUntil([&] { return PlaneController::speed == planned; }, boost + 26.0));
  // Falling from 50 to 13.2 at 1.5 per second takes 36.8 / 1.5, about 24.5 s.
  EXPECT_NEAR(run.time() - boost, (50.0 - 13.2) / 1.5, 0.2);
  // Another second shows that the decay ends at the planned speed and does not carry on below it.
  run.runTo(run.time() + 1.0);
  EXPECT_EQ(PlaneController::speed, planned);
}

TEST(PlaneFlight, SpeedLimitZoneCompletesBelow33AndFailsFrom33) {
  struct Row {
    float speed;
    bool crash;
  };
  // The two speeds sit on either side of the limit, and 33 itself already counts as too fast.
  for (Row r : {Row{32.9f, false}, Row{33.0f, true}}) {
    MissionRun run(0, script({}));
    run.holdSpeed(r.speed);
    // Either outcome ends the wait, so a wrong one is reported by the checks below and not as a
    // timeout.
    ASSERT_TRUE(run.runUntil([&] { return run.panelShown("/GUI/CompletePanel") || !run.planeNode().activeSelf(); },
                             60.0))
        << r.speed;
    EXPECT_NEAR(run.planeNode().transform().position().z, 640.0f, 3.0f);
    EXPECT_EQ(run.planeNode().activeSelf(), !r.crash) << r.speed;
    EXPECT_FALSE(PlaneController::dead);  // set by the crash, cleared at once by LevelEnd
    if (r.crash) {
      EXPECT_EQ(run.state(), State::Win);  // Failed, then LevelEnd of the failure path
      double t = run.time();
      // The failure path finishes with a delay, so the final state and its panel are checked 1.3 s
      // after the crash.
      run.runTo(t + 1.3);
      EXPECT_EQ(run.state(), State::Failed);
      EXPECT_TRUE(run.panelShown("/GUI/FailPanel"));
    } else {
      EXPECT_TRUE(run.panelShown("/GUI/CompletePanel"));
      // Landed: the runway regime, and the stick and tilt no longer pitch.
      EXPECT_TRUE(PlaneController::isAirField);
      EXPECT_FALSE(run.plane().ctrl->getStick("ARROW")->axisEnabled(engine::TouchStick::Axis::Vertical));
      EXPECT_FALSE(run.plane().tilt_Y);
    }
  }
}

TEST(PlaneFlight, PitchCommandsFromKeysAndStick) {
  struct Row {
    const char* what;
    float speed;
    float vertical;  // the "Vertical" axis
    bool invert;
    float plannedHeight;
  };
  // The rows fix the edges: pitch is read only above 9, an axis value of 0.05 is ignored, and full
  // deflection commands 2 up or down. Inverting the axis flips the sign and nothing else.
  const Row rows[] = {
      {"at exactly 9 no pitch is read", 9.0f, 1.0f, false, 0.0f},
      {"pushing forward dives", 10.0f, 1.0f, false, -2.0f},
      {"inverted pitch climbs", 10.0f, 1.0f, true, 2.0f},
      {"pulling back climbs", 10.0f, -1.0f, false, 2.0f},
      {"inside the dead band nothing", 10.0f, 0.05f, false, 0.0f},
  };
  for (const Row& r : rows) {
    MissionRun run(0, script({}));
    run.holdSpeed(r.speed);
    run.runTo(5.5);
    ASSERT_EQ(run.state(), State::Ingame);
    GameLogic::invertAxis = r.invert;
    engine::Input::setAxisSource("Vertical", r.vertical);
    // One frame is enough, because the command is set from the axis in a single update and does
    // not build up.
    run.engine().runFrame(0.02f);
    EXPECT_FLOAT_EQ(run.plane().plannedHeight, r.plannedHeight) << r.what;
    // The flag is static and would otherwise carry over into the next row and later tests.
    GameLogic::invertAxis = false;
  }
}

TEST(PlaneFlight, StickSidewaysInTheAirDecaysTheClimbCommand) {
  MissionRun run(0, script({}));
  run.holdSpeed(20.0f);
  ASSERT_TRUE(run.runUntil([] { return !PlaneController::isAirField; }, 20.0));
  auto* arrow = run.plane().ctrl->getStick("ARROW");
  ASSERT_NE(arrow, nullptr);
  EXPECT_TRUE(arrow->axisEnabled(engine::TouchStick::Axis::Horizontal));  // enabled at take-off
  // A climb command is planted by hand, so that the decay can be measured from a known value.
  run.plane().latestplannedHeight = 1.6f;
  arrow->setHeldValue({1.0f, 0.0f});
  run.engine().runFrame(0.02f);
  // Each frame takes off one eightieth of what is left: 1.6 becomes 1.58, and the second frame
  // makes it 1.56025. The loss goes by frame, not by elapsed time.
  EXPECT_FLOAT_EQ(run.plane().latestplannedHeight, 1.6f - 1.6f / 80.0f);
  EXPECT_FLOAT_EQ(run.plane().plannedSteer, 2.0f);
  run.engine().runFrame(0.02f);
  const float once = 1.6f - 1.6f / 80.0f;
  EXPECT_FLOAT_EQ(run.plane().latestplannedHeight, once - once / 80.0f);
  // And the plane banks into the turn: -steer x 2.5 degrees of roll.
  run.runTo(run.time() + 3.0);
  float roll = run.planeNode().transform().localEulerAngles().z;
  // Euler angles may come back as 0 to 360, so a roll of 355 is turned into -5 before it is
  // compared.
  if (roll > 180.0f) roll -= 360.0f;
  EXPECT_NEAR(roll, -run.plane().steer * 2.5f, 0.05f);
  // The check above would also pass with steer and roll both at zero. This one demands a real
  // bank.
  EXPECT_LT(roll, -1.0f);
}
