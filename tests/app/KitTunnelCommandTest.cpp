// `airborne kit tunnel`: the table, the files it writes and the answers to bad command lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/KitTunnelCommand.h"
#include "KitCommandRun.h"
#include "ProgramRun.h"

namespace fs = std::filesystem;

namespace {
std::string glider() { return apptest::sampleAircraft("Glider"); }
// As in the flight tests, the command runs in-process with separate streams; only the command
// function differs.
apptest::CommandRun tunnel(const app::Args& args) { return apptest::runKitCommand(&app::kitTunnelCommand, args); }
using apptest::readFile;
}  // namespace

TEST(KitTunnel, PrintsTheFiguresAndWritesTheTableAndThePicture) {
  // The process id in the name keeps parallel runs from writing into, or removing, each other's
  // folder.
  const fs::path dir = apptest::uniqueTempPath("kit_tunnel");
  fs::create_directories(dir);
  const fs::path csv = dir / "polar.csv", svg = dir / "polar.svg";
  // Both ends of a range count: -4 to 12 by 2 gives 9 angles, -5 to 5 by 5 gives 3, and 9 times 3
  // makes the 27 points. No --speed is given, so the 25 m/s expected below is the command's
  // default.
  const apptest::CommandRun r = tunnel({glider(), "--alpha", "-4:12:2", "--beta", "-5:5:5", "--controls", "elevator=0.55",
                              "--csv", csv.string(), "--plot", svg.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* part : {"aircraft Glider (11 surfaces), 27 points at 25 m/s", "held controls: elevator 0.55",
                           "neutral point", "static margin", "trim at the held controls", "level flight at 25 m/s"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;

  std::istringstream table(readFile(csv));
  std::string line;
  std::getline(table, line);
  // Compared in full, unlike the flight table's header, because these columns do not depend on the
  // aircraft's parts.
  EXPECT_EQ(line, "alpha,beta,lift,drag,side,CL,CD,CY,Cl,Cm,Cn,LD,stall");
  int rows = 0;
  while (std::getline(table, line)) ++rows;
  // The header line is already read, so only data rows are counted.
  EXPECT_EQ(rows, 27) << "9 angles of attack at 3 sideslips";
  const std::string picture = readFile(svg);
  for (const char* part : {"Lift curve", "Drag polar", "Pitching moment", "</svg>"})
    EXPECT_NE(picture.find(part), std::string::npos) << part;
  fs::remove_all(dir);
}

TEST(KitTunnel, JsonHoldsThePointsAndTheFigures) {
  // The range gives 0, 5 and 10 degrees at a single sideslip, hence three points with 5 in the
  // middle. With --json all of stdout must be one JSON document, as it is parsed whole.
  const apptest::CommandRun r = tunnel({glider(), "--alpha", "0:10:5", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["points"].size(), 3u);
  EXPECT_EQ(j["points"][1]["alpha"], 5.0);
  EXPECT_TRUE(j["figures"]["trim"].is_object());
  // The static margin has to be a number here; a null in its place fails.
  EXPECT_TRUE(j["figures"]["neutralPoint"]["staticMargin"].is_number());
  EXPECT_GT(j["reference"]["area"].get<double>(), 10.0);
}

TEST(KitTunnel, BadCommandLinesGetAClearMessage) {
  struct Row {
    const char* what;
    app::Args args;
    int code;
    const char* message;
  };
  // "0:10" is refused for its lacking step, while the single value "0" in the last row is
  // accepted: that run gets as far as writing the table and ends with 1, not 2. "canard=0.2" is
  // well formed, so it is the channel name that must be refused.
  const Row rows[] = {
      {"no file", {}, 2, "which aircraft file?"},
      {"two files", {glider(), glider()}, 2, "one aircraft file only"},
      {"bad alpha", {glider(), "--alpha", "0:10"}, 2, "--alpha needs FROM:TO:STEP"},
      {"bad beta", {glider(), "--beta", "wide"}, 2, "--beta needs FROM:TO:STEP"},
      {"bad controls", {glider(), "--controls", "elevator"}, 2, "--controls needs NAME=VALUE"},
      {"unknown channel", {glider(), "--controls", "canard=0.2"}, 2, "no control channel \"canard\""},
      {"bad speed", {glider(), "--speed", "-3"}, 2, "--speed"},
      {"unknown option", {glider(), "--mach", "0.3"}, 2, "unknown option --mach"},
      {"missing file", {"/nonexistent/plane.json"}, 2, "plane.json"},
      {"unwritable csv", {glider(), "--alpha", "0", "--csv", "/nonexistent/dir/x.csv"}, 1, "cannot write"},
  };
  for (const Row& row : rows) {
    const apptest::CommandRun r = tunnel(row.args);
    EXPECT_EQ(r.code, row.code) << row.what << ": " << r.err;
    EXPECT_NE(r.err.find(row.message), std::string::npos) << row.what << ": " << r.err;
  }
}
