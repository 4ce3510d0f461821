// `airborne validate` over copies of the real Mission scene, some broken on purpose: a level
// that can be won is reported won, one that cannot is reported with the cause, and bad level
// data is refused with the file, the node and the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/app/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Most cases copy a scene into a temporary content folder, edit its JSON, have one level validated
// and compare the result and its cause with the expected ones. contentWith writes the folder, and
// validate runs the program on it and then deletes it, so a folder serves a single call. named and
// course return references into the JSON tree, so an edit made through them reaches the scene that
// is written. A node that is not found throws, so an edit cannot silently miss its target. The
// later tests run on the program's own content instead.
json& named(json& nodes, const std::string& name) {
  for (json& n : nodes)
    if (n.value("name", "") == name) return n;
  throw std::runtime_error("no node " + name);
}

/// A content folder with the real prefabs and a mode scene changed by `edit`.
fs::path contentWith(const std::string& tag, const std::function<void(json&)>& edit, const std::string& name = "Mission") {
  const fs::path src = fs::path(AIRBORNE_SOURCE_DIR) / "content";
  const fs::path dir = apptest::uniqueTempPath("validate-" + tag);
  fs::remove_all(dir);
  fs::create_directories(dir / "scenes");
  // The prefabs are linked because no edit touches them; remove_all deletes the link itself and
  // does not follow it, so the source folder stays whole.
  fs::create_directory_symlink(src / "prefabs", dir / "prefabs");
  // The raw string is split to let the scene name in: for Mission the list reads {"scenes":
  // ["Mission"], and it holds no other scene.
  std::ofstream(dir / "build.json") << R"({"scenes": [")" + name + R"("], "layers": {"AirField": 8, "AirField1": 9}})";
  json scene = json::parse(std::ifstream(src / "scenes" / (name + ".json")));
  edit(scene);
  // The temporary stream closes at the end of the statement, so the scene is complete on disk
  // before the path is returned.
  std::ofstream(dir / "scenes" / (name + ".json")) << scene.dump();
  return dir;
}

// The exit code and the first entry of the report's levels; level stays null when the output is
// not a JSON object or lists no level.
struct Verdict {
  int status;
  json level;
};

// Uses up the content folder: it is removed before the verdict is returned, so a second call needs
// a new one from contentWith.
Verdict validate(const fs::path& content, int level, const std::string& scene = "Mission") {
  apptest::Result r = apptest::runProgram("validate --scene " + scene + " --level " + std::to_string(level) +
                                          " --json --content-dir " + content.string());
  Verdict v{r.status, {}};
  // With exceptions off, bad text gives a discarded value that is not an object, so the caller's
  // check of the level fails instead of the parser throwing.
  json j = json::parse(r.out, nullptr, false);
  if (j.is_object() && !j["levels"].empty()) v.level = j["levels"][0];
  fs::remove_all(content);
  return v;
}

// Callers pass the level number, as level i is flown over the node named Course followed by i.
json& course(json& scene, int i) { return named(scene["nodes"], "Course" + std::to_string(i)); }

}  // namespace

TEST(ValidateCommand, WinnableUnwinnableAndBadLevels) {
  struct Row {
    const char* name;
    int level;
    std::function<void(json&)> edit;
    const char* why;  // null: won
  } rows[] = {
      {"as shipped", 0, [](json&) {}, nullptr},
      {"a wall across the course", 0,
       [](json& s) {
         // The node is added to the course of the level under test, and the expected cause names
         // it by its path, so a crash into anything else fails the row.
         course(s, 0)["children"].push_back({{"name", "Blocker"}, {"tag", "wall"},
                                              {"transform", {{"position", {0, 100, 650}}}},
                                              {"components", {{{"class", "BoxCollider"}, {"size", {1000, 220, 10}}}}}});
       },
       "crashed into /Course0/Blocker"},
      // Scenery is solid: a plane no longer flies through a hill or a house in its way.
      {"a hill on the course", 0,
       [](json& s) {
         course(s, 0)["children"].push_back(
             {{"prefab", "prefabs/scenery/Mountain"}, {"name", "Hill"}, {"transform", {{"position", {0, 0, 800}}}}});
       },
       "crashed into /Course0/Hill"},
      {"a giant's house on the course", 0,
       [](json& s) {
         course(s, 0)["children"].push_back({{"prefab", "prefabs/scenery/HouseRed"},
                                             {"name", "House"},
                                             {"transform", {{"position", {0, 0, 650}}, {"scale", {20, 20, 20}}}}});
       },
       "crashed into /Course0/House"},
      {"a clock too short", 0,
       [](json& s) {
         // This relies on the clock being the second component of GameManager. Entry 0 serves
         // level 0, which is left with 0 minutes and 30 seconds.
         json& clock = named(s["nodes"], "GameManager")["components"][1];
         clock["mins"][0] = 0;
         clock["secs"][0] = 30;
       },
       "the clock ran out"},
      {"a ring chain with a loop", 1,
       [](json& s) { named(course(s, 1)["children"], "Ring4")["components"][1]["nextRing"] = "../Ring0"; },
       "Mission.json: /Course1/Ring4: the ring chain loops back to /Course1/Ring0"},
      {"a moving ring with a zero period", 1,
       [](json& s) {
         // Zero is the edge of the allowed range, as the period has to be above it.
         named(course(s, 1)["children"], "Ring2")["components"].push_back({{"class", "RingMover"}, {"period", 0}});
       },
       "Mission.json: /Course1/Ring2: RingMover: the period must be a number above 0"},
      {"a landing chain with no landing zone", 3,
       [](json& s) {
         json& targets = named(named(s["nodes"], "World")["children"], "LandingTargets")["children"];
         // remove_if moves the kept targets forward and erase drops the rest. The nodes are read
         // as const, where a missing key is not inserted, so each target must have a name.
         targets.erase(std::remove_if(targets.begin(), targets.end(), [](const json& n) { return n["name"] == "Landing3"; }),
                       targets.end());
       },
       "no landing zone (tag SpeedLimit) for this level"},
  };
  // Numbers the rows so that each one gets a content folder with its own tag.
  int case_ = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Verdict v = validate(contentWith(std::to_string(case_++), r.edit), r.level);
    // A null level means that no usable report came back, and stopping here keeps the checks below
    // from reading its fields. It ends the whole test, so later rows are not run.
    ASSERT_TRUE(v.level.is_object());
    // A lost flight and refused level data both exit with 1, so only the cause tells them apart;
    // bad usage exits with 2.
    EXPECT_EQ(v.status, r.why ? 1 : 0);
    EXPECT_EQ(v.level["result"], r.why ? "failed" : "won");
    if (r.why) {
      EXPECT_NE(v.level.value("why", "").find(r.why), std::string::npos) << v.level.value("why", "");
    }
  }
}

TEST(ValidateCommand, HazardLevelsAreWonAndTheirFaultsNamed) {
  // The component of a hazard volume, by its node under a course.
  auto zone = [](json& scene, int level, const char* name) -> json& {
    // The hazard is expected as the second component of its node. The lambda's return type is
    // written out as a reference because a deduced one would be a copy, and the edits in the rows
    // would be lost.
    return named(course(scene, level)["children"], name)["components"][1];
  };
  // Each row after the first points one reference of a hazard at a node that lacks what the hazard
  // needs, and the cause has to say what is missing.
  struct Row {
    const char* name;
    const char* scene;
    int level;
    std::function<void(json&)> edit;
    const char* why;  // null: won
  } rows[] = {
      {"a damaged plane lands at once", "PlaneDamage", 0, [](json&) {}, nullptr},
      {"a damage that shows no strip", "PlaneDamage", 0, [&](json& s) { zone(s, 0, "Damage")["EmergenyLanding"] = "../Start"; },
       "damaged, and no landing zone"},
      {"a damage on a camera without its shake", "PlaneDamage", 2,
       [&](json& s) { zone(s, 2, "Damage")["Camera"] = "/LevelRig/plane"; },
       "/Course2/Damage: planeDamage.Camera names /LevelRig/plane, which carries no damageShake"},
      {"turbulence on a camera without its shake", "Strom", 1,
       [&](json& s) { zone(s, 1, "Turbulence2")["Camera"] = "/LevelRig/MainCamera"; },
       "/Course1/Turbulence2: TurbulenceEnable.Camera names /LevelRig/MainCamera, which carries no Turbulence"},
  };
  int case_ = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Verdict v = validate(contentWith("hazard" + std::to_string(case_++), r.edit, r.scene), r.level, r.scene);
    ASSERT_TRUE(v.level.is_object());
    EXPECT_EQ(v.level["result"], r.why ? "failed" : "won");
    if (r.why) {
      EXPECT_NE(v.level.value("why", "").find(r.why), std::string::npos) << v.level.value("why", "");
    }
  }
}

TEST(ValidateCommand, ShowsTheFeelOfTheFlightAndRefusesBadUsage) {
  apptest::Result r = apptest::runProgram("validate --scene TestFligh --level 3 --json");
  ASSERT_EQ(r.status, 0) << r.out;
  json level = json::parse(r.out)["levels"][0];
  // An arcade plane: a quarter turn in about three seconds, a climb and a dive a thumb can hold.
  EXPECT_NEAR(level["turnRate"].get<double>(), 30.0, 3.0);
  EXPECT_GT(level["climb"].get<double>(), 12.0);
  EXPECT_LT(level["climb"].get<double>(), 30.0);
  // The pilot must finish with time to spare, so the flight has to be shorter than the level's
  // clock.
  EXPECT_GT(level["clock"].get<double>(), level["gameTime"].get<double>());
  // A locked plane is a failed level and exits with 1; plane 8 further down is not a plane the
  // command accepts, so it exits with 2.
  apptest::Result locked = apptest::runProgram("validate --scene Mission --level 6 --plane 0");
  EXPECT_EQ(locked.status, 1);
  EXPECT_NE(locked.out.find("locked for this plane: the level needs plane 7"), std::string::npos) << locked.out;
  EXPECT_EQ(apptest::runProgram("validate --scene NoSuchScene").status, 2);
  EXPECT_EQ(apptest::runProgram("validate --scene Mission --level 10").status, 2);
  EXPECT_EQ(apptest::runProgram("validate --plane 8").status, 2);
  EXPECT_EQ(apptest::runProgram("validate --bogus").status, 2);
}

TEST(ValidateCommand, KeepsItsFlightsOutOfThePlayersStore) {
  const fs::path mine = apptest::uniqueTempPath("validate-players-store");
  fs::remove_all(mine);
  fs::create_directories(mine);
  const char* before = std::getenv("AIRBORNE_DATA_DIR");
  // The text is copied because setenv may invalidate the pointer from getenv. The pointer is
  // afterwards only tested for null, which tells an unset variable from an empty one.
  const std::string saved = before ? before : "";
  ::setenv("AIRBORNE_DATA_DIR", mine.c_str(), 1);
  apptest::Result r = apptest::runProgram("validate --scene TestFligh");
  // The environment is put back before anything is checked, so later tests in this process see it
  // as it was.
  if (before) ::setenv("AIRBORNE_DATA_DIR", saved.c_str(), 1);
  else ::unsetenv("AIRBORNE_DATA_DIR");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::is_empty(mine)) << "the validator wrote into the player's store";
  fs::remove_all(mine);
}

TEST(ValidateCommand, EveryShippedLevelCanBeWon) {
  apptest::Result r = apptest::runProgram("validate");
  EXPECT_EQ(r.status, 0) << r.out;
  // The leading space matters: without it a count such as 10 failed would match too.
  EXPECT_NE(r.out.find(" 0 failed"), std::string::npos) << r.out;
}
