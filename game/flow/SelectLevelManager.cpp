/*
 * Builds the level grid once in Start from the stored progress, then turns a button press into a
 * scene load. Two parallel child lists, one of playable buttons and one of locked faces, are
 * switched by the same highest-level value, so a child's position is its 0-based level. A press
 * stores the chosen level both through Global and in MainMenu::CurrentLevel before the "Loading"
 * scene is requested.
 */
#include "game/flow/SelectLevelManager.h"

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"
#include "game/flow/Global.h"
#include "game/flow/MainMenu.h"
#include "game/flow/StoreLinks.h"

namespace game {

ENGINE_REGISTER_COMPONENT(SelectLevelManager)

void SelectLevelManager::describe(engine::ClassBuilder<SelectLevelManager>& c) {
  c.field("UnLock", &SelectLevelManager::UnLock);
  c.field("Lock", &SelectLevelManager::Lock);
  c.method("level", &SelectLevelManager::level);
  c.method("MainMenuButtonPress", &SelectLevelManager::MainMenuButtonPress);
  c.method("RateUs", &SelectLevelManager::RateUs);
  c.method("MoreGames", &SelectLevelManager::MoreGames);
  // The twenty buttons' operations by their own names.
  for (int n = 1; n <= kLevels; ++n)
    c.method("level" + std::to_string(n), std::function<void(SelectLevelManager&)>([n](SelectLevelManager& s) { s.level(n); }));
}

void SelectLevelManager::Start() {
  SelectMissionNum = Global::getCurrentEnvironmentSceneryNum();
  maxLevel = Global::getMaxLevel();
  engine::Log::info("max =" + std::to_string(maxLevel));
  if (UnLock) {
    int i = 0;
    for (const auto& button : UnLock->children()) {
      // The highest level itself is playable. With maxLevel 3, buttons 0 to 3 show here and the
      // locked faces start at 4.
      const bool open = i <= maxLevel;
      button->setActive(open);
      if (open) {
        const int stars = Global::getStarNum(i);
        for (const auto& child : button->children()) {
          if (child->name() != "GreenStar") continue;
          int j = 1;
          // A mark is active when its 1-based position exceeds the star count, so the marks stand
          // for missing stars: with 2 stars, marks 1 and 2 are hidden and mark 3 shows.
          for (const auto& mark : child->children()) mark->setActive(j++ > stars);
        }
      }
      ++i;
    }
  }
  if (Lock) {
    int j = 0;
    for (const auto& face : Lock->children()) face->setActive(j++ > maxLevel);
  }
}

void SelectLevelManager::Update() {
  if (engine::Input::getKeyDown(engine::KeyCode::Escape)) MainMenuButtonPress();
}

void SelectLevelManager::level(int n) {
  // Button numbers are 1-based while the stored level is 0-based. Numbers such as 0 or 21 are
  // refused before anything is stored or loaded.
  if (n < 1 || n > kLevels) {
    engine::Log::warning("SelectLevelManager: no level button " + std::to_string(n));
    return;
  }
  Global::setLevelNo(n - 1);
  MainMenu::CurrentLevel = n - 1;
  engine::Engine::current().scenes().loadScene("Loading");
}

void SelectLevelManager::MainMenuButtonPress() {
  // Normal speed is restored first, so a slowed or stopped clock is not carried into the next
  // scene.
  engine::Time::setTimeScale(1.0f);
  engine::Engine::current().scenes().loadScene("Main");
}

void SelectLevelManager::RateUs() { StoreLinks::open(StoreLinks::appPage()); }
void SelectLevelManager::MoreGames() { StoreLinks::open(StoreLinks::makerPage()); }

}  // namespace game
