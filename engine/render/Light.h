#pragma once
// Scene lighting: one directional light (the first enabled `Light`; it shines along its node's
// forward axis, casts the shadows and is the sun in the sky) and the scene-wide settings of
// `RenderSettings`: ambient light, fog, and the sky drawn behind everything (a gradient from
// the fog colour at the horizon to `skyTopColor` overhead, so distant land fades into the sky).
// With neither in the scene the renderer uses a sun from above and ahead, no fog, and the
// camera's background colour.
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
  bool sky = true;                  ///< the gradient sky with the sun; off: the camera's background
  Color skyTopColor{0.23f, 0.47f, 0.85f, 1.0f};
  /// Colour where the sky meets the ground when fog is off (with fog, the fog colour).
  Color skyHorizonColor{0.75f, 0.85f, 0.95f, 1.0f};
  float sunSize = 1.0f;             ///< 1 is a disc of about 2 degrees with its glow
  bool shadows = true;              ///< a shadow map around the view for nearby things
  float shadowDistance = 90.0f;     ///< m from the camera covered by the shadow map

  static void describe(ClassBuilder<RenderSettings>& c);
};

}  // namespace engine
