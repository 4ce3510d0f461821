/*
 * Builds small scenes from JSON node text and flies a probe plane through them for the mission
 * tests. A test calls load first, then places the probe with fly and advances the engine with run,
 * while ProbeFlight sets the velocity again at each physics step. Game state held in statics
 * outlives a scene, so it is reset both before and after a test.
 */
#include "tests/game/missions/MissionFixture.h"

#include <unistd.h>

#include <stdexcept>

#include "engine/audio/AudioSource.h"
#include "engine/content/SceneFiles.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "game/flow/MainMenu.h"
#include "game/level/BrakeGUIControl.h"
#include "game/level/GameLogic.h"
#include "game/level/GameManager.h"
#include "game/level/Gui.h"
#include "game/level/PlaneController.h"

namespace game::testing {
namespace {

/// Holds the probe's velocity against gravity and contacts, step after step.
class ProbeFlight : public engine::Component {
  ENGINE_COMPONENT(ProbeFlight)
 public:
  // Written by fly and kept until the next one, so a zero velocity parks the probe.
  engine::Vector3 velocity;
  void FixedUpdate() override {
    if (auto* b = getComponent<engine::Rigidbody>()) b->setVelocity(velocity);
  }
};
// Registered by name so that the scene text in load can ask for it as a class.
ENGINE_REGISTER_COMPONENT(ProbeFlight)

void resetAll() {
  engine::Input::reset();
  engine::AudioSource::resetGlobals();
  PlaneController::resetStatics();
  BrakeGUIControl::resetStatics();
  GameLogic::resetStatics();
  GameManager::resetStatics();
  Gui::resetStatics();
  MainMenu::resetStatics();
}
}  // namespace

MissionTest::MissionTest() {
  resetAll();
  engine::Log::setEcho(false);
  engine::Log::clear();
  // The process id keeps test processes that run side by side out of each other's preferences.
  dataDir_ = std::filesystem::temp_directory_path() / ("airborne-missions-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dataDir_);
  engine::Prefs::setDataDir(dataDir_);
  // Matches the frame length used by run, so physics and frames advance at the same pace.
  engine_.clock().fixedDeltaTime = 0.02f;
}

MissionTest::~MissionTest() {
  resetAll();
  engine::Prefs::reset();
  std::filesystem::remove_all(dataDir_);
}

std::string MissionTest::gameControl() {
  return R"({"name": "GameControl", "components": [{"class": "GameLogic", "startDelay": 0}]})";
}

void MissionTest::load(const std::string& nodes, bool withPlane, int level) {
  // Set before the build, so components already find the chosen level when they start.
  MainMenu::CurrentLevel = level;
  std::string text = "{\"nodes\": [" + nodes;
  // The probe waits 1000 up, away from the fixtures, until fly places it. Its text starts with a
  // comma, so nodes must not be empty here.
  if (withPlane)
    text += R"(, {"name": "plane", "tag": "Plane", "transform": {"position": [0, 1000, 0]}, "components": [
      {"class": "Rigidbody", "mass": 1, "useGravity": false},
      {"class": "BoxCollider", "size": [1, 1, 1]}, {"class": "ProbeFlight"}]})";
  text += "]}";
  auto prepared = engine::SceneFiles::readText(text, "fixture.json", engine::SceneFiles::Kind::Scene, {});
  ASSERT_TRUE(prepared->ok()) << prepared->error;
  std::string error;
  scene().beginBuild();
  bool ok = engine::SceneFiles::build(scene(), *prepared, nullptr, nullptr, error);
  scene().endBuild();
  ASSERT_TRUE(ok) << error;
}

void MissionTest::run(double seconds) {
  // Adding 0.5 rounds to the nearest frame, so a quotient just under 15 for 0.3 s still gives 15.
  for (int i = 0, n = static_cast<int>(seconds / 0.02 + 0.5); i < n; ++i) engine_.runFrame(0.02f);
}

engine::Node& MissionTest::node(const char* path) {
  engine::Node* n = scene().findByPath(path);
  // Throws rather than returning null, so a wrong path ends the test with its name.
  if (!n) throw std::runtime_error(std::string("no node ") + path);
  return *n;
}

void MissionTest::fly(const engine::Vector3& from, const engine::Vector3& velocity) {
  engine::Node& p = node("plane");
  p.transform().setPosition(from);
  p.getComponent<ProbeFlight>()->velocity = velocity;
}

}  // namespace game::testing
