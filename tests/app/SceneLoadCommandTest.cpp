// `airborne run` with a bad scene file or content folder: exit 2 and one clear message.
#include <gtest/gtest.h>

#include "tests/app/ProgramRun.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

namespace {
using apptest::Result;

// Builds a small content folder under a path that carries the process id, holding a scene list,
// one sound scene and one bad one, then runs the program against it and compares its standard
// error word for word. The sound scene runs first, which shows that the folder itself is good and
// the later refusals come from what each command names.
Result run(const std::string& args) { return apptest::runProgram(args, apptest::Capture::Stderr); }

TEST(SceneLoadCommand, ABadSceneFileStopsTheRunWithItsMessage) {
  auto root = std::filesystem::temp_directory_path() / ("airborne-run-content-" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "scenes");
  // Both scenes are listed, so Bad passes the check of the build list and fails on its contents.
  std::ofstream(root / "build.json") << R"({"scenes": ["Good", "Bad"]})";
  std::ofstream(root / "scenes" / "Good.json") << R"({"nodes": [{"name": "A"}]})";
  std::ofstream(root / "scenes" / "Bad.json") << R"({"nodes": [{"name": "A", "components": [{"class": "Nope"}]}]})";
  std::string dir = " --content-dir " + root.string();

  EXPECT_EQ(run("run --frames 2 --scene Good" + dir).status, 0);
  Result bad = run("run --frames 2 --scene Bad" + dir);
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "error: scenes/Bad.json: /nodes/0/components/0/class: unknown component class \"Nope\"\n");
  // Under --quiet the same fault is still told in one line, with another prefix.
  Result quiet = run("run --frames 2 --quiet --scene Bad" + dir);
  EXPECT_EQ(quiet.status, 2);
  EXPECT_EQ(quiet.out, "airborne run: scenes/Bad.json: /nodes/0/components/0/class: unknown component class \"Nope\"\n");
  // scenes/../build.json does exist, so this refusal has to come from the scene list and not from
  // a file that cannot be found.
  Result unlisted = run("run --frames 2 --scene ../build" + dir);
  EXPECT_EQ(unlisted.status, 2);
  EXPECT_EQ(unlisted.out, "airborne run: scene \"../build\" is not in the build\n");
  Result noFolder = run("run --frames 2 --content-dir " + (root / "scenes").string());
  EXPECT_EQ(noFolder.status, 2);
  EXPECT_EQ(noFolder.out, "airborne run: content folder \"" + (root / "scenes").string() + "\" (--content-dir) has no build.json\n");
  std::filesystem::remove_all(root);
}

}  // namespace
