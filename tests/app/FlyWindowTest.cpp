// `airborne fly`: a bad aircraft file is refused before any window opens; the trainer, flown
// from an input script in a real window (Xvfb with Mesa when there is no display), takes off
// from the Airfield's runway and climbs away, and the controls help is gone after the first key.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/ProgramRun.h"
#include "tests/app/WindowShot.h"

namespace {

namespace fs = std::filesystem;

const std::string kTrainer = std::string(AIRBORNE_SOURCE_DIR) + "/content/aircraft/Trainer.json";

}  // namespace

TEST(FlyCommand, ABadFileGivesItsMessageAndExitTwoBeforeTheWindow) {
  const fs::path dir = apptest::uniqueTempPath("fly-bad");
  fs::create_directories(dir);
  std::ofstream(dir / "nobody.json") << R"({"root": {"name": "Box", "visual": {"mesh": "Cube"}}})";
  std::ofstream(dir / "broken.json") << R"({"root": {"name": )";
  struct Row {
    std::string args;
    std::string says;
  };
  const Row rows[] = {
      {"fly " + (dir / "missing.json").string(), "missing.json"},
      {"fly " + dir.string(), "a folder, not an aircraft file"},
      {"fly " + (dir / "nobody.json").string(), "no GAircraft"},
      {"fly " + (dir / "broken.json").string(), "broken.json"},
      {"fly --quiet", "which aircraft file?"},
      {"fly " + kTrainer + " --scene Mission", "unknown option --scene"},
  };
  for (const Row& r : rows) {
    // A window that opened would run its one frame and exit 0 (or 1 without a display).
    const apptest::Result res = apptest::runProgram(r.args + " --frames 1", apptest::Capture::Stderr);
    EXPECT_EQ(res.status, 2) << r.args << "\n" << res.out;
    EXPECT_NE(res.out.find(r.says), std::string::npos) << r.args << "\n" << res.out;
  }
  fs::remove_all(dir);
}

TEST(FlyWindow, TheTrainerTakesOffFromTheRunwayOnAnInputScript) {
  std::string prefix;
  if (!windowtest::haveDisplay(prefix)) GTEST_SKIP() << "no display and no xvfb-run";
  const fs::path dir = apptest::uniqueTempPath("fly-window");
  fs::create_directories(dir);
  // Full throttle at once, the stick back once there is flying speed, then let it climb.
  std::ofstream(dir / "takeoff.json") << R"({"events": [
    {"t": 0.5, "keyDown": "Alpha0"},
    {"t": 13, "keyDown": "S"}, {"t": 15, "keyUp": "S"}
  ]})";
  const fs::path png = dir / "climb.png";
  std::string out;
  const int status = windowtest::run(prefix,
                                     "fly " + kTrainer + " --input " + (dir / "takeoff.json").string() +
                                         " --frame-length 0.05 --screenshot " + png.string() +
                                         " --screenshot-after 24 --data-dir " + (dir / "data").string(),
                                     out);
  ASSERT_EQ(status, 0) << out;
  // "airborne fly: Trainer at (x, y, z) m, V m/s, H m above its start, D m from it"
  const std::size_t at = out.find("airborne fly: Trainer at (");
  ASSERT_NE(at, std::string::npos) << out;
  float x = 0, y = 0, z = 0, v = 0, climbed = 0, away = 0;
  ASSERT_EQ(std::sscanf(out.c_str() + at, "airborne fly: Trainer at (%f, %f, %f) m, %f m/s, %f m above its start, %f m from it",
                        &x, &y, &z, &v, &climbed, &away),
            6)
      << out;
  EXPECT_GT(climbed, 15.0f) << "off the runway and climbing\n" << out;
  EXPECT_GT(away, 300.0f) << out;
  EXPECT_GT(v, 20.0f) << "flying speed\n" << out;
  EXPECT_EQ(out.find("crashed"), std::string::npos) << out;

  windowtest::Shot shot;
  ASSERT_TRUE(windowtest::load(png.string(), shot)) << out;
  ASSERT_EQ(shot.w, 800);
  // The help panel's dark blue is gone from the lower middle of the screen after the first key.
  int panel = 0;
  for (int py = 300; py < 380; py += 4)
    for (int px = 150; px < 650; px += 10) {
      const auto c = shot.at(px, py);
      if (c.r < 40 && c.g < 50 && c.b < 70) ++panel;
    }
  EXPECT_LT(panel, 50) << "the controls help is still up";
  fs::remove_all(dir);
}
