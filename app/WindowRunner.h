#pragma once
// Window mode: the game in an SDL2 window with rendering, GUI, sound and live input.
#include <functional>
#include <iosfwd>
#include <string>

#include "app/Commands.h"

namespace app {

/// What a command that opens the window adds to the plain window mode.
struct WindowHooks {
  /// Runs once the scene has loaded, before the first frame; false (with `error`) ends the run
  /// with exit code 2.
  std::function<bool(engine::Engine&, std::string& error)> afterLoad;
  /// Runs when the window closes, before the frame-rate line.
  std::function<void(engine::Engine&, std::ostream&)> atEnd;
  /// Escape closes the window.
  bool escapeQuits = false;
};

/// `airborne [--scene NAME] [--level N] [--screenshot OUT.png [--screenshot-after S]]
/// [--frames N] [--frame-length S] [--input FILE] [--data-dir DIR] [--fullscreen]`.
/// Returns 0 on a clean quit, 1 when no window can be opened, 2 on bad usage.
int runWindow(const Args& args, std::ostream& out, std::ostream& err, const WindowHooks* hooks = nullptr);

}  // namespace app
