/*
 * Puts a lock notice over the level unless the selected plane is the required one. The unlock path
 * runs on a timer: UnlockPlane shows its panel, and GameOver follows 4.2 seconds later to store
 * the next-level preference and load the selection scene.
 */
#include "game/missions/RescueCondition.h"

#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Engine.h"
#include "game/flow/MainMenu.h"
#include "game/flow/PrefKeys.h"

namespace game {

ENGINE_REGISTER_COMPONENT(RescueCondition)

void RescueCondition::describe(engine::ClassBuilder<RescueCondition>& c) {
  c.field("RescueLock", &RescueCondition::RescueLock);
  c.field("UnlockPanel", &RescueCondition::UnlockPanel);
  c.method("UnlockPlane", &RescueCondition::UnlockPlane);
  c.method("GameOver", &RescueCondition::GameOver);
}

void RescueCondition::Start() {
  const bool locked = engine::Prefs::getInt(PrefKeys::kSelectedCar) != kRescuePlane;
  if (RescueLock) RescueLock->setActive(locked);
}

void RescueCondition::UnlockPlane() {
  if (UnlockPanel) UnlockPanel->setActive(true);
  // The call goes by name, so this string must match the one registered in describe.
  invoke("GameOver", 4.2f);
}

void RescueCondition::GameOver() {
  engine::Prefs::setInt(PrefKeys::kNextLevelPlay, 1);
  // The menu's panels, where a menu is in this scene; a level scene normally has none.
  if (MainMenu* menu = scene().findFirst<MainMenu>()) menu->call("Reseting");
  if (!engine::Engine::current().scenes().loadScene("SelectEnvironment"))
    engine::Log::error("RescueCondition: the build has no scene \"SelectEnvironment\"");
  // Reached after a failed load too, so the panel does not stay up over the level.
  if (UnlockPanel) UnlockPanel->setActive(false);
}

}  // namespace game
