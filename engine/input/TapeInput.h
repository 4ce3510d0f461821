#pragma once
// The replay's input backend: plays a recorded tape into the input state, frame by frame, as
// the backends of the recorded run delivered it.
#include <vector>

#include "engine/input/InputBackend.h"
#include "engine/input/InputTape.h"

namespace engine {

class TapeInput : public InputBackend {
 public:
  explicit TapeInput(const std::vector<TapeEntry>& entries) : entries_(entries) {}

  /// Frames played so far.
  std::uint32_t frame() const { return frame_; }
  /// Actions that could not be done (a press on a node that was not there).
  int misses() const { return misses_; }

 protected:
  void poll() override;

 private:
  const std::vector<TapeEntry>& entries_;
  std::size_t next_ = 0;
  std::uint32_t frame_ = 0;
  int misses_ = 0;
};

}  // namespace engine
