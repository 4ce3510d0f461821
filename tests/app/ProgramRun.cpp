/*
 * Runs the built program through a shell pipe, collects its output until the end and reduces its
 * wait status to one number.
 */
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace apptest {

Result runProgram(const std::string& args, Capture capture) {
  // The order matters for Stderr: 2>&1 first points stderr at the pipe, then stdout alone is
  // dropped.
  const char* redirect = capture == Capture::Stdout ? " 2>/dev/null" : capture == Capture::Stderr ? " 2>&1 >/dev/null" : " 2>&1";
  std::string cmd = std::string(AIRBORNE_BINARY) + " " + args + redirect;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  std::string out;
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p.get())) > 0) out.append(buf.data(), n);
  // release() keeps the deleter from closing the pipe twice.
  int status = pclose(p.release());
  // Death by signal 11 gives 139, as in a shell.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), out};
}

std::string uniqueTempPath(const std::string& name) {
  // Several test runs may share one machine; the process id keeps their files apart.
  return ::testing::TempDir() + "airborne-" + std::to_string(getpid()) + "-" + name;
}

}  // namespace apptest
