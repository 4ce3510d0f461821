#pragma once
// A smoke trail left by a point of the aircraft: a ring of world positions drawn as one line.
// The same settings serve a GTrail component and a trail declared by the `_trail_` label
// (LabeledSurfaceTrailDesc), so both carry GTrailFields; only the component can be switched off.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Component.h"

namespace kit {

struct GTrailTypes {
  enum class TTrailMode : std::int32_t { standard = 0, throttle = 1 };
  /// Ring length of every trail.
  static constexpr int kLinePoints = 300;
};

/// The settings and the ring of one trail.
struct GTrailFields : GTrailTypes {
  TTrailMode mode = TTrailMode::standard;
  int surfaceId_int = -1;  ///< resolved by discovery
  std::string surfaceId;
  float startWidth = 0.0f;  ///< simulation metres, newest end
  float endWidth = 0.05f;   ///< simulation metres, oldest end
  engine::Color startColor{0.5f, 0.5f, 0.5f, 1.0f};
  engine::Color endColor{0.0f, 0.0f, 0.0f, 0.0f};
  std::string materialName = "Particles/Additive";
  float forceThreshold = 100.0f;     ///< carried, not consulted
  float speedThreshold = 150.0f;     ///< carried, not consulted
  float heightThreshold = 80000.0f;  ///< m: no smoke at or above
  engine::Ref<engine::LineRenderer> lineRenderer;
  std::vector<engine::Vector3> linePoints;  ///< world, kLinePoints once prepared
  std::vector<bool> linePointsEnabled;
  int linePoint = 0;  ///< the ring's head, 0 … kLinePoints − 1
  int lineVertices = 0;  ///< vertices drawn by the last stage
};

class GTrail : public engine::Component, public GTrailFields {
  ENGINE_COMPONENT(GTrail)
 public:
  bool trailEnabled = true;

  static void describe(engine::ClassBuilder<GTrail>& c);

  /// "standard" and "throttle", compared exactly; anything else is `standard`.
  static TTrailMode toTTrailMode(std::string_view s);
  static const char* fromTTrailMode(TTrailMode m);
};

/// The trail under its second name; behaves identically.
class GSurfaceTrail : public GTrail {
  ENGINE_COMPONENT(GSurfaceTrail)
 public:
  using BaseComponent = GTrail;
};

}  // namespace kit
