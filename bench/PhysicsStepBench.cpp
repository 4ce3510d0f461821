// Cost of one physics step with 1, 10 and 100 bodies resting and tumbling on a terrain, of a
// ray cast down onto it, and of a step of a fleet of flying bodies of several parts each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/scene/Engine.h"

namespace {

constexpr float kStep = 0.02f;

// 65 × 65 samples of rolling ground over 200 m, and `bodies` boxes and balls above it in a grid.
void buildTerrainScene(engine::Scene& scene, int bodies) {
  engine::Node* land = scene.createNode("Terrain");
  const int n = 65;
  std::vector<float> heights(static_cast<std::size_t>(n * n));
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x)
      heights[static_cast<std::size_t>(z * n + x)] = 0.5f + 0.25f * std::sin(x * 0.3f) * std::cos(z * 0.2f);
  land->addComponent<engine::TerrainCollider>()->setHeights(n, n, heights, {200, 8, 200});
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(bodies))));
  for (int i = 0; i < bodies; ++i) {
    engine::Node* b = scene.createNode("Body");
    b->transform().setPosition({(i % side) * 3.0f - side * 1.5f, 12.0f + (i % 3), (i / side) * 3.0f - side * 1.5f});
    b->addComponent<engine::Rigidbody>()->setMass(10.0f);
    if (i % 2) b->addComponent<engine::SphereCollider>();
    else b->addComponent<engine::BoxCollider>();
  }
}

void BM_PhysicsStepOnTerrain(benchmark::State& state) {
  engine::Engine e;
  buildTerrainScene(e.scene(), static_cast<int>(state.range(0)));
  engine::PhysicsWorld& world = *engine::PhysicsWorld::of(e.scene());
  for (int i = 0; i < 25; ++i) world.step(kStep);  // falling, the first contacts made
  for (auto _ : state) world.step(kStep);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// `bodies` bodies of seven box parts (a fuselage, wings, tail planes and fin on child nodes, as an
// aircraft is made), spread out and flying level; each gets a lift and a thrust each step, as the
// kit's aircraft do. perBody is the step's cost for each.
void BM_PhysicsFleetStep(benchmark::State& state) {
  engine::Engine e;
  engine::Scene& scene = e.scene();
  const int n = static_cast<int>(state.range(0));
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  std::vector<engine::Rigidbody*> bodies;
  const engine::Vector3 parts[7][2] = {{{0, 0, 0}, {0.4f, 0.4f, 3}},     {{-3, 0, 0.3f}, {2.5f, 0.05f, 0.6f}},
                                       {{3, 0, 0.3f}, {2.5f, 0.05f, 0.6f}}, {{-0.8f, 0, -2.6f}, {0.7f, 0.04f, 0.3f}},
                                       {{0.8f, 0, -2.6f}, {0.7f, 0.04f, 0.3f}}, {{0, 0.5f, -2.6f}, {0.04f, 0.5f, 0.3f}},
                                       {{0, -0.4f, 0.5f}, {0.1f, 0.2f, 0.1f}}};
  for (int i = 0; i < n; ++i) {
    engine::Node* a = scene.createNode("Aircraft");
    a->transform().setPosition({(i % side) * 40.0f, 500.0f + (i % 7) * 20.0f, (i / side) * 40.0f});
    auto* rb = a->addComponent<engine::Rigidbody>();
    rb->setMass(300.0f);
    rb->setVelocity({0, 0, 25});
    bodies.push_back(rb);
    for (const auto& [at, half] : parts) {
      engine::Node* part = scene.createNode("Part", a);
      part->transform().setLocalPosition(at);
      part->addComponent<engine::BoxCollider>()->setSize(half * 2.0f);
    }
  }
  engine::PhysicsWorld& world = *engine::PhysicsWorld::of(scene);
  const auto fly = [&] {
    for (engine::Rigidbody* rb : bodies) {
      rb->addForce({0, rb->mass() * 9.81f, 0});
      rb->addRelativeForce({0, 0, 100.0f});
    }
    world.step(kStep);
  };
  for (int i = 0; i < 5; ++i) fly();
  for (auto _ : state) fly();
  state.counters["perBody"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RaycastOntoTerrain(benchmark::State& state) {
  engine::Engine e;
  buildTerrainScene(e.scene(), 100);
  engine::PhysicsWorld& world = *engine::PhysicsWorld::of(e.scene());
  world.step(kStep);
  engine::RaycastHit hit;
  float x = 0.0f;
  for (auto _ : state) {
    x = x > 90.0f ? -90.0f : x + 0.7f;
    benchmark::DoNotOptimize(world.raycast({x, 100, 37}, {0, -1, 0}, hit, 1e9f, ~0, false));
  }
}

}  // namespace

BENCHMARK(BM_PhysicsStepOnTerrain)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_RaycastOntoTerrain);
BENCHMARK(BM_PhysicsFleetStep)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
