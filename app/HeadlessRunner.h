#pragma once
// The headless frame loop: no window, no sound device, a fixed frame length, as fast as the
// machine goes; deterministic for the same scene, input and settings.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/input/InputScript.h"
#include "engine/scene/Engine.h"

namespace app {

struct HeadlessOptions {
  std::string scene;           ///< empty: the first scene of the build
  long long frames = -1;       ///< stop after this many frames
  double seconds = -1.0;       ///< or after this much game time
  float frameLength = 1.0f / 60.0f;  ///< s of real time per frame
  long long maxFrames = 10'000'000;  ///< safety stop
  std::optional<engine::InputScript> input;  ///< played from the first frame
  /// Asked once the scene has loaded, before the first frame: a text stops the run as an error.
  std::function<std::string(engine::Engine&)> checkLoaded;
  /// The report's log lines count from here (the command's start: its own store writes count);
  /// unset, from the start of the run.
  std::optional<std::size_t> logFrom;
  /// Also records the level played into this replay file.
  std::string record;
};

/// The report's common part: the scene, frames, clocks, why it stopped, every contributor and
/// the log lines since `logFrom`.
nlohmann::json runReport(engine::Engine& engine, long long frames, float frameLength, const std::string& reason,
                         std::size_t logFrom);

class HeadlessRunner {
 public:
  explicit HeadlessRunner(engine::Engine& engine) : engine_(engine) {}
  /// Loads the scene and runs; false (with `error`) if the scene cannot be loaded, or (with
  /// diverged()) the moment a body's state stops being finite numbers.
  bool run(const HeadlessOptions& options, nlohmann::json& report, std::string& error);
  bool diverged() const { return diverged_; }

 private:
  engine::Engine& engine_;
  bool diverged_ = false;
};

/// Registers the scenes of content/build.json with the engine's scene manager, selecting the
/// content folder first if none is; false with `error` when there is none or the list is bad.
bool registerScenes(engine::SceneManager& scenes, std::string& error);
/// The same, with a log line for an error.
void registerScenes(engine::SceneManager& scenes);

}  // namespace app
