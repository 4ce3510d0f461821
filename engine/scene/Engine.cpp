/*
 * Runs a game frame as one fixed sequence and keeps track of the current engine. Construction
 * makes an engine current and binds its clock; destruction hands both back to the engine that was
 * current before, so nested engines must end in reverse order. Modules are borrowed pointers, held
 * once each and called in list order around the scene's phases.
 */
#include "engine/scene/Engine.h"

#include <algorithm>

#include "engine/scene/Transform.h"

namespace engine {
namespace {
Engine* gCurrent = nullptr;
}

Engine::Engine() : previous_(gCurrent) {
  gCurrent = this;
  Time::bind(&clock_);
}

Engine::~Engine() {
  scheduler_.clear();
  gCurrent = previous_;
  Time::bind(previous_ ? &previous_->clock_ : nullptr);
}

Engine& Engine::current() {
  if (!gCurrent) {
    // Scenes made outside a running engine (tools, tests) still get a clock and a scheduler.
    static Engine fallback;
    return fallback;
  }
  return *gCurrent;
}

Engine* Engine::find() { return gCurrent; }

void Engine::addModule(EngineModule* module) {
  if (module && std::find(modules_.begin(), modules_.end(), module) == modules_.end()) modules_.push_back(module);
}

void Engine::addModuleFirst(EngineModule* module) {
  if (module && std::find(modules_.begin(), modules_.end(), module) == modules_.end()) modules_.insert(modules_.begin(), module);
}

void Engine::removeModule(EngineModule* module) { std::erase(modules_, module); }

void Engine::runFrame(float realSeconds) {
  // An engine constructed since the last frame may have bound its own clock.
  Time::bind(&clock_);
  inputBegun_ = false;
  Transform::beginFrame();
  for (EngineModule* m : modules_) m->beginFrame();
  int steps = clock_.beginFrame(realSeconds);
  scene().runStarts();
  for (int i = 0; i < steps; ++i) {
    clock_.beginFixedStep();
    Scene& s = scene();
    s.runStarts();
    s.fixedUpdate();
    s.stepPhysics(clock_.fixedDeltaTime);
    clock_.endFixedStep();
  }
  Scene& s = scene();
  s.runStarts();
  s.update();
  scheduler_.runDue();
  s.lateUpdate();
  if (drawing_)
    for (EngineModule* m : modules_) m->render(s);
  inGui_ = true;
  for (EngineModule* m : modules_) m->beginGui();
  s.onGUI();
  for (EngineModule* m : modules_) m->endGui();
  inGui_ = false;
  scheduler_.runEndOfFrame();
  // Objects destroyed during the frame stay allocated until here, after the phases and
  // end-of-frame sequences that may still hold pointers to them.
  s.flushDestroyed();
  scheduler_.dropDead();
  scenes_.processLoads();
  for (EngineModule* m : modules_) m->endFrame();
}

}  // namespace engine
