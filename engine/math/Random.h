#pragma once
// The game's one random source: seeded, so a headless run repeats exactly; the window seeds it
// from the clock at start.
#include <cstdint>

namespace engine {

class Random {
 public:
  Random() = delete;
  static void seed(std::uint32_t s);
  /// A whole number in [lo, hiExclusive); lo when the range is empty.
  static int range(int lo, int hiExclusive);
  /// A number in [lo, hi].
  static float range(float lo, float hi);
  /// Tests: back to the start seed.
  static void resetStatics();
};

}  // namespace engine
