#pragma once
// The input a backend hands the game, as a stream of actions by frame: what a recording keeps
// and a replay plays back. While a tape records, every call a backend makes through Input's
// writers during its poll (and every on-screen stick it holds, every bound button a script
// presses) is appended to the tape's current frame; calls the writers make of each other, and
// writes outside a backend's poll (a full-screen ad taking the touches), are not, since the
// replay makes them again by itself.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/ClassInfo.h"

namespace engine {

struct InputAction {
  enum class Kind : std::uint8_t {
    Key,            ///< i = key code, down
    Axis,           ///< text = axis name, x = value
    Accel,          ///< x, y, z in g
    TouchBegin,     ///< i = finger, x, y
    TouchMove,      ///< i = finger, x, y
    TouchEnd,       ///< i = finger, down = canceled
    TakeTouches,
    TakeTouch,      ///< i = finger
    MousePosition,  ///< x, y
    MouseButton,    ///< i = button, down
    ScreenSize,     ///< i = width, j = height
    Stick,          ///< text = stick name, x, y
    Press,          ///< text = node path, component, call, arg
  };
  static constexpr int kKinds = 13;

  Kind kind = Kind::Key;
  int i = 0, j = 0;
  bool down = false;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  std::string text, component, call;
  MessageArg arg;

  bool operator==(const InputAction&) const = default;
};

struct TapeEntry {
  std::uint32_t frame = 0;  ///< frames since the tape began (0 = its first frame)
  InputAction action;
  bool operator==(const TapeEntry&) const = default;
};

class InputTape {
 public:
  /// Starts recording into this tape (one tape records at a time); frame 0 is the next poll.
  void startRecording();
  void stopRecording();
  bool recording() const;

  const std::vector<TapeEntry>& entries() const { return entries_; }
  std::vector<TapeEntry>& entries() { return entries_; }
  /// Frames polled since recording began.
  std::uint32_t frames() const { return frames_; }
  void setFrames(std::uint32_t n) { frames_ = n; }

  // For InputBackend and the writers.
  /// A backend's poll begins or ends: only what it does in between is recorded.
  static void beginPoll();
  static void endPoll();
  /// True while a tape records and a backend's poll is open.
  static bool listening();
  /// Records an action if a tape is recording and a poll is open; false if nothing records.
  static bool record(const InputAction& a);
  /// Writers nest (a mouse button begins a touch): only the outermost call is recorded.
  struct Nested {
    Nested();
    ~Nested();
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;
    bool outermost;
  };

  /// Performs an action as the backend did; `why` says what could not be done (a press on a
  /// node that is not there), empty otherwise.
  static void apply(const InputAction& a, std::string& why);

 private:
  std::vector<TapeEntry> entries_;
  std::uint32_t frames_ = 0;
};

/// A bound button pressed from outside (a script, a replay): the first enabled component on the
/// active node at `path` that has the operation `call`. Empty when it was called, else why not.
std::string pressButton(const std::string& path, const std::string& component, const std::string& call,
                        const MessageArg& arg);
/// Holds every on-screen stick of that name at a value; false if the scene has none.
bool holdStick(const std::string& name, Vector2 value);

}  // namespace engine
