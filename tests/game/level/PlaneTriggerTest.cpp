// The plane controller's reactions to tagged volumes, each placed on the runway of the Mission
// scene and rolled through, and tilt steering.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "game/flow/Settings.h"
#include "tests/game/level/MissionRun.h"
#include "tests/game/level/ScriptText.h"

using namespace game;
using namespace game::testing;

TEST(PlaneTriggers, TaggedVolumesOnTheWay) {
  struct Row {
    const char* tag;
    std::function<void(MissionRun&)> before;    // just before the plane arrives
    std::function<void(MissionRun&)> reached;   // right after it passed
    double laterSeconds;                         // then, this much later
    std::function<void(MissionRun&)> later;
  };
  const Row rows[] = {
      {"UPMSG", nullptr,
       [](MissionRun& r) {
         EXPECT_TRUE(r.plane().show_flag);
         EXPECT_EQ(r.plane().UPtextString, "UP!");
       },
       3.5, [](MissionRun& r) { EXPECT_EQ(r.plane().UPtextString, ""); }},
      {"portArea", nullptr,
       [](MissionRun& r) {
         EXPECT_FLOAT_EQ(r.logic().otherAudioSource->volume, 0.65f);
         EXPECT_FALSE(r.panelShown("/GUI/SlowSpeedNotify"));  // shown only in "Strom" and "PlaneDamage"
       },
       0.0, nullptr},
      {"CompleteRingsFirst", nullptr,
       [](MissionRun& r) {
         EXPECT_EQ(r.plane().ringNotifyString, "you haven't clear all the waypoints, please turn and go back");
       },
       5.2, [](MissionRun& r) { EXPECT_EQ(r.plane().ringNotifyString, ""); }},
      {"TiltOn", nullptr, [](MissionRun& r) { EXPECT_FALSE(r.plane().tiltStop); }, 0.0, nullptr},
      {"TiltOff", [](MissionRun& r) { r.plane().tiltStop = false; },
       [](MissionRun& r) { EXPECT_TRUE(r.plane().tiltStop); }, 0.0, nullptr},
      {"GiveDamage",
       [](MissionRun& r) {
         r.plane().show_flag = true;
         r.plane().tiltStop = false;
       },
       [](MissionRun& r) {
         EXPECT_TRUE(r.plane().tiltStop);
         EXPECT_FALSE(r.plane().show_flag);
         EXPECT_TRUE(engine::Log::contains("Plane detected!"));
       },
       0.0, nullptr},
      {"Ring", nullptr,
       [](MissionRun& r) {
         EXPECT_TRUE(r.panelShown("/plane/CameraMission"));  // the Missions mode drops a kit
         EXPECT_NE(r.scene().findNode("MedicKit", false), nullptr);
       },
       2.5, [](MissionRun& r) { EXPECT_FALSE(r.panelShown("/plane/CameraMission")); }},
      {"Complete", nullptr,
       [](MissionRun& r) {
         EXPECT_TRUE(r.panelShown("/plane/FinalCam"));
         EXPECT_EQ(r.state(), GameLogic::enumGameState::Ingame);
         EXPECT_EQ(r.plane().otherAudioSource->oneShotCount(), 1);
       },
       3.1,
       [](MissionRun& r) {  // ComplteFinal 2 and again 3 s after the entry
         EXPECT_EQ(r.state(), GameLogic::enumGameState::Win);
         EXPECT_TRUE(r.panelShown("/GUI/CompletePanel"));
         EXPECT_EQ(r.plane().otherAudioSource->oneShotCount(), 3);
       }},
      {"readyArea", [](MissionRun& r) { r.plane().tiltStop = false; },
       [](MissionRun& r) { EXPECT_TRUE(r.plane().tiltStop); }, 0.0, nullptr},  // on leaving it
  };
  for (const Row& row : rows) {
    std::vector<std::string> ev;
    presses(ev, "Home", 4, 5.2);
    MissionRun run(0, script(ev));
    engine::Log::clear();
    run.placeVolume(row.tag, 40.0f);
    ASSERT_TRUE(run.runUntil([&] { return run.planeNode().transform().position().z > 34.0f; }, 30.0)) << row.tag;
    if (row.before) row.before(run);
    ASSERT_TRUE(run.runUntil([&] { return run.planeNode().transform().position().z > 46.0f; }, 30.0)) << row.tag;
    SCOPED_TRACE(row.tag);
    row.reached(run);
    if (row.later) {
      run.runTo(run.time() + row.laterSeconds);
      row.later(run);
    }
  }
}

TEST(PlaneTriggers, TiltSteersOnlyWhenBothSwitchesAreOn) {
  struct Row {
    const char* what;
    bool showFlag, tiltStop;
    engine::Vector3 accel;
    float steer, height;
  };
  const Row rows[] = {
      {"tilt right and up", true, true, {0.5f, 0.8f, 0}, 1.0f, 2.0f * 1.3f},
      {"tilt below the middle", true, true, {-0.25f, 0.2f, 0}, -0.5f, -2.0f * 0.7f},
      {"no UP! volume yet", false, true, {0.5f, 0.8f, 0}, 0.0f, 0.0f},
      {"tilt switched off", true, false, {0.5f, 0.8f, 0}, 0.0f, 0.0f},
      {"no sensor", true, true, {0, 0, 0}, 0.0f, 0.0f},
  };
  for (const Row& r : rows) {
    MissionRun run(0, script({}));
    run.holdSpeed(20.0f);
    ASSERT_TRUE(run.runUntil([] { return !PlaneController::isAirField; }, 20.0));
    EXPECT_TRUE(run.plane().titl_X);  // set at take-off
    run.plane().show_flag = r.showFlag;
    run.plane().tiltStop = r.tiltStop;
    engine::Input::setAcceleration(r.accel);
    run.engine().runFrame(0.02f);
    EXPECT_FLOAT_EQ(run.plane().plannedSteer, r.steer) << r.what;
    EXPECT_FLOAT_EQ(run.plane().plannedHeight, r.height) << r.what;
  }
}

// A shipped level as a player on a phone flies it: tilt chosen, the hold calibrated as level,
// the gear lever up, a short pull on the keys to lift off. Past the climb-out the phone turns the
// plane, and held at its calibrated level it neither climbs nor dives.
TEST(PlaneTriggers, TiltSteersPastTheShippedClimbOut) {
  struct Row {
    const char* what;
    float tiltX;
    float minTurn, maxTurn;  // degrees of heading gained in 3 s (positive: to the right)
  };
  const Row rows[] = {
      {"held level", 0.0f, -1.0f, 1.0f},
      {"tipped to the right", 0.3f, 10.0f, 90.0f},
      {"tipped to the left", -0.3f, -90.0f, -10.0f},
  };
  const float hold = -0.57f;  // accelerometer y of a phone tipped back about 35 degrees
  auto heading = [](const engine::Node& n) {
    const engine::Vector3 f = n.transform().forward();
    return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<std::string> ev;
    presses(ev, "Home", 4, 5.2);
    ev.push_back(at(22.0, keyDown("DownArrow")));
    ev.push_back(at(25.0, keyUp("DownArrow")));
    MissionRun run(0, script(ev), {}, "Mission");
    Settings::Values v = Settings::current();
    v.control = Settings::Control::Tilt;
    v.tiltZero = hold;
    Settings::set(v);
    engine::Input::setAcceleration({0.0f, hold, -0.82f});
    ASSERT_TRUE(run.runUntil([&] { return run.plane().show_flag; }, 40.0)) << "the climb-out was not reached";
    EXPECT_FALSE(PlaneController::isAirField);
    EXPECT_EQ(run.plane().UPtextString, "UP!");
    const float from = heading(run.planeNode());
    const float y0 = run.planeNode().transform().position().y;
    engine::Input::setAcceleration({row.tiltX, hold, -0.82f});
    run.runTo(run.time() + 3.0);
    ASSERT_EQ(run.state(), GameLogic::enumGameState::Ingame);
    float turn = heading(run.planeNode()) - from;
    if (turn > 180.0f) turn -= 360.0f;
    if (turn < -180.0f) turn += 360.0f;
    EXPECT_GE(turn, row.minTurn);
    EXPECT_LE(turn, row.maxTurn);
    EXPECT_NEAR(run.planeNode().transform().position().y, y0, 3.0f) << "the calibrated hold climbs or dives";
  }
}
