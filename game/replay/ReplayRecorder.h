#pragma once
// Records every level played: from the moment a scene with a level begins to build until the
// level is won or failed (or left), the input the backends deliver, the start state and the
// plane's path. Each finished run is written to the data folder's "replays" folder as the
// level's last run, and a won run also as its best when it is faster than the best kept.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/input/InputTape.h"
#include "engine/scene/Engine.h"
#include "game/replay/ReplayFile.h"

namespace engine {
class Node;
}

namespace game {

class ReplayRecorder : public engine::EngineModule {
 public:
  /// `build` is the program's version, kept in each file.
  ReplayRecorder(engine::Engine& engine, std::string build);
  ~ReplayRecorder() override;

  /// Off: nothing is recorded (a replay being watched).
  void setEnabled(bool on) { enabled_ = on; }
  /// Where each level's last and best runs are kept (the window: replayFolder()); empty: nowhere.
  void setFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
  /// Also written here when a run ends (the --record option).
  void setExtraFile(std::filesystem::path file) { extra_ = std::move(file); }

  /// s of real time per frame of the runs recorded (the window: the fixed step).
  void setFrameLength(float seconds) { frameLength_ = seconds; }

  /// Ends the run in progress (the program closes): kept as the level's last run.
  void finish();
  /// The last run finished, and whether it became its level's best.
  const std::optional<ReplayFile>& lastRun() const { return last_; }
  bool lastWasBest() const { return lastWasBest_; }
  /// Called with each finished run.
  std::function<void(const ReplayFile&)> onFinished;

  void endFrame() override;

  /// The start state of a run that begins now (the scene about to build), as a replay restores it.
  static ReplayFile captureStart(engine::Engine& engine, const std::string& scene, const std::string& build,
                                 float frameLength);

 private:
  void begin(const std::string& scene);
  void end();

  engine::Engine& engine_;
  std::string build_;
  bool enabled_ = true;
  float frameLength_ = 1.0f / 60.0f;
  std::filesystem::path folder_, extra_;
  engine::InputTape tape_;
  std::optional<ReplayFile> run_;
  bool confirmed_ = false;  // the scene turned out to hold a level
  std::optional<ReplayFile> last_;
  bool lastWasBest_ = false;
};

/// Follows a run as it is flown or replayed: the frames, the path checksum, the samples, the
/// target times and the outcome. The recorder and the replay use the same, so they agree.
class RunTrace {
 public:
  explicit RunTrace(ReplayFile& run) : run_(run) {}
  /// After each frame of the run; true once the outcome is decided.
  bool afterFrame(engine::Engine& engine);

 private:
  ReplayFile& run_;
};

/// The files of a level's runs in a folder.
std::filesystem::path lastRunFile(const std::filesystem::path& folder, const std::string& scene, int level);
std::filesystem::path bestRunFile(const std::filesystem::path& folder, const std::string& scene, int level);
/// The data folder's "replays"; empty when there is no data folder.
std::filesystem::path replayFolder();

}  // namespace game
