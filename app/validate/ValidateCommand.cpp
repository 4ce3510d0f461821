// `airborne validate`: every level of the mode scenes flown by the autopilot; a table or JSON.
#include <filesystem>
#include <iomanip>
#include <ostream>
#include <unistd.h>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/HeadlessRunner.h"
#include "app/validate/LevelValidator.h"
#include "engine/content/BuildList.h"
#include "engine/content/ContentFolder.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/flow/PrefKeys.h"

namespace app {
namespace {

/// The mode scenes of the build, in the order of the modes.
std::vector<std::string> modeScenes(std::string& error) {
  // A throwaway engine is built just to ask which scenes are registered. An empty list with
  // `error` set means registration failed; one without it means no mode has a registered scene.
  // The caller picks its message by that difference.
  engine::Engine probe;
  std::vector<std::string> out;
  if (!registerScenes(probe.scenes(), error)) return out;
  for (const game::GameModeInfo& m : game::GameModes::kAll)
    if (probe.scenes().indexOf(m.levelScene) >= 0) out.emplace_back(m.levelScene);
  return out;
}

// setw lasts for one value, but fixed, precision and alignment stay on the stream, so the clock
// switches to 0 decimals and the values after it back to 1. A time of 42.36 with a limit of 90
// prints as 42.4 and 90; without a limit the clock shows -1. A new width here also needs the
// header text in validateCommand changed.
void printRow(std::ostream& out, const LevelResult& r) {
  out << std::left << std::setw(13) << r.scene << std::setw(6) << r.level << std::setw(6) << r.plane << std::setw(8)
      << (r.won ? "won" : "FAILED") << std::right << std::setw(7) << std::fixed << std::setprecision(1) << r.gameTime << std::setw(7)
      << std::setprecision(0) << r.clock << std::setprecision(1)
      << "  " << std::setw(7) << r.closestMiss << "  " << std::setw(3) << r.targetsPassed << "  " << std::setw(5)
      << r.turnRate << " " << std::setw(5) << r.climb << " " << std::setw(5) << r.dive << "  " << std::left << r.why
      << "\n";
}

}  // namespace

int validateCommand(const Args& args, std::ostream& out, std::ostream& err) {
  CommandLine cl(args, {"scene", "level", "plane", "content-dir"}, {"json"});
  std::optional<long long> level = cl.integer("level", 0, 999);
  std::optional<long long> plane = cl.integer("plane", 0, 7);
  if (!cl.ok() || !cl.positional().empty()) {
    err << "airborne validate: " << (cl.ok() ? "unexpected word \"" + cl.positional()[0] + "\"" : cl.error()) << "\n\n";
    printUsage(err);
    return 2;
  }
  std::string error;
  if (!engine::ContentFolder::select(cl.value("content-dir").value_or(""), error)) {
    err << "airborne validate: " << error << "\n";
    return 2;
  }
  engine::Log::setEcho(false);
  std::vector<std::string> scenes;
  if (auto s = cl.value("scene")) scenes = {*s};
  else scenes = modeScenes(error);
  if (scenes.empty()) {
    err << "airborne validate: " << (error.empty() ? "the build has no mode scene" : error) << "\n";
    return 2;
  }
  // The flights keep their progress, coins and choices away from the player's own store.
  const auto dir = std::filesystem::temp_directory_path() / ("airborne-validate-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Runs on every return below, the failing ones too. remove_all takes an error_code because an
  // exception leaving a destructor would end the process.
  struct Cleanup {
    std::filesystem::path d;
    ~Cleanup() {
      engine::Prefs::reset();
      std::error_code ec;
      std::filesystem::remove_all(d, ec);
    }
  } cleanup{dir};

  const bool json = cl.has("json");
  nlohmann::json report = {{"levels", nlohmann::json::array()}, {"standIns", nlohmann::json::array()}};
  int won = 0, failed = 0;
  if (!json) out << "scene        level plane result    time  clock     miss  hit  turn° climb° dive°  why\n";
  for (const std::string& scene : scenes) {
    const int first = level ? static_cast<int>(*level) : 0;
    int count = first + 1;  // known once the scene is loaded
    for (int i = first; i < count; ++i) {
      ValidateLevelOptions o;
      o.scene = scene;
      o.level = i;
      o.plane = plane ? static_cast<int>(*plane) : -1;
      o.dataDir = dir / "store";
      LevelResult r;
      // A failure ends the whole command. Table rows already printed stay, but with --json nothing
      // has been written yet, since the report is dumped only at the end.
      if (!LevelValidator::run(o, r, count, error)) {
        err << "airborne validate: " << error << "\n";
        return 2;
      }
      if (r.standIn) {  // a placeholder course until the mode's levels are built: nothing to prove
        if (json) report["standIns"].push_back(scene);
        else out << std::left << std::setw(13) << scene << "(a stand-in scene, not validated)\n";
        break;
      }
      // run has just put the scene's level total into count: with --level 2 and five levels the
      // loop would go on to 3, and zero ends it.
      if (level) count = 0;  // just the one
      (r.won ? won : failed) += 1;
      if (json) report["levels"].push_back(r.toJson());
      else printRow(out, r);
    }
  }
  report["won"] = won;
  report["failed"] = failed;
  if (json) out << report.dump(2) << "\n";
  else out << won << " won, " << failed << " failed\n";
  return failed > 0 ? 1 : 0;
}

}  // namespace app
