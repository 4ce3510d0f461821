#pragma once
// A tiny level built from a JSON text with real physics: a box "plane" tagged "Plane" that flies
// at a set velocity (no controller), the level's GameControl and GameManager when the text has
// them, and frames of 1/50 s.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/math/Vector3.h"
#include "engine/scene/Engine.h"

namespace game::testing {

class MissionTest : public ::testing::Test {
 protected:
  MissionTest();
  ~MissionTest() override;

  /// Builds `nodes` (the text of a JSON array of nodes) and, unless `withPlane` is false, the probe plane.
  void load(const std::string& nodes, bool withPlane = true, int level = 0);
  /// Frames of 0.02 s for `seconds`.
  void run(double seconds);
  engine::Node& node(const char* path);
  template <class T>
  T& comp(const char* path) {
    T* c = node(path).getComponent<T>();
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }
  /// The probe plane's place and velocity.
  void fly(const engine::Vector3& from, const engine::Vector3& velocity);
  engine::Scene& scene() { return engine_.scene(); }

 public:
  /// The fixed part every level text can use: GameControl with its GameLogic (no start delay).
  static std::string gameControl();

 private:
  engine::Engine engine_;
  std::filesystem::path dataDir_;
};

}  // namespace game::testing
