#pragma once
// Scene lighting: one directional light (the first enabled `Light`; it shines along its node's
// forward axis) and the scene-wide settings of `RenderSettings` (ambient light and fog). With
// neither in the scene the renderer uses a sun from above and ahead and no fog.
#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace engine {

class Light : public Component {
  ENGINE_COMPONENT(Light)

 public:
  Color color{1.0f, 0.96f, 0.88f, 1.0f};
  float intensity = 1.0f;

  static void describe(ClassBuilder<Light>& c);
};

class RenderSettings : public Component {
  ENGINE_COMPONENT(RenderSettings)

 public:
  Color ambientLight{0.42f, 0.45f, 0.52f, 1.0f};
  bool fog = false;
  Color fogColor{0.7f, 0.78f, 0.86f, 1.0f};
  float fogStartDistance = 100.0f;  ///< m, linear fog begins
  float fogEndDistance = 900.0f;    ///< m, fully fogged

  static void describe(ClassBuilder<RenderSettings>& c);
};

}  // namespace engine
