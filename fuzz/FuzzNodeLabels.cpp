// Node-name labels: the input names one part node of a small aircraft (and the label grammar's
// readers see it whole), which then assembles and flies a few steps.
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "fuzz/FuzzSupport.h"
#include "kit/core/GAircraft.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;  // node names are short; longer ones only slow the search
  fuzz::setUp();
  const std::string name(fuzz::text(data, size));
  float f = 0.0f;
  std::string s;
  bool b = false;
  for (const char* id : {"surface", "pivot", "drive", "mass", "rpm", "id", "trail", "center"}) {
    kit::GAircraft::FindFloatIgnoreCase(name, std::string("_") + id + ":", "_", f);
    kit::GAircraft::FindStringIgnoreCase(name, std::string("_") + id + ":", "_", s);
    kit::GAircraft::FindBoolIgnoreCase(name, std::string("_") + id + ":", "_", b);
    kit::GAircraft::ReplaceFloatIgnoreCase(name, id, 1.0f);
    kit::GAircraft::ReplaceStringIgnoreCase(name, id, "x");
  }
  {
    engine::Engine engine;
    engine.clock().fixedDeltaTime = 0.02f;
    engine::Scene& scene = engine.scene();
    engine::Node* root = scene.createNode("plane");
    root->addComponent<engine::Rigidbody>()->setUseGravity(false);
    root->addComponent<engine::BoxCollider>();
    root->addComponent<kit::GAircraft>();
    engine::Node* part = scene.createNode(name, root);
    part->transform().setLocalPosition({1, 0, 0});
    scene.createNode("wing_surface_", root)->transform().setLocalPosition({-1, 0, 0});
    for (int i = 0; i < 3; ++i) engine.runFrame(0.02f);
  }
  fuzz::tearDown();
  return 0;
}
