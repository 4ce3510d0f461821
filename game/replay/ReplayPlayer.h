#pragma once
// Plays a recorded run again: restores the state the run began in (a store of its own holding the
// recorded values, the clocks, the input state, the random seed, the level and the plane), builds
// its scene and feeds its input frame by frame; afterwards it says whether the outcome and the
// plane's path came out as recorded. The caller runs the frames (headless or in the window).
#include <filesystem>
#include <optional>
#include <string>

#include "engine/input/TapeInput.h"
#include "engine/scene/Engine.h"
#include "game/replay/ReplayFile.h"

namespace game {

/// The class-wide state of a level, as a fresh program has it: every run and every replay starts
/// its level from here, so nothing left from an earlier level reaches it.
void resetLevelState();

class ReplayPlayer {
 public:
  explicit ReplayPlayer(const ReplayFile& file) : file_(file), live_(file), input_(file_.tape) {}
  ~ReplayPlayer();
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  /// Restores the start state and builds the scene, the store kept in `sandbox` (created empty).
  /// False with `error` when the scene is not in the build or cannot be built.
  bool start(engine::Engine& engine, const std::filesystem::path& sandbox, std::string& error);
  /// After each frame the caller ran (of file().frameLength); false once every recorded frame ran.
  bool afterFrame(engine::Engine& engine);
  bool finished() const { return live_.frames >= file_.frames; }
  /// Gives the input back: the recorded input ends here, whatever else the caller does.
  void stopInput(engine::Engine& engine);

  const ReplayFile& file() const { return file_; }
  /// What the replay gave: outcome, level time, checksum, splits.
  const ReplayFile& result() const { return live_; }
  bool outcomeMatches() const { return live_.outcome == file_.outcome; }
  bool pathMatches() const { return live_.pathChecksum == file_.pathChecksum; }
  int misses() const { return input_.misses(); }

 private:
  const ReplayFile& file_;
  ReplayFile live_;
  engine::TapeInput input_;
  engine::Engine* engine_ = nullptr;
  bool decided_ = false;
};

}  // namespace game
