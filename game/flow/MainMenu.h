#pragma once
// The menu scene's controller. Here: its class-wide level index, which outlives scene loads.
#include "engine/scene/Component.h"

namespace game {

class MainMenu : public engine::Component {
  ENGINE_COMPONENT(MainMenu)

 public:
  /// 0-based index of the level being played in the current mode; kept until restart.
  static int CurrentLevel;

  /// Tests: the class-wide fields back to their start values.
  static void resetStatics();
};

}  // namespace game
