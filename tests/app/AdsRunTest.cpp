// The ads as `airborne run` plays them: the README's example offer, and a bad settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/app/ProgramRun.h"

// Plays a whole level in a child process and reads the ad counts from the JSON the program prints,
// so the test depends on that report's key names.
TEST(AdsRun, TheExampleOfferIsPaidByThePrimaryNetworksVideo) {
  const std::string dir = apptest::uniqueTempPath("ads-run-data");
  // Clears the folder before the run as well as after it: a failed ASSERT returns early and skips
  // the removal at the end.
  std::filesystem::remove_all(dir);
  apptest::Result r = apptest::runProgram("run --scene Mission --level 0 --seconds 14 --quiet --input " +
                                          std::string(AIRBORNE_SOURCE_DIR) + "/content/examples/extra-time-ad.json --data-dir " + dir);
  // Has to stop the test here, because parsing output that is not JSON throws and would hide the
  // program's own message.
  ASSERT_EQ(r.status, 0) << r.out;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["ads"]["rewardsPaid"], 1);
  EXPECT_EQ(j["houseAds"]["rewardedShown"], 1);
  EXPECT_EQ(j["houseAds"]["videosShown"], 0);  // the video network had nothing
  EXPECT_EQ(j["level"]["rewardedPanel"], false);
  std::filesystem::remove_all(dir);
}

TEST(AdsRun, ABadSettingsFileStopsTheRunWithItsPlace) {
  const std::string path = apptest::uniqueTempPath("ads-bad.json");
  // The unnamed stream closes at the end of this statement, so the file is complete on disk before
  // the program opens it.
  std::ofstream(path) << R"({"fill": {"video": "sometimes"}})";
  apptest::Result r = apptest::runProgram("run --scene Mission --frames 2 --ads " + path, apptest::Capture::Stderr);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find(path + ": /fill/video: unknown ad state \"sometimes\""), std::string::npos) << r.out;
  std::filesystem::remove(path);
}

TEST(AdsRun, TheScreensShowAndHideTheBanners) {
  struct Row {
    const char* scene;
    bool rectangle;  // the medium rectangle is on screen
  };
  const Row rows[] = {
      {"StartMenu", true},  // the start menu holds it
      {"Main", false},      // the mode menu hides it
      {"Mission", false},   // and so does a level's start
  };
  const std::string dir = apptest::uniqueTempPath("ads-banners-data");
  for (const Row& r : rows) {
    // Each scene starts without the data the previous row's run left in the shared folder.
    std::filesystem::remove_all(dir);
    apptest::Result run =
        apptest::runProgram("run --frames 30 --quiet --scene " + std::string(r.scene) + " --data-dir " + dir);
    ASSERT_EQ(run.status, 0) << run.out;
    auto j = nlohmann::json::parse(run.out);
    // Both start as false, so a banner absent from the report counts as hidden: that fails the
    // check on the main one, but satisfies a row expecting no rectangle.
    bool main = false, rectangle = false;
    for (const auto& b : j["houseAds"]["banners"]) {
      if (b["unit"] == "house-banner-main") main = b["shown"].get<bool>();
      if (b["unit"] == "house-banner-rectangle") rectangle = b["shown"].get<bool>();
    }
    EXPECT_TRUE(main) << r.scene;
    EXPECT_EQ(rectangle, r.rectangle) << r.scene;
    EXPECT_EQ(j["ads"]["isShowingRectangle"], r.rectangle) << r.scene;
  }
  std::filesystem::remove_all(dir);
}
