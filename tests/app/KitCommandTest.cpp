// `airborne kit ...` as a user runs it: exit codes, the text and the JSON report.
#include <gtest/gtest.h>

#include "tests/app/ProgramRun.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace {
using apptest::Result;
// Stderr is merged into `out`, so one string holds both the refusals and the reports, and each
// test can search it without knowing which stream a message took.
Result run(const std::string& args) { return apptest::runProgram(args, apptest::Capture::Both); }

const std::string kTrainer = std::string(AIRBORNE_SOURCE_DIR) + "/content/aircraft/Trainer.json";
}  // namespace

TEST(KitCommand, UsageErrorsAndBadFiles) {
  EXPECT_EQ(run("kit").status, 2);
  EXPECT_EQ(run("kit frobnicate").status, 2);
  EXPECT_EQ(run("kit inspect").status, 2);
  EXPECT_EQ(run("kit inspect a.json b.json").status, 2);
  EXPECT_EQ(run("kit inspect --bogus " + kTrainer).status, 2);
  Result missing = run("kit inspect /no/such/plane.json");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.out.find("no such file"), std::string::npos);
  // The file exists but is not JSON, so this gets past the missing-file check; the message must
  // still name the file.
  Result notJson = run("kit inspect " + std::string(AIRBORNE_SOURCE_DIR) + "/CMakeLists.txt");
  EXPECT_EQ(notJson.status, 2);
  EXPECT_NE(notJson.out.find("CMakeLists.txt"), std::string::npos);
  // A scene is refused for what it lacks, a GAircraft, and not for its path or its syntax.
  Result noAircraft = run("kit inspect " + std::string(AIRBORNE_SOURCE_DIR) + "/content/scenes/Demo.json");
  EXPECT_EQ(noAircraft.status, 2);
  EXPECT_NE(noAircraft.out.find("no GAircraft"), std::string::npos);
}

TEST(KitCommand, InspectPrintsTextAndJson) {
  Result text = run("kit inspect " + kTrainer);
  ASSERT_EQ(text.status, 0) << text.out;
  // This count and the 11 surfaces, 7 pivots and 1 drive below belong to Trainer.json; a change to
  // that sample's nodes has to be matched here and in the JSON check of 7 pivots.
  EXPECT_NE(text.out.find("labeled_surfaces: 11"), std::string::npos);
  EXPECT_NE(text.out.find("/Trainer/WingL_surface_id:wingl_"), std::string::npos);
  EXPECT_NE(text.out.find("GAircraft: found 11 surfaces, 7 pivots and 1 drives."), std::string::npos);
  EXPECT_NE(text.out.find("unread tokens: 0"), std::string::npos);

  Result js = run("kit inspect --json " + kTrainer);
  ASSERT_EQ(js.status, 0);
  // The whole output is parsed with stderr mixed in, so a single extra line on either stream makes
  // the parse throw and fails the test.
  auto j = nlohmann::json::parse(js.out);
  EXPECT_EQ(j["lists"]["labeled_surfacepivots"]["count"], 7);
  EXPECT_EQ(j["centerOfMass"].size(), 3u);
  EXPECT_EQ(j["inertiaTensor"].size(), 3u);
  EXPECT_TRUE(j["unread"].empty());
}

TEST(KitCommand, InspectNamesEachMistakeWithItsNodePath) {
  const auto file = std::filesystem::temp_directory_path() / "kit_command_mistakes.json";
  {
    std::ofstream f(file);
    // Two node names are malformed and the root has no Rigidbody, yet the expected exit code is 0:
    // inspect reports such mistakes and does not refuse the file.
    f << R"({"root": {"name": "P", "components": [{"class": "GAircraft"}], "children": [
      {"name": "w_surface_exponent:x_"}, {"name": "t_trail_surfaceId:wing"}]}})";
  }
  Result text = run("kit inspect " + file.string());
  // Removed before the first ASSERT, which would leave the test early and the file behind.
  std::filesystem::remove(file);
  ASSERT_EQ(text.status, 0) << text.out;
  EXPECT_NE(text.out.find("/P/t_trail_surfaceId:wing  _surfaceId:wing (parameter): no closing underscore"),
            std::string::npos) << text.out;
  EXPECT_NE(text.out.find("/P/w_surface_exponent:x_: _exponent:x_: not a number"), std::string::npos);
  EXPECT_NE(text.out.find("/P: the GAircraft's node has no Rigidbody"), std::string::npos);

  Result folder = run("kit inspect " + std::string(AIRBORNE_SOURCE_DIR) + "/content");
  EXPECT_EQ(folder.status, 2);
  EXPECT_NE(folder.out.find("a folder, not an aircraft file"), std::string::npos);
}

TEST(KitCommand, CountsBeyondWhatTheKitCanUseAreRefused) {
  struct Row {
    const char* field;
    long long value;
    const char* bounds;
  };
  // The values -1 and 65 sit one step outside their ranges; the two large ones still fit a 32-bit
  // int, so it is the range that must stop them.
  const Row rows[] = {
      {"vibratorCount", 10000000, "from 0 to 256"},
      {"vibratorCount", -1, "from 0 to 256"},
      {"vibrator2_subvibratorCount", 2000000000, "from 0 to 64"},
      {"vibratorDefault_subvibratorCount", 65, "from 0 to 64"},
  };
  const std::string file = apptest::uniqueTempPath("kit_counts.json");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.field);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program reads it, and each row overwrites the last. GAircraft is the second component, hence
    // index 1 in the expected path.
    std::ofstream(file) << R"({"root": {"name": "P", "components": [{"class": "Rigidbody"}, {"class": "GAircraft", ")"
                        << r.field << "\": " << r.value << "}]}}";
    for (const char* command : {"kit inspect ", "kit fly --seconds 1 "}) {
      Result res = run(command + file);
      EXPECT_EQ(res.status, 2) << command << res.out;
      // For the second row the text is "/root/components/1/vibratorCount: field vibratorCount is a
      // whole number from 0 to 256, found -1".
      EXPECT_NE(res.out.find("/root/components/1/" + std::string(r.field) + ": field " + r.field +
                             " is a whole number " + r.bounds + ", found " + std::to_string(r.value)),
                std::string::npos)
          << res.out;
    }
  }
  std::filesystem::remove(file);
}
