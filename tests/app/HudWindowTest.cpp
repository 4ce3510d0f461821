// The HUD in a real window (Xvfb with Mesa when there is no display): one scripted Mission level
// photographed during the countdown, in flight and at its end, and the layout at a second size.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/app/WindowShot.h"

namespace {

namespace fs = std::filesystem;

using windowtest::haveDisplay;
using windowtest::run;
using windowtest::Shot;

class HudWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("airborne-hud-window-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // Gear 4 with Home once the countdown is over, a climb off the runway, then level flight
    // into the completion volume.
    std::ofstream(dir_ / "fly.json") << R"({"events": [
      {"t": 5.4, "keyPress": "Home"}, {"t": 5.6, "keyPress": "Home"},
      {"t": 5.8, "keyPress": "Home"}, {"t": 6.0, "keyPress": "Home"},
      {"t": 11.0, "keyDown": "DownArrow"}, {"t": 16.5, "keyUp": "DownArrow"}
    ]})";
  }
  void TearDown() override { fs::remove_all(dir_); }

  /// Plays the level in a window and photographs it `seconds` in; false if no display.
  bool shoot(const std::string& name, int level, const char* size, double seconds, Shot& shot) {
    std::string prefix;
    if (!haveDisplay(prefix)) return false;
    const fs::path png = dir_ / (name + ".png");
    std::string out;
    const int status = run(prefix,
                           "--scene StraightCourse --level " + std::to_string(level) + " --size " + size + " --input " +
                               (dir_ / "fly.json").string() + " --frame-length 0.0333333 --screenshot " + png.string() +
                               " --screenshot-after " + std::to_string(seconds) + " --data-dir " +
                               (dir_ / ("data-" + name)).string(),
                           out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(windowtest::load(png.string(), shot)) << "no screenshot at " << png << "\n" << out;
    return true;
  }
  fs::path dir_;
};

}  // namespace

TEST_F(HudWindow, CountdownThenInstrumentsInFlightThenTheCompletePanel) {
  Shot countdown, flight, complete;
  if (!shoot("countdown", 0, "800x480", 2.5, countdown)) GTEST_SKIP() << "no display and no xvfb-run";
  ASSERT_TRUE(countdown.px);
  ASSERT_EQ(countdown.w, 800);
  ASSERT_EQ(countdown.h, 480);
  // The countdown digit, with its shadow, right of the middle of the upper half.
  EXPECT_GT(countdown.shadowPixels(420, 180, 480, 260), 50);
  // The gear knob rests at the bottom of its track.
  EXPECT_TRUE(countdown.whiteAt(750, 440));
  EXPECT_TRUE(countdown.darkAt(750, 310));

  ASSERT_TRUE(shoot("flight", 0, "800x480", 25, flight));
  ASSERT_TRUE(flight.px);
  EXPECT_LT(flight.shadowPixels(420, 180, 480, 260), 10) << "no countdown in flight";
  // The knob at the top: gear 4.
  EXPECT_TRUE(flight.whiteAt(750, 310));
  EXPECT_TRUE(flight.darkAt(750, 440));
  // The speed needle has left its rest: a red-orange pixel off the dial's vertical.
  int needle = 0;
  for (int y = 150; y < 220; ++y)
    for (int x = 20; x < 90; ++x) {
      const auto c = flight.at(x, y);
      if (x > 58 && c.r > 200 && c.g < 160 && c.b < 130) ++needle;
    }
  EXPECT_GT(needle, 5);

  ASSERT_TRUE(shoot("complete", 0, "800x480", 52, complete));
  ASSERT_TRUE(complete.px);
  const auto box = complete.at(400, 120);  // the panel's green box
  EXPECT_GT(box.g, box.r + 15);
  EXPECT_GT(box.g, box.b + 10);
  const auto next = complete.at(310, 336);  // the blue "Next level" button
  EXPECT_GT(next.b, next.r + 80);
}

TEST_F(HudWindow, TheLayoutScalesTo1280By720) {
  Shot small, large;
  if (!shoot("small", 1, "800x480", 20, small)) GTEST_SKIP() << "no display and no xvfb-run";
  ASSERT_TRUE(shoot("large", 1, "1280x720", 20, large));
  ASSERT_TRUE(small.px && large.px);
  ASSERT_EQ(large.w, 1280);
  ASSERT_EQ(large.h, 720);
  // The gear track and its knob in gear 4 sit at the same place relative to the screen.
  EXPECT_TRUE(small.whiteAt(750, 310));
  EXPECT_TRUE(large.whiteAt(1200, 463));
  EXPECT_TRUE(large.darkAt(1200, 690));
  // The level clock at the top middle, on in the second level, and larger on the larger screen.
  EXPECT_TRUE(small.darkAt(340, 12));
  EXPECT_TRUE(large.darkAt(540, 16));
  EXPECT_FALSE(large.darkAt(520, 16)) << "the clock box left edge scales with the screen";
}
