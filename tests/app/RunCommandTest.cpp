// The program as a user runs it: the real binary, its exit codes and its report.
#include <gtest/gtest.h>

#include "tests/app/ProgramRun.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace {
using apptest::Result;
// Each test builds a command line, runs it through this wrapper, which captures standard output,
// and checks the exit status and often the JSON report parsed from that output. Where a run must
// be repeatable, two whole reports are compared as text. Tests that need an input script or a data
// folder make them at temporary paths, clear what may be left there first where a stored value
// could change the report, and remove them at the end.
Result run(const std::string& args) { return apptest::runProgram(args, apptest::Capture::Stdout); }
}  // namespace

TEST(RunCommand, HelpVersionAndUsageErrors) {
  EXPECT_EQ(run("--help").status, 0);
  EXPECT_NE(run("--help").out.find("airborne run"), std::string::npos);
  EXPECT_EQ(run("--version").status, 0);
  EXPECT_EQ(run("run --bogus").status, 2);
  EXPECT_EQ(run("run --frames").status, 2);
  EXPECT_EQ(run("run --frames many").status, 2);
  EXPECT_EQ(run("frobnicate").status, 2);
  EXPECT_EQ(run("run --scene NoSuchScene --frames 1").status, 2);
}

TEST(RunCommand, HeadlessReportOfTheDemoScene) {
  // 30 frames of 0.02 s make 0.6 s of game time, and the 30 physics steps expected below mean one
  // step to a frame at this length.
  Result r = run("run --scene Demo --frames 30 --frame-length 0.02");
  ASSERT_EQ(r.status, 0) << r.out;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["scene"], "Demo");
  EXPECT_EQ(j["frames"], 30);
  EXPECT_EQ(j["physicsSteps"], 30);
  EXPECT_NEAR(j["gameTime"].get<double>(), 0.6, 1e-5);
  EXPECT_EQ(j["stopReason"], "frames");
  EXPECT_TRUE(j.contains("logLines"));

  // The same scene bounded by time instead of by a count: 1 s at 0.02 s a frame is 50 frames, and
  // the stop reason changes with the bound.
  Result s = run("run --scene Demo --seconds 1 --frame-length 0.02");
  ASSERT_EQ(s.status, 0);
  auto k = nlohmann::json::parse(s.out);
  EXPECT_EQ(k["stopReason"], "seconds");
  EXPECT_EQ(k["frames"], 50);
  // Same inputs, same result.
  EXPECT_EQ(run("run --scene Demo --seconds 1 --frame-length 0.02").out, s.out);
}

TEST(RunCommand, InputScriptFaultsStopTheRun) {
  std::string path = apptest::uniqueTempPath("run-input.json");
  struct Case {
    const char* text;
    int status;
  };
  // The second script is sound JSON with a misspelt key, so it shows that key names are checked as
  // well as syntax; the lone brace fails already in the parsing.
  for (Case c : {Case{R"({"events":[{"t":0.1,"keyDown":"Space"}]})", 0},
                 Case{R"({"events":[{"t":0.1,"keyDown":"Spcae"}]})", 2}, Case{"{", 2}}) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(c.text, f);
    // Closing flushes the text to disk, so it must come before the program opens the script.
    std::fclose(f);
    Result r = run("run --scene Demo --frames 10 --input " + path);
    EXPECT_EQ(r.status, c.status) << c.text;
    if (c.status == 0) {
      // The event at 0.1 s has to fall within the ten frames of the run to be counted here.
      EXPECT_EQ(nlohmann::json::parse(r.out)["input"]["eventsApplied"], 1);
    }
  }
  EXPECT_EQ(run("run --scene Demo --frames 1 --input /nonexistent.json").status, 2);
  std::remove(path.c_str());
}

TEST(RunCommand, MissionLevelReportWithScriptedTakeOff) {
  std::string dir = apptest::uniqueTempPath("run-mission-data");
  std::filesystem::remove_all(dir);
  std::string path = apptest::uniqueTempPath("run-mission.json");
  std::FILE* f = std::fopen(path.c_str(), "w");
  std::fputs(R"({"events":[{"t":5.2,"keyPress":"Home"},{"t":5.3,"keyPress":"Home"},
                {"t":5.4,"keyPress":"Home"},{"t":5.5,"keyPress":"Home"}]})",
             f);
  std::fclose(f);
  // Both runs of this command share one data folder, so the equal reports also show that nothing
  // the first run stored there changes the second.
  std::string args = "run --scene Mission --level 2 --seconds 22 --quiet --data-dir " + dir + " --input " + path;
  Result r = run(args);
  ASSERT_EQ(r.status, 0) << r.out;
  auto j = nlohmann::json::parse(r.out)["level"];
  EXPECT_EQ(j["gameState"], "Ingame");
  EXPECT_EQ(j["outcome"], "running");
  EXPECT_EQ(j["currentLevel"], 2);
  EXPECT_EQ(j["gameMode"], "MissionMod");
  EXPECT_EQ(j["progress"], 0);
  EXPECT_EQ(j["coins"], 0);
  EXPECT_EQ(j["checkpointsLeft"], 5);
  EXPECT_EQ(j["plane"]["regime"], "runway");  // full ground speed, not yet lifted off
  // One gear for each of the four scripted Home presses.
  EXPECT_EQ(j["plane"]["gearLevel"], 4);
  EXPECT_GT(j["plane"]["position"][2].get<double>(), 120.0);
  EXPECT_FLOAT_EQ(j["plane"]["speed"].get<float>(), 12.0f);
  // The same script gives the same report.
  EXPECT_EQ(run(args).out, r.out);
  EXPECT_EQ(run("run --scene Mission --level x").status, 2);
  EXPECT_EQ(run("run --scene Mission --level 10 --frames 2 --data-dir " + dir).status, 2);  // levels 0 to 9
  // Said before the run, not after days of simulated time.
  EXPECT_EQ(run("run --scene Mission --level 999 --seconds 10000000 --data-dir " + dir).status, 2);
  std::remove(path.c_str());
  std::filesystem::remove_all(dir);
}

TEST(RunCommand, AStoredTextThatIsNotUtf8IsReportedNotThrownOn) {
  std::string dir = apptest::uniqueTempPath("run-bad-text-data");
  std::filesystem::remove_all(dir);
  // The shell expands the printf into the bytes FF and FE, neither of which can occur in UTF-8;
  // each comes back in the report as its own replacement character.
  ASSERT_EQ(run("prefs set GameMode \"$(printf '\\377\\376')\" --data-dir " + dir).status, 0);
  Result r = run("run --scene Mission --frames 3 --quiet --data-dir " + dir);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(nlohmann::json::parse(r.out)["level"]["gameMode"], "\xEF\xBF\xBD\xEF\xBF\xBD");  // two U+FFFD
  std::filesystem::remove_all(dir);
}

// A store write that fails before the run starts (--level stores the mode) is a log line too.
TEST(RunCommand, StoreFailuresBeforeTheRunCountInItsLogLines) {
  std::string dir = apptest::uniqueTempPath("run-no-store");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // A plain file stands where the data path needs a folder, so nothing can be created below it and
  // the store fails without any change of permissions.
  std::FILE* f = std::fopen((dir + "/file").c_str(), "w");
  std::fclose(f);
  const std::string common = "run --scene Mission --frames 2 --quiet --data-dir " + dir + "/file/sub";
  Result plain = run(common);
  Result level = run(common + " --level 0");
  ASSERT_EQ(plain.status, 0) << plain.out;
  ASSERT_EQ(level.status, 0) << level.out;
  const auto lines = nlohmann::json::parse(level.out)["logLines"].get<int>();
  EXPECT_GE(lines, 1);
  // With --level the count must be the same as without it, so the earlier store write neither adds
  // a line nor loses one.
  EXPECT_EQ(lines, nlohmann::json::parse(plain.out)["logLines"].get<int>());
  std::filesystem::remove_all(dir);
}
