/*
 * Hides the rectangle banner, waits three seconds and then loads the level scene that the mode
 * table gives for the stored mode. The mode is read in loading rather than in Start, so the value
 * stored at the end of the wait decides.
 */
#include "game/flow/LoadingScript.h"

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Engine.h"
#include "game/flow/PrefKeys.h"
#include "game/services/AdManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LoadingScript)

void LoadingScript::describe(engine::ClassBuilder<LoadingScript>& c) { c.method("loading", &LoadingScript::loading); }

void LoadingScript::Start() {
  if (AdManager* ads = AdManager::Instance()) ads->HideTamarinBannerRectangle();
  invoke("loading", 3.0f);
}

void LoadingScript::loading() {
  const std::string mode = engine::Prefs::getString(PrefKeys::kGameMode);
  const GameModeInfo* m = GameModes::find(mode);
  if (!m) {
    // The player would wait here for ever; the missions are always there.
    engine::Log::warning("LoadingScript: unknown GameMode \"" + mode + "\"; loading the missions");
    // The missions must remain a mode that find knows, because the result is used below without
    // another check.
    m = GameModes::find(GameModes::kMissions);
  }
  engine::Engine::current().scenes().loadScene(m->levelScene);
}

}  // namespace game
