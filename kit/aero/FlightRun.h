#pragma once
// A headless flight of one kit aircraft: an aircraft file placed over flat ground at a height
// and speed, optionally in a steady wind, stepped for a number of seconds with no input. Tools
// and tests record it step by step.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"

namespace kit {

struct FlightOptions {
  std::filesystem::path file;      ///< aircraft file ({"root": node})
  double seconds = 30.0;           ///< s of simulated time
  float speed = 25.0f;             ///< m/s along the aircraft's forward at placement
  float altitude = 100.0f;         ///< m above the ground
  engine::Vector3 wind{};          ///< m/s, steady, world
  bool stopAtTouchdown = false;    ///< end the run when the aircraft first touches the ground
};

/// One physics step's state of the aircraft.
struct FlightRow {
  double time = 0.0;               ///< s since placement
  engine::Vector3 position{};      ///< m, world, of the aircraft's node
  engine::Vector3 velocity{};      ///< m/s, of the rigid body
  engine::Vector3 attitude{};      ///< degrees: pitch, heading, roll, each in (−180, 180]
  engine::Vector3 angularVelocity{};  ///< rad/s
  float speed = 0.0f;              ///< m/s, |velocity|
  float stall = 0.0f;              ///< share of the analysed area that is stalled
  float lift = 0.0f;               ///< N, total stored lift of the surfaces
  float drag = 0.0f;               ///< N, total stored drag
  float ground = 0.0f;             ///< m, the ground-effect probe's distance to the ground (1e9: none)
};

struct FlightResult {
  std::vector<FlightRow> rows;
  bool touchedDown = false;
  double touchdownTime = 0.0;      ///< s
  engine::Vector3 touchdownPosition{};
  float touchdownSpeed = 0.0f;     ///< m/s
  std::string aircraftName;
  int surfaces = 0;
  int colliders = 0;  ///< on the aircraft; none means no ground contact and a default inertia
  /// The body's state stopped being finite numbers; the flight ended there (its row is not kept).
  bool diverged = false;
};

class FlightRun {
 public:
  /// Runs the flight; false with `error` for a file that cannot be loaded or holds no aircraft,
  /// or (with `result.diverged`) for a flight whose state turned non-finite.
  /// `onRow` (optional) sees every row as it is made.
  static bool run(const FlightOptions& options, FlightResult& result, std::string& error,
                  const std::function<void(const FlightRow&)>& onRow = {});
};

}  // namespace kit
