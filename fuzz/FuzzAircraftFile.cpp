// Aircraft files as `kit inspect` and `kit fly` take them: read, built, inspected, flown a few
// steps. A state that turns non-finite is a finding here, as it is a failed flight there.
#include <cstdlib>
#include <vector>

#include "engine/content/SceneFiles.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "fuzz/FuzzSupport.h"
#include "kit/core/AssemblyReport.h"
#include "kit/core/GAircraft.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setUp();
  auto prepared = engine::SceneFiles::readText(fuzz::text(data, size), "fuzz.json", engine::SceneFiles::Kind::Prefab,
                                               fuzz::contentRoot());
  if (prepared->ok()) {
    engine::Engine engine;
    engine.clock().fixedDeltaTime = 0.02f;
    std::string error;
    std::vector<engine::Node*> roots;
    engine.scene().beginBuild();
    engine::SceneFiles::build(engine.scene(), *prepared, nullptr, &roots, error);
    engine.scene().endBuild();
    for (int i = 0; i < 5; ++i) engine.runFrame(0.02f);
    if (!roots.empty()) {
      if (auto* aircraft = roots.front()->getComponentInChildren<kit::GAircraft>())
        (void)kit::AssemblyReport::inspect(aircraft->node());
    }
  }
  fuzz::tearDown();
  return 0;
}
