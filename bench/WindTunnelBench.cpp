// Cost of a wind-tunnel sweep: 100 angles of attack of an aircraft of 30 surfaces.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchAircraft.h"
#include "engine/scene/Engine.h"
#include "kit/aero/WindTunnel.h"

namespace {

void BM_WindTunnelSweep(benchmark::State& state) {
  engine::Engine engine;
  engine.clock().fixedDeltaTime = 0.02f;
  kit::GAircraft* a = benchkit::buildAircraft(engine.scene(), static_cast<int>(state.range(0)), {0.0f, 100.0f, 0.0f});
  engine.runFrame(0.0f);
  kit::WindTunnel tunnel(*a, 25.0f);
  std::vector<kit::TunnelPoint> points;
  points.reserve(100);
  const kit::TunnelRange alpha{-20.0f, 29.5f, 0.5f};  // 100 points
  for (auto _ : state) {
    tunnel.sweep(alpha, {0.0f, 0.0f, 1.0f}, points);
    benchmark::DoNotOptimize(points.data());
  }
  state.counters["points"] = static_cast<double>(points.size());
  state.counters["surfaces"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_WindTunnelSweep)->Arg(30)->Unit(benchmark::kMillisecond);

// The figures on top of a sweep: stall, trims, neutral point, level flight and best glide.
void BM_WindTunnelFigures(benchmark::State& state) {
  engine::Engine engine;
  engine.clock().fixedDeltaTime = 0.02f;
  kit::GAircraft* a = benchkit::buildAircraft(engine.scene(), 30, {0.0f, 100.0f, 0.0f});
  engine.runFrame(0.0f);
  kit::WindTunnel tunnel(*a, 25.0f);
  std::vector<kit::TunnelPoint> points;
  tunnel.sweep({-10.0f, 20.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, points);
  for (auto _ : state) benchmark::DoNotOptimize(tunnel.figures(points));
}
BENCHMARK(BM_WindTunnelFigures)->Unit(benchmark::kMillisecond);

}  // namespace
