// Frames of a level: with a window at 800 x 480 (GL through Mesa under Xvfb in CI) and headless.
// The level is "Mission" when the build has it, else the flight check scene.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

#include "app/HeadlessRunner.h"
#include "engine/content/ContentFolder.h"
#include "engine/gui/GuiRenderer.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

namespace {

/// Loads the benchmark level into `engine`; false with a reason.
bool loadLevel(engine::Engine& engine, std::string& why) {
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
  engine::Log::setEcho(false);
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no DISPLAY (run under xvfb-run)");
    return;
  }
  engine::Window window;
  std::string why;
  engine::WindowOptions o;
  o.vsync = false;
  if (!window.open(o, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  engine::Engine engine;
  engine::Renderer renderer(window);
  engine::GuiRenderer gui(window);
  engine.addModule(&renderer);
  engine.addModule(&gui);
  engine::Input::setScreenSize(window.width(), window.height());
  if (!loadLevel(engine, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  for (int i = 0; i < 30; ++i) engine.runFrame(1.0f / 60.0f);  // meshes uploaded, particles grown
  for (auto _ : state) {
    engine.runFrame(1.0f / 60.0f);
    window.swap();
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["meshes"] = renderer.stats().meshesDrawn;
  state.SetLabel(window.glDescription());
  engine.removeModule(&gui);
  engine.removeModule(&renderer);
}
BENCHMARK(BM_WindowFrame800x480)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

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
