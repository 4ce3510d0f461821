// The input facade: key edges per frame and per physics step, the smoothed keyboard axes, touch
// phases and the other readings.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/Engine.h"

using namespace engine;

namespace {

// Records what a component sees of one key in each phase of the frame.
class KeyProbe : public Component {
  // Adding a bool puts one on the count for each call in which the edge is visible. An edge that a
  // phase sees in two calls therefore gives 2, and one it misses gives 0.
  ENGINE_COMPONENT(KeyProbe)
 public:
  int fixedUps = 0, frameUps = 0, fixedDowns = 0, frameDowns = 0;
  void FixedUpdate() override {
    fixedUps += Input::getKeyUp(KeyCode::Home);
    fixedDowns += Input::getKeyDown(KeyCode::Home);
  }
  void Update() override {
    frameUps += Input::getKeyUp(KeyCode::Home);
    frameDowns += Input::getKeyDown(KeyCode::Home);
  }
};
ENGINE_REGISTER_COMPONENT(KeyProbe)

// Checks in both phases that anyKeyDown never reads false while some key's press is visible.
class PressSignalProbe : public Component {
  // Frame updates and physics steps run the same check. A press that is visible in only one of the
  // two phases must raise anyKeyDown in that phase too.
  ENGINE_COMPONENT(PressSignalProbe)
 public:
  int missed = 0, quiet = 0;
  void check() {
    bool seen = false;
    for (int i = 0; i < kKeyCodeCount; ++i) seen = seen || Input::getKeyDown(static_cast<KeyCode>(i));
    if (seen && !Input::anyKeyDown()) ++missed;
    // Counted so that a signal stuck at true, which would never add to missed, still fails the
    // test.
    if (!Input::anyKeyDown()) ++quiet;
  }
  void FixedUpdate() override { check(); }
  void Update() override { check(); }
};
ENGINE_REGISTER_COMPONENT(PressSignalProbe)

struct Fixture {
  // The input state is static and outlives any fixture, so it is reset on both sides of a test to
  // keep held keys and screen sizes from leaking into the next one.
  Engine engine;
  Fixture() { Input::reset(); }
  ~Fixture() { Input::reset(); }
  // newFrame comes before the engine's run. A key set between two calls of frame() must survive
  // that newFrame, since the probes only look for its edge in the run that follows.
  void frame(float seconds) {
    Input::newFrame();
    engine.runFrame(seconds);
  }
};

}  // namespace

TEST(Input, KeyEdgesAreSeenOncePerFrameAndOncePerPhysicsStep) {
  struct Case {
    const char* what;
    float frameLength;  // s; 0.01 gives frames without a step, 0.05 frames with two or three
  };
  // The three lengths stand against a physics step of 0.02 s, which the case names imply. Four
  // frames of 0.01 s hold two steps and four of 0.05 s hold ten, so every case has at least one
  // step to see each edge and the last has many that could see it twice.
  for (Case c : {Case{"a step in most frames", 1.0f / 60.0f}, Case{"half the frames without a step", 0.01f},
                 Case{"several steps a frame", 0.05f}}) {
    Fixture f;
    auto* probe = f.engine.scene().createNode("probe")->addComponent<KeyProbe>();
    f.frame(c.frameLength);
    Input::setKey(KeyCode::Home, true);
    EXPECT_TRUE(Input::getKey(KeyCode::Home));
    for (int i = 0; i < 4; ++i) f.frame(c.frameLength);
    Input::setKey(KeyCode::Home, false);
    for (int i = 0; i < 4; ++i) f.frame(c.frameLength);
    EXPECT_EQ(probe->frameDowns, 1) << c.what;
    EXPECT_EQ(probe->frameUps, 1) << c.what;
    // A physics step must neither lose an edge because its frame had no step nor see it again in
    // the frame's second step, so the count is 1 at every frame length.
    EXPECT_EQ(probe->fixedDowns, 1) << c.what;
    EXPECT_EQ(probe->fixedUps, 1) << c.what;
    EXPECT_FALSE(Input::getKey(KeyCode::Home));
  }
}

// The keyboard axis moves at 3 units a second towards its target: 0.1 s gives 0.3, and a further
// 0.5 s would give 1.8 but stops at 1. The raw value skips the smoothing and is already 1 after
// the first frame.
TEST(Input, KeyboardAxesSmoothAndSnapOnReversal) {
  Fixture f;
  Input::setKey(KeyCode::RightArrow, true);
  f.frame(0.1f);
  EXPECT_NEAR(Input::getAxis("Horizontal"), 0.3f, 1e-4f);
  EXPECT_EQ(Input::getAxisRaw("Horizontal"), 1.0f);
  f.frame(0.5f);
  EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 1.0f);
  // Reversal snaps to zero first, then moves the other way.
  Input::setKey(KeyCode::RightArrow, false);
  Input::setKey(KeyCode::A, true);
  f.frame(0.1f);
  // Without the snap the axis would read 1 - 0.3 = 0.7 here. Starting again from zero gives -0.3.
  EXPECT_NEAR(Input::getAxis("Horizontal"), -0.3f, 1e-4f);
  Input::setKey(KeyCode::A, false);
  f.frame(0.05f);
  // With no key held the axis falls back to zero at the same rate: -0.3 + 3 * 0.05 = -0.15.
  EXPECT_NEAR(Input::getAxis("Horizontal"), -0.15f, 1e-4f);
  // W and UpArrow both push "Vertical" up; opposite keys cancel.
  Input::setKey(KeyCode::W, true);
  // No frame has run since the key was set, as the raw value depends on the held keys alone.
  EXPECT_EQ(Input::getAxisRaw("Vertical"), 1.0f);
  Input::setKey(KeyCode::DownArrow, true);
  EXPECT_EQ(Input::getAxisRaw("Vertical"), 0.0f);
}

TEST(Input, AnalogueSourcesPassThroughAndTheLargerPartWins) {
  Fixture f;
  Input::setAxisSource("Horizontal", -0.4f);
  // An analogue value is read as set, with no frame needed to move towards it.
  EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), -0.4f);
  Input::setKey(KeyCode::D, true);
  f.frame(1.0f);
  // The held key has had a full second to reach 1, which outweighs the stick's -0.4 in size. The
  // two are not added, which would give 0.6.
  EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 1.0f);
  Input::setAxisSource("Throttle", 7.0f);  // clamped
  EXPECT_FLOAT_EQ(Input::getAxis("Throttle"), 1.0f);
  // An axis name that nothing has set reads zero and is no error.
  EXPECT_FLOAT_EQ(Input::getAxis("Write here the Rudder Axisname"), 0.0f);
  Input::setAxisSource("Throttle", 0.0f);
  EXPECT_FLOAT_EQ(Input::getAxis("Throttle"), 0.0f);
}

// anyKeyHeld and axesAtRest let a reader skip its key and axis reads; they must match what those
// reads give after every kind of change, or a held key or a moved stick would be missed.
TEST(Input, TheIdleSignalsMatchEveryKeyAndAxisRead) {
  Fixture f;
  // The lambda runs at once and resets afterwards, so the snapshot is ready for the later step
  // while the table still starts from a fresh state.
  const std::string pressedA = [] {
    Input::setKey(KeyCode::A, true);
    std::string s = Input::saveState();
    Input::reset();
    return s;
  }();
  auto check = [](const char* what, bool keyHeld, bool atRest) {
    bool anyRead = false;
    for (int i = 0; i < kKeyCodeCount; ++i) anyRead = anyRead || Input::getKey(static_cast<KeyCode>(i));
    EXPECT_EQ(Input::anyKeyHeld(), keyHeld) << what;
    EXPECT_EQ(anyRead, keyHeld) << what;
    // Asked before the axes are read below, because a read moves the smoothing clock and so could
    // change what is being checked.
    EXPECT_EQ(Input::axesAtRest(), atRest) << what;
    // A false answer only means that the axes must be read, not that one is off zero: holding G,
    // which drives no axis, gives false as well. The promise to check is the other way round, that
    // a true answer means zero on each axis, compared by bits so that minus zero fails too.
    if (!atRest) return;
    for (const char* axis : {"Horizontal", "Vertical", "Throttle"})
      EXPECT_EQ(std::bit_cast<std::uint32_t>(Input::getAxis(axis)), 0u) << what << ": " << axis;
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    bool keyHeld, atRest;
  };
  // Each step starts from the state the one before it left, so the order matters. D held for 0.1 s
  // brings the axis to 0.3, and 0.05 s after its release it is still at 0.15, so no key is held
  // but the axes are not at rest. The step with two keys needs A held by the loaded state:
  // releasing A must not clear the signal while Q is down.
  const Step steps[] = {
      {"fresh", [] {}, false, true},
      {"a key that is no axis key", [] { Input::setKey(KeyCode::G, true); }, true, false},
      {"the same key again", [] { Input::setKey(KeyCode::G, true); }, true, false},
      {"released", [] { Input::setKey(KeyCode::G, false); }, false, true},
      {"no key code", [] { Input::setKey(KeyCode::None, true); }, false, true},
      {"an axis key", [&] { Input::setKey(KeyCode::D, true); f.frame(0.1f); }, true, false},
      {"released, the axis still falling", [&] { Input::setKey(KeyCode::D, false); f.frame(0.05f); }, false, false},
      {"the axis read after it fell", [&] { f.frame(0.5f); Input::getAxis("Horizontal"); }, false, true},
      {"an analogue source", [] { Input::setAxisSource("Throttle", 0.3f); }, false, false},
      {"the source let go", [] { Input::setAxisSource("Throttle", 0.0f); }, false, true},
      {"a state with a held key loaded", [&] { ASSERT_TRUE(Input::loadState(pressedA)); }, true, false},
      {"two keys, one released", [] { Input::setKey(KeyCode::Q, true); Input::setKey(KeyCode::A, false); }, true, false},
      {"reset", [] { Input::reset(); }, false, true},
  };
  for (const Step& s : steps) {
    s.change();
    check(s.what, s.keyHeld, s.atRest);
  }
}

TEST(Input, TheKeyDownSignalNeverMissesAPress) {
  struct Case {
    const char* what;
    float frameLength;
  };
  for (Case c : {Case{"a step in most frames", 1.0f / 60.0f}, Case{"frames without a step", 0.01f},
                 Case{"several steps a frame", 0.05f}}) {
    Fixture f;
    auto* probe = f.engine.scene().createNode("probe")->addComponent<PressSignalProbe>();
    // Runs n frames of this case's length, with the probe checking in each update and each physics
    // step.
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) f.frame(c.frameLength);
    };
    frames(3);
    Input::setKey(KeyCode::Home, true);  // held
    frames(4);
    Input::setKey(KeyCode::Home, false);
    frames(2);
    // The key is up again before any frame runs, so getKey cannot show this press and only its
    // edge can.
    Input::setKey(KeyCode::Space, true);  // a tap within one frame
    Input::setKey(KeyCode::Space, false);
    frames(3);
    Input::setKey(KeyCode::B, true);
    const std::string pressedB = Input::saveState();
    // Clears the press and its signal, so that after the load both can come only from the saved
    // state and not from the setKey call.
    Input::reset();
    ASSERT_TRUE(Input::loadState(pressedB));  // a replay's state with a fresh press
    frames(3);
    Input::reset();
    frames(2);
    EXPECT_EQ(probe->missed, 0) << c.what;
    // The 17 frames give at least 17 checks from Update alone, and the three presses show in only
    // a few of them.
    EXPECT_GT(probe->quiet, 10) << c.what << ": the signal also tells when nothing is pressed";
  }
}

TEST(Input, AskingWhetherTheAxesRestLeavesTheStateAReadWould) {
  Fixture f;
  // Lets 0.3 s pass with no axis read, so the smoothing clock lags behind and the next read has
  // something to change.
  f.frame(0.3f);
  const std::string before = Input::saveState();
  // The value is dropped: the read is made for its effect on the saved state.
  Input::getAxis("Vertical");
  const std::string afterRead = Input::saveState();
  ASSERT_NE(afterRead, before) << "the read moves the smoothing clock";
  ASSERT_TRUE(Input::loadState(before));
  ASSERT_TRUE(Input::axesAtRest());
  // A reader that asks axesAtRest and skips its reads must leave the same saved state as one that
  // reads, or two runs that differ only in this would no longer compare equal.
  EXPECT_EQ(Input::saveState(), afterRead);
}

TEST(Input, TouchPhasesAdvanceFrameByFrame) {
  Fixture f;
  // The finger id 3 and the index 0 are different things: getTouch takes a position in the list of
  // current touches, while the setters take the id.
  Input::beginTouch(3, {10, 20});
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
  Input::newFrame();
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
  Input::moveTouch(3, {15, 30});
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
  // The movement since the frame began: (15 - 10, 30 - 20).
  EXPECT_EQ(Input::getTouch(0).deltaPosition, (Vector2{5, 10}));
  Input::newFrame();
  Input::endTouch(3);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
  // An ended touch stays readable for the frame in which it ended and is dropped by the next
  // newFrame.
  Input::newFrame();
  EXPECT_EQ(Input::touchCount(), 0);

  // A tap within one frame is still seen as a first contact, then ends.
  Input::beginTouch(1, {1, 1});
  // The end is held back for one frame. If it replaced Began at once, a reader that waits for a
  // first contact would miss the tap.
  Input::endTouch(1);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
  Input::newFrame();
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
  Input::newFrame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::getTouch(5).phase, TouchPhase::Began);  // out of range: a default touch
}

TEST(Input, OtherReadingsAndBadValues) {
  Fixture f;
  EXPECT_EQ(Input::acceleration(), Vector3::zero());
  EXPECT_EQ(Input::screenWidth(), 800);
  EXPECT_EQ(Input::screenHeight(), 480);
  // A bad width refuses the whole call, so the valid height of 100 is not taken either.
  Input::setScreenSize(0, 100);  // refused
  EXPECT_EQ(Input::screenHeight(), 480);
  Input::setScreenSize(1600, 960);
  EXPECT_EQ(Input::screenHeight(), 960);
  Input::setAcceleration({0.1f, -0.5f, -0.8f});
  Input::setAcceleration({NAN, 0, 0});  // refused
  EXPECT_EQ(Input::acceleration(), (Vector3{0.1f, -0.5f, -0.8f}));
  Input::setMouseButton(0, true);
  EXPECT_TRUE(Input::getMouseButton(0));
  EXPECT_FALSE(Input::getMouseButton(7));
  Input::setMousePosition({5, 6});
  EXPECT_EQ(Input::mousePosition(), (Vector2{5, 6}));
  EXPECT_FALSE(Input::getKey(KeyCode::None));
  Input::reset();
  EXPECT_EQ(Input::screenWidth(), 800);
  EXPECT_FALSE(Input::getMouseButton(0));
}

TEST(KeyCode, NamesRoundTrip) {
  // The round trip also fails if two codes share a name, as a name can lead back to only one of
  // them.
  for (int i = 1; i < kKeyCodeCount; ++i) {
    auto k = static_cast<KeyCode>(i);
    EXPECT_EQ(keyCodeFromName(keyCodeName(k)), k) << keyCodeName(k);
  }
  // Names match by exact case, and an unknown one gives an empty optional. A value with no name of
  // its own reads as "None".
  EXPECT_FALSE(keyCodeFromName("home").has_value());
  EXPECT_EQ(keyCodeName(KeyCode::Count), "None");
}
