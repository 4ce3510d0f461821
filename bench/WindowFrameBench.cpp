// Frames of a level: with a window at 800 x 480 (GL through Mesa under Xvfb in CI) and headless.
// The level is "Mission" when the build has it, else the flight check scene.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/HeadlessRunner.h"
#include "app/validate/Autopilot.h"
#include "bench/BenchWindow.h"
#include "engine/content/ContentFolder.h"
#include "engine/gui/GuiRenderer.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/GL.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

namespace {

/// Loads the benchmark level into `engine`; false with a reason.
bool loadLevel(engine::Engine& engine, std::string& why) {
  // Progress of benchmark runs stays out of the player's store.
  engine::Prefs::setDataDir(std::filesystem::temp_directory_path() / "airborne-bench");
  if (engine::ContentFolder::current().empty() && !engine::ContentFolder::select("", why)) return false;
  if (!app::registerScenes(engine.scenes(), why)) return false;
  std::string name = engine.scenes().indexOf("Mission") >= 0 ? "Mission" : "FlightCheck";
  if (!engine.scenes().loadSceneNow(name)) {
    why = "cannot load " + name;
    return false;
  }
  return true;
}

void BM_WindowFrame800x480(benchmark::State& state) {
  engine::Window window;
  engine::WindowOptions o;
  if (state.range(1) != 0) o.width = 1280, o.height = 720;
  if (!bench::openBenchWindow(state, window, o)) return;
  std::string why;
  engine::QualitySettings::setLevel(static_cast<int>(state.range(2)));
  engine::Engine engine;
  engine::Renderer renderer(window);
  engine::GuiRenderer gui(window);
  const bool withGui = state.range(0) != 0;
  engine.addModule(&renderer);
  if (withGui) engine.addModule(&gui);
  engine::Input::setScreenSize(window.width(), window.height());
  if (!loadLevel(engine, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  // The validator's pilot flies the level (a fixed script went stale as the controls changed
  // and crashed on the runway, so the frames timed were the failure screen). The first 25 s run
  // undrawn, so every timed frame is one of a plane in flight towards its rings.
  app::Autopilot pilot;
  engine.addModule(&pilot);
  auto drain = [] {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
  };
  engine.setDrawing(false);
  for (int i = 0; i < 1500; ++i) engine.runFrame(1.0f / 60.0f);
  engine.setDrawing(true);
  for (int i = 0; i < 30; ++i) {
    drain();
    engine.runFrame(1.0f / 60.0f);
    window.swap();
  }
  // Timed as the window shows them: a frame is done when its swap returns. A software GL's swap
  // copies the finished image out, so it waits for it; a GPU's driver holds the next frames back
  // once it is behind, so over many frames the rate is the one a player sees.
  for (auto _ : state) {
    drain();
    engine.runFrame(1.0f / 60.0f);
    window.swap();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["meshes"] = renderer.stats().meshesDrawn;
  state.SetLabel(window.glDescription());
  engine.removeModule(&pilot);
  engine.removeModule(&gui);
  engine.removeModule(&renderer);
  engine::QualitySettings::resetStatics();
}
// Arguments: 1 with the GUI pass drawn (as the game runs), 0 the 3D frame alone; then 0 for
// 800 x 480, 1 for 1280 x 720; then the graphics quality (3 the default; 2 drops the image
// effects and birds, 1 the shadows too).
BENCHMARK(BM_WindowFrame800x480)
    ->ArgNames({"gui", "hd", "quality"})
    ->Args({1, 0, 3})
    ->Args({0, 0, 3})
    ->Args({1, 0, 2})
    ->Args({1, 0, 1})
    ->Args({1, 0, 0})
    ->Args({1, 1, 3})
    ->Args({1, 1, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(3.0);

void BM_HeadlessFrame(benchmark::State& state) {
  engine::Log::setEcho(false);
  engine::Engine engine;
  std::string why;
  engine::Input::reset();
  if (!loadLevel(engine, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  for (auto _ : state) engine.runFrame(1.0f / 60.0f);
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
