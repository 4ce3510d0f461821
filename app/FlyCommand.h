#pragma once
// `airborne fly FILE [window options]`: a kit aircraft file flown in a window, on the runway of
// the "Airfield" scene with the camera rig beside it.
#include <filesystem>
#include <iosfwd>
#include <string>

#include "app/Commands.h"

namespace engine {
class Scene;
}
namespace kit {
class GAircraft;
}

namespace app {

/// The aircraft of `file` built into the loaded Airfield `scene`, standing at its "Start" on its
/// wheels, with a camera rig beside it (unless the file brings one); null with `error`.
kit::GAircraft* placeOnRunway(engine::Scene& scene, const std::filesystem::path& file, std::string& error);

inline constexpr const char* kFlyUsage =
    "fly FILE [--size WxH] [--fullscreen] [--input SCRIPT] [--frame-length S] [--screenshot OUT.png "
    "[--screenshot-after S]] [--frames N] [--quality Q] [--data-dir DIR] [--content-dir DIR] [--quiet]";

int flyCommand(const Args& args, std::ostream& out, std::ostream& err);

inline constexpr const char* kAirfieldScene = "Airfield";

}  // namespace app
