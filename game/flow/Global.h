#pragma once
// A static facade over the level number, the stars per level, the chosen environment and the
// highest level per environment in the preference store.
#include <string>

namespace game {

class Global {
 public:
  Global() = delete;

  /// Environment whose "MaxLevel" key getMaxLevel and setMaxLevel use. Lives until restart.
  static int currentEnvironmentSceneryNum;
  /// "LevelStar" on a fresh store: 20 zero entries.
  static constexpr const char* kInitialStars = "0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0";
  static constexpr int kStarEntries = 20;

  static int getLevelNo();
  static void setLevelNo(int levelNo);
  /// Stars of one level; writes the initial value when none is stored. 0 for a level not in the
  /// text and for an entry that is not a decimal number.
  static int getStarNum(int levelNo);
  /// Replaces one entry of "LevelStar"; a level outside the stored entries changes nothing.
  static void setStarNum(int level, int starNum);
  static int getCurrentEnvironmentSceneryNum();
  static void setCurrentEnvironmentSceneryNum(int num);
  /// "MaxLevel" … "MaxLevel4" for environments 0 … 4; 0 without reading for any other.
  static int getMaxLevel();
  /// Environments 0 … 3 only; others write nothing.
  static void setMaxLevel(int levelNumber);

  /// Tests: the class-wide fields back to their start values.
  static void resetStatics();
};

}  // namespace game
