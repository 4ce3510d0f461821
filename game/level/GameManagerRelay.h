#pragma once
// For panels kept in a prefab shared by several level scenes: their buttons cannot name the
// scene's own GameManager, so they call this, which passes the call on to the live one.
#include "engine/scene/Component.h"

namespace game {

class GameManagerRelay : public engine::Component {
  ENGINE_COMPONENT(GameManagerRelay)

 public:
  static void describe(engine::ClassBuilder<GameManagerRelay>& c);
  void Next();
  void RewardedYes();
  void RewardedNo();
  void GamePromoOne();
  void GamePromoTwo();
};

}  // namespace game
