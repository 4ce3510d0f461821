// A level in flight allocates nothing from frame to frame. This program replaces the global
// allocation functions with counting ones, flies the first Mission level headless and counts
// what 600 frames of steady flight allocate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prefs/Prefs.h"
#include "game/flow/PrefKeys.h"
#include "tests/game/level/MissionRun.h"
#include "tests/game/level/ScriptText.h"
#include "tests/support/CountingAllocator.h"

using namespace game;
using namespace game::testing;

TEST(LevelAllocation, SixHundredFramesInFlightAllocateNothing) {
  std::vector<std::string> ev;
  presses(ev, "Home", 4, 5.2);  // the gear lever up: the plane rolls and lifts off near z 250
  ev.push_back(at(24.0, keyDown("DownArrow")));  // a climb to 15 m, then level flight
  ev.push_back(at(27.0, keyUp("DownArrow")));
  MissionRun run(0, script(ev), {}, "Mission");
  engine::Prefs::setString(PrefKeys::kGameMode, GameModes::kMissions);
  run.runTo(30.0);  // past the take-off's one-off work
  // and through the climb-out's volume (entering and leaving one is one-off work too); its
  // fading prompt then schedules a call on every frame of the first part of the count
  ASSERT_TRUE(run.runUntil([&] { return run.plane().show_flag; }, 40.0)) << "no climb-out";
  run.runTo(run.time() + 2.5);
  ASSERT_EQ(run.state(), GameLogic::enumGameState::Ingame);
  ASSERT_FALSE(PlaneController::isAirField) << "no take-off";
  const long long n = testsupport::allocationsDuring([&] {
    for (int i = 0; i < 600; ++i) run.engine().runFrame(1.0f / 60.0f);
  });
  EXPECT_EQ(run.state(), GameLogic::enumGameState::Ingame) << "the level ended during the count";
  EXPECT_EQ(n, 0) << "allocations in 600 frames of flight";
}
