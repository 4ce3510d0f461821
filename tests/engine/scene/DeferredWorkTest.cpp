// Scheduled calls and step sequences under time scale 1 and 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Engine.h"

using namespace engine;

namespace {
// Components append to this from inside the engine's frame, so a test clears it first; entries
// from an earlier test in the same process would otherwise remain.
std::vector<std::string> gEvents;

class Worker : public Component {
  ENGINE_COMPONENT(Worker)
 public:
  void Fire() { gEvents.push_back("Fire@" + std::to_string(Engine::current().clock().frameCount)); }
  // The part up to the first co_await has run by the time startSequence returns, which is why
  // "begin" is logged before any frame.
  Sequence Steps() {
    gEvents.push_back("begin");
    co_await WaitSeconds{0.1f};
    gEvents.push_back("after 0.1s @" + std::to_string(Engine::current().clock().frameCount));
    co_await WaitNextFrame{};
    gEvents.push_back("next frame @" + std::to_string(Engine::current().clock().frameCount));
    // Resumes later in the same frame, so this entry carries the same frame number as the one
    // before it.
    co_await WaitEndOfFrame{};
    gEvents.push_back("end of frame @" + std::to_string(Engine::current().clock().frameCount));
  }
  // invoke and cancelInvoke find the method by this text, so it must agree with the strings in the
  // tests.
  static void describe(ClassBuilder<Worker>& c) { c.method("Fire", &Worker::Fire); }
};
ENGINE_REGISTER_COMPONENT(Worker)
}  // namespace

TEST(DeferredWork, ScheduledCallComesDueInGameTime) {
  Engine engine;
  gEvents.clear();
  auto* w = engine.scene().createNode("w")->addComponent<Worker>();
  w->invoke("Fire", 0.05f);
  EXPECT_TRUE(w->isInvoking("Fire"));
  for (int i = 0; i < 5; ++i) engine.runFrame(0.02f);  // 0.06 s: due in frame 3
  EXPECT_EQ(gEvents, (std::vector<std::string>{"Fire@3"}));
  EXPECT_FALSE(w->isInvoking("Fire"));

  // Would be due in the very next frame (0.01 s against 0.02 s), so a size still at 1 shows that
  // the cancel worked.
  w->invoke("Fire", 0.01f);
  w->cancelInvoke("Fire");
  engine.runFrame(0.02f);
  EXPECT_EQ(gEvents.size(), 1u);
}

TEST(DeferredWork, TimeScaleZeroFreezesCallsAndSequencesButNotFrames) {
  Engine engine;
  gEvents.clear();
  auto* w = engine.scene().createNode("w")->addComponent<Worker>();
  w->invoke("Fire", 0.04f);
  w->startSequence(w->Steps());
  EXPECT_EQ(gEvents, (std::vector<std::string>{"begin"}));
  engine.clock().timeScale = 0.0f;
  // 50 frames of 0.02 s make 1 s of real time and bring the frame count to 50, while both delays
  // keep their full length.
  for (int i = 0; i < 50; ++i) engine.runFrame(0.02f);
  EXPECT_EQ(gEvents.size(), 1u);
  EXPECT_EQ(engine.clock().fixedStepCount, 0);
  EXPECT_NEAR(engine.clock().realTime, 1.0, 1e-6);
  EXPECT_EQ(engine.clock().gameTime, 0.0);
  engine.clock().timeScale = 1.0f;
  for (int i = 0; i < 8; ++i) engine.runFrame(0.02f);
  // Frames 51-58: Fire due at 0.04 s (frame 52), the sequence at 0.1 s (frame 55).
  EXPECT_EQ(gEvents, (std::vector<std::string>{"begin", "Fire@52", "after 0.1s @55", "next frame @56",
                                               "end of frame @56"}));
}

TEST(DeferredWork, SequenceEndsWithItsComponent) {
  Engine engine;
  gEvents.clear();
  Node* n = engine.scene().createNode("w");
  auto* w = n->addComponent<Worker>();
  w->startSequence(w->Steps());
  w->invoke("Fire", 0.02f);
  // The call would come due in the first frame, at 0.02 s; neither it nor the rest of the sequence
  // may run on a destroyed component.
  engine.scene().destroy(n);
  for (int i = 0; i < 20; ++i) engine.runFrame(0.02f);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"begin"}));
  EXPECT_EQ(engine.scheduler().runningSequences(), 0u);
  EXPECT_EQ(engine.scheduler().pendingCalls(), 0u);
}

namespace {
class Clerk : public Component {
  ENGINE_COMPONENT(Clerk)
 public:
  void note(const char* what) { gEvents.push_back(std::string(what) + "@" + std::to_string(Engine::current().clock().frameCount)); }
  void A() { note("A"); }
  void B() { note("B"); }
  void C() { note("C"); }
  void D() { note("D"); }
  // The coroutine keeps the pointer, not the text, so what must stay valid until the wait is over;
  // string literals do.
  Sequence Wait(float seconds, const char* what) {
    co_await WaitSeconds{seconds};
    note(what);
  }
  static void describe(ClassBuilder<Clerk>& c) {
    c.method("A", &Clerk::A);
    c.method("B", &Clerk::B);
    c.method("C", &Clerk::C);
    c.method("D", &Clerk::D);
  }
};
ENGINE_REGISTER_COMPONENT(Clerk)
}  // namespace

TEST(DeferredWork, CallsRunEarliestFirstAndSequencesStartedLaterWakeOnTime) {
  Engine engine;
  gEvents.clear();
  auto* c = engine.scene().createNode("c")->addComponent<Clerk>();
  c->invoke("A", 0.05f);
  c->invokeRepeating("B", 0.01f, 0.04f);  // just under 0.05 s on its second run: before A
  c->invoke("C", 0.05f);                  // due with A: after it, as scheduled after it
  // No delay still means the next frame, not a call on the spot. Due at 0 s, it runs ahead of B
  // although it was scheduled after it.
  c->invoke("D", 0.0f);
  c->startSequence(c->Wait(0.15f, "slow"));
  for (int i = 0; i < 2; ++i) engine.runFrame(0.02f);
  // Started while the only other sequence sleeps until 0.15 s.
  c->startSequence(c->Wait(0.03f, "quick"));
  // "quick" starts at 0.04 s and wakes at 0.07 s, in frame 4. B is due at 0.01, 0.05, 0.09 and
  // 0.13 s: frames 1, 3, 5 and 7. "slow" at 0.15 s falls in frame 8, before B's next turn at 0.17
  // s.
  for (int i = 0; i < 6; ++i) engine.runFrame(0.02f);
  c->cancelInvoke("B");
  EXPECT_EQ(gEvents, (std::vector<std::string>{"D@1", "B@1", "B@3", "A@3", "C@3", "quick@4", "B@5", "B@7", "slow@8"}));
}
