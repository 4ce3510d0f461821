// Cost of dispatching one frame (one fixed step and the updates) to many components.
#include <benchmark/benchmark.h>

#include "engine/scene/Engine.h"

namespace {
class Ticker : public engine::Component {
  ENGINE_COMPONENT(Ticker)
 public:
  int ticks = 0;
  void FixedUpdate() override { ++ticks; }
  void Update() override { ++ticks; }
};
ENGINE_REGISTER_COMPONENT(Ticker)

void BM_FrameDispatch(benchmark::State& state) {
  engine::Engine e;
  for (int i = 0; i < state.range(0); ++i) e.scene().createNode("n")->addComponent<Ticker>();
  e.runFrame(0.02f);
  for (auto _ : state) e.runFrame(0.02f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
}  // namespace

BENCHMARK(BM_FrameDispatch)->Arg(1000)->Arg(10000);
