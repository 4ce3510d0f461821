// `airborne replay FILE`: a recorded run played again, headless or in the window.
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>

#include "app/ReplayCommand.h"

#include <unistd.h>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/HeadlessRunner.h"
#include "app/WindowRunner.h"
#include "engine/content/ContentFolder.h"
#include "engine/log/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/AdSettings.h"
#include "engine/platform/HouseAds.h"
#include "game/replay/ReplayPlayer.h"

namespace app {
namespace {

// Sixteen digits with leading zeros, plus one byte for the end. The checksum goes into the JSON as
// text because many readers keep numbers as doubles, which are exact only up to 53 bits.
std::string hex(std::uint64_t v) {
  char b[17];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
  return b;
}

std::string seconds(double s) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f s", s);
  return b;
}

}  // namespace

// Only names the folder and does not create it. The process id keeps replays that run at the same
// time apart; if the system has no temporary folder to offer, the current one is used.
std::filesystem::path replaySandbox() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = ".";
  return base / ("airborne-replay-" + std::to_string(static_cast<long long>(::getpid())));
}

// Sets the recording, rec, beside what this run produced, got. The recorded and replayed entries
// have the same keys, so a reader can compare them field by field.
nlohmann::json replayVerdict(const game::ReplayPlayer& player, const std::string& file) {
  const game::ReplayFile& rec = player.file();
  const game::ReplayFile& got = player.result();
  nlohmann::json j;
  j["file"] = file;
  j["recordedBy"] = rec.build;
  j["replayedBy"] = AIRBORNE_VERSION;
  j["scene"] = rec.scene;
  j["level"] = rec.level;
  j["plane"] = rec.plane;
  j["frames"] = rec.frames;
  j["framesPlayed"] = got.frames;
  j["frameLength"] = rec.frameLength;
  j["recorded"] = {{"outcome", game::outcomeName(rec.outcome)}, {"levelTime", rec.levelTime}, {"pathChecksum", hex(rec.pathChecksum)},
                   {"targetTimes", rec.splits}};
  j["replayed"] = {{"outcome", game::outcomeName(got.outcome)}, {"levelTime", got.levelTime}, {"pathChecksum", hex(got.pathChecksum)},
                   {"targetTimes", got.splits}};
  j["outcomeMatches"] = player.outcomeMatches();
  j["pathMatches"] = player.pathMatches();
  j["missedActions"] = player.misses();
  return j;
}

std::string replaySummary(const game::ReplayPlayer& player) {
  const game::ReplayFile& rec = player.file();
  const game::ReplayFile& got = player.result();
  std::ostringstream s;
  // Levels count from zero inside the program and from one for the reader: level 3 prints as
  // "level 4 (--level 3)".
  s << "replay: " << rec.scene << " level " << rec.level + 1 << " (--level " << rec.level << "), plane " << rec.plane
    << ", " << rec.frames << " frames of " << rec.frameLength << " s, recorded by airborne " << rec.build << "\n";
  s << "outcome: " << game::outcomeName(got.outcome) << " after " << seconds(got.levelTime) << " ("
    << (player.outcomeMatches() ? "as recorded" : std::string("recorded: ") + game::outcomeName(rec.outcome) + " after " + seconds(rec.levelTime))
    << ")\n";
  // The recorded checksum is added only when the paths differ, since otherwise it would be the
  // same number twice.
  s << "path: " << (player.pathMatches() ? "the same as recorded" : "differs from the recording") << " (checksum "
    << hex(got.pathChecksum) << (player.pathMatches() ? "" : ", recorded " + hex(rec.pathChecksum)) << ")\n";
  if (!player.outcomeMatches() || !player.pathMatches()) {
    // A different build is named as the reason only if the version strings differ; within one
    // build the text just states that the run differed.
    if (rec.build != AIRBORNE_VERSION)
      s << "this build (" << AIRBORNE_VERSION << ") no longer replays the recording of airborne " << rec.build << " the same\n";
    else
      s << "the run did not replay the same\n";
  }
  return s.str();
}

int replayCommand(const Args& args, std::ostream& out, std::ostream& err) {
  // Taken before anything else can log, so that the report made at the end covers the lines of
  // this command from its start.
  const std::size_t logStart = engine::Log::count();
  CommandLine cl(args, {"speed", "content-dir", "size", "screenshot", "screenshot-after", "frame-length"}, {"window", "json", "quiet"});
  // Kept as an optional, because the check below has to know whether --speed was given at all, not
  // just its value.
  std::optional<double> speed = cl.number("speed", 0.05, 100.0);
  if (!cl.ok() || cl.positional().size() != 1) {
    err << "airborne replay: "
        << (!cl.ok() ? cl.error() : cl.positional().empty() ? std::string("which replay file?") : "unexpected word \"" + cl.positional()[1] + "\"")
        << "\n\n";
    printUsage(err);
    return 2;
  }
  if (!cl.has("window") && (speed || cl.has("size") || cl.has("screenshot") || cl.has("frame-length"))) {
    err << "airborne replay: --speed, --size, --frame-length and --screenshot are for --window\n";
    return 2;
  }
  const std::string file = cl.positional()[0];
  game::ReplayFile rec;
  std::string error;
  if (!game::ReplayFile::load(file, rec, error)) {
    err << "airborne replay: " << error << "\n";
    return 2;
  }
  if (cl.has("quiet")) engine::Log::setEcho(false);
  if (!engine::ContentFolder::select(cl.value("content-dir").value_or(""), error)) {
    err << "airborne replay: " << error << "\n";
    return 2;
  }
  // The house ads as shipped: a replay does not read the player's --ads settings.
  if (!engine::AdSettings::loadForRun("", error)) {
    err << "airborne replay: " << error << "\n";
    return 2;
  }
  // Both ways of replaying share the steps up to here: the recording is loaded, the content folder
  // chosen and the ad settings read.
  if (cl.has("window")) return runWindowReplay(rec, file, args, out, err);

  engine::Engine engine;
  if (!registerScenes(engine.scenes(), error)) {
    err << "airborne replay: " << error << "\n";
    return 2;
  }
  game::ReplayPlayer player(rec);
  engine::HouseAds& houseAds = engine::HouseAds::instance();
  // The house ads are one shared instance, so they are reset to keep earlier use from reaching
  // into this replay.
  houseAds.reset();
  engine.addModule(&houseAds);
  // Takes the shared module out of the engine on every way out of the function, the early returns
  // included. It is declared after engine, so it is destroyed first, while the engine still
  // exists.
  struct Detach {
    engine::Engine& e;
    ~Detach() { e.removeModule(&engine::HouseAds::instance()); }
  } detach{engine};
  if (!player.start(engine, replaySandbox(), error)) {
    err << "airborne replay: " << file << ": " << error << "\n";
    return 2;
  }
  long long frames = 0;
  while (!player.finished()) {
    // Each step uses the recorded frame length and not the clock, since a different step would
    // lead the physics along another path. The player looks at the result only after the frame has
    // run.
    engine.runFrame(rec.frameLength);
    ++frames;
    player.afterFrame(engine);
    if (const engine::PhysicsWorld* world = engine::PhysicsWorld::of(engine.scene()); world && !world->nonFiniteBody().empty()) {
      // The counter has already moved on, so one is taken off to name the frame counted from zero:
      // a failure in the very first frame reports frame 0.
      err << "airborne replay: the body of " << world->nonFiniteBody() << " stopped being finite numbers in frame " << frames - 1 << "\n";
      return 1;
    }
  }
  // Both must agree, as the same outcome can be reached along another path. Missed actions appear
  // in the JSON but do not count here by themselves.
  const bool same = player.outcomeMatches() && player.pathMatches();
  if (cl.has("json")) {
    nlohmann::json report = runReport(engine, frames, rec.frameLength, "replay", logStart);
    report["replay"] = replayVerdict(player, file);
    // Bytes that are not UTF-8, in a file name for instance, are replaced; the library's default
    // would throw on them.
    out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  } else {
    out << replaySummary(player);
  }
  // A replay that differs ends with 1 and input that cannot be used with 2, so a script can tell
  // the two apart.
  return same ? 0 : 1;
}

}  // namespace app
