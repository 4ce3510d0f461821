#pragma once
// One-line ad triggers placed on a screen: each asks the sequencer for its ads when it starts.
#include "engine/scene/Component.h"

namespace game {

/// The level-screen placement: a full-screen ad of sequence 1, the rectangle and the main banner.
class AdShow : public engine::Component {
  ENGINE_COMPONENT(AdShow)
 public:
  void Start() override;
};

/// Holds the medium-rectangle banner on its screen.
class ShowRectangle : public engine::Component {
  ENGINE_COMPONENT(ShowRectangle)
 public:
  void Start() override;
};

}  // namespace game
