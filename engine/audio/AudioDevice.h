#pragma once
// The sound device of window mode: mirrors every AudioSource's state onto OpenAL Soft sources
// once a frame, with the listener on the main camera. Without a device (no sound card,
// ALSOFT_DRIVERS=null) it stays quiet and the sources keep their state as in headless runs.
#include <memory>

#include "engine/scene/Engine.h"

namespace engine {

class AudioDevice : public EngineModule {
 public:
  AudioDevice();
  ~AudioDevice() override;
  bool available() const;
  void endFrame() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
