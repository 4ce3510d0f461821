#pragma once
// The graphics quality level, 0 (fastest) to 5: shadows from level 2, the colour correction, birds
// and other extras above 2, the edge motion blur from 4. Class-wide, like the game's other
// settings; 3 by default.
namespace engine {

class QualitySettings {
 public:
  static int level();
  /// Clamped to 0..5.
  static void setLevel(int level);
  static bool shadows() { return level() >= 2; }
  static bool imageEffects() { return level() > 2; }
  static constexpr int kDefault = 3;
  static void resetStatics();
};

}  // namespace engine
