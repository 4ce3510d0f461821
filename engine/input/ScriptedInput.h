#pragma once
// The headless input backend: plays an input script into the input state. An event is applied
// at the start of the first frame that begins at or after its time ("t", real seconds since the
// backend's first frame, which is game time while the time scale is 1 and keeps running while
// the game is paused) or at the start of its frame ("frame", 0 = the first frame).
#include <vector>

#include "engine/input/InputBackend.h"
#include "engine/input/InputScript.h"

namespace engine {

class ScriptedInput : public InputBackend {
 public:
  explicit ScriptedInput(InputScript script);
  ~ScriptedInput() override;

  int applied() const { return applied_; }
  int failedPresses() const { return failedPresses_; }
  int pending() const { return static_cast<int>(script_.events.size()) - applied_; }
  /// The backend attached to the report, if any.
  static ScriptedInput* current();

 protected:
  void poll() override;

 private:
  void apply(const InputEvent& e);
  void press(const InputEvent& e);

  InputScript script_;
  std::vector<std::size_t> byFrame_, byTime_;  ///< event indices in order of frame and of time
  std::size_t nextFrame_ = 0, nextTime_ = 0;    ///< the first event of each not applied yet
  std::vector<std::size_t> due_;               ///< this frame's events; kept to spare allocations
  std::vector<KeyCode> releaseNext_;  ///< keys pressed in the previous frame
  long long frame_ = 0;
  double startReal_ = 0.0;
  int applied_ = 0;
  int failedPresses_ = 0;
};

}  // namespace engine
