// The plane controller's reactions to tagged volumes, each placed on the runway of the Mission
// scene and rolled through, and tilt steering.
#include <gtest/gtest.h>

#include <functional>

#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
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
