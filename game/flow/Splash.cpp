/*
 * Start schedules PlayScene by the name registered in describe, so the two strings must stay the
 * same.
 */
#include "game/flow/Splash.h"

#include "engine/scene/Engine.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Splash)

void Splash::describe(engine::ClassBuilder<Splash>& c) { c.method("PlayScene", &Splash::PlayScene); }

void Splash::Start() { invoke("PlayScene", 8.0f); }

void Splash::PlayScene() { engine::Engine::current().scenes().loadScene(1); }

}  // namespace game
