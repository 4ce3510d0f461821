#include "app/WindowRunner.h"

#include "app/Commands.h"

#include <cmath>
#include <cstdlib>

#include <SDL2/SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <ostream>

#include "app/CommandLine.h"
#include "app/HeadlessRunner.h"
#include "app/ReplayCommand.h"
#include "engine/audio/AudioDevice.h"
#include "engine/content/ContentFolder.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiRenderer.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/SdlInput.h"
#include "app/validate/Autopilot.h"
#include "engine/log/Log.h"
#include "engine/platform/AdSettings.h"
#include "engine/platform/HouseAds.h"
#include "engine/platform/SystemLinks.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/scene/RunReport.h"
#include "game/flow/MainMenu.h"
#include "game/flow/PrefKeys.h"
#include "game/flow/Settings.h"
#include "game/replay/ReplayPlayer.h"
#include "game/replay/ReplayRecorder.h"
#include "game/replay/WatchRequest.h"

namespace app {

namespace {

/// What a window session shows and how it is paced; filled from the command line.
struct WindowRun {
  std::optional<std::string> scene;
  std::optional<long long> level;
  std::optional<std::string> shot;
  std::vector<double> shotTimes;
  long long maxFrames = -1;
  std::optional<double> fixedFrame;  ///< s of real time per shown frame instead of the wall clock
  engine::WindowOptions wo;
  std::optional<engine::InputScript> script;
  bool autopilot = false;
  std::string record;                     ///< also write each finished run here
  const game::ReplayFile* replay = nullptr;  ///< watch this run instead of playing
  std::string replayName;
  double speed = 1.0;                     ///< replays: game frames per real frame time
  bool json = false;
  std::size_t logStart = 0;
  const WindowHooks* hooks = nullptr;
};

/// One time, or several (comma-separated, rising).
bool parseShotTimes(CommandLine& cl, std::vector<double>& times) {
  if (auto list = cl.value("screenshot-after")) {
    std::size_t from = 0;
    while (from <= list->size()) {
      std::size_t comma = list->find(',', from);
      std::string word = list->substr(from, comma == std::string::npos ? std::string::npos : comma - from);
      char* end = nullptr;
      double t = std::strtod(word.c_str(), &end);
      if (word.empty() || *end != '\0' || !std::isfinite(t) || t < 0.0 || t > 1e6 || (!times.empty() && t <= times.back()))
        return false;
      times.push_back(t);
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
  }
  if (times.empty()) times.push_back(1.0);
  return true;
}

bool parseSize(CommandLine& cl, engine::WindowOptions& wo) {
  if (auto size = cl.value("size")) {
    int w = 0, h = 0;
    char x = 0;
    if (std::sscanf(size->c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 64 || h < 64 || w > 8192 || h > 8192) return false;
    wo.width = w;
    wo.height = h;
  }
  return true;
}


// What a window session keeps from frame to frame. It lives on the heap: in the browser the
// page's animation frame calls frame() after runWindow has handed the loop over.
struct Session {
  engine::Engine engine;
  engine::Window window;
  std::optional<engine::Renderer> renderer;
  std::optional<engine::GuiRenderer> gui;
  std::optional<engine::AudioDevice> audio;
  std::optional<engine::SdlInput> sdl;
  std::optional<engine::ScriptedInput> scripted;
  const WindowHooks* hooks = nullptr;
  Autopilot autopilot;
  bool autopilotOn = false;
  engine::HouseAds* houseAds = nullptr;
  // Every level played is recorded; a replay being watched is not.
  std::optional<game::ReplayRecorder> recorder;

  // A replay being watched: the command's own (`replay`), or one asked for from a level's panel.
  const game::ReplayFile* replay = nullptr;
  std::string replayName;
  double speed = 1.0;  ///< game frames per frame time, for replays
  bool json = false;
  std::size_t logStart = 0;
  std::unique_ptr<game::ReplayPlayer> player;
  game::ReplayFile watched;
  nlohmann::json replayReport;
  bool replayOver = false;
  double holdUntil = -1.0;  ///< a finished replay stays on screen a moment
  /// The input a watch stands in for, and gives back after.
  engine::EngineModule* playerInput = nullptr;
  bool backPressed = false;

  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  std::optional<std::string> shot;
  std::vector<double> shotTimes;
  long long maxFrames = -1;
  std::optional<double> fixedFrame;
  Uint64 freq = 1, last = 0, start = 0;
  Uint64 busy = 0;  ///< time spent in the frames themselves (the rest is the browser's or the driver's)
  long long frames = 0, shown = 0;
  long long redrawn = 0;  ///< shown frames drawn between game frames
  bool sceneFresh = true;  ///< the scene came in the last game frame and has not run yet: nothing to draw between
  double owed = 0.0;  ///< s of game frames due and not yet run
  std::size_t shotsTaken = 0;
  int code = 0;

  ~Session() {
    player.reset();
    if (recorder) engine.removeModule(&*recorder);
    if (audio) engine.removeModule(&*audio);
    if (autopilotOn) engine.removeModule(&autopilot);
    if (houseAds) engine.removeModule(houseAds);
    if (gui) engine.removeModule(&*gui);
    if (renderer) engine.removeModule(&*renderer);
  }

  std::string shotFile(std::size_t i) const {
    if (shotTimes.size() == 1) return *shot;
    std::string f = *shot;
    std::size_t dot = f.rfind('.');
    std::string n = "-" + std::to_string(i + 1);
    return dot == std::string::npos || dot < f.find_last_of('/') + 1 ? f + n : f.insert(dot, n);
  }

  void startWatch(const std::filesystem::path& file) {
    std::string why;
    if (!game::ReplayFile::load(file, watched, why)) {
      engine::Log::warning("replay: " + why);
      return;
    }
    recorder->finish();
    recorder->setEnabled(false);
    if (playerInput) engine.removeModule(playerInput);
    if (autopilotOn) engine.removeModule(&autopilot);
    engine::Log::info("replay: watching " + file.string());
    player = std::make_unique<game::ReplayPlayer>(watched);
    replayOver = false;
    if (!player->start(engine, replaySandbox(), why)) {
      engine::Log::warning("replay: " + why);
      endWatch();
    }
  }

  /// Back to the level, played again.
  void endWatch() {
    player.reset();  // gives the player's store back
    if (autopilotOn) engine.addModuleFirst(&autopilot);
    if (playerInput) engine.addModuleFirst(playerInput);
    recorder->setEnabled(true);
    engine.scenes().loadScene(watched.scene);
  }

  /// One frame on the screen; false when the session is over. The game runs in frames of the
  /// fixed step whatever the screen's rate: the frame shown (the wall clock, or --frame-length)
  /// only says how many of them are due. So a run plays the same at 30 and at 144 frames a
  /// second, and a replay repeats it exactly.
  bool frame() {
    constexpr int kMostFramesAtOnce = 8;  // beyond this the game slows down rather than stalls
    if (engine.quitRequested() || sdl->quitRequested()) return false;
    if (scripted || player) sdl->pumpWindowEvents();  // the window's own events still come
    if (sdl->quitRequested()) return false;
    Uint64 now = SDL_GetPerformanceCounter();
    const double dt = fixedFrame ? *fixedFrame : std::clamp(static_cast<double>(now - last) / static_cast<double>(freq), 0.0, 0.25);
    last = now;
    const float tick = player ? player->file().frameLength : engine.clock().fixedDeltaTime;
    owed += dt * (player ? speed : 1.0);
    if (shown == 0) owed = std::max(owed, static_cast<double>(tick));
    int ran = 0;
    bool more = true;
    // Only the last game frame of a shown frame is drawn (and one a screenshot is taken after),
    // so a slow draw costs one draw per shown frame, not one per game frame.
    const int due = std::min(kMostFramesAtOnce, static_cast<int>(std::floor((owed + 1e-9) / tick)));
    // What is drawn lies between the last two game frames, as far on as the time left over.
    const double left = std::max(0.0, owed - due * static_cast<double>(tick));
    const float alpha = static_cast<float>(std::min(1.0, left / tick));
    while (more && ran < due) {
      owed -= tick;
      ++ran;
      const bool shotNext = shot && shotsTaken < shotTimes.size() &&
                            engine.clock().realTime + tick + 1e-6 >= shotTimes[shotsTaken];
      engine.setDrawing(ran == due || shotNext);
      // A screenshot shows the game as it is at its time.
      renderer->setInterpolation(shotNext ? 1.0f : alpha);
      const engine::Scene* before = &engine.scene();
      engine.runFrame(tick);
      sceneFresh = &engine.scene() != before;
      ++frames;
      if (player && !replayOver && !player->afterFrame(engine)) {
        replayOver = true;
        if (replay) {
          replayReport = runReport(engine, frames, tick, "replay", logStart);
          replayReport["replay"] = replayVerdict(*player, replayName);
          holdUntil = engine.clock().realTime + (shot ? 0.0 : 2.0);
        } else {
          engine::Log::info(std::string("replay: watched to its end, ") +
                            (player->outcomeMatches() && player->pathMatches() ? "as recorded" : "not as recorded"));
          endWatch();
        }
      }
      if (shot && shotsTaken < shotTimes.size() && engine.clock().realTime + 1e-6 >= shotTimes[shotsTaken]) {
        const std::string file = shotFile(shotsTaken++);
        std::string error;
        if (!renderer->captureScreen(file, error)) {
          *err << "airborne: screenshot: " << error << "\n";
          code = 1;
          return false;
        }
        *out << "airborne: screenshot " << file << " after " << engine.clock().realTime << " s\n";
        if (shotsTaken == shotTimes.size() && (!replay || replayOver)) more = false;
      }
      if (maxFrames > 0 && frames >= maxFrames) more = false;
      if (hooks && hooks->escapeQuits && engine::Input::getKeyDown(engine::KeyCode::Escape)) more = false;
      if (replay && replayOver && engine.clock().realTime >= holdUntil && !(shot && shotsTaken < shotTimes.size()))
        more = false;
    }
    if (owed > tick * kMostFramesAtOnce) owed = 0.0;
    if (!replay) {
      const engine::Scene* before = &engine.scene();
      // One watch at a time: a request from inside a watched run (its own panels) is dropped.
      if (std::optional<std::filesystem::path> want = game::WatchRequest::take(); want && !player) startWatch(*want);
      if (player && backPressed) endWatch();
      if (&engine.scene() != before) sceneFresh = true;
    }
    backPressed = false;
    if (ran == 0 && !sceneFresh) {
      // No game frame due: the same game drawn further on towards the next one.
      renderer->setInterpolation(static_cast<float>(std::min(1.0, owed / tick)));
      renderer->render(engine.scene());
      gui->redraw();
      ++redrawn;
    }
    busy += SDL_GetPerformanceCounter() - now;
    if (ran > 0 || !sceneFresh) {
      window.swap();
      ++shown;
    } else {
#ifndef __EMSCRIPTEN__
      SDL_Delay(1);
#endif
    }
    return more;
  }

  int finish() {
    if (recorder) recorder->finish();
    if (hooks && hooks->atEnd) hooks->atEnd(engine, *out);
    double wall = static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(freq);
    *out << "airborne: " << frames << " frames (" << shown << " shown, " << redrawn << " between them) in " << wall << " s ("
         << (wall > 0 ? static_cast<double>(shown) / wall : 0.0) << " fps) on " << window.glDescription() << "\n";
    if (replay) {
      if (!replayOver) {
        *out << "airborne replay: stopped after " << player->result().frames << " of " << replay->frames << " frames\n";
      } else if (json) {
        *out << replayReport.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
      } else {
        *out << replaySummary(*player);
      }
      if (replayOver && code == 0 && !(player->outcomeMatches() && player->pathMatches())) code = 1;
    }
    return code;
  }
};

#ifdef __EMSCRIPTEN__
Session* gLive = nullptr;
#endif

/// Opens the window and sets the session up: the command line's scene and level, or the replay.
int runSession(WindowRun& run, std::ostream& out, std::ostream& err) {
  auto session = std::make_unique<Session>();
  Session& s = *session;
  s.out = &out;
  s.err = &err;
  s.shot = run.shot;
  s.shotTimes = run.shotTimes;
  s.maxFrames = run.maxFrames;
  s.fixedFrame = run.fixedFrame;
  s.replay = run.replay;
  s.replayName = run.replayName;
  s.speed = run.speed;
  s.json = run.json;
  s.logStart = run.logStart;
  s.hooks = run.hooks;
  engine::Engine& engine = s.engine;
  std::string contentError;
  if (!registerScenes(engine.scenes(), contentError)) {
    err << "airborne: " << contentError << "\n";
    return 2;
  }
  std::string name = run.replay ? run.replay->scene
                                : run.scene.value_or(engine.scenes().sceneCount() > 0 ? engine.scenes().nameAt(0) : "");
  if (engine.scenes().indexOf(name) < 0) {
    err << "airborne: scene \"" << name << "\" is not in the build\n";
    return 2;
  }

  std::string error;
  if (!s.window.open(run.wo, error)) {
    err << "airborne: " << error << "\n";
    return 1;
  }
  s.renderer.emplace(s.window);
  s.gui.emplace(s.window);
  s.audio.emplace();
  s.sdl.emplace(s.window.sdlWindow());
  s.sdl->onEvent = [&s](const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) s.window.toggleFullscreen();
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat) s.backPressed = true;
  };
  if (run.script) {
    s.scripted.emplace(std::move(*run.script));
    engine.addModule(&*s.scripted);
    s.playerInput = &*s.scripted;
  } else if (!run.replay) {
    engine.addModule(&*s.sdl);
    s.playerInput = &*s.sdl;
  }
  // The level validator's pilot flies instead of the player (after SDL, which still closes the window).
  s.autopilotOn = run.autopilot;
  if (s.autopilotOn) engine.addModule(&s.autopilot);
  engine.addModule(&*s.renderer);
  engine.addModule(&*s.gui);
  // After the input (a full-screen ad takes the touches before the game sees them) and after the
  // GUI back-end has begun its pass (the ads draw into it).
  engine::HouseAds& houseAds = engine::HouseAds::instance();
  houseAds.reset();
  engine.addModule(&houseAds);
  s.houseAds = &houseAds;
  // A player's session hands links to the system; a scripted one (a test, a demo) only records.
  engine::SystemLinks::setSystemHandler(!s.scripted && !run.replay);
  engine.addModule(&*s.audio);
  s.recorder.emplace(engine, AIRBORNE_VERSION);
  s.recorder->setFolder(game::replayFolder());
  if (!run.record.empty()) s.recorder->setExtraFile(run.record);
  s.recorder->setEnabled(!run.replay);
  s.recorder->setFrameLength(engine.clock().fixedDeltaTime);
  engine.addModule(&*s.recorder);
  engine::Input::setScreenSize(s.window.width(), s.window.height());

  if (run.replay) {
    s.player = std::make_unique<game::ReplayPlayer>(*run.replay);
    if (!s.player->start(engine, replaySandbox(), error)) {
      err << "airborne replay: " << run.replayName << ": " << error << "\n";
      return 2;
    }
  } else {
    if (run.level) {
      // As the menu does before it loads a mode's scene (and as `run --level` does): the level
      // index, and the mode whose levels the scene holds.
      game::MainMenu::CurrentLevel = static_cast<int>(*run.level);
      for (const game::GameModeInfo& m : game::GameModes::kAll)
        if (m.levelScene == name) engine::Prefs::setString(game::PrefKeys::kGameMode, m.mode);
    }
    // A live window shows a load's progress as it comes; a fixed frame length repeats exactly.
    engine.scenes().setWaitForLoads(run.fixedFrame.has_value());
    if (!engine.scenes().loadSceneNow(name)) {
      err << "airborne: scene \"" << name << "\" could not be loaded\n";
      return 2;
    }
    if (run.level) {
      // As a headless run does: a level the scene does not have is refused, not played empty.
      if (std::string missing = missingLevel(engine, *run.level); !missing.empty()) {
        err << "airborne: " << missing << "\n";
        return 2;
      }
    }
  }

  if (run.hooks && run.hooks->afterLoad) {
    std::string hookError;
    if (!run.hooks->afterLoad(engine, hookError)) {
      err << "airborne: " << hookError << "\n";
      return 2;
    }
  }

  s.freq = SDL_GetPerformanceFrequency();
  s.last = s.start = SDL_GetPerformanceCounter();
#ifdef __EMSCRIPTEN__
  // The browser owns the loop: one frame per animation frame, for the life of the page.
  gLive = session.release();
  emscripten_set_main_loop_arg(
      [](void* p) {
        auto* live = static_cast<Session*>(p);
        if (!live->frame()) {
          live->finish();
          emscripten_cancel_main_loop();
        }
      },
      gLive, 0, 1);
  return 0;
#else
  while (s.frame()) {
  }
  return s.finish();
#endif
}

}  // namespace

int runWindow(const Args& args, std::ostream& out, std::ostream& err, const WindowHooks* hooks) {
  WindowRun run;
  run.hooks = hooks;
  run.logStart = engine::Log::count();
  CommandLine cl(args, {"scene", "level", "screenshot", "screenshot-after", "frames", "frame-length", "input", "data-dir", "content-dir", "size", "ads", "record", "quality"},
                 {"fullscreen", "no-vsync", "quiet", "autopilot"});
  run.scene = cl.value("scene");
  run.level = cl.integer("level", 0, 999);
  auto quality = cl.integer("quality", 0, 5);
  run.shot = cl.value("screenshot");
  if (!parseShotTimes(cl, run.shotTimes)) {
    err << "airborne: --screenshot-after wants seconds, or rising seconds separated by commas (12,20.5,30)\n";
    return 2;
  }
  run.maxFrames = cl.integer("frames", 1, 1'000'000'000).value_or(-1);
  run.fixedFrame = cl.number("frame-length", 0.0001, 1.0);
  if (!parseSize(cl, run.wo)) {
    err << "airborne: --size wants WIDTHxHEIGHT, e.g. 1280x720\n";
    return 2;
  }
  if (!cl.ok() || !cl.positional().empty()) {
    err << "airborne: " << (cl.ok() ? "unexpected word \"" + cl.positional()[0] + "\"" : cl.error()) << "\n\n";
    printUsage(err);
    return 2;
  }
  if (cl.has("screenshot-after") && !run.shot) {
    err << "airborne: --screenshot-after needs --screenshot OUT.png\n";
    return 2;
  }
  if (auto path = cl.value("input")) {
    engine::InputScript s;
    std::string error;
    if (!engine::InputScript::load(*path, s, error)) {
      err << "airborne: " << error << "\n";
      return 2;
    }
    run.script = std::move(s);
  }
  {
    std::string dirError;
    if (!applyDataDir(cl.value("data-dir"), dirError)) {
      err << "airborne: " << dirError << "\n";
      return 2;
    }
  }
  if (cl.has("quiet")) engine::Log::setEcho(false);
  // The player's settings from the store, before anything is drawn; --quality chooses the
  // graphics quality as the settings screen does (stored, so the next start keeps it).
  game::Settings::load();
  if (quality) {
    game::Settings::Values v = game::Settings::current();
    v.quality = static_cast<int>(*quality);
    game::Settings::set(v);
  }
  run.wo.fullscreen = cl.has("fullscreen");
  run.wo.vsync = !cl.has("no-vsync") && !run.fixedFrame;
  run.autopilot = cl.has("autopilot");
  run.record = cl.value("record").value_or("");

  std::string contentError;
  if (!engine::ContentFolder::select(cl.value("content-dir").value_or(""), contentError)) {
    err << "airborne: " << contentError << "\n";
    return 2;
  }
  if (!engine::AdSettings::loadForRun(cl.value("ads").value_or(""), contentError)) {
    err << "airborne: " << contentError << "\n";
    return 2;
  }
  return runSession(run, out, err);
}

int runWindowReplay(const game::ReplayFile& replay, const std::string& file, const Args& args, std::ostream& out,
                    std::ostream& err) {
  WindowRun run;
  run.logStart = engine::Log::count();
  CommandLine cl(args, {"speed", "content-dir", "size", "screenshot", "screenshot-after", "frame-length"}, {"window", "json", "quiet"});
  run.speed = cl.number("speed", 0.05, 100.0).value_or(1.0);
  run.fixedFrame = cl.number("frame-length", 0.0001, 1.0);
  run.shot = cl.value("screenshot");
  if (!parseShotTimes(cl, run.shotTimes) || !parseSize(cl, run.wo) || !cl.ok()) {
    err << "airborne replay: " << (cl.ok() ? "bad --size or --screenshot-after" : cl.error()) << "\n";
    return 2;
  }
  run.wo.vsync = !run.fixedFrame;
  run.replay = &replay;
  run.replayName = file;
  run.json = cl.has("json");
  return runSession(run, out, err);
}

}  // namespace app

#ifdef __EMSCRIPTEN__
/// The live session's report as JSON text (the headless report's sections, for the page's tests
/// and tools); valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* airborne_report() {
  static std::string text;
  nlohmann::json report = nlohmann::json::object();
  if (app::gLive) {
    app::Session& s = *app::gLive;
    report["scene"] = s.engine.scene().name();
    report["frames"] = s.frames;
    report["realTime"] = s.engine.clock().realTime;
    report["frameSeconds"] = static_cast<double>(s.busy) / static_cast<double>(s.freq);
    report["gameTime"] = s.engine.clock().gameTime;
    report["screen"] = {{"width", s.window.width()}, {"height", s.window.height()}};
    const engine::Vector3 a = engine::Input::acceleration();
    report["accelerometer"] = {a.x, a.y, a.z};
    engine::RunReport::fill(s.engine, report);
    // Where each text of the last frame stands (its centre, pixels from the top-left): the page's
    // test finds a button by its label, whatever the layout.
    nlohmann::json places = nlohmann::json::array();
    for (const engine::GuiCommand& c : engine::GUI::commands())
      if (c.kind == engine::GuiCommand::Kind::Text && !c.text.empty()) {
        const engine::Vector2 p = c.matrix.apply(c.rect.center());
        places.push_back({c.text, p.x, p.y});
      }
    report["textPlaces"] = std::move(places);
  }
  text = report.dump();
  return text.c_str();
}
#endif
