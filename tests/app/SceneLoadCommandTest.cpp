// `airborne run` with a bad scene file or content folder: exit 2 and one clear message.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

namespace {

struct Result {
  int status;
  std::string err;
};

Result run(const std::string& args) {
  std::string cmd = std::string(AIRBORNE_BINARY) + " " + args + " 2>&1 >/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  std::string out;
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p.get())) > 0) out.append(buf.data(), n);
  int status = pclose(p.release());
  return {WEXITSTATUS(status), out};
}

TEST(SceneLoadCommand, ABadSceneFileStopsTheRunWithItsMessage) {
  auto root = std::filesystem::temp_directory_path() / ("airborne-run-content-" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "scenes");
  std::ofstream(root / "build.json") << R"({"scenes": ["Good", "Bad"]})";
  std::ofstream(root / "scenes" / "Good.json") << R"({"nodes": [{"name": "A"}]})";
  std::ofstream(root / "scenes" / "Bad.json") << R"({"nodes": [{"name": "A", "components": [{"class": "Nope"}]}]})";
  std::string dir = " --content-dir " + root.string();

  EXPECT_EQ(run("run --frames 2 --scene Good" + dir).status, 0);
  Result bad = run("run --frames 2 --scene Bad" + dir);
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "error: scenes/Bad.json: /nodes/0/components/0/class: unknown component class \"Nope\"\n");
  Result quiet = run("run --frames 2 --quiet --scene Bad" + dir);
  EXPECT_EQ(quiet.status, 2);
  EXPECT_EQ(quiet.err, "airborne run: scenes/Bad.json: /nodes/0/components/0/class: unknown component class \"Nope\"\n");
  Result unlisted = run("run --frames 2 --scene ../build" + dir);
  EXPECT_EQ(unlisted.status, 2);
  EXPECT_EQ(unlisted.err, "airborne run: scene \"../build\" is not in the build\n");
  Result noFolder = run("run --frames 2 --content-dir " + (root / "scenes").string());
  EXPECT_EQ(noFolder.status, 2);
  EXPECT_EQ(noFolder.err, "airborne run: content folder \"" + (root / "scenes").string() + "\" (--content-dir) has no build.json\n");
  std::filesystem::remove_all(root);
}

}  // namespace
