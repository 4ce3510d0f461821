// `airborne kit fly`: the table, the picture and the answers to bad command lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/KitFlyCommand.h"

namespace fs = std::filesystem;

namespace {
std::string glider() { return (fs::path(AIRBORNE_SOURCE_DIR) / "content/aircraft/Glider.json").string(); }

struct FlyRun {
  int code;
  std::string out, err;
};
FlyRun fly(const app::Args& args) {
  std::ostringstream out, err;
  const int code = app::kitFlyCommand(args, out, err);
  return {code, out.str(), err.str()};
}
std::string read(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
}  // namespace

TEST(KitFly, WritesOneRowPerStepAndAPicture) {
  const fs::path dir = fs::temp_directory_path() / "airborne_kit_fly_test";
  fs::create_directories(dir);
  const fs::path csv = dir / "flight.csv", svg = dir / "flight.svg";
  const FlyRun r = fly({glider(), "--seconds", "2", "--speed", "30", "--altitude", "50", "--wind", "0,0,-3", "--csv",
                     csv.string(), "--plot", svg.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("11 surfaces), 100 steps"), std::string::npos) << r.out;

  std::istringstream table(read(csv));
  std::string line;
  std::getline(table, line);
  EXPECT_EQ(line, "time,x,y,z,vx,vy,vz,pitch,heading,roll,speed,stall,lift,drag");
  int rows = 0;
  std::string first;
  while (std::getline(table, line)) {
    if (rows == 0) first = line;
    ++rows;
  }
  EXPECT_EQ(rows, 100) << "2 s of 0.02 s steps";
  EXPECT_EQ(first.rfind("0.02,", 0), 0u) << first;
  EXPECT_NE(read(svg).find("</svg>"), std::string::npos);
  fs::remove_all(dir);
}

TEST(KitFly, BadCommandLinesGetAClearMessage) {
  struct Row {
    const char* what;
    app::Args args;
    int code;
    const char* message;
  };
  const Row rows[] = {
      {"no file", {"--seconds", "3"}, 2, "which aircraft file?"},
      {"no seconds", {glider()}, 2, "--seconds is required"},
      {"bad seconds", {glider(), "--seconds", "soon"}, 2, "--seconds"},
      {"bad wind", {glider(), "--seconds", "1", "--wind", "1,2"}, 2, "--wind needs three numbers"},
      {"two files", {glider(), glider(), "--seconds", "1"}, 2, "one aircraft file only"},
      {"missing file", {"/nonexistent/plane.json", "--seconds", "1"}, 2, "plane.json"},  // as kit inspect
      {"unwritable csv", {glider(), "--seconds", "1", "--csv", "/nonexistent/dir/x.csv"}, 1, "cannot write"},
  };
  for (const Row& row : rows) {
    const FlyRun r = fly(row.args);
    EXPECT_EQ(r.code, row.code) << row.what << ": " << r.err;
    EXPECT_NE(r.err.find(row.message), std::string::npos) << row.what << ": " << r.err;
  }
}

TEST(KitFly, AnAircraftWithoutCollidersGetsANote) {
  const fs::path file = fs::temp_directory_path() / "airborne_kit_fly_bare.json";
  std::ofstream(file) << R"({"root": {"name": "Bare", "components": [{"class": "Rigidbody", "mass": 50},
      {"class": "GAircraft", "globalDebugNodes": false}],
      "children": [{"name": "wing_surface_", "transform": {"scale": [6, 0.1, 1]}}]}})";
  const FlyRun r = fly({file.string(), "--seconds", "1"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("no collider"), std::string::npos) << r.out;
  EXPECT_EQ(fly({glider(), "--seconds", "1"}).out.find("no collider"), std::string::npos);
  fs::remove(file);
}

// The numbers that used to fly to "-nan m/s" with exit 0: each is brought into range when read.
TEST(KitFly, NumbersThatWouldOverflowAreBoundedAndTheFlightStaysFinite) {
  nlohmann::json plane = nlohmann::json::parse(read(glider()));
  for (auto& c : plane["root"]["components"]) {
    if (c["class"] == "Rigidbody") c["mass"] = 1e-45;
    if (c["class"] == "GAircraft") {
      c["globalSimulationScale"] = -3;
      c["kineticsDragFilter"] = 7;
      c["kineticsLiftFilter"] = -2;
    }
  }
  plane["root"]["children"].push_back({{"name", "far_center_"}, {"transform", {{"position", {1e30, 0, 0}}}}});
  const fs::path file = fs::temp_directory_path() / "airborne_kit_fly_bounds.json";
  std::ofstream(file) << plane.dump();
  const FlyRun r = fly({file.string(), "--seconds", "5"});
  fs::remove(file);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("nan"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("inf"), std::string::npos) << r.out;
}
