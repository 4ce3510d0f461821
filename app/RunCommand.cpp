#include <ostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/HeadlessRunner.h"
#include "engine/content/ContentFolder.h"
#include "engine/content/SceneFiles.h"
#include "engine/gui/GUI.h"
#include "engine/log/Log.h"
#include "engine/platform/AdSettings.h"
#include "engine/prefs/Prefs.h"
#include "game/flow/MainMenu.h"
#include "game/flow/PrefKeys.h"
#include "game/level/GameManager.h"

namespace app {

int runCommand(const Args& args, std::ostream& out, std::ostream& err) {
  const std::size_t logStart = engine::Log::count();
  CommandLine cl(args, {"scene", "frames", "seconds", "frame-length", "data-dir", "content-dir", "input", "level", "ads", "record"}, {"quiet"});
  HeadlessOptions o;
  if (auto s = cl.value("scene")) o.scene = *s;
  if (auto r = cl.value("record")) o.record = *r;
  if (auto f = cl.integer("frames", 0, 100'000'000)) o.frames = *f;
  if (auto s = cl.number("seconds", 0.0, 1e7)) o.seconds = *s;
  if (auto l = cl.number("frame-length", 0.0001, 1.0)) o.frameLength = static_cast<float>(*l);
  std::optional<long long> level = cl.integer("level", 0, 999);
  if (!cl.ok() || !cl.positional().empty()) {
    err << "airborne run: " << (cl.ok() ? "unexpected word \"" + cl.positional()[0] + "\"" : cl.error()) << "\n\n";
    printUsage(err);
    return 2;
  }
  if (o.frames >= 0 && o.seconds >= 0.0) {
    err << "airborne run: --frames and --seconds: give one or the other\n\n";
    printUsage(err);
    return 2;
  }
  if (o.frames < 0 && o.seconds < 0.0) o.frames = 600;
  if (auto path = cl.value("input")) {
    engine::InputScript script;
    std::string error;
    if (!engine::InputScript::load(*path, script, error)) {
      err << "airborne run: " << error << "\n";
      return 2;
    }
    o.input = std::move(script);
  }
  if (cl.has("quiet")) engine::Log::setEcho(false);
  std::string folderError;
  if (!applyDataDir(cl.value("data-dir"), folderError)) {
    err << "airborne run: " << folderError << "\n";
    return 2;
  }
  if (!engine::ContentFolder::select(cl.value("content-dir").value_or(""), folderError)) {
    err << "airborne run: " << folderError << "\n";
    return 2;
  }
  if (!engine::AdSettings::loadForRun(cl.value("ads").value_or(""), folderError)) {
    err << "airborne run: " << folderError << "\n";
    return 2;
  }

  engine::Engine engine;
  if (!registerScenes(engine.scenes(), folderError)) {
    err << "airborne run: " << folderError << "\n";
    return 2;
  }
  if (level) {
    // As the menu does before it loads a mode's scene: the level index, and the mode whose
    // levels the scene holds.
    game::MainMenu::CurrentLevel = static_cast<int>(*level);
    for (const game::GameModeInfo& m : game::GameModes::kAll)
      if (m.levelScene == o.scene) engine::Prefs::setString(game::PrefKeys::kGameMode, m.mode);
    // Before the first frame, so that a long run does not play a level that is not there.
    o.checkLoaded = [n = *level](engine::Engine& e) { return missingLevel(e, n); };
  }
  o.logFrom = logStart;
  HeadlessRunner runner(engine);
  const engine::GUIGeometryOff nothingDrawsTheGui;
  nlohmann::json report;
  std::string error;
  if (!runner.run(o, report, error)) {
    if (runner.diverged()) {
      err << "airborne run: " << error << "\n";
      return 1;
    }
    // A bad scene file was already written to the log's stderr echo: say it once.
    if (!(engine::Log::echo() && (error == engine::SceneFiles::lastError() || error == engine.scenes().lastError()))) err << "airborne run: " << error << "\n";
    return 2;
  }
  // Texts from the store may be bytes of another program, not UTF-8: replaced, not thrown on.
  out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return 0;
}

}  // namespace app
