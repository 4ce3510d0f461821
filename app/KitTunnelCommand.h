#pragma once
// `airborne kit tunnel`: an aircraft file held in a virtual wind tunnel, as a table of
// coefficients, the designer's figures, a CSV file and a picture.
#include <iosfwd>

#include "app/Commands.h"

namespace app {

inline constexpr const char* kKitTunnelUsage =
    "kit tunnel FILE [--speed V] [--altitude H] [--alpha FROM:TO:STEP] [--beta FROM:TO:STEP]\n"
    "      [--controls NAME=VALUE,...] [--csv OUT] [--plot OUT.svg] [--json] [--content-dir DIR]";

/// `args` are the words after "tunnel".
int kitTunnelCommand(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace app
