#pragma once
// Casts one ray from its node every physics step and keeps the hit: for scenes that check ray
// casts (the headless report lists every probe) and for tools.
#include <string>

#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"

namespace engine {

class RayProbe : public Component {
  ENGINE_COMPONENT(RayProbe)
 public:
  static void describe(ClassBuilder<RayProbe>& c);

  /// In the node's frame; need not be unit.
  Vector3 direction{0.0f, -1.0f, 0.0f};
  float maxDistance = 1000.0f;  ///< m
  int layerMask = Physics::kDefaultRaycastLayers;
  bool includeTriggers = false;

  // The last cast.
  bool hit = false;
  float distance = 0.0f;   ///< m
  Vector3 point;           ///< world, m
  std::string hitNode;     ///< path of the node hit, empty for none
  int casts = 0;

  void FixedUpdate() override;
};

}  // namespace engine
