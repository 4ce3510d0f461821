#pragma once
// On a landing area: once the plane has rolled in and the level is won, it slows the plane to a
// stop on the strip instead of letting it roll on into whatever lies beyond.
#include "engine/scene/Component.h"

namespace game {

class GameLogic;

class endLevel : public engine::Component {
  ENGINE_COMPONENT(endLevel)

 public:
  float brakeRate = 8.0f;  ///< m/s per s of slowing on the strip

  static void describe(engine::ClassBuilder<endLevel>& c);
  void OnTriggerEnter(engine::Collider& other) override;
  void Update() override;
  void FixedUpdate() override;

  bool stopping() const { return flag; }
  bool stopped() const { return done_; }

 private:
  engine::Ref<GameLogic> gameLogic;
  engine::Ref<engine::Node> plane;
  bool entered_ = false;
  bool flag = false;
  bool firstFrame_ = false;
  bool done_ = false;
};

}  // namespace game
