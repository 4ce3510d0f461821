/*
 * Runs a scene frame by frame without a window and sums it up as JSON. registerScenes has to fill
 * the scene manager beforehand, because run() looks its scene up there. run() attaches the input,
 * ad and recorder modules, loads the scene, steps the engine until a limit or a quit request, and
 * hands the counts to runReport. Guard objects take the modules off the engine again on each way
 * out.
 */
#include "app/HeadlessRunner.h"

#include "engine/content/BuildList.h"
#include "engine/content/ContentFolder.h"
#include "engine/content/SceneFiles.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/HouseAds.h"
#include "engine/scene/RunReport.h"
#include "game/replay/ReplayRecorder.h"

namespace app {

bool registerScenes(engine::SceneManager& scenes, std::string& error) {
  // A folder that is already selected is kept; the default choice is tried only when there is
  // none.
  if (engine::ContentFolder::current().empty() && !engine::ContentFolder::select("", error)) return false;
  engine::BuildList build;
  if (!build.load(engine::ContentFolder::current(), error)) return false;
  build.registerWith(scenes);
  return true;
}

void registerScenes(engine::SceneManager& scenes) {
  std::string error;
  if (!registerScenes(scenes, error)) engine::Log::error(error);
}

bool HeadlessRunner::run(const HeadlessOptions& o, nlohmann::json& report, std::string& error) {
  engine::SceneManager& scenes = engine_.scenes();
  std::string name = o.scene.empty() ? scenes.nameAt(0) : o.scene;
  if (scenes.indexOf(name) < 0) {
    error = "scene \"" + name + "\" is not in the build";
    return false;
  }
  // Taken before anything is attached or loaded, so lines logged while loading count as part of
  // the run.
  std::size_t logBefore = o.logFrom.value_or(engine::Log::count());
  engine::Input::reset();
  std::optional<engine::ScriptedInput> input;
  if (o.input) {
    input.emplace(*o.input);
    engine_.addModule(&*input);
  }
  // After the input, so that a scripted touch on an ad's close button reaches the ad.
  engine::HouseAds& houseAds = engine::HouseAds::instance();
  houseAds.reset();
  engine_.addModule(&houseAds);
  // The engine holds plain pointers to the modules. This guard is declared after the input, so it
  // is destroyed before it and the module is removed while it still exists, on early returns and
  // exceptions as well.
  struct Detach {
    engine::Engine& e;
    std::optional<engine::ScriptedInput>& in;
    ~Detach() {
      if (in) e.removeModule(&*in);
      e.removeModule(&engine::HouseAds::instance());
    }
  } detach{engine_, input};
  engine::SceneFiles::resetStatics();
  std::optional<game::ReplayRecorder> recorder;
  if (!o.record.empty()) {
    recorder.emplace(engine_, AIRBORNE_VERSION);
    recorder->setExtraFile(o.record);
    recorder->setFrameLength(o.frameLength);
    engine_.addModule(&*recorder);
  }
  // The same order again: declared after the recorder, so the recorder is detached before it is
  // destroyed.
  struct DetachRecorder {
    engine::Engine& e;
    std::optional<game::ReplayRecorder>& r;
    ~DetachRecorder() {
      if (r) e.removeModule(&*r);
    }
  } detachRecorder{engine_, recorder};
  if (!scenes.loadSceneNow(name)) {
    // The first text that is not empty wins: the scene manager's, then the scene file reader's,
    // then a general one.
    error = !scenes.lastError().empty()                 ? scenes.lastError()
            : !engine::SceneFiles::lastError().empty() ? engine::SceneFiles::lastError()
                                                       : "scene \"" + name + "\" could not be loaded";
    return false;
  }
  if (o.checkLoaded) {
    error = o.checkLoaded(engine_);
    if (!error.empty()) return false;
  }
  engine::Clock& clock = engine_.clock();
  long long frames = 0;
  std::string reason = "frames";
  for (;;) {
    // Limits are tested before a frame runs, so frames = 0 loads the scene and reports without
    // stepping it. When both frames and seconds are given, whichever is reached first ends the
    // run.
    if (o.frames >= 0 && frames >= o.frames) break;
    // The small allowance absorbs rounding: sixty steps of 1/60 s may add up to slightly under 1.0
    // and would otherwise cost an extra frame.
    if (o.seconds >= 0.0 && clock.gameTime + 1e-6 >= o.seconds) {
      reason = "seconds";
      break;
    }
    if (engine_.quitRequested()) {
      reason = "quit";
      break;
    }
    if (frames >= o.maxFrames) {
      reason = "frame limit";
      break;
    }
    // This applies only without a frame limit, which would end a paused run anyway. The first
    // frame is always let through, so the scene has a chance to set its time scale.
    if (o.seconds >= 0.0 && clock.timeScale <= 0.0f && frames > 0 && o.frames < 0) {
      // Game time is frozen: count real time instead so that a paused run still ends.
      if (clock.realTime + 1e-6 >= o.seconds) {
        reason = "seconds (paused)";
        break;
      }
    }
    engine_.runFrame(o.frameLength);
    ++frames;
    // Looked at after each frame so that the run stops at the first bad one. The counter has
    // already moved on, hence frames - 1 in the message, which counts from 0.
    if (const engine::PhysicsWorld* world = engine::PhysicsWorld::of(engine_.scene());
        world && !world->nonFiniteBody().empty()) {
      diverged_ = true;
      error = "the body of " + world->nonFiniteBody() + " stopped being finite numbers in frame " +
              std::to_string(frames - 1) + " (game time " + std::to_string(clock.gameTime) + " s)";
      return false;
    }
  }
  // Reached only when a limit or a quit request ended the loop; a run that diverged returns above
  // without finishing the recording or filling the report.
  if (recorder) recorder->finish();
  report = runReport(engine_, frames, o.frameLength, reason, logBefore);
  return true;
}

nlohmann::json runReport(engine::Engine& engine, long long frames, float frameLength, const std::string& reason,
                         std::size_t logFrom) {
  const engine::Clock& clock = engine.clock();
  nlohmann::json report = nlohmann::json::object();
  report["scene"] = engine.scene().name();
  report["frames"] = frames;
  report["frameLength"] = frameLength;
  report["gameTime"] = clock.gameTime;
  report["realTime"] = clock.realTime;
  report["physicsTime"] = clock.fixedTime;
  report["physicsSteps"] = clock.fixedStepCount;
  report["timeScale"] = clock.timeScale;
  report["stopReason"] = reason;
  // Contributors add their keys to this same object, as the spinner does with "demo", so those
  // keys have to differ from the common ones. The log is counted afterwards and so includes lines
  // written while they ran.
  engine::RunReport::fill(engine, report);
  report["logLines"] = engine::Log::count() - logFrom;
  return report;
}

}  // namespace app
