#pragma once
// Flies one level of a mode scene headless with the autopilot and says whether it can be won:
// the outcome, the game time, the closest miss and why a failed flight failed. Failure causes
// are watchers in one table (LevelValidator.cpp), so a new hazard adds one row.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/validate/LevelAudit.h"

namespace app {

struct LevelResult {
  std::string scene;
  int level = 0;
  int plane = 0;
  bool won = false;
  double gameTime = 0.0;     ///< s from the load to the outcome
  float clock = -1.0f;       ///< s, the level's time limit; -1 without one
  float closestMiss = 0.0f;  ///< m: won, the widest pass of a target; failed, the nearest to the one chased
  int targetsPassed = 0;
  float turnRate = 0.0f;   ///< degrees/s, the fastest change of heading in the air
  float climb = 0.0f;      ///< degrees, the steepest climb of the flight path
  float dive = 0.0f;       ///< degrees, the steepest descent
  std::string why;           ///< failed: the cause
  std::vector<LevelProblem> problems;
  bool standIn = false;  ///< the scene is a placeholder course (a top node "StandInCourse")

  nlohmann::json toJson() const;
};

struct ValidateLevelOptions {
  std::string scene;
  int level = 0;
  int plane = -1;  ///< -1: plane 0, or the plane a level requires (the rescue's plane 7)
  float frameLength = 1.0f / 60.0f;
  /// The flight's own preference store, emptied before it: never the player's.
  std::filesystem::path dataDir;
};

class LevelValidator {
 public:
  /// Flies the level; false with `error` when the scene cannot be loaded or has no such level.
  /// `levelCount` gets the number of levels the scene holds.
  static bool run(const ValidateLevelOptions& options, LevelResult& result, int& levelCount, std::string& error);
};

}  // namespace app
