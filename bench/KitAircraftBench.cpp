// Cost of one physics step of kit aircraft in flight: the kit's pipeline alone (timed around the
// aircraft's step while the physics world moves it between steps), the pipeline with the world's
// step, fleets of sample gliders from 1 to 5000 (and of ten-surface aircraft up to 10 000), and
// the start of a fleet. Every flying benchmark checks that its aircraft keep flying sanely and
// fails when one diverges.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/SceneFiles.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "kit/controls/GAircraftController.h"
#include "kit/core/GAircraft.h"

namespace {

using engine::Vector3;

constexpr float kStep = 0.02f;
constexpr float kAltitude = 1000.0f;  // m: minutes of gliding before the ground
constexpr float kSpeed = 25.0f;       // m/s at placement
constexpr float kSaneSpeed = 120.0f;  // m/s: beyond it the aircraft has diverged
constexpr long long kReplaceEvery = 2500;  // steps (50 s of flight), then back up to the start

std::filesystem::path aircraftFile(const char* name) {
  return std::filesystem::path(AIRBORNE_SOURCE_DIR) / "content/aircraft" / name;
}

/// A glider-like aircraft of `surfaces` (at least 4) labeled surfaces: a fuselage, a fin, a
/// tailplane in one or two halves and the rest a wing cut into equal spanwise segments.
/// With `pivots`, that many wing segments hang on hinges that read the control scheme's
/// commands, and a control scheme that holds the wings level flies it.
engine::Node* buildSynthetic(engine::Scene& scene, int surfaces, int pivots = 0) {
  engine::Node* root = scene.createNode("Synthetic");
  root->addComponent<engine::Rigidbody>()->setMass(300.0f);
  auto* box = root->addComponent<engine::BoxCollider>();
  box->setSize({0.7f, 0.9f, 7.0f});
  box->setCenter({0.0f, 0.0f, -1.0f});
  auto add = [&](const std::string& name, Vector3 at, Vector3 scale, Vector3 euler = {}) {
    engine::Node* n = scene.createNode(name, root);
    n->transform().setLocalPosition(at);
    n->transform().setLocalScale(scale);
    n->transform().setLocalEulerAngles(euler);
  };
  add("Fuselage_surface_nolift_", {0.0f, 0.0f, -1.0f}, {0.7f, 0.9f, 7.0f});
  add("Fin_surface_shapez:plane_", {0.0f, 0.7f, -4.25f}, {1.2f, 0.08f, 1.0f}, {0.0f, 0.0f, 90.0f});
  const int rest = surfaces - 2;
  const int tails = rest % 2 == 1 ? 1 : 2;
  const int wings = rest - tails;
  if (tails == 1) {
    add("Stabilizer_surface_shapez:plane_", {0.0f, 1.3f, -4.3f}, {3.6f, 0.08f, 1.25f});
  } else {
    add("StabilizerL_surface_shapez:plane_", {-0.9f, 1.3f, -4.3f}, {1.8f, 0.08f, 1.25f});
    add("StabilizerR_surface_shapez:plane_", {0.9f, 1.3f, -4.3f}, {1.8f, 0.08f, 1.25f});
  }
  const float span = 7.5f, inner = 0.4f;  // m, each side
  const int perSide = wings / 2;
  int hinged = 0;
  const float piece = (span - inner) / static_cast<float>(perSide);
  for (int i = 0; i < perSide; ++i) {
    const float x = inner + piece * (static_cast<float>(i) + 0.5f);
    for (float side : {-1.0f, 1.0f}) {
      const std::string wing = "Wing_surface_shapez:custom_coefficientYLiftWhenZNegativeFlow:0.28_";
      if (hinged++ < pivots) {
        // Ailerons: the same command turns the two sides opposite ways.
        engine::Node* hinge = scene.createNode(side < 0.0f ? "Hinge_pivot_axis1:cailerons_axis1min:-10_axis1max:10_"
                                                           : "Hinge_pivot_axis1:cailerons_axis1min:10_axis1max:-10_",
                                               root);
        hinge->transform().setLocalPosition({side * x, 0.4f, 0.0f});
        engine::Node* n = scene.createNode(wing, hinge);
        n->transform().setLocalScale({piece, 0.12f, 1.0f});
      } else {
        add(wing, {side * x, 0.4f, 0.0f}, {piece, 0.12f, 1.0f});
      }
    }
  }
  engine::Node* cg = scene.createNode("CG_center_", root);
  cg->transform().setLocalPosition({0.0f, 0.1f, -0.17f});
  if (pivots > 0)
    root->addComponent<kit::GAircraftController>()->type =
        kit::GAircraftController::TAircraftControllerType::airplane_autolevel;
  root->addComponent<kit::GAircraft>();
  return root;
}

/// A scene of flat ground and aircraft in a grid high above it, started and placed in flight.
struct Flight {
  engine::Engine engine;
  std::vector<kit::GAircraft*> aircraft;
  std::vector<Vector3> starts;
  std::string error;
  long long steps = 0;

  Flight() {
    engine::Log::setEcho(false);
    engine.clock().fixedDeltaTime = kStep;
    kit::GAircraft::resetStatics();
    engine::Node* ground = engine.scene().createNode("Ground");
    ground->transform().setPosition({0.0f, -5.0f, 0.0f});
    ground->addComponent<engine::BoxCollider>()->setSize({20000.0f, 10.0f, 20000.0f});
  }
  ~Flight() { kit::GAircraft::resetStatics(); }

  /// `count` aircraft, each from the file or, with an empty name, synthetic of `surfaces`.
  bool build(int count, const char* file, int surfaces, int pivots = 0) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    for (int i = 0; i < count; ++i) {
      engine::Node* n = file ? engine::SceneFiles::instantiate(aircraftFile(file), error, nullptr, &engine.scene())
                             : buildSynthetic(engine.scene(), surfaces, pivots);
      if (!n) return false;
      auto* a = n->getComponentInChildren<kit::GAircraft>();
      if (!a) {
        error = "no aircraft";
        return false;
      }
      a->globalDebugNodes = false;
      a->globalDebugMore = false;
      aircraft.push_back(a);
      starts.push_back({40.0f * static_cast<float>(i % side), kAltitude, 40.0f * static_cast<float>(i / side)});
      n->transform().setPosition(starts.back());  // apart from the start: no pile of overlapping bodies
    }
    engine.runFrame(0.0f);  // starts them: discovery
    place();
    return true;
  }
  void place() {
    for (std::size_t i = 0; i < aircraft.size(); ++i) aircraft[i]->placeAt(starts[i], Vector3{}, true, kSpeed);
  }
  /// Empty while every aircraft flies; else what went wrong.
  std::string insane() const {
    for (const kit::GAircraft* a : aircraft) {
      const Vector3 v = a->rigidbody()->velocity();
      if (!v.isFinite() || v.magnitude() > kSaneSpeed)
        return "an aircraft diverged: " + std::to_string(v.magnitude()) + " m/s after " + std::to_string(steps) +
               " steps";
      if (!(a->transform().position().y > 1.0f)) return "an aircraft reached the ground after " + std::to_string(steps);
    }
    return {};
  }
  /// Counts a step; every 250 the sanity check (false, failing the benchmark, when it fails)
  /// and every so often back to the start.
  bool counted(benchmark::State& state) {
    if (++steps % 250 != 0) return true;
    const std::string why = insane();
    if (!why.empty()) {
      state.SkipWithError(why.c_str());
      return false;
    }
    if (steps % kReplaceEvery == 0) place();
    return true;
  }
  /// The same for a timed loop: the check is not timed.
  bool countedPaused(benchmark::State& state) {
    if ((steps + 1) % 250 != 0) {
      ++steps;
      return true;
    }
    state.PauseTiming();
    const bool ok = counted(state);
    state.ResumeTiming();
    return ok;
  }
  float lift() const { return aircraft.empty() ? 0.0f : aircraft[0]->totalLift.magnitude(); }
};

// The kit's own work for one aircraft in flight: its pipeline timed alone, the world's step
// (which moves it) between the timed parts, as in a frame.
void pipeline(benchmark::State& state, const char* file, int surfaces) {
  Flight f;
  if (!f.build(1, file, surfaces)) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  for (int i = 0; i < 50; ++i) f.engine.runFrame(kStep);  // past the drop steps, in steady flight
  kit::GAircraft& a = *f.aircraft[0];
  engine::Clock& clock = f.engine.clock();
  engine::Scene& scene = f.engine.scene();
  double lift = 0.0;
  for (auto _ : state) {
    clock.beginFixedStep();
    const auto t0 = std::chrono::steady_clock::now();
    a.FixedUpdate();
    const auto t1 = std::chrono::steady_clock::now();
    scene.stepPhysics(kStep);
    clock.endFixedStep();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    lift += a.totalLift.magnitude();
    if (!f.counted(state)) break;
  }
  state.counters["surfaces"] = a.surfaces_count + a.labeled_surfaces_count;
  state.counters["liftN"] = lift / static_cast<double>(std::max<long long>(1, f.steps));
}

// The pipeline and the world's step: one engine frame of one fixed step.
void withPhysics(benchmark::State& state, const char* file, int surfaces) {
  Flight f;
  if (!f.build(1, file, surfaces)) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  for (int i = 0; i < 50; ++i) f.engine.runFrame(kStep);
  double lift = 0.0;
  for (auto _ : state) {
    f.engine.runFrame(kStep);
    lift += f.lift();
    if (!f.countedPaused(state)) break;
  }
  state.counters["surfaces"] = f.aircraft[0]->surfaces_count + f.aircraft[0]->labeled_surfaces_count;
  state.counters["liftN"] = lift / static_cast<double>(std::max<long long>(1, f.steps));
}

// The pipeline of a flown aircraft: 30 surfaces, 8 of them on hinges, and its control scheme,
// both timed.
void BM_ControlledAircraftPipeline(benchmark::State& state) {
  Flight f;
  if (!f.build(1, nullptr, 30, 8)) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  for (int i = 0; i < 50; ++i) f.engine.runFrame(kStep);
  kit::GAircraft& a = *f.aircraft[0];
  auto* c = a.getComponent<kit::GAircraftController>();
  if (!c) {
    state.SkipWithError("no control scheme");
    return;
  }
  engine::Clock& clock = f.engine.clock();
  engine::Scene& scene = f.engine.scene();
  for (auto _ : state) {
    clock.beginFixedStep();
    const auto t0 = std::chrono::steady_clock::now();
    c->FixedUpdate();
    a.FixedUpdate();
    const auto t1 = std::chrono::steady_clock::now();
    scene.stepPhysics(kStep);
    clock.endFixedStep();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    if (!f.counted(state)) break;
  }
  state.counters["surfaces"] = 30;
  state.counters["pivots"] = static_cast<double>(a.labeled_surfacepivots_count);
}

void BM_AircraftPipeline(benchmark::State& state) { pipeline(state, nullptr, static_cast<int>(state.range(0))); }
void BM_AircraftStepWithPhysics(benchmark::State& state) {
  withPhysics(state, nullptr, static_cast<int>(state.range(0)));
}
void BM_GliderPipeline(benchmark::State& state) { pipeline(state, "Glider.json", 0); }
void BM_GliderStepWithPhysics(benchmark::State& state) { withPhysics(state, "Glider.json", 0); }
void BM_TrainerPipeline(benchmark::State& state) { pipeline(state, "Trainer.json", 0); }
void BM_TrainerStepWithPhysics(benchmark::State& state) { withPhysics(state, "Trainer.json", 0); }
void BM_HelicopterPipeline(benchmark::State& state) { pipeline(state, "Helicopter.json", 0); }
void BM_HelicopterStepWithPhysics(benchmark::State& state) { withPhysics(state, "Helicopter.json", 0); }

// A fleet in flight, one engine frame of one fixed step; perAircraft is the cost of each.
void fleet(benchmark::State& state, const char* file, int surfaces) {
  const int n = static_cast<int>(state.range(0));
  Flight f;
  if (!f.build(n, file, surfaces)) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  for (int i = 0; i < 5; ++i) f.engine.runFrame(kStep);
  for (auto _ : state) {
    f.engine.runFrame(kStep);
    if (!f.countedPaused(state)) break;
  }
  state.counters["aircraft"] = n;
  state.counters["perAircraft"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Starting a fleet: the aircraft made from their file, their first frame (each finds its parts
// and the world builds its body) and their placement; perAircraft is the cost of each.
void BM_GliderFleetStart(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto f = std::make_unique<Flight>();
    state.ResumeTiming();
    if (!f->build(n, "Glider.json", 0)) {
      state.SkipWithError(f->error.c_str());
      return;
    }
    f->engine.runFrame(kStep);  // the first step builds what the starts left
    state.PauseTiming();
    f.reset();  // taken down untimed
    state.ResumeTiming();
  }
  state.counters["aircraft"] = n;
  state.counters["perAircraft"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Closing a scene of a fleet: every collider and body leaves the world as its node goes.
void BM_GliderFleetTeardown(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto f = std::make_unique<Flight>();
    if (!f->build(n, "Glider.json", 0)) {
      state.SkipWithError(f->error.c_str());
      return;
    }
    f->engine.runFrame(kStep);
    state.ResumeTiming();
    f.reset();
  }
  state.counters["aircraft"] = n;
  state.counters["perAircraft"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GliderFleet(benchmark::State& state) { fleet(state, "Glider.json", 0); }
void BM_TenSurfaceFleet(benchmark::State& state) { fleet(state, nullptr, 10); }

}  // namespace

BENCHMARK(BM_AircraftPipeline)->Arg(10)->Arg(30)->Arg(100)->UseManualTime();
BENCHMARK(BM_ControlledAircraftPipeline)->UseManualTime();
BENCHMARK(BM_AircraftStepWithPhysics)->Arg(10)->Arg(30)->Arg(100);
BENCHMARK(BM_GliderPipeline)->UseManualTime();
BENCHMARK(BM_GliderStepWithPhysics);
BENCHMARK(BM_TrainerPipeline)->UseManualTime();
BENCHMARK(BM_TrainerStepWithPhysics);
BENCHMARK(BM_HelicopterPipeline)->UseManualTime();
BENCHMARK(BM_HelicopterStepWithPhysics);
// Fixed iterations: building a fleet of thousands takes longer than flying it, so it is built once.
BENCHMARK(BM_GliderFleet)->Arg(1)->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GliderFleet)->Arg(10)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GliderFleet)->Arg(100)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GliderFleet)->Arg(1000)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GliderFleet)->Arg(5000)->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GliderFleetStart)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GliderFleetTeardown)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenSurfaceFleet)->Arg(1000)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TenSurfaceFleet)->Arg(10000)->Iterations(50)->Unit(benchmark::kMicrosecond);
