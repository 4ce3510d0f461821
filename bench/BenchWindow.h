#pragma once
// The window a frame benchmark draws into: skipped, with the reason, where none can open.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/log/Log.h"
#include "engine/render/Window.h"

namespace bench {

/// Opens `window` without vsync (`options` may set its size); false after SkipWithError.
inline bool openBenchWindow(benchmark::State& state, engine::Window& window, engine::WindowOptions options = {}) {
  engine::Log::setEcho(false);
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no DISPLAY (run under xvfb-run)");
    return false;
  }
  options.vsync = false;
  std::string why;
  if (!window.open(options, why)) {
    state.SkipWithError(why.c_str());
    return false;
  }
  return true;
}

}  // namespace bench
