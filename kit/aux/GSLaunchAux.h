#pragma once
// Starts an aircraft already flying: when the aircraft on this node or below it has assembled, it
// is placed at this node's pose with a speed along its nose and a throttle, as a tool's placement
// would. For scenes that show a kit aircraft in the air (a prefab entry cannot add components).
#include "engine/scene/Component.h"

namespace kit {

class GSLaunchAux : public engine::Component {
  ENGINE_COMPONENT(GSLaunchAux)
 public:
  float speed = 30.0f;    ///< m/s along the aircraft's forward axis
  float throttle = 0.0f;  ///< 0 … 1, every drive brought there at once
  bool launched = false;

  static void describe(engine::ClassBuilder<GSLaunchAux>& c);
  void FixedUpdate() override;
};

}  // namespace kit
