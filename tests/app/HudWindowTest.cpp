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

#include <stb_image.h>

namespace {

namespace fs = std::filesystem;

bool haveDisplay(std::string& prefix) {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return true;
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) return false;
  prefix = "xvfb-run -a -s '-screen 0 1280x720x24' ";
  return true;
}

int run(const std::string& prefix, const std::string& args, std::string& out) {
  // The GL driver and D-Bus leak at exit in ways the leak checker cannot pin on us; memory errors
  // still fail the run.
  const std::string cmd = prefix + "env ASAN_OPTIONS=detect_leaks=0 ALSOFT_DRIVERS=null " + AIRBORNE_BINARY + " " + args + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  std::array<char, 4096> buf{};
  for (std::size_t n; (n = fread(buf.data(), 1, buf.size(), p.get())) > 0;) out.append(buf.data(), n);
  const int status = pclose(p.release());
  return WEXITSTATUS(status);
}

struct Shot {
  int w = 0, h = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> px{nullptr, stbi_image_free};
  struct Rgb {
    int r, g, b;
  };
  Rgb at(int x, int y) const {
    const unsigned char* p = px.get() + (static_cast<std::size_t>(y) * w + x) * 4;
    return {p[0], p[1], p[2]};
  }
  bool whiteAt(int x, int y) const {
    const Rgb c = at(x, y);
    return c.r > 200 && c.g > 200 && c.b > 200;
  }
  bool darkAt(int x, int y) const {
    const Rgb c = at(x, y);
    return c.r < 110 && c.g < 110 && c.b < 110;
  }
  /// Pixels darker than a text shadow inside a rectangle.
  int shadowPixels(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Rgb c = at(x, y);
        if (c.r < 50 && c.g < 50 && c.b < 50) ++n;
      }
    return n;
  }
};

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
    int channels = 0;
    shot.px.reset(stbi_load(png.c_str(), &shot.w, &shot.h, &channels, 4));
    EXPECT_TRUE(shot.px) << "no screenshot at " << png << "\n" << out;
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
