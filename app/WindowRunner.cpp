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
#include "engine/audio/AudioDevice.h"
#include "engine/content/ContentFolder.h"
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

namespace app {

namespace {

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
  Autopilot autopilot;
  bool autopilotOn = false;
  engine::HouseAds* houseAds = nullptr;

  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  std::optional<std::string> shot;
  std::vector<double> shotTimes;
  long long maxFrames = -1;
  std::optional<double> fixedFrame;
  Uint64 freq = 1, last = 0, start = 0;
  Uint64 busy = 0;  ///< time spent in the frames themselves (the rest is the browser's or the driver's)
  long long frames = 0;
  std::size_t shotsTaken = 0;
  int code = 0;

  ~Session() {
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

  /// One frame; false when the session is over.
  bool frame() {
    if (engine.quitRequested() || sdl->quitRequested()) return false;
    if (scripted) sdl->pumpWindowEvents();
    if (sdl->quitRequested()) return false;
    Uint64 now = SDL_GetPerformanceCounter();
    float dt = fixedFrame ? static_cast<float>(*fixedFrame)
                          : std::clamp(static_cast<float>(now - last) / static_cast<float>(freq), 0.0001f, 0.25f);
    if (frames == 0 && !fixedFrame) dt = 1.0f / 60.0f;
    last = now;
    engine.runFrame(dt);
    busy += SDL_GetPerformanceCounter() - now;
    ++frames;
    if (shot && shotsTaken < shotTimes.size() && engine.clock().realTime + 1e-6 >= shotTimes[shotsTaken]) {
      const std::string file = shotFile(shotsTaken++);
      std::string error;
      if (!renderer->captureScreen(file, error)) {
        *err << "airborne: screenshot: " << error << "\n";
        code = 1;
        return false;
      }
      *out << "airborne: screenshot " << file << " after " << engine.clock().realTime << " s\n";
      if (shotsTaken == shotTimes.size()) return false;
    }
    window.swap();
    return !(maxFrames > 0 && frames >= maxFrames);
  }

  int finish() {
    double wall = static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(freq);
    *out << "airborne: " << frames << " frames in " << wall << " s (" << (wall > 0 ? static_cast<double>(frames) / wall : 0.0)
         << " fps) on " << window.glDescription() << "\n";
    return code;
  }
};

#ifdef __EMSCRIPTEN__
Session* gLive = nullptr;
#endif

}  // namespace

int runWindow(const Args& args, std::ostream& out, std::ostream& err) {
  CommandLine cl(args, {"scene", "level", "screenshot", "screenshot-after", "frames", "frame-length", "input", "data-dir", "content-dir", "size", "ads", "quality"},
                 {"fullscreen", "no-vsync", "quiet", "autopilot"});
  std::optional<std::string> scene = cl.value("scene");
  auto level = cl.integer("level", 0, 999);
  auto quality = cl.integer("quality", 0, 5);
  std::optional<std::string> shot = cl.value("screenshot");
  // One time, or several (comma-separated, rising): then OUT-1.png, OUT-2.png, ... and the run
  // ends after the last.
  std::vector<double> shotTimes;
  if (auto list = cl.value("screenshot-after")) {
    std::size_t from = 0;
    while (from <= list->size()) {
      std::size_t comma = list->find(',', from);
      std::string word = list->substr(from, comma == std::string::npos ? std::string::npos : comma - from);
      char* end = nullptr;
      double t = std::strtod(word.c_str(), &end);
      if (word.empty() || *end != '\0' || !std::isfinite(t) || t < 0.0 || t > 1e6 || (!shotTimes.empty() && t <= shotTimes.back())) {
        err << "airborne: --screenshot-after wants seconds, or rising seconds separated by commas (12,20.5,30)\n";
        return 2;
      }
      shotTimes.push_back(t);
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
  }
  if (shotTimes.empty()) shotTimes.push_back(1.0);
  long long maxFrames = cl.integer("frames", 1, 1'000'000'000).value_or(-1);
  std::optional<double> fixedFrame = cl.number("frame-length", 0.0001, 1.0);
  engine::WindowOptions wo;
  if (auto size = cl.value("size")) {
    int w = 0, h = 0;
    char x = 0;
    if (std::sscanf(size->c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 64 || h < 64 || w > 8192 || h > 8192) {
      err << "airborne: --size wants WIDTHxHEIGHT, e.g. 1280x720\n";
      return 2;
    }
    wo.width = w;
    wo.height = h;
  }
  if (!cl.ok() || !cl.positional().empty()) {
    err << "airborne: " << (cl.ok() ? "unexpected word \"" + cl.positional()[0] + "\"" : cl.error()) << "\n\n";
    printUsage(err);
    return 2;
  }
  if (cl.has("screenshot-after") && !shot) {
    err << "airborne: --screenshot-after needs --screenshot OUT.png\n";
    return 2;
  }
  std::optional<engine::InputScript> script;
  if (auto path = cl.value("input")) {
    engine::InputScript s;
    std::string error;
    if (!engine::InputScript::load(*path, s, error)) {
      err << "airborne: " << error << "\n";
      return 2;
    }
    script = std::move(s);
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
  wo.fullscreen = cl.has("fullscreen");
  wo.vsync = !cl.has("no-vsync") && !fixedFrame;

  std::string contentError;
  if (!engine::ContentFolder::select(cl.value("content-dir").value_or(""), contentError)) {
    err << "airborne: " << contentError << "\n";
    return 2;
  }
  if (!engine::AdSettings::loadForRun(cl.value("ads").value_or(""), contentError)) {
    err << "airborne: " << contentError << "\n";
    return 2;
  }
  auto session = std::make_unique<Session>();
  Session& s = *session;
  s.out = &out;
  s.err = &err;
  s.shot = shot;
  s.shotTimes = shotTimes;
  s.maxFrames = maxFrames;
  s.fixedFrame = fixedFrame;
  engine::Engine& engine = s.engine;
  if (!registerScenes(engine.scenes(), contentError)) {
    err << "airborne: " << contentError << "\n";
    return 2;
  }
  std::string name = scene.value_or(engine.scenes().sceneCount() > 0 ? engine.scenes().nameAt(0) : "");
  if (engine.scenes().indexOf(name) < 0) {
    err << "airborne: scene \"" << name << "\" is not in the build\n";
    return 2;
  }

  std::string error;
  if (!s.window.open(wo, error)) {
    err << "airborne: " << error << "\n";
    return 1;
  }
  s.renderer.emplace(s.window);
  s.gui.emplace(s.window);
  s.audio.emplace();
  s.sdl.emplace(s.window.sdlWindow());
  s.sdl->onEvent = [&s](const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) s.window.toggleFullscreen();
  };
  if (script) {
    s.scripted.emplace(std::move(*script));
    engine.addModule(&*s.scripted);
  } else {
    engine.addModule(&*s.sdl);
  }
  // The level validator's pilot flies instead of the player (after SDL, which still closes the window).
  s.autopilotOn = cl.has("autopilot");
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
  engine::SystemLinks::setSystemHandler(!s.scripted);
  engine.addModule(&*s.audio);
  engine::Input::setScreenSize(s.window.width(), s.window.height());

  if (level) {
    // As the menu does before it loads a mode's scene (and as `run --level` does): the level
    // index, and the mode whose levels the scene holds.
    game::MainMenu::CurrentLevel = static_cast<int>(*level);
    for (const game::GameModeInfo& m : game::GameModes::kAll)
      if (m.levelScene == name) engine::Prefs::setString(game::PrefKeys::kGameMode, m.mode);
  }
  // A live window shows a load's progress as it comes; a fixed frame length repeats exactly.
  engine.scenes().setWaitForLoads(fixedFrame.has_value());
  if (!engine.scenes().loadSceneNow(name)) {
    err << "airborne: scene \"" << name << "\" could not be loaded\n";
    return 2;
  }
  if (level) {
    // As a headless run does: a level the scene does not have is refused, not played empty.
    if (std::string missing = missingLevel(engine, *level); !missing.empty()) {
      err << "airborne: " << missing << "\n";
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
  }
  text = report.dump();
  return text.c_str();
}
#endif
