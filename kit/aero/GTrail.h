#pragma once
// A smoke trail left by a point of the aircraft: a ring of world positions drawn as one line.
// GTrail is the component form; a `_trail_` node gets a LabeledSurfaceTrailDesc with the same
// fields except `trailEnabled`.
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

class GTrail : public engine::Component, public GTrailTypes {
  ENGINE_COMPONENT(GTrail)
 public:
  bool trailEnabled = true;
  int surfaceId_int = -1;  ///< resolved by discovery
  TTrailMode mode = TTrailMode::standard;
  std::string surfaceId;
  float startWidth = 0.0f;
  float endWidth = 0.05f;
  engine::Color startColor{0.5f, 0.5f, 0.5f, 1.0f};
  engine::Color endColor{0.0f, 0.0f, 0.0f, 0.0f};
  std::string materialName = "Particles/Additive";
  float forceThreshold = 100.0f;
  float speedThreshold = 150.0f;
  float heightThreshold = 80000.0f;  ///< m
  engine::Ref<engine::LineRenderer> lineRenderer;
  std::vector<engine::Vector3> linePoints;
  std::vector<bool> linePointsEnabled;
  int linePoint = 0;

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
