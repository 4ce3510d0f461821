#pragma once
// A headless run's input: timed events read from a JSON file (format in the README, "Input
// scripts"). Loading checks the whole file and names the file, the JSON pointer and the reason
// of the first fault; a script that loads has nothing left to go wrong but the scene it meets.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/Input.h"
#include "engine/platform/AdSettings.h"
#include "engine/scene/ClassInfo.h"

namespace engine {

struct InputEvent {
  enum class Kind { KeyDown, KeyUp, KeyPress, Axis, Stick, Touch, Accel, Mouse, Press, Ads };

  double time = -1.0;    ///< s of real time since the run started, or -1
  long long frame = -1;  ///< frame number (0 = the first frame), or -1
  Kind kind = Kind::KeyDown;
  std::string pointer;   ///< JSON pointer of the event, for log lines

  KeyCode key = KeyCode::None;                        // KeyDown, KeyUp, KeyPress
  std::vector<std::pair<std::string, float>> axes;    // Axis
  std::string name;                                   // Stick
  Vector2 position;                                   // Stick value, Touch and Mouse position
  int finger = 0;                                     // Touch
  TouchPhase phase = TouchPhase::Began;               // Touch
  Vector3 acceleration;                               // Accel
  bool hasPosition = false;                           // Touch, Mouse
  int button = -1;                                    // Mouse (-1: none)
  bool down = false;                                  // Mouse
  std::string node, component, call;                  // Press
  MessageArg arg;                                     // Press
  AdFillChange ads;                                   // Ads: the house ads' states
};

struct InputScript {
  /// Bounds of a script: about 40 bytes an event, an event every frame for over half an hour.
  static constexpr std::size_t kMaxEvents = 200000;
  static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

  int screenWidth = 0;   ///< 0: leave the screen size alone
  int screenHeight = 0;
  std::vector<InputEvent> events;  ///< in file order

  /// False with `error` = "<file>: <pointer>: <reason>".
  static bool load(const std::string& path, InputScript& out, std::string& error);
  static bool parse(const nlohmann::json& doc, const std::string& fileName, InputScript& out, std::string& error);
};

}  // namespace engine
