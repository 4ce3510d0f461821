#pragma once
// `airborne kit fly`: a headless flight of an aircraft file, as a CSV table and a picture.
#include <iosfwd>

#include "app/Commands.h"

namespace app {

inline constexpr const char* kKitFlyUsage =
    "kit fly FILE --seconds S [--speed V] [--altitude H] [--wind X,Y,Z] [--input SCRIPT] [--controller TYPE]\n"
    "             [--engage T] [--target X,Y,Z] [--csv OUT] [--plot OUT]";

/// `args` are the words after "fly".
int kitFlyCommand(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace app
