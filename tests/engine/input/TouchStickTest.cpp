// The touch-control kit: a stick captures the finger that first touches inside it, gives its
// offset in -1..1, and can switch each axis off; the controller finds sticks and reads axes.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/TouchStick.h"
#include "engine/scene/Engine.h"

using namespace engine;

namespace {
struct Fixture {
  Engine engine;
  TouchController* ctrl;
  TouchStick* arrow;
  Fixture() {
    Input::reset();
    Node* root = engine.scene().createNode("ControlZanth");
    ctrl = root->addComponent<TouchController>();
    arrow = engine.scene().createNode("Stick", root)->addComponent<TouchStick>();
    arrow->stickName = "ARROW";
    arrow->center = {100, 100, 0};
    arrow->radius = 50;
    frame();
  }
  ~Fixture() { Input::reset(); }
  void frame() {
    engine.runFrame(1.0f / 60.0f);
    Input::newFrame();
  }
};
}  // namespace

TEST(TouchStick, FollowsTheCapturedFingerUntilLifted) {
  Fixture f;
  Input::beginTouch(0, {400, 400});  // outside: ignored
  Input::beginTouch(1, {125, 100});
  f.frame();
  EXPECT_FLOAT_EQ(f.ctrl->getAxis("Horizontal"), 0.5f);
  EXPECT_FLOAT_EQ(f.ctrl->getAxis("Vertical"), 0.0f);
  Input::moveTouch(1, {100, 300});  // far above: limited to the unit circle
  f.frame();
  EXPECT_FLOAT_EQ(f.ctrl->getAxis("Vertical"), 1.0f);
  Input::endTouch(1);
  f.frame();
  EXPECT_FLOAT_EQ(f.ctrl->getAxis("Vertical"), 0.0f);
  EXPECT_FALSE(f.arrow->touched());
}

TEST(TouchStick, ScalesWithTheScreen) {
  Fixture f;
  Input::setScreenSize(1600, 960);
  Input::beginTouch(1, {200 + 50, 200});  // centre (200, 200), radius 100
  f.frame();
  EXPECT_FLOAT_EQ(f.ctrl->getAxis("Horizontal"), 0.5f);
}

TEST(TouchStick, DisabledAxesReadZero) {
  Fixture f;
  ASSERT_EQ(f.ctrl->getStick("ARROW"), f.arrow);
  EXPECT_EQ(f.ctrl->getStick("OTHER"), nullptr);
  f.arrow->setHeldValue({0.6f, -0.8f});
  EXPECT_FLOAT_EQ(f.ctrl->getAxis("Horizontal"), 0.6f);
  f.arrow->DisableXAxis();
  EXPECT_FLOAT_EQ(f.ctrl->getAxis("Horizontal"), 0.0f);
  EXPECT_FLOAT_EQ(f.ctrl->getAxis("Vertical"), -0.8f);
  f.arrow->setAxisEnabled(TouchStick::Axis::Vertical, false);
  EXPECT_FLOAT_EQ(f.ctrl->getAxis("Vertical"), 0.0f);
  f.arrow->EnableXAxis();
  EXPECT_TRUE(f.arrow->axisEnabled(TouchStick::Axis::Horizontal));
  f.arrow->setHeldValue({3, 4});  // limited to the unit circle
  EXPECT_FLOAT_EQ(f.arrow->rawValue().x, 0.6f);
  // An inactive stick gives nothing but can still be found.
  f.arrow->node().setActive(false);
  EXPECT_FLOAT_EQ(f.ctrl->getAxis("Horizontal"), 0.0f);
  EXPECT_EQ(f.ctrl->getStick("ARROW"), f.arrow);
}
