// The local analytics sink: one JSON line per event in the data folder, nothing when off.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/platform/Analytics.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Engine.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Analytics and Log keep their state in statics that outlive a test, so the fixture resets
// Analytics on both sides of each one and turns the log's echo back on at the end.
class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Analytics::reset();
    Log::clear();
    Log::setEcho(false);
    // The path is only named here, not created, because some tests check that nothing brings the
    // folder into being. The process id and test name keep parallel runs apart.
    dir_ = fs::temp_directory_path() / ("airborne-analytics-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override {
    Analytics::reset();
    fs::remove_all(dir_);
    Log::setEcho(true);
  }
  std::vector<nlohmann::json> lines() const {
    std::vector<nlohmann::json> out;
    // A missing file leaves the stream failed, so the result is an empty vector. A line that is
    // not complete JSON makes parse throw, which fails the test.
    std::ifstream in(dir_ / Analytics::kFileName);
    for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
    return out;
  }
  fs::path dir_;
};

}  // namespace

TEST_F(AnalyticsTest, WritesOneLinePerEventWithItsTime) {
  Engine engine;
  Analytics::configure({.enabled = true, .folder = (dir_ / "sub").string()});
  dir_ /= "sub";  // the folder is made on the first event
  // Event time is the sum of frame steps: 3 x 0.5 = 1.5 s at frame 3, then 0.25 more gives 1.75.
  // These fractions are exact in binary.
  for (int i = 0; i < 3; ++i) engine.runFrame(0.5f);
  EXPECT_TRUE(Analytics::customEvent("GamePause"));
  engine.runFrame(0.25f);
  EXPECT_TRUE(Analytics::customEvent("Level \"Replay\"\n"));  // quotes and newlines stay inside one line

  const auto got = lines();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]["event"], "GamePause");
  EXPECT_DOUBLE_EQ(got[0]["time"].get<double>(), 1.5);
  EXPECT_EQ(got[0]["frame"], 3);
  EXPECT_FALSE(got[0].contains("utc"));
  EXPECT_EQ(got[1]["event"], "Level \"Replay\"\n");
  EXPECT_DOUBLE_EQ(got[1]["time"].get<double>(), 1.75);
  EXPECT_EQ(Analytics::count("GamePause"), 1u);
}

TEST_F(AnalyticsTest, AppendsToAnExistingFileAndAddsWallClockOnRequest) {
  // An ofstream creates a file but no folders. The temporary stream below closes at the end of its
  // statement, so the earlier line is on disk before the sink appends.
  fs::create_directories(dir_);
  { std::ofstream(dir_ / Analytics::kFileName) << R"({"event":"earlier","time":0,"frame":0})" << '\n'; }
  Analytics::configure({.enabled = true, .folder = dir_.string(), .wallClock = true});
  Analytics::customEvent("Start Game");
  const auto got = lines();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]["event"], "earlier");
  EXPECT_EQ(got[1]["event"], "Start Game");
  EXPECT_EQ(got[1]["utc"].get<std::string>().size(), 20u);  // 2026-01-01T00:00:00Z
}

TEST_F(AnalyticsTest, OffOrNamelessEventsLeaveNoTrace) {
  Analytics::configure({.enabled = false, .folder = dir_.string()});
  EXPECT_FALSE(Analytics::customEvent("GamePause"));
  // Enabled again, so the refusal that follows can only come from the empty name.
  Analytics::configure({.enabled = true, .folder = dir_.string()});
  EXPECT_FALSE(Analytics::customEvent(""));
  EXPECT_FALSE(fs::exists(dir_));
  EXPECT_TRUE(Analytics::recent().empty());
}

TEST_F(AnalyticsTest, WithoutAFolderEventsStayInMemoryBounded) {
  // Five events past the limit push out the oldest five, e0 to e4, which leaves e5 at the front.
  for (std::size_t i = 0; i < Analytics::kMemoryEvents + 5; ++i) Analytics::customEvent("e" + std::to_string(i));
  EXPECT_EQ(Analytics::filePath(), "");
  ASSERT_EQ(Analytics::recent().size(), Analytics::kMemoryEvents);
  EXPECT_EQ(Analytics::recent().front().name, "e5");
}

TEST_F(AnalyticsTest, AnUnwritableFolderWarnsOnceAndKeepsEventsInMemory) {
  fs::create_directories(dir_.parent_path());
  { std::ofstream(dir_) << "a file where the folder should be"; }
  Analytics::configure({.enabled = true, .folder = dir_.string()});
  // The result is true although nothing reaches the disk: the event was accepted and counted.
  EXPECT_TRUE(Analytics::customEvent("GamePause"));
  EXPECT_TRUE(Analytics::customEvent("GamePause"));
  EXPECT_EQ(Analytics::count("GamePause"), 2u);
  std::size_t warnings = 0;
  for (const LogLine& l : Log::lines())
    if (l.text.find("analytics: cannot write") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1u);
}

TEST_F(AnalyticsTest, FollowsThePreferenceStoresFolderUntilConfigured) {
  Analytics::customEvent("before the store opens");
  Prefs::setDataDir(dir_);
  ASSERT_TRUE(Prefs::open());
  Analytics::customEvent("GamePause");
  Prefs::reset();
  // The event sent before the store had a folder is not written afterwards, so the file holds one
  // line.
  const auto got = lines();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["event"], "GamePause");
}

TEST_F(AnalyticsTest, TheEnvironmentSwitchesItOff) {
  struct Row {
    const char* value;
    bool enabled;
  };
  for (const Row& r : {Row{"off", false}, Row{"0", false}, Row{"false", false}, Row{"on", true}, Row{"1", true}}) {
    ::setenv("AIRBORNE_ANALYTICS", r.value, 1);
    // The variable is read again on reset, so each row needs one after setenv.
    Analytics::reset();
    EXPECT_EQ(Analytics::settings().enabled, r.enabled) << r.value;
  }
  ::unsetenv("AIRBORNE_ANALYTICS");
  // With the variable gone, reset restores the enabled default, and later tests do not inherit the
  // last row.
  Analytics::reset();
  EXPECT_TRUE(Analytics::settings().enabled);
}
