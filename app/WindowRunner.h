#pragma once
// Window mode: the game in an SDL2 window with rendering, GUI, sound and live input.
#include <iosfwd>

#include "app/Commands.h"

namespace app {

/// `airborne [--scene NAME] [--level N] [--screenshot OUT.png [--screenshot-after S]]
/// [--frames N] [--frame-length S] [--input FILE] [--data-dir DIR] [--fullscreen]`.
/// Returns 0 on a clean quit, 1 when no window can be opened, 2 on bad usage.
int runWindow(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace app
