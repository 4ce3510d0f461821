#pragma once
// A headless run of the "StraightCourse" scene (three levels along one straight course, kept for
// the level tests) with its real physics, driven by an input script. Each run starts from fresh
// class-wide state and a preference store in a temporary folder (shared by runs that pass the same folder).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/input/ScriptedInput.h"
#include "engine/scene/Engine.h"
#include "game/level/GameLogic.h"
#include "game/level/GameManager.h"
#include "game/level/PlaneController.h"

namespace game::testing {

class MissionRun {
 public:
  /// `script`: the input script's text; `dataDir`: empty for a new temporary store; `startScene`:
  /// another scene of the build to start in (the menus); the course stores its mode, the missions.
  MissionRun(int level, const std::string& script, std::filesystem::path dataDir = {},
             const std::string& startScene = "StraightCourse");
  ~MissionRun();

  /// Runs 1/60 s frames until `seconds` of real time have passed since the start.
  void runTo(double seconds);
  /// Runs frames until `done` is true or `limit` seconds have passed; true if it came true.
  bool runUntil(const std::function<bool()>& done, double limit);
  double time() const;
  double physicsTime() const;

  engine::Engine& engine() { return *engine_; }
  engine::Scene& scene() { return engine_->scene(); }
  GameLogic& logic();
  GameManager& manager();
  PlaneController& plane();
  engine::Node& planeNode();
  GameLogic::enumGameState state() { return logic().gameState; }
  bool panelShown(const char* path);
  /// A click of the mouse (touch 0) in the middle of the canvas element at `path`, held for one
  /// frame, as a player would; false if there is no such element.
  bool tap(const char* path);
  const std::string& sceneName() { return scene().name(); }
  const std::filesystem::path& dataDir() const { return dataDir_; }

  /// Forces PlaneController::speed to `speed` at the end of every physics step's updates, so a
  /// trigger reached in that step sees exactly this speed; nothing stops it (a later call changes
  /// the speed held).
  void holdSpeed(float speed);
  /// A trigger volume tagged `tag` across the runway's line at `z`, 40 wide and 6 high.
  engine::Node* placeVolume(const char* tag, float z);

  static std::filesystem::path newDataDir();

 private:
  std::unique_ptr<engine::Engine> engine_;
  std::optional<engine::ScriptedInput> input_;
  /// Input of the test's own (taps), fed after the script in the frame's input phase.
  struct Feed : engine::EngineModule {
    std::function<void()> next;
    void beginFrame() override {
      if (next) std::exchange(next, nullptr)();
    }
  } feed_;
  std::filesystem::path dataDir_;
  bool ownsDir_ = false;
};

}  // namespace game::testing
