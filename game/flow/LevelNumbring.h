#pragma once
// The level's caption at the start of play, and the next-level button hidden on the last level:
// the tenth of a mode, or the last one the scene holds.
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class Text;
}

namespace game {

class LevelNumbring : public engine::Component {
  ENGINE_COMPONENT(LevelNumbring)

 public:
  /// Caption of each level of the mode, by `MainMenu.CurrentLevel`.
  std::vector<std::string> CurLevelDesc;
  engine::Ref<engine::Text> curlvlText;
  engine::Ref<engine::Node> NextBTN;

  static void describe(engine::ClassBuilder<LevelNumbring>& c);
  void Start() override;
  void Update() override;
  void ResetTxt();

  /// True when no level follows the current one in this scene's mode.
  static bool isLastLevel();
};

}  // namespace game
