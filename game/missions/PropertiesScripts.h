#pragma once
// Small level extras: the altitude and speed read-out (`PropertiesScripts`), the lights switched
// off for the chosen environment (`DirectionalLightersManager`), and the one-line `Jugar` (marks
// the tutorial as seen; its twin ShowRectangle lives with the ads).
#include "engine/scene/Component.h"

namespace engine {
class Text;
}

namespace game {

class AltitudeCalculateScript;
class PlaneController;

class PropertiesScripts : public engine::Component {
  ENGINE_COMPONENT(PropertiesScripts)

 public:
  engine::Ref<AltitudeCalculateScript> altitude;
  engine::Ref<PlaneController> plane;
  engine::Ref<engine::Text> _text;
  int n_temp = 0;

  static void describe(engine::ClassBuilder<PropertiesScripts>& c);
  void Update() override;
};

class DirectionalLightersManager : public engine::Component {
  ENGINE_COMPONENT(DirectionalLightersManager)

 public:
  engine::Ref<engine::Node> light1, light2, light3, light4;
  int currentNo = 0;
  float duration = 1.0f;  ///< not used

  static void describe(engine::ClassBuilder<DirectionalLightersManager>& c);
  void Start() override;
  void Update() override;
};

class Jugar : public engine::Component {
  ENGINE_COMPONENT(Jugar)

 public:
  static void describe(engine::ClassBuilder<Jugar>&) {}
  void Start() override;
};

}  // namespace game
