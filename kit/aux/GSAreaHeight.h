#pragma once
// Scenery (a cloud layer, far hills) whose height follows the viewer a little.
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace kit {

class GSAreaHeight : public engine::Component {
  ENGINE_COMPONENT(GSAreaHeight)
 public:
  float coefHeight = 0.01f;
  engine::Ref<engine::Node> viewer;
  float baseHeight = 0.0f;  ///< m, the node's height at start
  engine::Vector3 position{};

  static void describe(engine::ClassBuilder<GSAreaHeight>& c);
  void Start() override;
  void Update() override;
};

}  // namespace kit
