/*
 * Turns the plane's crossings of trigger volumes into flags on its controller and into locked or
 * freed axes of the on-screen stick. Start caches the controller of the node "plane"; the enter
 * and exit handlers then judge the other collider's node by name or layer.
 */
#include "game/missions/groundtrigger.h"

#include <string>

#include "engine/input/TouchStick.h"
#include "engine/physics/Collider.h"
#include "engine/content/LayerNames.h"
#include "engine/scene/Engine.h"
#include "game/level/PlaneController.h"

namespace game {

ENGINE_REGISTER_COMPONENT(groundtrigger)

namespace {
// A negative index from the lookup matches no node, whatever layer that node is on.
bool onLayer(const engine::Node& n, const char* name) {
  int layer = engine::LayerNames::find(name);
  return layer >= 0 && n.layer() == layer;
}

engine::TouchStick* arrowOf(PlaneController* p) {
  return (p && p->ctrl) ? p->ctrl->getStick("ARROW") : nullptr;
}
}  // namespace

void groundtrigger::Start() {
  if (engine::Node* plane = scene().findNode("plane", true)) pctrl = plane->getComponent<PlaneController>();
}

void groundtrigger::OnTriggerEnter(engine::Collider& collider) {
  const engine::Node& other = collider.node();
  PlaneController* p = pctrl.get();
  if (other.name() == "portArea") {
    if (p) p->isOpendWheel = true;
  } else if (onLayer(other, "AirField1")) {
    PlaneController::isAirField = true;
    if (engine::TouchStick* arrow = arrowOf(p)) arrow->setAxisEnabled(engine::TouchStick::Axis::Vertical, false);
    if (p) p->tilt_Y = false;
  }
  if (onLayer(other, "AirField") && p) p->titl_X = false;
}

void groundtrigger::OnTriggerExit(engine::Collider& collider) {
  const engine::Node& other = collider.node();
  PlaneController* p = pctrl.get();
  if (onLayer(other, "AirField")) {
    // isAirField is static, one flag for both kinds of field, so leaving either of them clears it.
    PlaneController::isAirField = false;
    PlaneController::isTakeOff = true;
    if (engine::TouchStick* arrow = arrowOf(p)) arrow->setAxisEnabled(engine::TouchStick::Axis::Horizontal, true);
    if (p) p->titl_X = true;
  }
  if (onLayer(other, "AirField1")) PlaneController::isAirField = false;
}

}  // namespace game
