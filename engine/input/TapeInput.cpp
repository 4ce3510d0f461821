/*
 * Walks the tape once with a cursor, applying at each poll the entries up to the current frame, so
 * entries must be in frame order.
 */
#include "engine/input/TapeInput.h"

#include "engine/log/Log.h"

namespace engine {

void TapeInput::poll() {
  std::string why;
  for (; next_ < entries_.size() && entries_[next_].frame <= frame_; ++next_) {
    InputTape::apply(entries_[next_].action, why);
    if (!why.empty()) {
      ++misses_;
      Log::warning("replay: frame " + std::to_string(frame_) + ": " + why);
    }
  }
  ++frame_;
}

}  // namespace engine
