#pragma once
// A first screen without a progress bar: loads the start menu (build position 1) after 8 s.
#include "engine/scene/Component.h"

namespace game {

class Splash : public engine::Component {
  ENGINE_COMPONENT(Splash)

 public:
  static void describe(engine::ClassBuilder<Splash>& c);
  void Start() override;
  void PlayScene();
};

}  // namespace game
