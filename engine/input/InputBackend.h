#pragma once
// Base of the engine modules that feed the input state: the frame's input phase starts the frame
// of the shared state and then lets the backend deliver what happened since the last frame.
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"

namespace engine {

class InputBackend : public EngineModule {
 public:
  void beginFrame() final {
    Input::newFrame();
    poll();
  }

 protected:
  /// Feeds keys, touches, axes and the rest through Input's setters.
  virtual void poll() = 0;
};

}  // namespace engine
