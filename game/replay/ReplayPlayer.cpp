/*
 * Puts the engine back into the state in which a recorded run began and lets it play again,
 * tracing the new result into live_. start swaps the preference store, clears the game's statics,
 * restores the clocks and the seed and then loads the scene; afterFrame follows the run until it
 * is finished, and the destructor brings the earlier store back.
 */
#include "game/replay/ReplayPlayer.h"

#include "engine/content/SceneFiles.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/prefs/Prefs.h"
#include "game/flow/MainMenu.h"
#include "game/flow/Settings.h"
#include "game/level/BrakeGUIControl.h"
#include "game/level/GameLogic.h"
#include "game/level/GameManager.h"
#include "game/level/Gui.h"
#include "game/level/PlaneController.h"
#include "game/missions/Hazards.h"
#include "game/replay/ReplayRecorder.h"

namespace game {
namespace {
std::filesystem::path gRestoreDir;
// gRestoreDir means something only while this is true.
bool gRestore = false;
}  // namespace

// Statics outlive a scene, so values from an earlier level would otherwise carry over into the
// replayed one.
void resetLevelState() {
  PlaneController::resetStatics();
  BrakeGUIControl::resetStatics();
  GameLogic::resetStatics();
  GameManager::resetStatics();
  Gui::resetStatics();
  planeDamage::resetStatics();
}

ReplayPlayer::~ReplayPlayer() {
  // The engine holds a pointer to input_, a member of this object, so the module has to go before
  // the object does.
  if (engine_) stopInput(*engine_);
  if (gRestore) {
    engine::Prefs::setDataDir(gRestoreDir);
    Settings::resetStatics();
    gRestore = false;
  }
}

bool ReplayPlayer::start(engine::Engine& engine, const std::filesystem::path& sandbox, std::string& error) {
  if (engine.scenes().indexOf(file_.scene) < 0) {
    error = "the replay's scene \"" + file_.scene + "\" is not in this build";
    return false;
  }
  if (!engine::Input::loadState(file_.inputState)) {
    error = "the replay's input state is damaged";
    return false;
  }
  // A store of the replay's own: watching a run pays nothing and unlocks nothing of the player's.
  std::error_code ec;
  std::filesystem::remove_all(sandbox, ec);
  std::filesystem::create_directories(sandbox, ec);
  // Only the first start notes the directory; a later one would find the sandbox in use and take
  // it for the player's own.
  if (!gRestore) {
    gRestoreDir = engine::Prefs::dataDir();
    gRestore = true;
  }
  engine::Prefs::setDataDir(sandbox);
  for (const engine::Prefs::Entry& e : file_.prefs) {
    if (e.type == engine::Prefs::Type::Int) engine::Prefs::setInt(e.key, e.intValue);
    else if (e.type == engine::Prefs::Type::Float) engine::Prefs::setFloat(e.key, e.floatValue);
    else engine::Prefs::setString(e.key, e.stringValue);
  }
  Settings::resetStatics();
  resetLevelState();
  engine::SceneFiles::resetStatics();
  MainMenu::CurrentLevel = file_.level;

  // Clock and seed must be set before the scene loads, as components read them while it is built:
  // GhostRun::Awake takes its start from gameTime.
  engine::Clock& c = engine.clock();
  c.gameTime = file_.clock.gameTime;
  c.fixedTime = file_.clock.fixedTime;
  c.realTime = file_.clock.realTime;
  c.fixedAccumulator = file_.clock.fixedAccumulator;
  c.frameCount = file_.clock.frameCount;
  c.fixedStepCount = file_.clock.fixedStepCount;
  c.fixedDeltaTime = file_.clock.fixedDeltaTime;
  c.maximumDeltaTime = file_.clock.maximumDeltaTime;
  c.timeScale = file_.clock.timeScale;
  c.inFixedStep = false;
  engine::Random::seed(file_.seed);

  // Keeps the recorded starting conditions and empties the results, so live_ can be set against
  // file_ afterwards.
  live_ = file_;
  live_.frames = 0;
  live_.tape.clear();
  live_.outcome = RunOutcome::Running;
  live_.levelTime = 0;
  live_.pathChecksum = kPathChecksumStart;
  live_.splits.clear();
  live_.path.clear();
  decided_ = false;

  engine.addModuleFirst(&input_);
  // Noted before the load, so the destructor removes the input module even when the scene cannot
  // be built.
  engine_ = &engine;
  if (!engine.scenes().loadSceneNow(file_.scene)) {
    error = !engine.scenes().lastError().empty() ? engine.scenes().lastError()
                                                  : "the replay's scene \"" + file_.scene + "\" could not be built";
    return false;
  }
  return true;
}

bool ReplayPlayer::afterFrame(engine::Engine& engine) {
  if (finished()) return false;
  if (!decided_) {
    RunTrace trace(live_);
    decided_ = trace.afterFrame(engine);
  } else {
    // Once the outcome is decided only the frame count goes on; the traced path and checksum stay
    // as they were then.
    ++live_.frames;
  }
  if (finished()) stopInput(engine);
  return !finished();
}

void ReplayPlayer::stopInput(engine::Engine& engine) {
  engine.removeModule(&input_);
}

}  // namespace game
