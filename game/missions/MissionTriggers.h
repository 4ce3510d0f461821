#pragma once
// One-shot mission volumes: a hint panel, a short cut-scene at a waypoint that then shows the next
// waypoint, an object revealed on arrival, and a volume that removes itself.
#include <string>

#include "engine/scene/Component.h"

namespace engine {
class Text;
}

namespace game {

class LandingInstruction : public engine::Component {
  ENGINE_COMPONENT(LandingInstruction)

 public:
  engine::Ref<engine::Node> InstructionPanel;
  engine::Ref<engine::Text> Instruction;
  std::string Hinttext;

  static void describe(engine::ClassBuilder<LandingInstruction>& c);
  void OnTriggerEnter(engine::Collider& other) override;
  void HidePanel();
};

class MissionsPre : public engine::Component {
  ENGINE_COMPONENT(MissionsPre)

 public:
  engine::Ref<engine::Node> FinalCam;
  engine::Ref<engine::Node> Parcle;
  engine::Ref<engine::Node> NextPoint;

  static void describe(engine::ClassBuilder<MissionsPre>& c);
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void LateUpda();
};

class mission13las : public engine::Component {
  ENGINE_COMPONENT(mission13las)

 public:
  engine::Ref<engine::Node> last;

  static void describe(engine::ClassBuilder<mission13las>& c);
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
};

class MapDisable : public engine::Component {
  ENGINE_COMPONENT(MapDisable)

 public:
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
