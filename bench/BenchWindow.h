#pragma once
// The window a frame benchmark draws into: skipped, with the reason, where none can open.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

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

/// CPU seconds of the whole process, every thread (the software GL's rasteriser threads too): on
/// a shared machine a steadier cost than the wall clock.
inline double processCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

}  // namespace bench
