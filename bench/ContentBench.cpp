// Costs of the preference store and of scene files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/HeadlessRunner.h"
#include "engine/content/ContentFolder.h"
#include "engine/content/SceneFiles.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelCache.h"
#include "engine/scene/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Scene.h"

namespace {

// Prefs is set through static calls, so only one of these may live at a time. The process id in
// the path keeps two benchmark runs at once out of each other's files.
struct TempStore {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("airborne-bench-prefs-" + std::to_string(getpid()));
  TempStore() { engine::Prefs::setDataDir(dir); }
  ~TempStore() {
    engine::Prefs::reset();
    std::filesystem::remove_all(dir);
  }
};

// A read as the game does it every frame: the cache answers once it matches the file.
void BM_PrefsGetInt(benchmark::State& state) {
  TempStore store;
  // Fills the store with 40 keys, so the timed read has to pick one of many.
  for (int i = 0; i < 40; ++i) engine::Prefs::setInt("key" + std::to_string(i), i);
  for (auto _ : state) benchmark::DoNotOptimize(engine::Prefs::getInt("key17"));
}
BENCHMARK(BM_PrefsGetInt);

// Every write is committed and synced before it returns.
void BM_PrefsSetInt(benchmark::State& state) {
  TempStore store;
  int i = 0;
  // The value rises with each pass, so no write repeats the one before it.
  for (auto _ : state) engine::Prefs::setInt("coins", ++i);
}
BENCHMARK(BM_PrefsSetInt)->Unit(benchmark::kMicrosecond);

// Gives each of the `nodes` top nodes one child, so the text holds twice that number: 500 makes
// 1000 nodes. Those that use it double their item count for this reason. Zero gives a valid empty
// array.
std::string sceneText(int nodes) {
  std::string s = R"({"nodes": [)";
  for (int i = 0; i < nodes; ++i) {
    if (i) s += ",";
    s += R"({"name": "N)" + std::to_string(i) +
         R"(", "transform": {"position": [1, 2, 3], "rotation": [0, 45, 0]}, "visual": {"mesh": "Cube", "color": "#808080"},
             "children": [{"name": "Child", "visual": {"mesh": "Sphere", "radius": 0.25}}]})";
  }
  return s + "]}";
}

void BM_SceneRead(benchmark::State& state) {
  std::string text = sceneText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The result lives for one pass, so freeing it is part of the measured time.
    auto p = engine::SceneFiles::readText(text, "bench.json", engine::SceneFiles::Kind::Scene, {});
    benchmark::DoNotOptimize(p->nodes.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_SceneRead)->Arg(500)->Unit(benchmark::kMillisecond);

// A long flat scene: each closed node must not cost a pass over the ones before it.
void BM_SceneReadFlat(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string text = R"({"nodes": [)";
  for (int i = 0; i < n; ++i) text += (i ? R"(,{"name": "N)" : R"({"name": "N)") + std::to_string(i) + "\"}";
  text += "]}";
  for (auto _ : state) {
    auto p = engine::SceneFiles::readText(text, "flat.json", engine::SceneFiles::Kind::Scene, {});
    // A refused text could end early and pass for a fast read, so it is reported as an error.
    if (!p->ok()) state.SkipWithError(p->error.c_str());
    benchmark::DoNotOptimize(p->nodes.size());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SceneReadFlat)->Arg(200000)->Unit(benchmark::kMillisecond);

// Many node references: each resolves through an index, not a scan of all nodes.
void BM_SceneReadReferences(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string text = R"({"nodes": [)";
  // The multiplier shares no factor with 100000, so each leaf is the target of exactly one button,
  // and the targets lie far apart: node 1 points to /N7919/Leaf, node 13 to /N2947/Leaf and the
  // last one back to /N92081/Leaf. The product is an int: at 100000 nodes it peaks near 792
  // million, but above about 271000 nodes it would overflow.
  for (int i = 0; i < n; ++i)
    text += std::string(i ? "," : "") + R"({"name": "N)" + std::to_string(i) + R"(", "children": [{"name": "Leaf"}],)" +
            R"( "components": [{"class": "Button", "target": "/N)" + std::to_string((i * 7919) % n) + "/Leaf\"}]}";
  text += "]}";
  for (auto _ : state) {
    auto p = engine::SceneFiles::readText(text, "refs.json", engine::SceneFiles::Kind::Scene, {});
    if (!p->ok()) state.SkipWithError(p->error.c_str());
    benchmark::DoNotOptimize(p->nodes.size());
  }
  // Counts references, one for each top node; with the leaves the text holds twice as many nodes.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SceneReadReferences)->Arg(100000)->Unit(benchmark::kMillisecond);

// An array of empty objects, refused once read: the reading itself stays linear.
void BM_SceneReadEmptyObjects(benchmark::State& state) {
  std::string text = R"({"nodes": [)";
  for (int64_t i = 0; i < state.range(0); ++i) text += i ? ",{}" : "{}";
  text += "]}";
  for (auto _ : state) {
    auto p = engine::SceneFiles::readText(text, "empty.json", engine::SceneFiles::Kind::Scene, {});
    // The error is what gets consumed here, and ok() is not tested, because a refusal is the
    // expected outcome.
    benchmark::DoNotOptimize(p->error.size());
  }
  // Measured in bytes since no nodes come out of it; 300000 objects make a text of 900012 bytes.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SceneReadEmptyObjects)->Arg(300000)->Unit(benchmark::kMillisecond);

void BM_SceneBuild(benchmark::State& state) {
  // Read once outside the loop, so that only building is timed. Every pass builds from this same
  // result into a new scene, whose destruction is timed too.
  auto p = engine::SceneFiles::readText(sceneText(static_cast<int>(state.range(0))), "bench.json",
                                        engine::SceneFiles::Kind::Scene, {});
  for (auto _ : state) {
    engine::Scene scene("Bench");
    std::string error;
    scene.beginBuild();
    engine::SceneFiles::build(scene, *p, nullptr, nullptr, error);
    scene.endBuild();
    benchmark::DoNotOptimize(scene.roots().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_SceneBuild)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

// Every model a level draws, read from its files as at the level's first frame (the cache is
// emptied each time, so each iteration reads every file once).
void BM_LevelModelsLoad(benchmark::State& state) {
  std::string error;
  engine::Engine e;
  // A content folder that is already selected is kept; the default is chosen only when there is
  // none. Registration comes second and runs only if a folder is in place, and either failure
  // leaves its reason in `error`.
  if ((engine::ContentFolder::current().empty() && !engine::ContentFolder::select("", error)) ||
      !app::registerScenes(e.scenes(), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (!e.scenes().loadSceneNow("Mission")) {
    state.SkipWithError("cannot load Mission");
    return;
  }
  // Gathered before the timing starts. The pointers belong to the engine's scene, so no other
  // scene may be loaded while the loop uses them.
  std::vector<engine::MeshRenderer*> renderers;
  for (engine::Component* c : e.scene().allComponents())
    if (auto* r = dynamic_cast<engine::MeshRenderer*>(c); r && !r->model.empty()) renderers.push_back(r);
  for (auto _ : state) {
    // Inside the timed loop on purpose: without it, only the first pass would read files.
    // Renderers that share a model still ask for it once each, and the later requests find it in
    // the cache.
    engine::ModelCache::resetStatics();
    for (engine::MeshRenderer* r : renderers) benchmark::DoNotOptimize(engine::ModelCache::find(r->model.name));
  }
  state.counters["renderers"] = static_cast<double>(renderers.size());
  state.counters["files"] = engine::ModelCache::filesRead();
}
BENCHMARK(BM_LevelModelsLoad)->Unit(benchmark::kMillisecond);
