#pragma once
// Scenes by name and build position; plain, asynchronous and re-loads; nodes that survive loads.
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Scene.h"

namespace engine {

/// How a scene is made: `prepare` may run off the main thread (parsing); `build` runs on it.
struct SceneSource {
  using Prepared = std::shared_ptr<void>;
  std::function<Prepared()> prepare;
  /// Builds into an empty scene; false (with a log line) leaves the scene empty.
  std::function<bool(Scene&, const Prepared&)> build;
  /// Optional: an error text when the prepared data cannot be built; the current scene then stays.
  std::function<std::string(const Prepared&)> check;
};

struct AsyncLoad : std::enable_shared_from_this<AsyncLoad> {
  std::string sceneName;
  float progress = 0.0f;  ///< 0..1
  bool isDone = false;
  bool failed = false;
};

class SceneManager {
 public:
  SceneManager();
  ~SceneManager();

  /// Appends to the build order.
  void registerScene(std::string name, SceneSource source);
  void clearRegistry();
  int sceneCount() const { return static_cast<int>(entries_.size()); }
  /// -1 if the name is not in the build.
  int indexOf(std::string_view name) const;
  const std::string& nameAt(int index) const;

  /// After the current frame. False (and a log line) for a scene not in the build.
  bool loadScene(std::string_view name);
  bool loadScene(int buildIndex);
  /// Prepares off the main thread; replaces the scene at the end of the frame it is ready.
  std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);
  std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
  void reloadScene();
  /// Replaces the scene now (start-up, tests).
  bool loadSceneNow(std::string_view name);

  Scene& active() { return *active_; }
  bool hasPendingLoad() const { return pendingIndex_ >= 0 || !asyncLoads_.empty(); }
  /// Scene loads of the frame; called by the engine at its end.
  void processLoads();
  /// The reason the last load of a scene failed, empty after a good one.
  const std::string& lastError() const { return lastError_; }
  /// On (the default): an asynchronous load is done at the end of the frame after the one that
  /// started it, however long the parsing takes, so runs with a fixed frame length repeat exactly.
  /// Off (a live window): it is done at the end of the first frame that finds it ready.
  void setWaitForLoads(bool on) { waitForLoads_ = on; }

  /// Called as each scene replacement begins to build the new scene (the old one is gone), with
  /// its name: what runs here sees the state the new scene's Awake will see (a recording starts).
  std::function<void(const std::string& scene)> beforeBuild;

  /// Counts completed scene replacements.
  int loadsCompleted() const { return loadsCompleted_; }

 private:
  struct Entry {
    std::string name;
    SceneSource source;
  };
  struct Pending {
    int index;
    std::shared_ptr<AsyncLoad> op;
    std::future<SceneSource::Prepared> prepared;
    int framesSeen = 0;
  };
  bool replace(int index, const SceneSource::Prepared& prepared);

  std::vector<Entry> entries_;
  std::unique_ptr<Scene> active_;
  int pendingIndex_ = -1;
  std::vector<Pending> asyncLoads_;
  int loadsCompleted_ = 0;
  bool waitForLoads_ = true;
  std::string lastError_;
};

}  // namespace engine
