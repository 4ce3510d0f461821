#pragma once
// The one way coins are paid into the store: a balance near the integer limit stays at the limit
// rather than wrapping negative (a balance can be edited by hand with `airborne prefs set`).
#include <algorithm>
#include <limits>

#include "engine/prefs/Prefs.h"
#include "game/flow/PrefKeys.h"

namespace game {

inline void payCoins(int amount) {
  const long long sum = static_cast<long long>(engine::Prefs::getInt(PrefKeys::kCoins)) + amount;
  const long long clamped = std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  engine::Prefs::setInt(PrefKeys::kCoins, static_cast<int>(clamped));
}

}  // namespace game
