/*
 * Sets up a headless game around one scene and steps it in frames of 1/60 s, so that tests can
 * play a level by script. The constructor clears the class-wide state, points the preferences at a
 * folder, registers the build's scenes and adds the input modules, and only then loads the scene.
 * Tests move time with runTo, runUntil or tap and read the results through lookups that search the
 * scene anew on each call, so they keep working after a reload. The destructor takes the modules
 * and the engine down before the folder they may use.
 */
#include "tests/game/level/MissionRun.h"

#include <gtest/gtest.h>

#include <atomic>

#include "engine/audio/AudioSource.h"
#include "engine/content/BuildList.h"
#include "engine/content/ContentFolder.h"
#include "engine/gui/CanvasUI.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/AdSettings.h"
#include "engine/platform/HouseAds.h"
#include "engine/prefs/Prefs.h"
#include "game/flow/MainMenu.h"
#include "game/flow/PrefKeys.h"
#include "game/flow/Settings.h"
#include "game/level/BrakeGUIControl.h"
#include "game/level/Gui.h"
#include "game/services/AdManager.h"

namespace game::testing {
namespace {

// Several runs can follow each other in one process, and these values outlive an engine. A class
// that gains static state must be added here, or one run leaks into the next.
void resetClassWideState() {
  engine::Input::reset();
  engine::AudioSource::resetGlobals();
  PlaneController::resetStatics();
  BrakeGUIControl::resetStatics();
  GameLogic::resetStatics();
  GameManager::resetStatics();
  AdManager::resetStatics();
  Gui::resetStatics();
  MainMenu::resetStatics();
  engine::Random::resetStatics();
  Settings::resetStatics();
  engine::AdSettings::reset();
  engine::HouseAds::instance().reset();
}

class SpeedHold : public engine::Component {
  ENGINE_COMPONENT(SpeedHold)
 public:
  float speed = 0.0f;
  // The speed is written again on each physics step, because the plane's own update may change it
  // in between.
  void FixedUpdate() override { PlaneController::speed = speed; }
};
ENGINE_REGISTER_COMPONENT(SpeedHold)

}  // namespace

std::filesystem::path MissionRun::newDataDir() {
  static std::atomic<int> n{0};
  auto dir = std::filesystem::temp_directory_path() /
             ("airborne-level-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  // A process id can come round again, so leftovers of an earlier run under the same name are
  // removed first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

MissionRun::MissionRun(int level, const std::string& script, std::filesystem::path dataDir, const std::string& startScene) {
  resetClassWideState();
  engine::Log::setEcho(false);
  // Only a folder made here is deleted at the end. One passed in belongs to the caller, who may
  // open it again in a second run.
  ownsDir_ = dataDir.empty();
  dataDir_ = ownsDir_ ? newDataDir() : dataDir;
  engine::Prefs::reset();
  engine::Prefs::setDataDir(dataDir_);
  if (startScene == "StraightCourse") engine::Prefs::setString(PrefKeys::kGameMode, GameModes::kMissions);
  // This has to come after the reset above and before the scene is loaded.
  MainMenu::CurrentLevel = level;

  engine_ = std::make_unique<engine::Engine>();
  std::string error;
  // These are EXPECTs because GoogleTest's ASSERT macros cannot be used in a constructor. A
  // failure is recorded and construction goes on.
  EXPECT_TRUE(engine::ContentFolder::select(std::string(AIRBORNE_SOURCE_DIR) + "/content", error)) << error;
  engine::BuildList build;
  EXPECT_TRUE(build.load(engine::ContentFolder::current(), error)) << error;
  build.registerWith(engine_->scenes());

  engine::InputScript parsed;
  EXPECT_TRUE(engine::InputScript::parse(nlohmann::json::parse(script), "test script", parsed, error)) << error;
  input_.emplace(std::move(parsed));
  engine_->addModule(&*input_);
  engine_->addModule(&engine::HouseAds::instance());
  // The order of adding matters: the feed comes after the script, so a tap has the last word
  // within a frame.
  engine_->addModule(&feed_);
  EXPECT_TRUE(engine_->scenes().loadSceneNow(startScene));
}

MissionRun::~MissionRun() {
  // The engine holds plain pointers to the feed and the script, which are members of this object.
  // Members are destroyed in reverse order, so without these steps both would be gone before the
  // engine.
  engine_->removeModule(&feed_);
  if (input_) engine_->removeModule(&*input_);
  engine_->removeModule(&engine::HouseAds::instance());
  engine_.reset();
  engine::Prefs::reset();
  if (ownsDir_) std::filesystem::remove_all(dataDir_);
  resetClassWideState();
}

double MissionRun::time() const { return engine_->clock().realTime; }
double MissionRun::physicsTime() const { return engine_->clock().fixedTime; }

// The small tolerance absorbs rounding in the summed frame times. Otherwise 60 frames adding up to
// just under 1 s would be followed by a 61st.
void MissionRun::runTo(double seconds) {
  while (engine_->clock().realTime + 1e-6 < seconds) engine_->runFrame(1.0f / 60.0f);
}

// The condition is tested before each frame, so one that already holds runs no frame, and once
// more at the limit, so the last frame counts too.
bool MissionRun::runUntil(const std::function<bool()>& done, double limit) {
  while (engine_->clock().realTime + 1e-6 < limit) {
    if (done()) return true;
    engine_->runFrame(1.0f / 60.0f);
  }
  return done();
}

GameLogic& MissionRun::logic() {
  engine::Node* n = scene().findNode("GameControl", true);
  EXPECT_NE(n, nullptr);
  return *n->getComponent<GameLogic>();
}

GameManager& MissionRun::manager() {
  engine::Node* n = scene().findNode("GameManager", true);
  EXPECT_NE(n, nullptr);
  return *n->getComponent<GameManager>();
}

// The lookup includes inactive nodes, as a crash switches the plane off and tests still read it.
engine::Node& MissionRun::planeNode() {
  engine::Node* n = scene().findNode("plane", true);
  EXPECT_NE(n, nullptr);
  return *n;
}

PlaneController& MissionRun::plane() { return *planeNode().getComponent<PlaneController>(); }

// A path that does not exist gives false just like a hidden panel, so a mistyped path passes a
// check for "not shown".
bool MissionRun::panelShown(const char* path) {
  engine::Node* n = scene().findByPath(path);
  return n && n->activeInHierarchy();
}

bool MissionRun::tap(const char* path) {
  engine::Node* n = scene().findByPath(path);
  engine::Graphic* g = n ? n->getComponent<engine::Graphic>() : nullptr;
  if (!g) return false;
  const engine::Rect r = g->screenRect();
  // The rectangle counts y from the top and the mouse from the bottom. On a 480 high screen, an
  // element at y 100 and 40 high is clicked at 480 - 120 = 360.
  const engine::Vector2 p{r.x + r.width / 2, static_cast<float>(engine::Input::screenHeight()) - (r.y + r.height / 2)};
  feed_.next = [p] {
    engine::Input::setMousePosition(p);
    engine::Input::setMouseButton(0, true);
  };
  engine_->runFrame(1.0f / 60.0f);
  feed_.next = [] { engine::Input::setMouseButton(0, false); };
  engine_->runFrame(1.0f / 60.0f);
  engine_->runFrame(1.0f / 60.0f);  // what the press changed is drawn and read back
  return true;
}

void MissionRun::holdSpeed(float speed) {
  engine::Node* n = scene().findNode("SpeedHold", true);
  // An existing holder is reused, so a later call changes the speed instead of adding a second
  // writer.
  SpeedHold* hold = n ? n->getComponent<SpeedHold>() : scene().createNode("SpeedHold")->addComponent<SpeedHold>();
  hold->speed = speed;
}

engine::Node* MissionRun::placeVolume(const char* tag, float z) {
  engine::Node* n = scene().createNode(std::string("Volume-") + tag);
  n->setTag(tag);
  // The centre at y 3 with a height of 6 puts the volume's foot at 0. For z = 100 it reaches from
  // 98 to 102.
  n->transform().setPosition({0, 3, z});
  auto* box = n->addComponent<engine::BoxCollider>();
  box->setSize({40, 6, 4});
  box->setIsTrigger(true);
  return n;
}

}  // namespace game::testing
