#pragma once
// Runs the real airborne binary as a user would, for the app tests.
#include <string>

namespace apptest {

enum class Capture { Stdout, Stderr, Both };

struct Result {
  int status;
  std::string out;  ///< what `capture` asked for
};

/// `args` go after the program name, through the shell.
Result runProgram(const std::string& args, Capture capture = Capture::Stdout);

/// A path under the test temp folder that no other test process uses.
std::string uniqueTempPath(const std::string& name);

}  // namespace apptest
