#pragma once
// A loading screen without a bar: 3 s after it starts it loads the level scene of the stored
// "GameMode".
#include <string>

#include "engine/scene/Component.h"

namespace game {

class LoadingScript : public engine::Component {
  ENGINE_COMPONENT(LoadingScript)

 public:
  static void describe(engine::ClassBuilder<LoadingScript>& c);
  void Start() override;
  void loading();
};

}  // namespace game
