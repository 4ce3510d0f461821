// Every example of the README runs as written: each `airborne ...` line of its shell blocks, from
// a scratch folder that sees the repository's content, with the player's own store kept out of
// reach; the input script shown is the one shipped.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/WindowShot.h"

namespace {
namespace fs = std::filesystem;

std::string readme() {
  std::ifstream in(std::string(AIRBORNE_SOURCE_DIR) + "/README.md");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lines of the ```sh blocks, continuation lines joined, comments dropped.
std::vector<std::string> shellLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line, pending;
  bool inSh = false;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) == 0) {
      inSh = !inSh && line == "```sh";
      continue;
    }
    if (!inSh) continue;
    if (!line.empty() && line.back() == '\\') {
      pending += line.substr(0, line.size() - 1);
      continue;
    }
    line = pending + line;
    pending.clear();
    if (auto hash = line.find(" #"); hash != std::string::npos) line.resize(hash);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

TEST(ReadmeExamples, EveryShellExampleRunsAsWritten) {
  std::string prefix;
  const bool display = windowtest::haveDisplay(prefix);
  const fs::path dir = fs::temp_directory_path() / ("airborne-readme-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "home");
  fs::create_directory_symlink(fs::path(AIRBORNE_SOURCE_DIR) / "content", dir / "content");
  int ran = 0;
  for (std::string line : shellLines(readme())) {
    const bool program = line.rfind("airborne", 0) == 0;
    if (!program && line.rfind("echo ", 0) != 0) continue;  // the set-up and build commands
    // The validator flies every level for minutes and has its own tests.
    if (line.rfind("airborne validate", 0) == 0) continue;
    std::istringstream words(line);
    std::string first, second;
    words >> first >> second;
    bool window = program && (second.empty() || second.rfind("--", 0) == 0 || second == "fly") && second != "--help" &&
                  second != "--version";
    if (window && !display) continue;
    // A window example that would run until closed ends after a few frames here.
    if (window && line.find("--screenshot") == std::string::npos) line += " --frames 30";
    // A file the example names only for the reader's own aircraft is a placeholder.
    const bool placeholder = line.find("my-plane.json") != std::string::npos;
    std::string cmd = "cd " + dir.string() + " && HOME=" + (dir / "home").string() + " XDG_DATA_HOME=" +
                      (dir / "home").string() + " ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 ";
    if (program) cmd += (window ? prefix : std::string()) + AIRBORNE_BINARY + line.substr(8);
    else cmd += line;
    cmd += std::string(program ? " >/dev/null" : "") + " 2>" + (dir / "err.txt").string();
    SCOPED_TRACE(line);
    const int status = WEXITSTATUS(std::system(cmd.c_str()));
    std::ifstream e(dir / "err.txt");
    std::stringstream err;
    err << e.rdbuf();
    EXPECT_EQ(status, placeholder ? 2 : 0) << err.str();
    ++ran;
    
  }
  EXPECT_GT(ran, 20);
  fs::remove_all(dir);
}

TEST(ReadmeExamples, TheInputScriptShownIsTheOneShipped) {
  const std::string text = readme();
  const std::string marker = "content/examples/input-script.json; a test keeps the two the same";
  const std::size_t at = text.find(marker);
  ASSERT_NE(at, std::string::npos);
  const std::size_t from = text.find("```json\n", at) + 8, to = text.find("```", from);
  std::ifstream shipped(std::string(AIRBORNE_SOURCE_DIR) + "/content/examples/input-script.json");
  EXPECT_EQ(nlohmann::json::parse(text.substr(from, to - from)), nlohmann::json::parse(shipped));
}
