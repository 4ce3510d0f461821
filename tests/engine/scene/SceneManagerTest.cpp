/*
 * Checks how registered scenes are looked up, refused, loaded and swapped in. An asynchronous load
 * runs the source's prepare off the main thread and hands the result to build, which fills the new
 * scene; check can refuse it in between. The current scene stays until the new one is ready, and
 * is kept if the load fails. Apart from loadSceneNow, loads complete as frames run, so the tests
 * step runFrame and watch the AsyncLoad.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/log/Log.h"
#include "engine/scene/Engine.h"

using namespace engine;

namespace {
// Class-wide state outlives scenes by design; tests reset it.
struct Counter {
  static int builds;
  static void reset() { builds = 0; }
};
int Counter::builds = 0;

class Loader : public Component {
  ENGINE_COMPONENT(Loader)
 public:
  std::shared_ptr<AsyncLoad> op;
  bool resumed = false;
  Sequence LoadNext() {
    // Set before the first wait, so the test can read op as soon as startSequence returns.
    op = Engine::current().scenes().loadSceneAsync("B");
    co_await WaitLoad{op};
    resumed = true;  // never reached: the load destroys this component's scene
  }
};
ENGINE_REGISTER_COMPONENT(Loader)
}  // namespace

TEST(SceneManager, BuildOrderNamesAndRefusals) {
  Engine engine;
  SceneManager& sm = engine.scenes();
  // Has no build function, yet a load of it still goes through and makes its scene current.
  SceneSource empty;
  sm.registerScene("A", empty);
  sm.registerScene("B", empty);
  EXPECT_EQ(sm.sceneCount(), 2);
  EXPECT_EQ(sm.indexOf("B"), 1);
  EXPECT_EQ(sm.nameAt(0), "A");
  // An index past the end gives an empty name.
  EXPECT_EQ(sm.nameAt(5), "");
  Log::clear();
  EXPECT_FALSE(sm.loadScene("../etc/passwd"));
  EXPECT_TRUE(Log::contains("not in the build"));
  EXPECT_FALSE(sm.loadScene(7));
  // Accepted here and carried out by the frame below.
  EXPECT_TRUE(sm.loadScene(1));
  engine.runFrame(0.02f);
  EXPECT_EQ(engine.scene().name(), "B");
  EXPECT_EQ(engine.scene().buildIndex(), 1);
}

TEST(SceneManager, AsyncLoadPreparesOffTheMainThreadAndReportsProgress) {
  Engine engine;
  engine.scenes().setWaitForLoads(false);  // as in a live window: the load is held open here
  Counter::reset();
  // Atomic because the loading thread reads it while the test sets it. Frames must not wait for
  // loads in this test: prepare cannot return until release is set, which happens only after three
  // of them.
  std::atomic<bool> release{false};
  std::thread::id mainThread = std::this_thread::get_id();
  std::atomic<bool> preparedOffMain{false};
  SceneSource a, b;
  a.build = [](Scene& s, const SceneSource::Prepared&) {
    s.createNode("loader")->addComponent<Loader>();
    return true;
  };
  b.prepare = [&]() -> SceneSource::Prepared {
    preparedOffMain = std::this_thread::get_id() != mainThread;
    while (!release) std::this_thread::yield();
    // Reaches build as p, where 42 becomes the node name "value42" that is looked up after the
    // load.
    return std::make_shared<int>(42);
  };
  b.build = [](Scene& s, const SceneSource::Prepared& p) {
    ++Counter::builds;
    s.createNode("value" + std::to_string(*std::static_pointer_cast<int>(p)));
    return true;
  };
  engine.scenes().registerScene("A", a);
  engine.scenes().registerScene("B", b);
  ASSERT_TRUE(engine.scenes().loadSceneNow("A"));
  engine.runFrame(0.02f);
  auto* loader = engine.scene().findFirst<Loader>();
  ASSERT_NE(loader, nullptr);
  loader->startSequence(loader->LoadNext());
  // A copy of the test's own, since the loader goes with scene A once the load completes.
  auto op = loader->op;
  for (int i = 0; i < 3; ++i) engine.runFrame(0.02f);
  EXPECT_FALSE(op->isDone);
  EXPECT_GE(op->progress, 0.0f);
  EXPECT_LT(op->progress, 1.0f);
  EXPECT_EQ(engine.scene().name(), "A");
  release = true;
  // prepare ends at some moment of real time, so it is given up to 200 frames with a pause of 1 ms
  // after each.
  for (int i = 0; i < 200 && !op->isDone; ++i) {
    engine.runFrame(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  EXPECT_TRUE(preparedOffMain);
  EXPECT_EQ(engine.scene().name(), "B");
  EXPECT_NE(engine.scene().findNode("value42"), nullptr);
  EXPECT_EQ(Counter::builds, 1);
  // Builds the current scene anew, which takes the count from 1 to 2.
  engine.scenes().reloadScene();
  engine.runFrame(0.02f);
  EXPECT_EQ(Counter::builds, 2);
}

// With a fixed frame length the load is done after the same frame however long it parses.
TEST(SceneManager, ByDefaultAnAsyncLoadIsDoneAtTheEndOfTheFrameAfterItsStart) {
  // Both lengths must give the same frames: the first ends with the load at 0.5, and the second
  // completes it, waiting for prepare if need be.
  for (int slowMs : {0, 30}) {
    Engine engine;
    SceneSource a, b;
    a.build = [](Scene& s, const SceneSource::Prepared&) { return s.createNode("a") != nullptr; };
    b.prepare = [slowMs]() -> SceneSource::Prepared {
      std::this_thread::sleep_for(std::chrono::milliseconds(slowMs));
      return std::make_shared<int>(1);
    };
    b.build = [](Scene& s, const SceneSource::Prepared&) { return s.createNode("b") != nullptr; };
    engine.scenes().registerScene("A", a);
    engine.scenes().registerScene("B", b);
    ASSERT_TRUE(engine.scenes().loadSceneNow("A"));
    auto op = engine.scenes().loadSceneAsync("B");
    engine.runFrame(0.02f);
    EXPECT_FALSE(op->isDone) << slowMs;
    EXPECT_FLOAT_EQ(op->progress, 0.5f);
    engine.runFrame(0.02f);
    EXPECT_TRUE(op->isDone) << slowMs;
    EXPECT_EQ(engine.scene().name(), "B");
  }
}

TEST(SceneManager, ABadSceneKeepsTheCurrentOne) {
  Engine engine;
  SceneSource good, bad;
  good.build = [](Scene& s, const SceneSource::Prepared&) {
    s.createNode("still here");
    return true;
  };
  bad.prepare = [] { return SceneSource::Prepared(); };
  // A text that is not empty refuses the scene. build would return true, so the refusal can be put
  // down to this check.
  bad.check = [](const SceneSource::Prepared&) { return std::string("scenes/Bad.json: /nodes: broken"); };
  bad.build = [](Scene&, const SceneSource::Prepared&) { return true; };
  engine.scenes().registerScene("Good", good);
  engine.scenes().registerScene("Bad", bad);
  ASSERT_TRUE(engine.scenes().loadSceneNow("Good"));
  Log::clear();
  EXPECT_FALSE(engine.scenes().loadSceneNow("Bad"));
  // A failed load ends too: isDone turns true, and failed tells it from a success.
  auto op = engine.scenes().loadSceneAsync("Bad");
  for (int i = 0; i < 500 && !op->isDone; ++i) {
    engine.runFrame(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(op->isDone);
  EXPECT_TRUE(op->failed);
  EXPECT_EQ(engine.scene().name(), "Good");
  EXPECT_NE(engine.scene().findNode("still here"), nullptr);
  EXPECT_TRUE(Log::contains("scenes/Bad.json: /nodes: broken"));
}
