#pragma once
// A headless flight of one kit aircraft: an aircraft file placed over flat ground at a height
// and speed, optionally in a steady wind, stepped for a number of seconds with no input. Tools
// and tests record it step by step.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/InputScript.h"
#include "engine/math/Vector3.h"

namespace kit {

struct FlightOptions {
  std::filesystem::path file;      ///< aircraft file ({"root": node})
  double seconds = 30.0;           ///< s of simulated time
  float speed = 25.0f;             ///< m/s along the aircraft's forward at placement
  float altitude = 100.0f;         ///< m above the ground
  engine::Vector3 wind{};          ///< m/s, steady, world
  bool stopAtTouchdown = false;    ///< end the run when the aircraft first touches the ground
  const engine::InputScript* input = nullptr;  ///< keys, axes and sticks played into the flight
  std::string controller;          ///< a control scheme by name (GAircraftController's type); empty: none added
  double engageAt = 0.0;           ///< s: the scheme takes over then; before, `bypass` passes the pilot through
  bool hasTarget = false;          ///< place a node "Target" at `target` for the goto schemes
  engine::Vector3 target{};        ///< m, world
};

/// The channel values of one step, 0 … 1 (the throttle output may leave it).
struct FlightChannels {
  float elevator = 0.5f, ailerons = 0.5f, rudder = 0.5f, throttle = 0.0f;
  float gears = 1.0f, flaps = 0.0f, brakes = 0.0f, trails = 0.0f;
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
  FlightChannels channels;
  std::vector<float> pivots;       ///< degrees, the angle of each pivot (FlightResult::pivotNames)
};

/// A smoke trail at the end of the flight.
struct FlightTrail {
  std::string name;      ///< the trail node's name
  int points = 0;        ///< points on its line
  float length = 0.0f;   ///< m, along the line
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
  std::vector<std::string> pivotNames;  ///< components first, then labelled pivots: the node name up to its first label
  std::string controller;               ///< the scheme that flew it, if any
  bool crashed = false;                 ///< the aircraft's crash detector fired
  double crashTime = 0.0;               ///< s
  int crashBrakes = 0;                  ///< wheels holding their crash brake at the end
  float crashBrakeTorque = 0.0f;        ///< N·m, the largest of them
  std::vector<FlightTrail> trails;      ///< components first, then labelled trails
  int guns = 0;                         ///< GSGunAux components on the aircraft
  int shots = 0;                        ///< projectiles launched by the aircraft's guns
  int hits = 0;                         ///< projectiles that struck something
  /// The body's state stopped being finite numbers; the flight ended there (its row is not kept).
  bool diverged = false;
};

class FlightRun {
 public:
  /// Runs the flight; false with `error` for a file that cannot be loaded or holds no aircraft,
  /// an unknown control scheme, or (with `result.diverged`) for a flight whose state turned
  /// non-finite.
  /// `onRow` (optional) sees every row as it is made.
  static bool run(const FlightOptions& options, FlightResult& result, std::string& error,
                  const std::function<void(const FlightRow&)>& onRow = {});
};

}  // namespace kit
