#pragma once
// Holder of the class-wide audio flag that a level reads when it starts.
#include "engine/scene/Component.h"

namespace game {

class GlovalScript : public engine::Component {
  ENGINE_COMPONENT(GlovalScript)

 public:
  /// True: a level starts with audio unpaused. Nothing in the game changes it.
  static bool soundTurnOffFlag;

  /// Tests: the class-wide fields back to their start values.
  static void resetStatics();
};

}  // namespace game
