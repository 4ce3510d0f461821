#pragma once
// Base of the engine modules that feed the input state: the frame's input phase starts the frame
// of the shared state and then lets the backend deliver what happened since the last frame.
#include "engine/input/Input.h"
#include "engine/input/InputTape.h"
#include "engine/scene/Engine.h"

namespace engine {

class InputBackend : public EngineModule {
 public:
  void beginFrame() final {
    // One start of the frame however many backends feed it (the window and the autopilot).
    if (Engine* e = Engine::find(); !e || e->beginInputPhase()) Input::newFrame();
    InputTape::beginPoll();
    poll();
    InputTape::endPoll();
  }

 protected:
  /// Feeds keys, touches, axes and the rest through Input's setters.
  virtual void poll() = 0;
};

}  // namespace engine
