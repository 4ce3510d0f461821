#pragma once
// The frame loop. One frame: input; the fixed steps the game clock needs (FixedUpdate, physics
// step, contacts); Update; due scheduled calls and sequences; LateUpdate; rendering; GUI passes;
// end-of-frame sequences; deferred destruction and scene loads.
#include <vector>

#include "engine/scene/SceneManager.h"
#include "engine/scene/Scheduler.h"
#include "engine/time/Time.h"

namespace engine {

/// A platform service that takes part in the frame (input, audio, rendering, GUI).
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void beginFrame() {}
  virtual void render(Scene&) {}
  virtual void beginGui() {}
  virtual void endGui() {}
  virtual void endFrame() {}
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The running engine; asserts that there is one.
  static Engine& current();
  static Engine* find();

  Clock& clock() { return clock_; }
  SceneManager& scenes() { return scenes_; }
  Scene& scene() { return scenes_.active(); }
  Scheduler& scheduler() { return scheduler_; }

  /// Not owned; called in the order added.
  void addModule(EngineModule* module);
  void removeModule(EngineModule* module);
  /// Before every module added so far (a replay's input comes first, as the window's did).
  void addModuleFirst(EngineModule* module);

  /// Runs one frame of `realSeconds` of real time.
  void runFrame(float realSeconds);
  /// True the first time it is asked in a frame: the input backends start the frame's input once.
  bool beginInputPhase() {
    if (inputBegun_) return false;
    inputBegun_ = true;
    return true;
  }
  /// Off: the frames that follow draw no scene (the GUI passes still run, as the game's own
  /// logic lives there too). A window that runs several game frames for one shown frame draws
  /// only the last; nothing the game does depends on the drawing.
  void setDrawing(bool on) { drawing_ = on; }
  bool drawing() const { return drawing_; }
  /// True between the GUI passes' begin and end.
  bool inGuiPass() const { return inGui_; }

  void requestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

 private:
  Clock clock_;
  Scheduler scheduler_;
  SceneManager scenes_;
  std::vector<EngineModule*> modules_;
  bool quit_ = false;
  bool inGui_ = false;
  bool inputBegun_ = false;
  bool drawing_ = true;
  Engine* previous_ = nullptr;
};

}  // namespace engine
