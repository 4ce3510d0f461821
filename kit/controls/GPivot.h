#pragma once
// A moving part: a node that turns about one local axis by an angle made from up to three
// channels. GPivot is the component form; a labeled node gets a LabeledSurfacePivotDesc with
// the same fields. GPivot also keeps the process-wide registry of named values.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace kit {

class GAircraft;

struct GPivotTypes {
  enum class TAxisOrientation : std::int32_t { forward = 0, right = 1, up = 2 };
  enum class TAxisSource : std::int32_t {
    none = 0, dummy = 1, any = 2, elevator = 3, ailerons = 4, rudder = 5, gearsdown = 6, flapsdown = 7,
    brakes = 8, engine = 9, throttle = 10, altimeter = 11, vario = 12, rpm = 13, velocity = 14, heading = 15,
    gs = 16,
  };
};

/// The pivot's settings; the component and the descriptor both carry them.
struct GPivotFields : GPivotTypes {
  // What every step reads first, in one piece; the names after (a channel's is read only for
  // `any`), so that a fleet's pivots cost few cache lines each.
  TAxisOrientation rotationPivotAxis = TAxisOrientation::right;
  float rotationAroundForwardOffset = 0.0f;  ///< degrees
  float rotationAroundRightOffset = 0.0f;    ///< degrees
  float rotationAroundUpOffset = 0.0f;       ///< degrees
  TAxisSource ch1Source = TAxisSource::none;
  float ch1PivotAngleWhenMin = 0.0f;  ///< degrees at source value 0
  float ch1PivotAngleWhenMax = 0.0f;  ///< degrees at source value 1
  float ch1PivotTurnsPerUnit = 1.0f;
  TAxisSource ch2Source = TAxisSource::none;
  float ch2PivotAngleWhenMin = 0.0f;
  float ch2PivotAngleWhenMax = 0.0f;
  float ch2PivotTurnsPerUnit = 1.0f;
  TAxisSource ch3Source = TAxisSource::none;
  float ch3PivotAngleWhenMin = 0.0f;
  float ch3PivotAngleWhenMax = 0.0f;
  float ch3PivotTurnsPerUnit = 1.0f;
  engine::Vector3 localEulerAngles{};  ///< degrees, the local rotation last applied
  float limitMin = -1000000000.0f;     ///< degrees
  float limitMax = 1000000000.0f;      ///< degrees
  // Not settings: the angles the pivot last turned its node to, and the node's
  // Transform::version() right after.
  engine::Vector3 appliedAngles{};
  unsigned long long appliedVersion = ~0ull;
  std::string id;  ///< registry name of the pivot's angle
  std::string ch1SourceName = "none";
  std::string ch2SourceName = "none";
  std::string ch3SourceName = "none";
};

/// What the pivot channels read this step, by source (the aircraft's outputs and gauges).
struct PivotSources {
  float value[17] = {};
  float& operator[](GPivotTypes::TAxisSource s) { return value[static_cast<int>(s)]; }
  float operator[](GPivotTypes::TAxisSource s) const { return value[static_cast<int>(s)]; }
};

class GPivot : public engine::Component, public GPivotFields {
  ENGINE_COMPONENT(GPivot)
 public:
  static void describe(engine::ClassBuilder<GPivot>& c);

  /// The angle of a pivot's three channels, limited (degrees); a value that is not a number
  /// counts as 0.
  static float angleOf(const GPivotFields& p, const PivotSources& s);
  /// One step of a pivot: its angle, published under its id, turns `node` about its axis.
  static void ProcessPivot(GPivotFields& p, engine::Node& node, const PivotSources& s);
  /// Numbers that are not numbers back to their defaults, each one reported through `report`;
  /// run at start. (Crossed limits are left as they are: the angle then sits at limitMax, and
  /// the inspector's design checks name them.)
  static void sanitize(GPivotFields& p, const std::function<void(const std::string&)>& report);

  /// Text forms of the channel sources; any text not listed is `any` (and creates the registry).
  static TAxisSource toTAxisSource(std::string_view s);
  /// The value's name; "any" outside 0..16.
  static const char* fromTAxisSource(TAxisSource s);

  // The registry of named values shared by every aircraft and component of the process.
  static bool setAnyPivot(std::string_view pivotName, float pivotValue);
  /// 0 for a name never stored.
  static float getAnyPivot(std::string_view pivotName);
  /// A named value: the aircraft's channel or gauge of that name ("throttle", "gears", "rpm" ...),
  /// else the registry's. An empty `s` reads `default_axis`; an empty `default_axis` reads 0.
  static float toTAxisValue(std::string_view s, const GAircraft* sm, std::string_view default_axis);
  static bool delAnyPivot(std::string_view pivotName);
  /// Empties the registry; for tests.
  static void resetAnyPivots();
};

/// The pivot under its second name; behaves identically.
class GSurfacePivot : public GPivot {
  ENGINE_COMPONENT(GSurfacePivot)
 public:
  using BaseComponent = GPivot;
};

}  // namespace kit
