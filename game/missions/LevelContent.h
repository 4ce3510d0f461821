#pragma once
// The part of a mode scene that belongs to one level beside its checkpoint chain (rings, strips,
// zones, the finish): shown only while that level is played. Its `planeStart` is where the plane
// stands and faces when the level begins.
#include "engine/scene/Component.h"

namespace game {

class LevelContent : public engine::Component {
  ENGINE_COMPONENT(LevelContent)

 public:
  int level = 0;                         ///< 0-based index, as MainMenu.CurrentLevel
  engine::Ref<engine::Node> planeStart;  ///< empty: the plane stays where the scene puts it

  static void describe(engine::ClassBuilder<LevelContent>& c);
  void Awake() override;
  void Start() override;

  /// The content node of the level being played, if the scene has one.
  static LevelContent* current(engine::Scene& scene);
};

}  // namespace game
