#include "app/WindowRunner.h"

#include "app/Commands.h"

#include <cmath>
#include <cstdlib>

#include <SDL2/SDL.h>

#include <algorithm>
#include <optional>
#include <ostream>

#include "app/CommandLine.h"
#include "app/HeadlessRunner.h"
#include "engine/audio/AudioDevice.h"
#include "engine/content/ContentFolder.h"
#include "engine/gui/GuiRenderer.h"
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
#include "game/flow/MainMenu.h"
#include "game/flow/PrefKeys.h"
#include "game/flow/Settings.h"

namespace app {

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
  engine::Engine engine;
  if (!registerScenes(engine.scenes(), contentError)) {
    err << "airborne: " << contentError << "\n";
    return 2;
  }
  std::string name = scene.value_or(engine.scenes().sceneCount() > 0 ? engine.scenes().nameAt(0) : "");
  if (engine.scenes().indexOf(name) < 0) {
    err << "airborne: scene \"" << name << "\" is not in the build\n";
    return 2;
  }

  engine::Window window;
  std::string error;
  if (!window.open(wo, error)) {
    err << "airborne: " << error << "\n";
    return 1;
  }
  engine::Renderer renderer(window);
  engine::GuiRenderer gui(window);
  engine::AudioDevice audio;
  engine::SdlInput sdl(window.sdlWindow());
  sdl.onEvent = [&](const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) window.toggleFullscreen();
  };
  std::optional<engine::ScriptedInput> scripted;
  if (script) {
    scripted.emplace(std::move(*script));
    engine.addModule(&*scripted);
  } else {
    engine.addModule(&sdl);
  }
  // The level validator's pilot flies instead of the player (after SDL, which still closes the window).
  Autopilot autopilot;
  if (cl.has("autopilot")) engine.addModule(&autopilot);
  engine.addModule(&renderer);
  engine.addModule(&gui);
  // After the input (a full-screen ad takes the touches before the game sees them) and after the
  // GUI back-end has begun its pass (the ads draw into it).
  engine::HouseAds& houseAds = engine::HouseAds::instance();
  houseAds.reset();
  engine.addModule(&houseAds);
  // A player's session hands links to the system; a scripted one (a test, a demo) only records.
  engine::SystemLinks::setSystemHandler(!scripted);
  engine.addModule(&audio);
  engine::Input::setScreenSize(window.width(), window.height());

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

  Uint64 freq = SDL_GetPerformanceFrequency(), last = SDL_GetPerformanceCounter(), start = last;
  long long frames = 0;
  std::size_t shotsTaken = 0;
  auto shotFile = [&](std::size_t i) {
    if (shotTimes.size() == 1) return *shot;
    std::string f = *shot;
    std::size_t dot = f.rfind('.');
    std::string n = "-" + std::to_string(i + 1);
    return dot == std::string::npos || dot < f.find_last_of('/') + 1 ? f + n : f.insert(dot, n);
  };
  int code = 0;
  while (!engine.quitRequested() && !sdl.quitRequested()) {
    if (scripted) sdl.pumpWindowEvents();
    if (sdl.quitRequested()) break;
    Uint64 now = SDL_GetPerformanceCounter();
    float dt = fixedFrame ? static_cast<float>(*fixedFrame)
                          : std::clamp(static_cast<float>(now - last) / static_cast<float>(freq), 0.0001f, 0.25f);
    if (frames == 0 && !fixedFrame) dt = 1.0f / 60.0f;
    last = now;
    engine.runFrame(dt);
    ++frames;
    if (shot && shotsTaken < shotTimes.size() && engine.clock().realTime + 1e-6 >= shotTimes[shotsTaken]) {
      const std::string file = shotFile(shotsTaken++);
      if (!renderer.captureScreen(file, error)) {
        err << "airborne: screenshot: " << error << "\n";
        code = 1;
        break;
      }
      out << "airborne: screenshot " << file << " after " << engine.clock().realTime << " s\n";
      if (shotsTaken == shotTimes.size()) break;
    }
    window.swap();
    if (maxFrames > 0 && frames >= maxFrames) break;
  }
  double wall = static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(freq);
  out << "airborne: " << frames << " frames in " << wall << " s (" << (wall > 0 ? static_cast<double>(frames) / wall : 0.0)
      << " fps) on " << window.glDescription() << "\n";
  engine.removeModule(&audio);
  if (cl.has("autopilot")) engine.removeModule(&autopilot);
  engine.removeModule(&houseAds);
  engine.removeModule(&gui);
  engine.removeModule(&renderer);
  return code;
}

}  // namespace app
