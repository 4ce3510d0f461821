#pragma once
// `airborne fly FILE [window options]`: a kit aircraft file flown in a window, on the runway of
// the "Airfield" scene with the camera rig beside it.
#include <iosfwd>

#include "app/Commands.h"

namespace app {

inline constexpr const char* kFlyUsage =
    "fly FILE [--size WxH] [--fullscreen] [--input SCRIPT] [--frame-length S] [--screenshot OUT.png "
    "[--screenshot-after S]] [--frames N] [--data-dir DIR] [--content-dir DIR] [--quiet]";

int flyCommand(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace app
