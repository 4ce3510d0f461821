// Scene files: read, checked and, when they pass, built into a scene that wakes and runs a frame.
#include "engine/content/SceneFiles.h"
#include "engine/scene/Engine.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setUp();
  auto prepared = engine::SceneFiles::readText(fuzz::text(data, size), "fuzz.json", engine::SceneFiles::Kind::Scene,
                                               fuzz::contentRoot());
  if (prepared->ok()) {
    engine::Engine engine;
    std::string error;
    engine.scene().beginBuild();
    engine::SceneFiles::build(engine.scene(), *prepared, nullptr, nullptr, error);
    engine.scene().endBuild();
    engine.runFrame(0.02f);
  }
  fuzz::tearDown();
  return 0;
}
