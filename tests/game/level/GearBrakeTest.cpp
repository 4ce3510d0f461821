// The gear lever's bands and touches, and the brake switch's key, touches and warning.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "game/level/BrakeGUIControl.h"
#include "game/level/GearGUIControl.h"
#include "tests/game/level/MissionRun.h"
#include "tests/game/level/ScriptText.h"

using namespace game;
using namespace game::testing;

TEST(GearGUIControl, BandsScaleWithTheScreenHeight) {
  struct Row {
    int height;
    float y;
    int gear;
  };
  const Row rows[] = {
      {480, -98, 4},  {480, -99, 3},  {480, -130, 3}, {480, -131, 2}, {480, -162, 2},
      {480, -163, 1}, {480, -194, 1}, {480, -195, 0}, {480, 40, 4},   {480, -400, 0},
      // 960 pixels: the bounds are at -196, -260, -324 and -388.
      {960, -196, 4}, {960, -197, 3}, {960, -260, 3}, {960, -261, 2}, {960, -324, 2},
      {960, -325, 1}, {960, -388, 1}, {960, -389, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(GearGUIControl::gearForKnob(r.y, r.height), r.gear) << r.height << " " << r.y;
}

TEST(GearGUIControl, KnobFollowsTouchesAndKeysStepOneBand) {
  // The track spans x 720..780 and y -230..-55 from the middle (240) on an 800 x 480 screen.
  MissionRun run(0, script({
                        at(5.5, "\"touch\":{\"id\":1,\"phase\":\"began\",\"x\":750,\"y\":100}"),  // y -140
                        at(5.7, "\"touch\":{\"id\":1,\"phase\":\"moved\",\"x\":750,\"y\":150}"),  // y -90
                        at(5.9, "\"touch\":{\"id\":1,\"phase\":\"ended\"}"),
                        at(6.1, "\"touch\":{\"id\":2,\"phase\":\"began\",\"x\":100,\"y\":50}"),  // outside
                        at(6.3, press("End")),
                    }));
  auto* gear = run.scene().findNode("GEARGUI")->getComponent<GearGUIControl>();
  run.runTo(5.6);
  EXPECT_FLOAT_EQ(gear->scrollY(), -140.0f);
  EXPECT_EQ(PlaneController::gearLevel, 2);
  run.runTo(5.8);
  EXPECT_EQ(PlaneController::gearLevel, 4);
  run.runTo(6.2);
  EXPECT_FLOAT_EQ(gear->scrollY(), -90.0f);
  run.runTo(6.5);
  EXPECT_FLOAT_EQ(gear->scrollY(), -122.0f);  // one step of 32 down
  EXPECT_EQ(PlaneController::gearLevel, 3);
  gear->SetGearScroll1();
  EXPECT_FLOAT_EQ(gear->scrollY(), -178.0f);
  gear->ResetGearScroll();
  EXPECT_FLOAT_EQ(gear->scrollY(), -210.0f);
}

TEST(GearGUIControl, HomeStopsAtTheTopBand) {
  std::vector<std::string> ev;
  presses(ev, "Home", 6, 5.2);
  MissionRun run(0, script(ev));
  run.runTo(6.0);
  auto* gear = run.scene().findNode("GEARGUI")->getComponent<GearGUIControl>();
  EXPECT_FLOAT_EQ(gear->scrollY(), -82.0f);
  EXPECT_EQ(PlaneController::gearLevel, 4);
}

TEST(BrakeGUIControl, KeyAndTouchToggleOnTheRunwayOnly) {
  MissionRun run(0, script({
                        at(5.2, press("B")),
                        at(5.4, "\"touch\":{\"id\":0,\"phase\":\"began\",\"x\":300,\"y\":30}"),
                        at(5.5, "\"touch\":{\"id\":0,\"phase\":\"ended\"}"),
                        at(5.55, "\"touch\":{\"id\":5,\"phase\":\"began\",\"x\":300,\"y\":30}"),
                    }));
  auto* brake = run.scene().findNode("BRAKEGUI")->getComponent<BrakeGUIControl>();
  run.runTo(5.3);
  EXPECT_TRUE(BrakeGUIControl::brakeState);
  run.runTo(5.45);
  EXPECT_FALSE(BrakeGUIControl::brakeState);
  EXPECT_FLOAT_EQ(brake->knob().x, 400.0f + 170.0f);  // it was on: the knob goes right

  // In the air a touch only restarts the warning.
  PlaneController::isAirField = false;
  run.runTo(5.6);
  EXPECT_FALSE(BrakeGUIControl::brakeState);
  EXPECT_TRUE(brake->messageShow);
  run.runTo(6.1);
  EXPECT_GT(brake->warnMessage->color.a, 0.4f);
  run.runTo(9.0);
  EXPECT_FALSE(brake->messageShow);
  brake->ResetBrakeGUI();
  EXPECT_FALSE(BrakeGUIControl::brakeState);
}

TEST(BrakeGUIControl, OnA1280By720ScreenTheKnobReturnsToItsScaledRestWhenTurnedOff) {
  // The scaled switch: the area spans x 352..992, the knob rests "off" at 570 x 1.6 = 912.
  MissionRun run(0, "{\"screen\":{\"width\":1280,\"height\":720},\"events\":[" +
                        at(5.4, "\"touch\":{\"id\":0,\"phase\":\"began\",\"x\":640,\"y\":40}") + "," +
                        at(5.5, "\"touch\":{\"id\":0,\"phase\":\"ended\"}") + "," +
                        at(5.6, "\"touch\":{\"id\":0,\"phase\":\"began\",\"x\":640,\"y\":40}") + "," +
                        at(5.7, "\"touch\":{\"id\":0,\"phase\":\"ended\"}") + "]}");
  auto* brake = run.scene().findNode("BRAKEGUI")->getComponent<BrakeGUIControl>();
  run.runTo(5.3);
  const float rest = brake->knob().x;
  EXPECT_FLOAT_EQ(rest, 912.0f);
  run.runTo(5.45);
  EXPECT_TRUE(BrakeGUIControl::brakeState);
  EXPECT_FLOAT_EQ(brake->knob().x, 640.0f - 272.0f);  // 230 x 1.6: the scaled "on" place
  run.runTo(5.65);
  EXPECT_FALSE(BrakeGUIControl::brakeState);
  EXPECT_FLOAT_EQ(brake->knob().x, rest);
}

TEST(GearGUIControl, AWindowResizedDuringTheLevelKeepsTheGear) {
  // Full screen (F11) from an 800 x 480 window: the lever's layout follows the screen, the
  // knob keeps its gear and a key step is still one band.
  std::vector<std::string> ev;
  presses(ev, "Home", 2, 5.2);
  ev.push_back(at(7.0, press("Home")));
  MissionRun run(0, script(ev));
  run.runTo(6.0);
  ASSERT_EQ(PlaneController::gearLevel, 2);
  engine::Input::setScreenSize(1920, 1080);
  run.runTo(6.9);
  EXPECT_EQ(PlaneController::gearLevel, 2);
  EXPECT_FLOAT_EQ(run.plane().plannedSpeed, 6.0f);
  run.runTo(7.2);  // one key step is still one band
  EXPECT_EQ(PlaneController::gearLevel, 3);
  auto* gear = run.scene().findNode("GEARGUI")->getComponent<GearGUIControl>();
  gear->SetGearScroll1();
  EXPECT_FLOAT_EQ(gear->scrollY(), static_cast<float>(-178 * 1080 / 480));
}
