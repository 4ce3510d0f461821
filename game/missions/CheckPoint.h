#pragma once
// The checkpoint chain of a level, kept by GameManager: passing the active checkpoint shows the
// next one; the last one leads to the landing area (`CheckPoint`) or completes the mission
// (`CheckPointsMissions`).
#include "engine/scene/Component.h"

namespace engine {
class AudioSource;
}

namespace game {

class CheckPoint : public engine::Component {
  ENGINE_COMPONENT(CheckPoint)

 public:
  engine::AssetRef ringPassedSound;
  engine::Ref<engine::AudioSource> otherAudioSource;

  static void describe(engine::ClassBuilder<CheckPoint>& c);
  void OnTriggerEnter(engine::Collider& other) override;

 protected:
  /// The chain's end: what the last checkpoint of this kind does.
  virtual void lastPassed();
};

class CheckPointsMissions : public CheckPoint {
  ENGINE_COMPONENT(CheckPointsMissions)

 public:
  using BaseComponent = CheckPoint;

 protected:
  void lastPassed() override;
};

}  // namespace game
