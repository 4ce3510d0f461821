/*
 * Keeps a registry of scene sources by build position and swaps the active scene for one built
 * from them. loadScene only notes a position and loadSceneAsync queues a future; processLoads
 * carries both out later, the plain load first. These and loadSceneNow, which skips the queue, end
 * in replace, where surviving nodes move over and the old scene is torn down before the new one is
 * built.
 */
#include "engine/scene/SceneManager.h"

#include <chrono>

#include "engine/log/Log.h"

namespace engine {

// The browser page has one thread: there a scene file is read on the frame after its load was
// asked for, on the main thread.
#ifdef __EMSCRIPTEN__
constexpr std::launch kPrepareLaunch = std::launch::deferred;
#else
// Named explicitly because the default policy lets the library defer the work until someone waits
// for it.
constexpr std::launch kPrepareLaunch = std::launch::async;
#endif

// active() dereferences active_, so an empty scene stands in before the first load; -1 marks it as
// having no build position.
SceneManager::SceneManager() : active_(std::make_unique<Scene>("", -1)) {}

SceneManager::~SceneManager() {
  // A running prepare is waited for before the active scene goes.
  for (Pending& p : asyncLoads_)
    if (p.prepared.valid()) p.prepared.wait();
  active_.reset();
}

void SceneManager::registerScene(std::string name, SceneSource source) {
  // A known name gets its source swapped in place, so positions already handed out keep their
  // meaning.
  for (Entry& e : entries_)
    if (e.name == name) {
      e.source = std::move(source);
      return;
    }
  entries_.push_back({std::move(name), std::move(source)});
}

void SceneManager::clearRegistry() { entries_.clear(); }

int SceneManager::indexOf(std::string_view name) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == name) return static_cast<int>(i);
  return -1;
}

const std::string& SceneManager::nameAt(int index) const {
  static const std::string kNone;
  return index >= 0 && index < sceneCount() ? entries_[static_cast<std::size_t>(index)].name : kNone;
}

bool SceneManager::loadScene(std::string_view name) {
  int i = indexOf(name);
  if (i < 0) {
    Log::error("scene \"" + std::string(name) + "\" is not in the build");
    return false;
  }
  return loadScene(i);
}

bool SceneManager::loadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    Log::error("no scene at build position " + std::to_string(buildIndex));
    return false;
  }
  // There is one slot, so the last request of a frame wins: loadScene(2) followed by loadScene(5)
  // loads only 5.
  pendingIndex_ = buildIndex;
  return true;
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(std::string_view name) {
  int i = indexOf(name);
  if (i < 0) {
    Log::error("scene \"" + std::string(name) + "\" is not in the build");
    auto op = std::make_shared<AsyncLoad>();
    op->sceneName = std::string(name);
    // The caller gets a finished, failed operation rather than null, so a sequence waiting on
    // isDone goes on.
    op->failed = true;
    op->isDone = true;
    return op;
  }
  return loadSceneAsync(i);
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncLoad>();
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    Log::error("no scene at build position " + std::to_string(buildIndex));
    op->failed = true;
    op->isDone = true;
    return op;
  }
  const Entry& e = entries_[static_cast<std::size_t>(buildIndex)];
  op->sceneName = e.name;
  Pending p{buildIndex, op, {}};
  if (e.source.prepare)
    p.prepared = std::async(kPrepareLaunch, e.source.prepare);
  else {
    // With nothing to prepare, an already fulfilled future holding null lets processLoads treat
    // both kinds alike.
    std::promise<SceneSource::Prepared> ready;
    ready.set_value(nullptr);
    p.prepared = ready.get_future();
  }
  asyncLoads_.push_back(std::move(p));
  return op;
}

void SceneManager::reloadScene() {
  int i = active_->buildIndex();
  if (i < 0) i = indexOf(active_->name());
  if (i >= 0) loadScene(i);
}

bool SceneManager::loadSceneNow(std::string_view name) {
  int i = indexOf(name);
  if (i < 0) {
    Log::error("scene \"" + std::string(name) + "\" is not in the build");
    return false;
  }
  const Entry& e = entries_[static_cast<std::size_t>(i)];
  SceneSource::Prepared prepared = e.source.prepare ? e.source.prepare() : nullptr;
  return replace(i, prepared);
}

void SceneManager::processLoads() {
  if (pendingIndex_ >= 0) {
    int i = pendingIndex_;
    // Cleared before replacing, so a loadScene made while the new scene builds is kept for the
    // next call.
    pendingIndex_ = -1;
    const Entry& e = entries_[static_cast<std::size_t>(i)];
    SceneSource::Prepared prepared = e.source.prepare ? e.source.prepare() : nullptr;
    replace(i, prepared);
  }
  for (auto it = asyncLoads_.begin(); it != asyncLoads_.end();) {
    // With waiting on, a load asked for in frame N is passed over at the end of N (framesSeen 0
    // becomes 1), even if ready, and blocks here at the end of N+1.
    if (waitForLoads_ && it->framesSeen >= 1) it->prepared.wait();
    std::future_status status = it->prepared.wait_for(std::chrono::seconds(0));
    // wait_for never starts deferred work and would report it as deferred forever; wait() runs it
    // on this thread.
    if (status == std::future_status::deferred && it->framesSeen >= 1) {
      it->prepared.wait();
      status = std::future_status::ready;
    }
    const bool ready = status == std::future_status::ready;
    if (!ready || (waitForLoads_ && it->framesSeen == 0)) {
      it->op->progress = 0.5f;
      ++it->framesSeen;
      ++it;
      continue;
    }
    SceneSource::Prepared prepared = it->prepared.get();
    bool ok = replace(it->index, prepared);
    it->op->failed = !ok;
    it->op->progress = 1.0f;
    it->op->isDone = true;
    it = asyncLoads_.erase(it);
  }
}

bool SceneManager::replace(int index, const SceneSource::Prepared& prepared) {
  const Entry& e = entries_[static_cast<std::size_t>(index)];
  if (e.source.check) {
    std::string error = e.source.check(prepared);
    if (!error.empty()) {
      // A bad file must not cost the player the scene they are in.
      Log::error(error);
      lastError_ = error;
      return false;
    }
  }
  lastError_.clear();
  auto next = std::make_unique<Scene>(e.name, index);
  std::vector<Node*> survivors;
  // Only roots are asked, so a child stays only if its root does. They are gathered first because
  // release takes them out of the list being walked.
  for (auto& r : active_->roots_)
    if (r->survivesLoads() && !r->isDestroying()) survivors.push_back(r.get());
  for (Node* s : survivors) next->adopt(active_->release(*s));
  // Must follow the release above, or the survivors would be destroyed too; active_ still holds
  // the old scene during the teardown.
  active_->destroyAll();
  active_ = std::move(next);
  if (beforeBuild) beforeBuild(e.name);
  bool ok = true;
  if (e.source.build) {
    active_->beginBuild();
    // Catching here lets endBuild run after a throw as well, so the scene does not stay in its
    // building state.
    try {
      ok = e.source.build(*active_, prepared);
    } catch (const std::exception& ex) {
      Log::error("scene \"" + e.name + "\" failed to build: " + ex.what());
      ok = false;
    }
    active_->endBuild();
  }
  // A failed build counts too, since the old scene is gone by then; a load refused by check
  // returned earlier and does not.
  ++loadsCompleted_;
  return ok;
}

}  // namespace engine
