// A new player's way in a real window, by mouse clicks at screen positions and keys only: the
// first screen, the start menu, the main menu's modes and levels, the loading screen, and the
// first Mission level flown to its completion (content/examples/new-player.json). Every screen on
// the way is photographed and checked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/app/WindowShot.h"

namespace {
namespace fs = std::filesystem;
using windowtest::Shot;

bool near(Shot::Rgb c, int r, int g, int b, int tolerance = 40) {
  return std::abs(c.r - r) < tolerance && std::abs(c.g - g) < tolerance && std::abs(c.b - b) < tolerance;
}

}  // namespace

TEST(NewPlayerWindow, FromTheFirstScreenToAWonFirstMissionLevelByClicksAndKeys) {
  std::string prefix;
  if (!windowtest::haveDisplay(prefix)) GTEST_SKIP() << "no display and no xvfb-run";
  const fs::path dir = fs::temp_directory_path() / ("airborne-new-player-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The moments of the screens: splash, start menu, after Play, main menu, levels, loading, the
  // level's countdown, in flight, won.
  const char* times = "3,12.3,15,21.8,22.8,26,31,60,85";
  std::string out;
  const int status = windowtest::run(
      prefix,
      "--input " + std::string(AIRBORNE_SOURCE_DIR) + "/content/examples/new-player.json --frame-length 0.0333333" +
          " --screenshot " + (dir / "shot.png").string() + " --screenshot-after " + times + " --data-dir " +
          (dir / "data").string(),
      out);
  ASSERT_EQ(status, 0) << out;
  Shot s[9];
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(windowtest::load((dir / ("shot-" + std::to_string(i + 1) + ".png")).string(), s[i])) << i + 1 << "\n" << out;
  for (const Shot& shot : s) ASSERT_EQ(shot.w, 800);

  // The splash: the white title over the painted sky (blue beside it), the gold bar filling from
  // the left, empty to its right.
  EXPECT_TRUE(s[0].whiteAt(400, 170)) << "title";
  EXPECT_TRUE(near(s[0].at(400, 208), 147, 188, 236)) << "sky between the letters";
  EXPECT_TRUE(near(s[0].at(150, 410), 250, 184, 38)) << "bar";
  EXPECT_TRUE(near(s[0].at(640, 410), 35, 62, 54)) << "bar's empty end";
  // The start menu: the green Play button where the click lands, in the column on the right.
  EXPECT_TRUE(near(s[1].at(530, 125), 55, 157, 66)) << "Play";
  // After Play: the loading panel's sky covers the menu.
  EXPECT_TRUE(near(s[2].at(530, 125), 94, 149, 228)) << "the loading panel";
  // The main menu's mode tiles: Missions blue, Mountain green, Air show pink, Storm violet.
  EXPECT_TRUE(near(s[3].at(330, 130), 40, 124, 223)) << "Missions";
  EXPECT_TRUE(near(s[3].at(490, 130), 54, 153, 84)) << "Mountain";
  EXPECT_TRUE(near(s[3].at(330, 245), 221, 86, 147)) << "Air show";
  EXPECT_TRUE(near(s[3].at(650, 130), 113, 99, 193)) << "Storm";
  // The Missions levels: the first playable (blue), the second locked (dim).
  EXPECT_TRUE(near(s[4].at(325, 125), 41, 128, 230)) << "level 1";
  EXPECT_FALSE(near(s[4].at(420, 125), 41, 128, 230)) << "level 2 is locked";
  // The loading screen's bar, filling.
  EXPECT_TRUE(near(s[5].at(300, 410), 250, 184, 38)) << "loading bar";
  // The level: sky above the horizon in flight; the completion panel's green box at the end.
  EXPECT_GT(s[7].at(400, 100).b, 150) << "sky";
  EXPECT_TRUE(near(s[8].at(400, 200), 20, 56, 36, 30)) << "the level complete panel";
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);  // else kept, to be looked at
}
