#pragma once
// The program's commands. Each returns the process exit code: 0 done, 1 failed, 2 bad usage.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

using Args = std::vector<std::string>;

struct Command {
  const char* name;
  const char* usage;    ///< one line: the words after "airborne"
  const char* summary;  ///< one line
  int (*run)(const Args& args, std::ostream& out, std::ostream& err);
};

const std::vector<Command>& commands();
/// The whole program: `args` excludes the program name.
int runMain(const Args& args, std::ostream& out, std::ostream& err);
void printUsage(std::ostream& os);

/// Uses the --data-dir folder if one is given; false (with the reason) when it names a file.
bool applyDataDir(const std::optional<std::string>& dir, std::string& error);
/// Empty when the loaded scene holds level `level` (or is no level scene); otherwise why not.
std::string missingLevel(engine::Engine& e, long long level);

int runCommand(const Args& args, std::ostream& out, std::ostream& err);
int replayCommand(const Args& args, std::ostream& out, std::ostream& err);
int prefsCommand(const Args& args, std::ostream& out, std::ostream& err);
int validateCommand(const Args& args, std::ostream& out, std::ostream& err);
int kitCommand(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace app
