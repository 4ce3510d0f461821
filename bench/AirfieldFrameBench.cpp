// Frames of `airborne fly` in flight: the trainer climbing out over the runway, or the
// helicopter hovering over its threshold, drawn at 800 x 480 through the camera rig (painted
// sky, fog, sea reflection), with the GUI pass; and the frames the window draws between game
// frames. The first 20 s are flown undrawn.
// Run it on Mesa's software renderer under Xvfb, pinned to two cores:
//   taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/airborne_bench
//       --benchmark_filter=Airfield  (one line)
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/FlyCommand.h"
#include "app/HeadlessRunner.h"
#include "bench/BenchWindow.h"
#include "engine/content/ContentFolder.h"
#include "engine/gui/GuiRenderer.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/Log.h"
#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Engine.h"
#include "kit/core/GAircraft.h"

namespace {

void BM_AirfieldFrame800x480(benchmark::State& state) {
  engine::Window window;
  if (!bench::openBenchWindow(state, window)) return;
  std::string why;
  engine::Engine engine;
  engine::Renderer renderer(window);
  engine::GuiRenderer gui(window);
  engine.addModule(&renderer);
  engine.addModule(&gui);
  engine::Input::reset();
  engine::Input::setScreenSize(window.width(), window.height());
  if ((engine::ContentFolder::current().empty() && !engine::ContentFolder::select("", why)) ||
      !app::registerScenes(engine.scenes(), why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  if (!engine.scenes().loadSceneNow(app::kAirfieldScene)) {
    state.SkipWithError("no Airfield scene");
    return;
  }
  kit::GAircraft::resetStatics();
  // The trainer at full throttle lifts off with the stick back at 13 s and climbs; the
  // helicopter's collective goes to half and it hovers about 10 m up.
  const bool helicopter = state.range(0) != 0;
  const std::string file =
      std::string(AIRBORNE_SOURCE_DIR) + "/content/aircraft/" + (helicopter ? "Helicopter" : "Trainer") + ".json";
  if (!app::placeOnRunway(engine.scene(), file, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  const char* flight = helicopter ? R"({"events": [{"frame": 50, "keyDown": "R"}, {"frame": 100, "keyUp": "R"}]})"
                                  : R"({"events": [{"t": 0.5, "keyDown": "Alpha0"}, {"t": 13, "keyDown": "S"},
                                                   {"t": 15, "keyUp": "S"}]})";
  engine::InputScript script;
  if (!engine::InputScript::parse(nlohmann::json::parse(flight), "bench", script, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  engine::ScriptedInput input(std::move(script));
  engine.addModule(&input);
  auto frame = [&] {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    engine.runFrame(1.0f / 60.0f);
    window.swap();
  };
  engine.setDrawing(false);
  for (int i = 0; i < 1200; ++i) engine.runFrame(1.0f / 60.0f);
  engine.setDrawing(true);
  for (int i = 0; i < 30; ++i) frame();  // meshes uploaded, the sky painted
  const bool between = state.range(1) != 0;
  renderer.setInterpolation(0.5f);
  const double cpuStart = bench::processCpuSeconds();
  for (auto _ : state) {
    if (between) {
      // A display frame with no game frame due: the scene drawn again further on, and the last GUI pass.
      renderer.render(engine.scene());
      gui.redraw();
      window.swap();
    } else {
      frame();
    }
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["cpu_ms"] = (bench::processCpuSeconds() - cpuStart) * 1e3 / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["meshes"] = renderer.stats().meshesDrawn;
  state.SetLabel(window.glDescription());
  engine.removeModule(&input);
  engine.removeModule(&gui);
  engine.removeModule(&renderer);
  kit::GAircraft::resetStatics();
}
// helicopter:0 the trainer, 1 the helicopter; between:0 a display frame that runs a game frame,
// between:1 one drawn between game frames.
BENCHMARK(BM_AirfieldFrame800x480)
    ->ArgNames({"helicopter", "between"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace
