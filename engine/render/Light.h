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
  /// Linear: from start to end distance; the exponential kinds thicken by `fogDensity` per metre.
  enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

  Color ambientLight{0.42f, 0.45f, 0.52f, 1.0f};
  bool fog = false;
  Color fogColor{0.7f, 0.78f, 0.86f, 1.0f};
  FogMode fogMode = FogMode::Linear;
  float fogStartDistance = 100.0f;  ///< m, linear fog begins
  float fogEndDistance = 900.0f;    ///< m, fully fogged
  float fogDensity = 0.01f;         ///< 1/m, exponential kinds
  bool sky = true;                  ///< the gradient sky with the sun; off: the camera's background
  Color skyTopColor{0.23f, 0.47f, 0.85f, 1.0f};
  /// Colour where the sky meets the ground when fog is off (with fog, the fog colour).
  Color skyHorizonColor{0.75f, 0.85f, 0.95f, 1.0f};
  float sunSize = 1.0f;             ///< 1 is a disc of about 2 degrees with its glow
  bool shadows = true;              ///< a shadow map around the view for nearby things
  float shadowDistance = 90.0f;     ///< m from the camera covered by the shadow map

  static void describe(ClassBuilder<RenderSettings>& c);

  /// The share of fog colour at `distance` m (0 clear, 1 fully fogged) for the fog as set; 0 with
  /// fog off or values that are not numbers.
  float fogFactor(float distance) const;
  /// m beyond which everything is fog colour (to within 1/500); infinity without fog.
  float fogCutoffDistance() const;
};

}  // namespace engine
