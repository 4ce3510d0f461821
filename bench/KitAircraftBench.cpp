// Cost of one physics step of assembled kit aircraft: the kit's pipeline alone, the pipeline
// with the physics world's step, and a scene of 100 aircraft.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchAircraft.h"
#include "engine/scene/Engine.h"
#include "kit/controls/GAircraftController.h"

namespace {

using engine::Vector3;

struct Fleet {
  engine::Engine engine;
  std::vector<kit::GAircraft*> aircraft;
  Fleet(int count, int surfaces, int pivots = 0) {
    engine.clock().fixedDeltaTime = 0.02f;
    for (int i = 0; i < count; ++i)
      aircraft.push_back(
          benchkit::buildAircraft(engine.scene(), surfaces, {40.0f * static_cast<float>(i), 1000.0f, 0.0f}, pivots));
    engine.runFrame(0.0f);
    place();
    engine.runFrame(0.02f);
  }
  void place() {
    for (std::size_t i = 0; i < aircraft.size(); ++i)
      aircraft[i]->placeAt(Vector3{40.0f * static_cast<float>(i), 1000.0f, 0.0f}, Vector3{}, true, 30.0f);
  }
};

// The kit's own work: one pass of the aircraft's per-step pipeline.
void BM_AircraftPipeline(benchmark::State& state) {
  Fleet f(1, static_cast<int>(state.range(0)));
  kit::GAircraft& a = *f.aircraft[0];
  for (auto _ : state) a.FixedUpdate();
  state.counters["surfaces"] = static_cast<double>(state.range(0));
}

// The pipeline of a flown aircraft: 30 surfaces, 8 of them on pivots, and its control scheme.
void BM_ControlledAircraftPipeline(benchmark::State& state) {
  Fleet f(1, 30, 8);
  kit::GAircraft& a = *f.aircraft[0];
  auto* c = a.getComponent<kit::GAircraftController>();
  for (auto _ : state) {
    c->FixedUpdate();
    a.FixedUpdate();
  }
  state.counters["surfaces"] = 30;
  state.counters["pivots"] = static_cast<double>(a.labeled_surfacepivots_count);
}

// The pipeline and the physics world's step: one engine frame of one fixed step.
void BM_AircraftStepWithPhysics(benchmark::State& state) {
  Fleet f(1, static_cast<int>(state.range(0)));
  long long n = 0;
  for (auto _ : state) {
    f.engine.runFrame(0.02f);
    if (++n % 1000 == 0) {  // keep it in the air
      state.PauseTiming();
      f.place();
      state.ResumeTiming();
    }
  }
  state.counters["surfaces"] = static_cast<double>(state.range(0));
}

void BM_HundredAircraftScene(benchmark::State& state) {
  Fleet f(100, static_cast<int>(state.range(0)));
  long long n = 0;
  for (auto _ : state) {
    f.engine.runFrame(0.02f);
    if (++n % 500 == 0) {
      state.PauseTiming();
      f.place();
      state.ResumeTiming();
    }
  }
  state.counters["aircraft"] = 100;
  state.counters["surfaces"] = static_cast<double>(state.range(0));
}

}  // namespace

BENCHMARK(BM_AircraftPipeline)->Arg(1)->Arg(10)->Arg(30)->Arg(100);
BENCHMARK(BM_ControlledAircraftPipeline);
BENCHMARK(BM_AircraftStepWithPhysics)->Arg(1)->Arg(10)->Arg(30)->Arg(100);
BENCHMARK(BM_HundredAircraftScene)->Arg(10)->Unit(benchmark::kMicrosecond);
