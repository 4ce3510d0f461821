#pragma once
// Small helpers for the scene file tests: a scratch content folder and reading text into a scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/content/SceneFiles.h"
#include "engine/scene/Scene.h"

namespace content_test {

class ScratchContent : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() /
           ("airborne-content-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "prefabs");
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  void write(const std::string& relative, const std::string& text) {
    std::filesystem::path p = root / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::shared_ptr<const engine::PreparedScene> readScene(const std::string& relative) {
    return engine::SceneFiles::read(root / relative, engine::SceneFiles::Kind::Scene, root);
  }

  std::filesystem::path root;
};

/// Reads a scene text and builds it into `scene`; the error, or "" when built.
inline std::string buildText(engine::Scene& scene, const std::string& text, const std::filesystem::path& root = {}) {
  auto prepared = engine::SceneFiles::readText(text, "test.json", engine::SceneFiles::Kind::Scene, root);
  std::string error;
  scene.beginBuild();
  bool ok = engine::SceneFiles::build(scene, *prepared, nullptr, nullptr, error);
  scene.endBuild();
  return ok ? std::string() : error;
}

}  // namespace content_test
