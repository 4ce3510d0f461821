// Cost of the kit's lift-and-drag stage for one aircraft with 1 to 100 surfaces.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/scene/Engine.h"
#include "kit/aero/GWindBasic.h"
#include "kit/aero/LiftDrag.h"
#include "kit/aero/Vibration.h"

namespace {

using engine::Vector3;

struct AeroRig {
  engine::Engine engine;
  engine::Node* root = nullptr;
  // Held by pointer so that each object keeps its address while the vector grows: step() goes on
  // changing them after the model was given them by reference. Declared before the model, they are
  // also destroyed after it.
  std::vector<std::unique_ptr<kit::GSurfaceFields>> fields;
  std::vector<std::string> names;
  std::unique_ptr<kit::LiftDragModel> model = std::make_unique<kit::LiftDragModel>();
  kit::LiftDragSettings settings;
  kit::LiftDragState state;
  kit::AircraftVibration vibration;

  explicit AeroRig(int surfaces) {
    root = engine.scene().createNode("aircraft");
    names.reserve(static_cast<std::size_t>(surfaces));
    for (int i = 0; i < surfaces; ++i) {
      // Wings, tails and fins spread along the fuselage, a few of them under a second level.
      engine::Node* parent = (i % 3 == 2) ? root->child(static_cast<std::size_t>(i - 1)) : root;
      engine::Node* n = engine.scene().createNode("surface", parent ? parent : root);
      // Positions and angles repeat with different periods, so neighbours differ. Surface 8 sits
      // at (1, 0.2, -2.4), turned 1 degree about x and 90 about z.
      n->transform().setLocalPosition({static_cast<float>(i % 5) - 2.0f, 0.1f * static_cast<float>(i % 3),
                                       -0.3f * static_cast<float>(i)});
      n->transform().setLocalEulerAngles({static_cast<float>(i % 7), 0.0f, (i % 4 == 0) ? 90.0f : 0.0f});
      auto f = std::make_unique<kit::GSurfaceFields>();
      f->cachedXScale = 2.0f, f->cachedYScale = 0.05f, f->cachedZScale = 0.8f;
      f->cachedXSurface = 0.04f, f->cachedYSurface = 1.6f, f->cachedZSurface = 0.1f;
      f->behaviourYPositive = f->behaviourYNegative = kit::TSurfaceBehaviourType::laminar_analysis;
      // The first step then sees a movement of 0.5 m forward and 1 cm up, although the node itself
      // stands still.
      f->lastPosition = n->transform().position() - Vector3{0, 0.01f, 0.5f};
      names.push_back("surface");
      model->add(*f, *n, *n, settings);
      fields.push_back(std::move(f));
    }
    vibration.prepare();
  }

  // The wind lookup, the vibration read and the shift of the fields are timed along with the
  // model's own step.
  void step() {
    kit::LiftDragStep in;
    in.simulationForcesActive = true;
    in.bodyMass = 500.0f;
    in.aircraftPosition = root->transform().position();
    in.wind = kit::GWindBasic::windAt(in.aircraftPosition);
    in.vibration = vibration.vibrationGet();
    model->step(in, settings, state);
    // Keep the flow alive: each surface seems to have moved 0.5 m forward since the last step.
    for (auto& f : fields) f->lastPosition.z -= 0.5f;
  }
};

void BM_LiftDragStage(benchmark::State& state) {
  AeroRig rig(static_cast<int>(state.range(0)));
  // One step before the loop keeps the cost of a first step out of the timing, as is the building
  // of the rig.
  rig.step();
  for (auto _ : state) {
    rig.step();
    benchmark::DoNotOptimize(rig.state.appliedForce);
  }
  // Items are surfaces, so the rate compares across sizes: it stays level if the cost grows in
  // proportion to their number.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["surfaces"] = static_cast<double>(state.range(0));
}

}  // namespace

BENCHMARK(BM_LiftDragStage)->Arg(1)->Arg(10)->Arg(30)->Arg(100);
