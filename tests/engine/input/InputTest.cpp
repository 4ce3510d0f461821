// The input facade: key edges per frame and per physics step, the smoothed keyboard axes, touch
// phases and the other readings.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/Engine.h"

using namespace engine;

namespace {

// Records what a component sees of one key in each phase of the frame.
class KeyProbe : public Component {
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

struct Fixture {
  Engine engine;
  Fixture() { Input::reset(); }
  ~Fixture() { Input::reset(); }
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
    EXPECT_EQ(probe->fixedDowns, 1) << c.what;
    EXPECT_EQ(probe->fixedUps, 1) << c.what;
    EXPECT_FALSE(Input::getKey(KeyCode::Home));
  }
}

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
  EXPECT_NEAR(Input::getAxis("Horizontal"), -0.3f, 1e-4f);
  Input::setKey(KeyCode::A, false);
  f.frame(0.05f);
  EXPECT_NEAR(Input::getAxis("Horizontal"), -0.15f, 1e-4f);
  // W and UpArrow both push "Vertical" up; opposite keys cancel.
  Input::setKey(KeyCode::W, true);
  EXPECT_EQ(Input::getAxisRaw("Vertical"), 1.0f);
  Input::setKey(KeyCode::DownArrow, true);
  EXPECT_EQ(Input::getAxisRaw("Vertical"), 0.0f);
}

TEST(Input, AnalogueSourcesPassThroughAndTheLargerPartWins) {
  Fixture f;
  Input::setAxisSource("Horizontal", -0.4f);
  EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), -0.4f);
  Input::setKey(KeyCode::D, true);
  f.frame(1.0f);
  EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 1.0f);
  Input::setAxisSource("Throttle", 7.0f);  // clamped
  EXPECT_FLOAT_EQ(Input::getAxis("Throttle"), 1.0f);
  EXPECT_FLOAT_EQ(Input::getAxis("Write here the Rudder Axisname"), 0.0f);
  Input::setAxisSource("Throttle", 0.0f);
  EXPECT_FLOAT_EQ(Input::getAxis("Throttle"), 0.0f);
}

TEST(Input, TouchPhasesAdvanceFrameByFrame) {
  Fixture f;
  Input::beginTouch(3, {10, 20});
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
  Input::newFrame();
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
  Input::moveTouch(3, {15, 30});
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::getTouch(0).deltaPosition, (Vector2{5, 10}));
  Input::newFrame();
  Input::endTouch(3);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
  Input::newFrame();
  EXPECT_EQ(Input::touchCount(), 0);

  // A tap within one frame is still seen as a first contact, then ends.
  Input::beginTouch(1, {1, 1});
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
  for (int i = 1; i < kKeyCodeCount; ++i) {
    auto k = static_cast<KeyCode>(i);
    EXPECT_EQ(keyCodeFromName(keyCodeName(k)), k) << keyCodeName(k);
  }
  EXPECT_FALSE(keyCodeFromName("home").has_value());
  EXPECT_EQ(keyCodeName(KeyCode::Count), "None");
}
