// A Mission level in flight, headless, as `airborne run --scene Mission --level 0 --input
// content/examples/first-mission.json` flies it: the countdown, the take-off and the first
// turns are left out, and the CPU time of the next 40 s of level (2400 frames) is what counts.
// The "realTime" counter is how many times faster than real time that level time went.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "app/HeadlessRunner.h"
#include "engine/content/ContentFolder.h"
#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/Log.h"
#include "engine/platform/HouseAds.h"
#include "engine/prefs/Prefs.h"
#include "game/flow/MainMenu.h"
#include "game/flow/PrefKeys.h"

namespace {

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_HeadlessMissionInFlight(benchmark::State& state) {
  constexpr float kFrame = 1.0f / 60.0f;
  constexpr double kFrom = 10.0, kTo = 50.0;  // s of level: in flight from the take-off on
  engine::Log::setEcho(false);
  // Progress of benchmark runs stays out of the player's store.
  engine::Prefs::setDataDir(std::filesystem::temp_directory_path() / "airborne-bench");
  std::string why;
  engine::InputScript script;
  const std::string file = std::string(AIRBORNE_SOURCE_DIR) + "/content/examples/first-mission.json";
  if ((engine::ContentFolder::current().empty() && !engine::ContentFolder::select("", why)) ||
      !engine::InputScript::load(file, script, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  const engine::GUIGeometryOff nothingDrawsTheGui;
  for (auto _ : state) {
    engine::Engine engine;
    if (!app::registerScenes(engine.scenes(), why)) {
      state.SkipWithError(why.c_str());
      return;
    }
    game::MainMenu::CurrentLevel = 0;
    engine::Prefs::setString(game::PrefKeys::kGameMode, game::GameModes::kMissions);
    engine::Input::reset();
    engine::ScriptedInput input(script);
    engine.addModule(&input);
    engine::HouseAds& ads = engine::HouseAds::instance();
    ads.reset();
    engine.addModule(&ads);
    if (!engine.scenes().loadSceneNow("Mission")) {
      state.SkipWithError("cannot load Mission");
      return;
    }
    while (engine.clock().gameTime + 1e-6 < kFrom) engine.runFrame(kFrame);
    const double start = threadCpuSeconds();
    while (engine.clock().gameTime + 1e-6 < kTo) engine.runFrame(kFrame);
    state.SetIterationTime(threadCpuSeconds() - start);
    engine.removeModule(&ads);
    engine.removeModule(&input);
  }
  state.counters["realTime"] = benchmark::Counter((kTo - kFrom) * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
// Manual time is the thread's CPU time over the 40 s in flight.
BENCHMARK(BM_HeadlessMissionInFlight)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
