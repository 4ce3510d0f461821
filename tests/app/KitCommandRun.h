#pragma once
// In-process runs of the kit's subcommands for the app tests, and the files they write.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Commands.h"

namespace apptest {

struct CommandRun {
  int code;
  std::string out, err;
};

/// `command` is one of the kit's subcommand functions; `args` the words after its name.
inline CommandRun runKitCommand(int (*command)(const app::Args&, std::ostream&, std::ostream&), const app::Args& args) {
  std::ostringstream out, err;
  const int code = command(args, out, err);
  return {code, out.str(), err.str()};
}

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

/// A sample aircraft file of content/aircraft, by name.
inline std::string sampleAircraft(const char* name) {
  return (std::filesystem::path(AIRBORNE_SOURCE_DIR) / "content/aircraft" / (std::string(name) + ".json")).string();
}

}  // namespace apptest
