/*
 * Turns a played level into a ReplayFile. The scene hook closes any open run and begins the next
 * just before a scene builds; endFrame() then drops the run if no game logic turned up, or hands
 * the frame to RunTrace, and a decided outcome leads to end(), which attaches the tape, saves and
 * publishes. The optional run_ is the shared state: empty means nothing is being recorded, and the
 * steps return early on it.
 */
#include "game/replay/ReplayRecorder.h"

#include <cctype>
#include <cstring>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Node.h"
#include "game/flow/MainMenu.h"
#include "game/flow/PrefKeys.h"
#include "game/level/GameLogic.h"
#include "game/level/GameManager.h"

namespace game {

ReplayRecorder::ReplayRecorder(engine::Engine& engine, std::string build) : engine_(engine), build_(std::move(build)) {
  // end() comes first so that a level left midway is closed before run_ is overwritten. It runs
  // even with recording switched off.
  engine_.scenes().beforeBuild = [this](const std::string& scene) {
    end();
    if (enabled_) begin(scene);
  };
}

// The hook captures this, so it must not outlive the recorder. A run still open here is not saved;
// finish() has to be called earlier for that.
ReplayRecorder::~ReplayRecorder() {
  engine_.scenes().beforeBuild = nullptr;
  tape_.stopRecording();
}

ReplayFile ReplayRecorder::captureStart(engine::Engine& engine, const std::string& scene, const std::string& build,
                                        float frameLength) {
  ReplayFile f;
  const engine::Clock& c = engine.clock();
  f.build = build;
  f.scene = scene;
  f.level = MainMenu::CurrentLevel;
  f.plane = engine::Prefs::getInt(PrefKeys::kSelectedCar);
  f.frameLength = frameLength;
  // A seed of the moment: a new run is not the last one again, and it is kept for the replay.
  std::uint64_t bits;
  // The upper half of the bits is folded into the lower because round times have an empty lower
  // half: 1.5 is 0x3FF8000000000000, which at frame 0 gives the seed 0x3FF80000.
  std::memcpy(&bits, &c.realTime, sizeof bits);
  f.seed = static_cast<std::uint32_t>((bits ^ (bits >> 32) ^ static_cast<std::uint64_t>(c.frameCount) * 2654435761u) & 0xFFFFFFFFu);
  // gameTime and frameCount also serve as the run's zero points: RunTrace subtracts the first,
  // endFrame() compares against the second.
  f.clock.gameTime = c.gameTime;
  f.clock.fixedTime = c.fixedTime;
  f.clock.realTime = c.realTime;
  f.clock.fixedAccumulator = c.fixedAccumulator;
  f.clock.frameCount = c.frameCount;
  f.clock.fixedStepCount = c.fixedStepCount;
  f.clock.fixedDeltaTime = c.fixedDeltaTime;
  f.clock.maximumDeltaTime = c.maximumDeltaTime;
  f.clock.timeScale = c.timeScale;
  f.prefs = engine::Prefs::entries();
  if (f.prefs.size() > ReplayFile::kMaxPrefs) f.prefs.resize(ReplayFile::kMaxPrefs);
  f.inputState = engine::Input::saveState();
  f.pathChecksum = kPathChecksumStart;
  return f;
}

void ReplayRecorder::begin(const std::string& scene) {
  run_ = captureStart(engine_, scene, build_, frameLength_);
  // Seeding before the build lets random draws made while building come from the recorded seed
  // too.
  engine::Random::seed(run_->seed);
  confirmed_ = false;
  tape_.startRecording();
}

void ReplayRecorder::end() {
  if (!run_) return;
  tape_.stopRecording();
  ReplayFile run = std::move(*run_);
  // A moved-from optional still holds a value, so without the reset a second end() would process
  // an emptied run.
  run_.reset();
  if (!confirmed_ || run.frames == 0) return;
  run.tape = tape_.entries();
  const std::filesystem::path& folder = folder_;
  std::string error;
  lastWasBest_ = false;
  if (!folder.empty()) {
    if (!run.save(lastRunFile(folder, run.scene, run.level), error)) engine::Log::warning("replay: " + error);
    if (run.outcome == RunOutcome::Won) {
      ReplayFile best;
      std::string why;
      const std::filesystem::path bestFile = bestRunFile(folder, run.scene, run.level);
      // A best file that is absent, unreadable or not a win counts as no best. An equal time keeps
      // the older file, since the comparison is strict.
      const bool haveBest = std::filesystem::exists(bestFile) && ReplayFile::load(bestFile, best, why) &&
                            best.outcome == RunOutcome::Won;
      if (!haveBest || run.levelTime < best.levelTime) {
        if (run.save(bestFile, error)) lastWasBest_ = true;
        else engine::Log::warning("replay: " + error);
      }
    }
  }
  if (!extra_.empty() && !run.save(extra_, error)) engine::Log::warning("replay: " + error);
  last_ = std::move(run);
  // last_ and lastWasBest_ are set by now, so the callback can already query them.
  if (onFinished) onFinished(*last_);
}

void ReplayRecorder::finish() { end(); }

void ReplayRecorder::endFrame() {
  if (!run_) return;
  if (engine_.clock().frameCount == run_->clock.frameCount) return;  // the frame the scene was built in
  if (!confirmed_) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->gameLogic) {
      // Not a level: nothing to keep.
      tape_.stopRecording();
      run_.reset();
      return;
    }
    confirmed_ = true;
  }
  // RunTrace holds just a reference, so a fresh one per frame loses nothing.
  RunTrace trace(*run_);
  if (trace.afterFrame(engine_)) end();
}

bool RunTrace::afterFrame(engine::Engine& engine) {
  ReplayFile& r = run_;
  ++r.frames;
  r.levelTime = engine.clock().gameTime - r.clock.gameTime;
  if (engine::Node* plane = engine.scene().findNode("plane", true)) {
    const engine::Vector3 p = plane->transform().position();
    const engine::Quaternion q = plane->transform().rotation();
    r.pathChecksum = foldPath(r.pathChecksum, p, q);
    // Sample i is due at i times the interval; the small tolerance absorbs rounding. A long frame
    // repeats its pose to catch up: with an interval of 0.5 and one sample stored, a level time of
    // 1.1 adds two.
    while (r.path.size() < ReplayFile::kMaxSamples &&
           static_cast<double>(r.path.size()) * ReplayFile::kSampleInterval <= r.levelTime + 1e-9)
      r.path.push_back({p, q});
  }
  GameManager* gm = GameManager::Instance();
  if (!gm) return false;
  // Targets passed within one frame all get that frame's time.
  while (static_cast<int>(r.splits.size()) < gm->targetsPassed && r.splits.size() < 100000)
    r.splits.push_back(static_cast<float>(r.levelTime));
  if (!gm->gameLogic) return false;
  const std::string outcome = levelOutcome(*gm->gameLogic, gm);
  if (outcome == "won") r.outcome = RunOutcome::Won;
  else if (outcome == "failed") r.outcome = RunOutcome::Failed;
  return r.outcome != RunOutcome::Running;
}

namespace {
// "Level 1" with level 3 becomes "Level_1-3".
std::string fileStem(const std::string& scene, int level) {
  // Scene names come from the build list; keep only what is safe in a file name.
  std::string s;
  for (char c : scene) s += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  return s + "-" + std::to_string(level);
}
}  // namespace

std::filesystem::path lastRunFile(const std::filesystem::path& folder, const std::string& scene, int level) {
  return folder / (fileStem(scene, level) + "-last.replay");
}

std::filesystem::path bestRunFile(const std::filesystem::path& folder, const std::string& scene, int level) {
  return folder / (fileStem(scene, level) + "-best.replay");
}

std::filesystem::path replayFolder() {
  // An empty path stays empty; appending to it would give a "replays" folder relative to the
  // working directory.
  std::filesystem::path data = engine::Prefs::dataDir();
  return data.empty() ? data : data / "replays";
}

}  // namespace game
