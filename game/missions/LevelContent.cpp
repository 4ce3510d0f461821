/*
 * Selects the scene content of the level being played and puts the plane at its start. Awake
 * deactivates nodes whose level differs from MainMenu::CurrentLevel; Start then moves the plane
 * and passes the same start node to its PlaneController.
 */
#include "game/missions/LevelContent.h"

#include <vector>

#include "engine/scene/Scene.h"
#include "game/flow/MainMenu.h"
#include "game/level/PlaneController.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LevelContent)

void LevelContent::describe(engine::ClassBuilder<LevelContent>& c) {
  c.field("level", &LevelContent::level);
  c.field("planeStart", &LevelContent::planeStart);
}

void LevelContent::Awake() {
  if (level != MainMenu::CurrentLevel) node().setActive(false);
}

void LevelContent::Start() {
  if (!planeStart) return;
  engine::Node* plane = scene().findNode("plane", true);
  if (!plane) return;
  plane->transform().setPositionAndRotation(planeStart->transform().position(), planeStart->transform().rotation());
  plane->transform().markPlaced();
  if (auto* pc = plane->getComponent<PlaneController>()) pc->SetupPlane(planeStart.get(), nullptr);
}

// If two nodes carry the same level, the first one found wins; null means there is none.
LevelContent* LevelContent::current(engine::Scene& scene) {
  std::vector<LevelContent*> all;
  scene.findAll(all, true);
  for (LevelContent* c : all)
    if (c->level == MainMenu::CurrentLevel) return c;
  return nullptr;
}

}  // namespace game
