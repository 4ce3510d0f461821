/*
 * Shows flight figures on screen and applies two small settings to a level. The read-out polls the
 * game state: in play it rebuilds its text from the altitude component and the plane, and in the
 * failed, starting and won states it blanks the text and zeroes both figures. The light switcher
 * reads the scenery number once at Start and acts on it in Update.
 */
#include "game/missions/PropertiesScripts.h"

#include <cmath>
#include <sstream>

#include "engine/gui/CanvasUI.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Node.h"
#include "game/flow/Global.h"
#include "game/flow/PrefKeys.h"
#include "game/level/GameLogic.h"
#include "game/level/Instruments.h"
#include "game/level/PlaneController.h"

namespace game {

void PropertiesScripts::describe(engine::ClassBuilder<PropertiesScripts>& c) {
  c.field("altitude", &PropertiesScripts::altitude);
  c.field("plane", &PropertiesScripts::plane);
  c.field("_text", &PropertiesScripts::_text);
}

void PropertiesScripts::Update() {
  GameLogic* logic = GameLogic::Instance();
  if (!logic) return;
  using S = GameLogic::enumGameState;
  AltitudeCalculateScript* alt = altitude.get();
  engine::Text* text = _text.get();
  if (logic->isState(S::Ingame)) {
    // Casting NaN or infinity to int is undefined, so such a speed reads as 0. A finite one loses
    // its fraction: 87.9 shows as 87. Without a plane the last value stays.
    if (PlaneController* p = plane.get()) n_temp = std::isfinite(p->plannedSpeed) ? static_cast<int>(p->plannedSpeed) : 0;
    std::ostringstream s;
    s << "Altitude: " << (alt ? alt->Altitude : 0.0f) << " M\nGearLevel: " << n_temp;
    if (text) text->text = s.str();
  } else if (logic->isState(S::Failed) || logic->isState(S::Starting) || logic->isState(S::EndWin)) {
    if (text) text->text.clear();
    if (alt) alt->Altitude = 0.0f;
    n_temp = 0;
  }
}

void DirectionalLightersManager::describe(engine::ClassBuilder<DirectionalLightersManager>& c) {
  c.field("light1", &DirectionalLightersManager::light1);
  c.field("light2", &DirectionalLightersManager::light2);
  c.field("light3", &DirectionalLightersManager::light3);
  c.field("light4", &DirectionalLightersManager::light4);
  c.field("duration", &DirectionalLightersManager::duration);
}

void DirectionalLightersManager::Start() { currentNo = Global::getCurrentEnvironmentSceneryNum(); }

void DirectionalLightersManager::Update() {
  // A scenery number outside 1 to 4 leaves the lights as the scene set them.
  if (currentNo < 1 || currentNo > 4) return;
  for (auto* l : {&light1, &light2, &light3})
    if (engine::Node* n = l->get()) n->setActive(false);
}

void Jugar::Start() { engine::Prefs::setInt(PrefKeys::kToturial, 1); }

ENGINE_REGISTER_COMPONENT(PropertiesScripts)
ENGINE_REGISTER_COMPONENT(DirectionalLightersManager)
ENGINE_REGISTER_COMPONENT(Jugar)

}  // namespace game
