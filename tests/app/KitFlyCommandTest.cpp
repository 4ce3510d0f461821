// `airborne kit fly`: the table, the picture and the answers to bad command lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/KitFlyCommand.h"
#include "KitCommandRun.h"

namespace fs = std::filesystem;

namespace {
std::string glider() { return apptest::sampleAircraft("Glider"); }
// Runs inside the test process and keeps the streams apart: refusals are looked for in `err`, the
// summary and its notes in `out`.
apptest::CommandRun fly(const app::Args& args) { return apptest::runKitCommand(&app::kitFlyCommand, args); }
using apptest::readFile;
}  // namespace

TEST(KitFly, WritesOneRowPerStepAndAPicture) {
  const fs::path dir = fs::temp_directory_path() / "airborne_kit_fly_test";
  fs::create_directories(dir);
  const fs::path csv = dir / "flight.csv", svg = dir / "flight.svg";
  const apptest::CommandRun r = fly({glider(), "--seconds", "2", "--speed", "30", "--altitude", "50", "--wind", "0,0,-3", "--csv",
                     csv.string(), "--plot", svg.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  // 2 s at 0.02 s a step makes 100 steps.
  EXPECT_NE(r.out.find("11 surfaces), 100 steps"), std::string::npos) << r.out;

  std::istringstream table(readFile(csv));
  std::string line;
  std::getline(table, line);
  // rfind with position 0 is a starts-with test; the header may go on with further pivots after
  // AileronL. The column order matters beyond this test, as the input script test below reads
  // cells by their index.
  EXPECT_EQ(line.rfind("time,x,y,z,vx,vy,vz,pitch,heading,roll,speed,stall,lift,drag,elevator,ailerons,rudder,"
                       "throttle,gears,flaps,brakes,trails,pivot AileronL,",
                       0),
            0u)
      << line;
  int rows = 0;
  std::string first;
  while (std::getline(table, line)) {
    if (rows == 0) first = line;
    ++rows;
  }
  EXPECT_EQ(rows, 100) << "2 s of 0.02 s steps";
  // The first row carries the time after one step, so there is no row for time 0 and the hundredth
  // is at 2 s.
  EXPECT_EQ(first.rfind("0.02,", 0), 0u) << first;
  EXPECT_NE(readFile(svg).find("</svg>"), std::string::npos);
  fs::remove_all(dir);
}

// Exit code 2 stands for a command line or an input file that cannot be used, 1 for an output that
// cannot be written; the unwritable csv is the one row with 1.
TEST(KitFly, BadCommandLinesGetAClearMessage) {
  struct Row {
    const char* what;
    app::Args args;
    int code;
    const char* message;
  };
  // The arguments start after the words `kit fly`, and each message is only a part of the expected
  // text, so the wording around it may change freely.
  const Row rows[] = {
      {"no file", {"--seconds", "3"}, 2, "which aircraft file?"},
      {"no seconds", {glider()}, 2, "--seconds is required"},
      {"bad seconds", {glider(), "--seconds", "soon"}, 2, "--seconds"},
      {"bad wind", {glider(), "--seconds", "1", "--wind", "1,2"}, 2, "--wind needs three numbers"},
      {"two files", {glider(), glider(), "--seconds", "1"}, 2, "one aircraft file only"},
      {"missing file", {"/nonexistent/plane.json", "--seconds", "1"}, 2, "plane.json"},  // as kit inspect
      {"unwritable csv", {glider(), "--seconds", "1", "--csv", "/nonexistent/dir/x.csv"}, 1, "cannot write"},
      {"missing script", {glider(), "--seconds", "1", "--input", "/nonexistent/in.json"}, 2, "in.json"},
      {"unknown scheme", {glider(), "--seconds", "1", "--controller", "autopilot"}, 2, "no control scheme \"autopilot\""},
      {"bad target", {glider(), "--seconds", "1", "--target", "north"}, 2, "--target needs three numbers"},
  };
  for (const Row& row : rows) {
    // The checks in this loop are EXPECTs, so one failing row does not hide the rows after it.
    const apptest::CommandRun r = fly(row.args);
    EXPECT_EQ(r.code, row.code) << row.what << ": " << r.err;
    EXPECT_NE(r.err.find(row.message), std::string::npos) << row.what << ": " << r.err;
  }
}

TEST(KitFly, AnAircraftWithoutCollidersGetsANote) {
  const fs::path file = fs::temp_directory_path() / "airborne_kit_fly_bare.json";
  // The smallest aircraft this test needs: a Rigidbody, a GAircraft and one surface made by its
  // node name. No component is a collider, and the flight must still end with 0.
  std::ofstream(file) << R"({"root": {"name": "Bare", "components": [{"class": "Rigidbody", "mass": 50},
      {"class": "GAircraft", "globalDebugNodes": false}],
      "children": [{"name": "wing_surface_", "transform": {"scale": [6, 0.1, 1]}}]}})";
  const apptest::CommandRun r = fly({file.string(), "--seconds", "1"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("no collider"), std::string::npos) << r.out;
  // The counterpart: the glider must not get the note, or the check above would prove little.
  EXPECT_EQ(fly({glider(), "--seconds", "1"}).out.find("no collider"), std::string::npos);
  fs::remove(file);
}

// The numbers that used to fly to "-nan m/s" with exit 0: each is brought into range when read.
TEST(KitFly, NumbersThatWouldOverflowAreBoundedAndTheFlightStaysFinite) {
  // Starts from the sample and spoils single values, so that the rest of the aircraft stays one
  // that flies.
  nlohmann::json plane = nlohmann::json::parse(readFile(glider()));
  for (auto& c : plane["root"]["components"]) {
    // As a float this is about 1.4e-45, the smallest above zero. Dividing a force of 1 N by it
    // gives about 7e44, far beyond the float limit of about 3.4e38.
    if (c["class"] == "Rigidbody") c["mass"] = 1e-45;
    if (c["class"] == "GAircraft") {
      c["globalSimulationScale"] = -3;
      c["kineticsDragFilter"] = 7;
      c["kineticsLiftFilter"] = -2;
    }
  }
  // A braced pair that starts with a string becomes an object member, so this appends one child
  // object with a name and a transform. The square of 1e30 is 1e60, which a float cannot hold
  // either.
  plane["root"]["children"].push_back({{"name", "far_center_"}, {"transform", {{"position", {1e30, 0, 0}}}}});
  const fs::path file = fs::temp_directory_path() / "airborne_kit_fly_bounds.json";
  std::ofstream(file) << plane.dump();
  const apptest::CommandRun r = fly({file.string(), "--seconds", "5"});
  fs::remove(file);
  EXPECT_EQ(r.code, 0) << r.err;
  // A plain search of the whole output: an ordinary word with "nan" or "inf" in it, added to the
  // summary, would fail these two checks as well.
  EXPECT_EQ(r.out.find("nan"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("inf"), std::string::npos) << r.out;
}

TEST(KitFly, AnInputScriptAndAControlSchemeFlyTheAircraft) {
  const fs::path dir = fs::temp_directory_path() / "airborne_kit_fly_input";
  fs::create_directories(dir);
  const fs::path script = dir / "roll.json", csv = dir / "roll.csv";
  // The axis is held from 1 s until 3 s, the end of the flight, so at 2.9 s the input has been on
  // for 1.9 s.
  std::ofstream(script) << R"({"events": [{"t": 1, "axis": {"Horizontal": 1.0}}, {"t": 3, "axis": {"Horizontal": 0}}]})";
  const apptest::CommandRun r = fly({glider(), "--seconds", "3", "--altitude", "300", "--input", script.string(), "--controller",
                        "bypass", "--csv", csv.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("control scheme bypass"), std::string::npos) << r.out;
  // At 2.9 s: the aileron channel full right, the left aileron's pivot at its -20 degrees, and
  // the glider banked to the right (a negative roll) by more than 20 degrees.
  std::istringstream table(readFile(csv));
  std::string line, row;
  std::getline(table, line);
  // The comma in the prefix makes the match cover the whole time cell, printed with two decimals.
  // At 0.02 s a step this is row 145 of 150.
  while (std::getline(table, line))
    if (line.rfind("2.90,", 0) == 0) row = line;
  // If the time format or the step length changed, no row would match; stopping here keeps the
  // cell parsing below from running on an empty text.
  ASSERT_FALSE(row.empty());
  std::vector<float> v;
  std::stringstream cells(row);
  // stof throws on a cell that does not start with a number, so every cell of this row has to be
  // numeric.
  for (std::string c; std::getline(cells, c, ',');) v.push_back(std::stof(c));
  // Guards the fixed indexes below. Counted from 0 in the header, roll is 9, ailerons 15 and the
  // first pivot, AileronL, 22.
  ASSERT_GE(v.size(), 24u);
  EXPECT_GT(v[15], 0.99f) << "ailerons";
  EXPECT_NEAR(v[22], -20.0f, 0.5f) << "pivot AileronL";
  EXPECT_LT(v[9], -20.0f) << "roll";
  fs::remove_all(dir);
}

TEST(KitFly, ACrashAndItsCrashBrakeShowInTheSummary) {
  // A free fall from 40 m takes about 2.9 s without air drag, so 6 s leave time for the impact and
  // for the wheels to hold afterwards.
  const apptest::CommandRun r =
      fly({apptest::sampleAircraft("Trainer"), "--seconds", "6", "--altitude", "40", "--speed", "0"});  // dropped flat
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("crashed at "), std::string::npos) << r.out;
  // The wheel count and the brake force come from the Trainer sample and change with it.
  EXPECT_NE(r.out.find("3 wheels hold the crash brake (100000 N"), std::string::npos) << r.out;
  EXPECT_EQ(fly({glider(), "--seconds", "1"}).out.find("crashed"), std::string::npos);
}
