#pragma once
// One trail's share of the aircraft's trail stage: advance and fill the ring's head, drift the
// newest run of emitted points with the wind, an outside push and the propellers' wash, and hand
// that run to the trail's line. Fixed-size work over the ring; nothing is allocated.
#include "engine/math/Vector3.h"
#include "kit/aero/GTrail.h"

namespace kit {

/// A propeller that blows smoke away: its hub and this step's wash.
struct TrailWash {
  engine::Vector3 position{};  ///< world
  float speed = 0.0f;          ///< m/s, this step's wash speed
  float radius = 20.0f;        ///< simulation metres, reach across the disc
};

/// What moves every emitted point of every trail in one stage.
struct TrailDrift {
  engine::Vector3 wind{};     ///< world units moved by the wind this step
  engine::Vector3 extra{};    ///< world units pushed from outside (all but the head)
  engine::Vector3 forward{};  ///< the aircraft's flight direction, unit
  float fixedDeltaTime = 0.02f;  ///< s
  float simulationScale = 1.0f;  ///< world units per simulation metre
  const TrailWash* wash = nullptr;
  int washCount = 0;
};

class TrailRing {
 public:
  /// One stage for one trail; `advance` moves the head on, `emits` fills it with `nodePosition`.
  /// Returns the number of emitted points in the newest run. `propwash` takes the last wash
  /// speed that reached a point (world units/s); it is left alone when none did.
  static int step(GTrailFields& trail, bool advance, bool emits, const engine::Vector3& nodePosition,
                  const TrailDrift& drift, float& propwash);
};

}  // namespace kit
