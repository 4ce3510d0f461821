#pragma once
// On the plane: the airfield zones it enters and leaves switch the plane controller between the
// runway and the air. A zone on the layer "AirField" is the take-off field, "AirField1" the
// landing field; a node named "portArea" lowers the landing gear.
#include "engine/scene/Component.h"

namespace game {

class PlaneController;

class groundtrigger : public engine::Component {
  ENGINE_COMPONENT(groundtrigger)

 public:
  engine::Ref<PlaneController> pctrl;
  /// Lowered landing legs; read by the wheel visuals, set by nothing in the level logic.
  bool flydownflag = false;

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace game
