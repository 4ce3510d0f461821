/*
 * Draws every number from one shared generator, so the order of calls decides what each caller
 * gets after a given seed.
 */
#include "engine/math/Random.h"

#include <random>

namespace engine {
namespace {
constexpr std::uint32_t kStartSeed = 20261225u;
std::mt19937& generator() {
  static std::mt19937 g(kStartSeed);
  return g;
}
}  // namespace

void Random::seed(std::uint32_t s) { generator().seed(s); }

int Random::range(int lo, int hiExclusive) {
  if (hiExclusive <= lo) return lo;
  // The distribution includes both ends, hence the - 1.
  return std::uniform_int_distribution<int>(lo, hiExclusive - 1)(generator());
}

float Random::range(float lo, float hi) {
  if (!(hi > lo)) return lo;
  return std::uniform_real_distribution<float>(lo, hi)(generator());
}

void Random::resetStatics() { generator().seed(kStartSeed); }

}  // namespace engine
