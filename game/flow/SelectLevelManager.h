#pragma once
// The numbered level screen: twenty level buttons with their star marks, playable up to the
// highest level stored for the chosen environment, the rest showing their locked faces.
#include "engine/scene/Component.h"

namespace game {

class SelectLevelManager : public engine::Component {
  ENGINE_COMPONENT(SelectLevelManager)

 public:
  static constexpr int kLevels = 20;
  /// Children in order: the playable buttons of levels 0, 1, 2, ...
  engine::Ref<engine::Node> UnLock;
  /// Children in order: the locked faces of levels 0, 1, 2, ...
  engine::Ref<engine::Node> Lock;
  int maxLevel = 0;
  int SelectMissionNum = 0;

  static void describe(engine::ClassBuilder<SelectLevelManager>& c);
  void Start() override;
  void Update() override;

  /// Level button n (1..20): stores "LevelNo" = n - 1 and loads "Loading". The level scenes
  /// follow `MainMenu.CurrentLevel`, so it is set too.
  void level(int n);
  void MainMenuButtonPress();
  void RateUs();
  void MoreGames();
};

}  // namespace game
