#pragma once
// A stand-in screen for the menu scenes that are not built yet: it says where the player is and
// offers one way back to the level.
#include <string>

#include "engine/scene/Component.h"

namespace game {

class PlaceholderScreen : public engine::Component {
  ENGINE_COMPONENT(PlaceholderScreen)

 public:
  std::string title = "Main menu";
  std::string message = "This screen is not built yet.";
  std::string levelScene = "Mission";  ///< a scene of the build

  static void describe(engine::ClassBuilder<PlaceholderScreen>& c);
  void Update() override;
  void OnGUI() override;
  void BackToLevel();
};

}  // namespace game
