// Recorded runs played again by the real program: the same outcome and path for won, failed and
// paused runs, the same recording whatever the window's frame rate, and a clear refusal of files
// that are not sound replays.
#include <gtest/gtest.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/WindowShot.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/replay/ReplayFile.h"

namespace fs = std::filesystem;

namespace {

using apptest::Result;

std::string src(const std::string& rel) { return std::string(AIRBORNE_SOURCE_DIR) + "/" + rel; }

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

class ReplayCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = apptest::uniqueTempPath("replay");
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  /// Plays a level headless and records it; the run's report.
  nlohmann::json record(const std::string& scene, int level, const fs::path& script, double seconds, const fs::path& out) {
    Result r = apptest::runProgram("run --scene " + scene + " --level " + std::to_string(level) + " --input " + script.string() +
                                   " --seconds " + std::to_string(seconds) + " --data-dir " + (dir_ / "data").string() +
                                   " --record " + out.string() + " --quiet");
    EXPECT_EQ(r.status, 0) << r.out;
    return nlohmann::json::parse(r.out);
  }
  /// Replays a file headless; its JSON report.
  nlohmann::json replay(const fs::path& file, int expectStatus = 0) {
    Result r = apptest::runProgram("replay " + file.string() + " --json --quiet");
    EXPECT_EQ(r.status, expectStatus) << r.out;
    return nlohmann::json::parse(r.out);
  }
  fs::path dir_;
};

// The first mission won by keys; failed by declining the extra time; and the first mission again
// with a pause in the middle (its later events moved by the pause's length, so it still wins).
TEST_F(ReplayCommand, WonFailedAndPausedRunsReplayTheSame) {
  nlohmann::json flight = nlohmann::json::parse(slurp(src("content/examples/first-mission.json")));
  nlohmann::json paused = flight;
  for (auto& e : paused["events"])
    if (e["t"].get<double>() >= 25.0) e["t"] = e["t"].get<double>() + 2.5;
  paused["events"].push_back({{"t", 25.0}, {"press", {{"node", "LevelRig/GUI/PauseButton"}, {"call", "Press"}}}});
  paused["events"].push_back({{"t", 27.5}, {"press", {{"node", "LevelRig/GUI/PausePanel/Box/ResumeButton"}, {"call", "Press"}}}});
  write(dir_ / "paused.json", paused.dump());
  write(dir_ / "fail.json", R"({"events": [{"t": 6, "press": {"node": "GameManager", "call": "ShowRewardedPanel"}},
                                          {"t": 7, "press": {"node": "GUI/RewardedPanel/NoButton", "call": "Press"}}]})");
  struct Case {
    const char* name;
    const char* scene;
    fs::path script;
    double seconds;
    const char* outcome;
  } cases[] = {
      {"won", "Mission", src("content/examples/first-mission.json"), 55, "won"},
      {"failed", "StraightCourse", dir_ / "fail.json", 9, "failed"},
      {"paused", "Mission", dir_ / "paused.json", 58, "won"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / (std::string(c.name) + ".replay");
    nlohmann::json ran = record(c.scene, 0, c.script, c.seconds, file);
    ASSERT_EQ(ran["level"]["outcome"], c.outcome);
    ASSERT_TRUE(fs::exists(file));
    // A few KB a minute: the input is a handful of key changes, the path a sample a tenth of a second.
    EXPECT_LT(fs::file_size(file), 9000u);
    nlohmann::json again = replay(file);
    EXPECT_EQ(again["replay"]["replayed"]["outcome"], c.outcome);
    EXPECT_TRUE(again["replay"]["outcomeMatches"].get<bool>());
    EXPECT_TRUE(again["replay"]["pathMatches"].get<bool>());
    EXPECT_EQ(again["replay"]["replayed"]["pathChecksum"], again["replay"]["recorded"]["pathChecksum"]);
    EXPECT_EQ(again["level"]["outcome"], c.outcome);
    // Twice the same, bit for bit.
    EXPECT_EQ(replay(file)["level"]["plane"], again["level"]["plane"]);
  }
  // The summary for people says so too.
  Result text = apptest::runProgram("replay " + (dir_ / "won.replay").string() + " --quiet");
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("outcome: won"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("the same as recorded"), std::string::npos) << text.out;
}

// A recording whose path this build does not reproduce (as an older build's may be) is told
// apart from a damaged file: exit 1 and the recording's build named.
TEST_F(ReplayCommand, ARunThatNoLongerReplaysTheSameSaysSo) {
  write(dir_ / "fail.json", R"({"events": [{"t": 6, "press": {"node": "GameManager", "call": "ShowRewardedPanel"}},
                                          {"t": 7, "press": {"node": "GUI/RewardedPanel/NoButton", "call": "Press"}}]})");
  const fs::path file = dir_ / "run.replay";
  record("StraightCourse", 0, dir_ / "fail.json", 9, file);
  game::ReplayFile f;
  std::string error;
  ASSERT_TRUE(game::ReplayFile::load(file, f, error)) << error;
  f.build = "0.0.1";
  f.pathChecksum ^= 1;
  ASSERT_TRUE(f.save(file, error)) << error;
  Result r = apptest::runProgram("replay " + file.string() + " --quiet");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("differs from the recording"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("no longer replays the recording of airborne 0.0.1 the same"), std::string::npos) << r.out;
}

TEST_F(ReplayCommand, FilesThatAreNotSoundReplaysExitWith2AndSayWhy) {
  write(dir_ / "fail.json", R"({"events": [{"t": 2, "keyDown": "Home"}]})");
  const fs::path good = dir_ / "good.replay";
  record("StraightCourse", 0, dir_ / "fail.json", 3, good);
  const std::string bytes = slurp(good);
  ASSERT_GT(bytes.size(), 100u);
  std::string flipped = bytes;
  flipped[bytes.size() / 2] ^= 0x20;
  std::string newer = bytes;
  newer[8] = 99;
  fs::create_directories(dir_ / "folder.replay");
  struct Case {
    const char* name;
    std::string bytes;  // empty with `write` false: the file is not there
    bool write;
    const char* says;
  } cases[] = {
      {"truncated", bytes.substr(0, bytes.size() / 2), true, "damaged or cut short"},
      {"header-only", bytes.substr(0, 12), true, "cut short"},
      {"corrupted", flipped, true, "damaged or cut short"},
      {"foreign", slurp(src("content/examples/input-script.json")), true, "not an Airborne replay"},
      {"empty", "", true, "not an Airborne replay"},
      {"newer-format", newer, true, "from a newer build"},
      {"missing", "", false, "cannot be read"},
      {"folder", "", false, "a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = std::string(c.name) == "folder" ? dir_ / "folder.replay" : dir_ / (std::string(c.name) + ".replay");
    if (c.write) write(file, c.bytes);
    for (const char* mode : {"", " --json", " --window"}) {
      Result r = apptest::runProgram("replay " + file.string() + mode, apptest::Capture::Stderr);
      EXPECT_EQ(r.status, 2) << mode << ": " << r.out;
      EXPECT_NE(r.out.find(c.says), std::string::npos) << mode << ": " << r.out;
      EXPECT_NE(r.out.find(file.string()), std::string::npos) << mode << ": " << r.out;
    }
  }
  for (const char* args : {"replay", "replay a b", "replay x --speed 0", "replay x --bogus", "replay x --speed 2"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(apptest::runProgram(args, apptest::Capture::Stderr).status, 2);
  }
}

// The same input in a window at 30 and at 144 frames a second makes the same recording, byte for
// byte, and that recording replays the same headless and in a window.
class ReplayWindow : public ReplayCommand {};

TEST_F(ReplayWindow, ARecordingIsTheSameAt30And144FramesASecond) {
  std::string prefix;
  if (!windowtest::haveDisplay(prefix)) GTEST_SKIP() << "no display and no xvfb-run";
  write(dir_ / "fly.json", R"({"events": [{"t": 1.0, "keyDown": "Home"}, {"t": 1.1, "keyUp": "Home"},
    {"t": 1.2, "keyDown": "Home"}, {"t": 1.3, "keyUp": "Home"}, {"t": 2.0, "keyDown": "LeftArrow"},
    {"t": 2.5, "mouse": {"x": 400, "y": 240, "button": 0, "down": true}}, {"t": 2.7, "mouse": {"x": 420, "y": 250}},
    {"t": 2.9, "mouse": {"button": 0, "down": false}}, {"t": 3.5, "keyUp": "LeftArrow"}]})");
  std::string files[2];
  const char* rates[2] = {"0.0333333", "0.00694444"};
  for (int i = 0; i < 2; ++i) {
    const fs::path file = dir_ / ("w" + std::to_string(i) + ".replay");
    std::string out;
    const int status = windowtest::run(prefix,
                                       "--scene StraightCourse --level 0 --input " + (dir_ / "fly.json").string() +
                                           " --frame-length " + rates[i] + " --frames 250 --record " + file.string() +
                                           " --data-dir " + (dir_ / ("data" + std::to_string(i))).string(),
                                       out);
    ASSERT_EQ(status, 0) << out;
    files[i] = slurp(file);
    ASSERT_FALSE(files[i].empty()) << out;
    // The level's last run is kept in the data folder as well.
    EXPECT_TRUE(fs::exists(dir_ / ("data" + std::to_string(i)) / "replays" / "StraightCourse-0-last.replay"));
  }
  EXPECT_TRUE(files[0] == files[1]) << "the recordings at 30 and 144 frames a second differ";
  nlohmann::json headless = replay(dir_ / "w0.replay");
  EXPECT_TRUE(headless["replay"]["pathMatches"].get<bool>());
  EXPECT_EQ(headless["replay"]["framesPlayed"], 250);
  std::string out;
  const int status = windowtest::run(prefix, "replay " + (dir_ / "w1.replay").string() + " --window --frame-length 0.0333333 --speed 4 --json --quiet", out);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("\"pathMatches\": true"), std::string::npos) << out;
}

// The fail panel's "Watch the replay" plays the run just failed in the same window, as recorded,
// and then the level starts again.
TEST_F(ReplayWindow, TheFailPanelWatchesTheRunAgain) {
  std::string prefix;
  if (!windowtest::haveDisplay(prefix)) GTEST_SKIP() << "no display and no xvfb-run";
  write(dir_ / "fail.json", R"({"events": [{"t": 6, "press": {"node": "GameManager", "call": "ShowRewardedPanel"}},
    {"t": 7, "press": {"node": "GUI/RewardedPanel/NoButton", "call": "Press"}},
    {"t": 8.5, "press": {"node": "GUI/FailPanel/WatchButton", "call": "Press"}}]})");
  std::string out;
  const int status = windowtest::run(prefix,
                                     "--scene StraightCourse --level 0 --input " + (dir_ / "fail.json").string() +
                                         " --frame-length 0.0333333 --frames 900 --data-dir " + (dir_ / "data").string(),
                                     out);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("replay: watching " + (dir_ / "data" / "replays" / "StraightCourse-0-last.replay").string()), std::string::npos) << out;
  EXPECT_NE(out.find("replay: watched to its end, as recorded"), std::string::npos) << out;
}

}  // namespace
