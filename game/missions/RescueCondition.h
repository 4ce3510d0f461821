#pragma once
// The rescue mission needs plane 7: with any other plane a lock notice covers the level, and its
// unlock button shows a notice and returns to the environment selection.
#include "engine/scene/Component.h"

namespace game {

class RescueCondition : public engine::Component {
  ENGINE_COMPONENT(RescueCondition)

 public:
  static constexpr int kRescuePlane = 7;
  engine::Ref<engine::Node> RescueLock;
  engine::Ref<engine::Node> UnlockPanel;

  static void describe(engine::ClassBuilder<RescueCondition>& c);
  void Start() override;
  void UnlockPlane();
  void GameOver();
};

}  // namespace game
