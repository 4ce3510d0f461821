// Control schemes on a small aircraft with known answers: what each publishes in the registry
// and writes into the aircraft's channels.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.h"
#include "kit/controls/GAircraftController.h"
#include "tests/kit/core/KitFixture.h"

using engine::Input;
using engine::Vector3;
using kit::GAircraftController;
using kit::GPivot;
using Type = GAircraftController::TAircraftControllerType;

namespace {
struct Controller : ::testing::Test, kittest::AircraftFixture {
  GAircraftController* c = nullptr;
  Controller() {
    Input::reset();
    c = root->addComponent<GAircraftController>();
    restart();
    c->Start();
  }
  ~Controller() override { Input::reset(); }
  void pose(const Vector3& euler, const Vector3& velocity = {}) {
    root->transform().setRotation(engine::Quaternion::Euler(euler));
    body->setVelocity(velocity);
  }
};
}  // namespace

TEST_F(Controller, BypassAndHelicopterLevelling) {
  ASSERT_EQ(c->aircraft(), aircraft);
  aircraft->inputAilerons_output = 0.3f;
  c->step(*aircraft);
  EXPECT_FLOAT_EQ(GPivot::getAnyPivot("cailerons"), 0.3f);
  EXPECT_FLOAT_EQ(GPivot::getAnyPivot("celevator"), 0.5f);
  EXPECT_FLOAT_EQ(GPivot::getAnyPivot("cthrottle"), 0.0f);

  // Level, centred, the heading target on the heading: everything stays centred.
  c->type = Type::helicopter_autolevel;
  aircraft->inputAilerons_output = 0.5f;
  c->step(*aircraft);
  EXPECT_FLOAT_EQ(aircraft->inputAilerons_internal, 0.5f);
  EXPECT_FLOAT_EQ(aircraft->inputElevator_internal, 0.5f);
  EXPECT_FLOAT_EQ(aircraft->inputRudder_internal, 0.5f);
  EXPECT_FLOAT_EQ(GPivot::getAnyPivot("cailerons"), 0.5f);
  // Banked 20 degrees (Euler roll 20): the automatic aileron 0.7, blended one fifth.
  pose({0, 0, 20});
  c->step(*aircraft);
  EXPECT_NEAR(c->auto_ailerons, 0.7f, 1e-4f);
  EXPECT_NEAR(GPivot::getAnyPivot("cailerons"), 0.8f * 0.5f + 0.2f * 0.7f, 1e-4f);
}

TEST_F(Controller, TheHeightHoldKeepsTheHeightWhereThePilotLeavesIt) {
  c->type = Type::helicopter_autolevel;
  root->transform().setPosition({0, 50, 0});
  c->step(*aircraft);
  EXPECT_FLOAT_EQ(c->auto_throttle_target, 50.0f) << "engaged level: it holds the height it is at";
  // Below the held height the throttle rises, above it it falls, and a climb is damped.
  const float level = c->auto_throttle;
  root->transform().setPosition({0, 45, 0});
  c->step(*aircraft);
  EXPECT_FLOAT_EQ(c->auto_throttle_target, 50.0f) << "the target does not lag after the height";
  const float below = c->auto_throttle;
  EXPECT_GT(below, level);
  root->transform().setPosition({0, 55, 0});
  c->step(*aircraft);
  EXPECT_LT(c->auto_throttle, level);
  // Held below, the trim integrates: the command keeps rising at the same error.
  root->transform().setPosition({0, 45, 0});
  c->step(*aircraft);
  const float again = c->auto_throttle;
  c->step(*aircraft);
  EXPECT_GT(c->auto_throttle, again);
  EXPECT_LE(c->auto_throttle, 1.0f);
  body->setVelocity({0, 3, 0});
  c->step(*aircraft);
  EXPECT_LT(c->auto_throttle, again) << "climbing towards it, the climb is damped";
  // The pilot moves the throttle: the hold follows the aircraft until the climb stops.
  aircraft->inputThrottle_internal = 0.7f;
  root->transform().setPosition({0, 80, 0});
  c->step(*aircraft);
  EXPECT_FLOAT_EQ(c->auto_throttle_target, 80.0f);
  root->transform().setPosition({0, 82, 0});
  c->step(*aircraft);
  EXPECT_FLOAT_EQ(c->auto_throttle_target, 82.0f) << "still climbing at 3 m/s";
  body->setVelocity({0, 0.1f, 0});
  c->step(*aircraft);
  root->transform().setPosition({0, 83, 0});
  c->step(*aircraft);
  EXPECT_FLOAT_EQ(c->auto_throttle_target, 82.0f) << "levelled off at 82 m: held there";

  // Switched to another scheme, it starts afresh: the held height is taken again where it is.
  c->type = Type::airplane_autolevel;
  pose({0, 0, 0}, {0, 0, 30});
  root->transform().setPosition({0, 120, 0});
  c->step(*aircraft);
  EXPECT_FLOAT_EQ(c->auto_throttle_target, 120.0f);
  EXPECT_FLOAT_EQ(c->auto_elevator_filtered, c->auto_elevator) << "its filters start at the first commands";
  // An aeroplane's height error enters its elevator command beside the flight-path pitch: above
  // the held height the command is that of a sink, higher.
  const float onHeight = c->auto_elevator;
  root->transform().setPosition({0, 130, 0});
  c->step(*aircraft);
  EXPECT_NEAR(c->auto_elevator, onHeight + 0.1f * 3.0f, 1e-4f) << "0.3 degrees a metre";
}

TEST_F(Controller, HeadingHoldAndFlightPathPitch) {
  c->type = Type::airplane_autolevel;
  // Heading 179, target −179: raised to 181, then blended towards 179.
  pose({0, 179, 0});
  c->auto_rudder_target = -179.0f;
  c->step(*aircraft);
  EXPECT_NEAR(c->auto_rudder_target, 0.99f * 181.0f + 0.01f * 179.0f, 1e-3f);
  // Nose 10 degrees up with no velocity: p = −10, the elevator command 0.65 − 1 → 0.
  pose({350, 0, 0});
  c->step(*aircraft);
  EXPECT_FLOAT_EQ(c->auto_elevator, 0.0f);
  // Climbing at 30 degrees: the flight path gives p = −30 whatever the nose does.
  pose({0, 0, 0}, {0, 5, 8.660254f});
  c->step(*aircraft);
  EXPECT_FLOAT_EQ(c->auto_elevator, 0.0f);
  pose({0, 0, 0}, {0, -0.2f, 10});  // sinking gently: p ≈ 1.146
  c->step(*aircraft);
  EXPECT_NEAR(c->auto_elevator, 0.65f + 0.1f * 1.1458f, 1e-3f);
  // Filtered commands move 1 % per step; the registry blends them.
  EXPECT_GT(c->auto_elevator_filtered, 0.0f);
  EXPECT_NEAR(GPivot::getAnyPivot("celevator"), 0.7f * c->auto_elevator_filtered + 0.3f * 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(GPivot::getAnyPivot("crudder"), 0.5f);
}

TEST_F(Controller, GotoSchemesTowardsATarget) {
  engine::Node* target = scene.createNode("beacon");
  c->setTarget(target);
  c->type = Type::airplane_goto;
  // 30 degrees above the horizon straight ahead: the elevation term is limited to 2·25 = 50.
  target->transform().setPosition({0, 100.0f * std::tan(30.0f * 3.14159265f / 180.0f), 100});
  c->step(*aircraft);
  EXPECT_NEAR(c->auto_elevator, 1.0f, 1e-6f) << "0.65 + 0.1·50, clamped";
  EXPECT_FLOAT_EQ(aircraft->inputThrottle_output, 1.0f);
  EXPECT_FLOAT_EQ(GPivot::getAnyPivot("cthrottle"), 1.0f);
  // Straight above: no horizontal offset, both angles 0.
  target->transform().setPosition({0, 100, 0});
  c->step(*aircraft);
  EXPECT_TRUE(c->statusLine().find("(0, 0)") != std::string::npos) << c->statusLine();
  // 10 degrees to the right: the bank command grows with the bearing, 1.5 × 10.
  target->transform().setPosition({100.0f * std::tan(10.0f * 3.14159265f / 180.0f), 0, 100});
  c->step(*aircraft);
  EXPECT_NEAR(c->auto_ailerons, 0.5f + 0.01f * 15.0f, 1e-3f);
  // Gear and flaps by speed, 100 included.
  aircraft->speed = 100.0f;
  c->step(*aircraft);
  EXPECT_TRUE(aircraft->inputGears_internal_enabled && aircraft->inputFlaps_internal_enabled);
  aircraft->speed = 100.01f;
  c->type = Type::airplaned_goto;
  aircraft->inputThrottle_output = 0.3f;
  c->step(*aircraft);
  EXPECT_FALSE(aircraft->inputGears_internal_enabled || aircraft->inputFlaps_internal_enabled);
  EXPECT_FLOAT_EQ(aircraft->inputThrottle_output, 0.3f) << "airplaned_goto writes no throttle";
  // airplanep_goto writes the blends back into the outputs.
  c->type = Type::airplanep_goto;
  c->step(*aircraft);
  EXPECT_FLOAT_EQ(aircraft->inputAilerons_output, GPivot::getAnyPivot("cailerons"));
  // Without a target the goto schemes skip.
  c->setTarget(nullptr);
  aircraft->inputThrottle_output = 0.3f;
  c->type = Type::airplane_goto;
  c->step(*aircraft);
  EXPECT_FLOAT_EQ(aircraft->inputThrottle_output, 0.3f);
}

TEST_F(Controller, PointerSchemes) {
  Input::setScreenSize(800, 480);
  // basic_touch_control at the centre: both outputs halfway to 0.5; at the top the elevator to 1.
  c->type = Type::basic_touch_control;
  aircraft->inputElevator_output = 0.0f;
  Input::setMousePosition({400, 240});
  c->step(*aircraft);
  EXPECT_FLOAT_EQ(aircraft->inputElevator_output, 0.25f);
  Input::setMousePosition({400, 480});
  c->step(*aircraft);
  EXPECT_FLOAT_EQ(aircraft->inputElevator_output, 0.625f);
  EXPECT_FLOAT_EQ(aircraft->inputThrottle_output, 0.0f);
  Input::setMouseButton(0, true);
  c->step(*aircraft);
  EXPECT_FLOAT_EQ(aircraft->inputThrottle_output, 1.0f);
  // airplaned at the right edge: ax limited to 0.15, the aileron key level towards 0.65.
  c->type = Type::airplaned;
  Input::setMousePosition({800, 240});
  aircraft->inputAilerons_internal = 0.65f;
  c->step(*aircraft);
  EXPECT_FLOAT_EQ(aircraft->inputAilerons_internal, 0.65f);
  // airplane_fast_autolevel: level flight keeps the key levels centred... after the filters.
  c->type = Type::airplane_fast_autolevel;
  aircraft->inputRudder_internal = 0.9f;
  c->step(*aircraft);
  EXPECT_FLOAT_EQ(aircraft->inputRudder_internal, 0.7f);
  // Out of the table: bypass.
  c->type = static_cast<Type>(42);
  aircraft->inputRudder_output = 0.1f;
  c->step(*aircraft);
  EXPECT_FLOAT_EQ(GPivot::getAnyPivot("crudder"), 0.1f);
  Type t;
  EXPECT_TRUE(GAircraftController::toType("airplane_autolevel", t));
  EXPECT_EQ(t, Type::airplane_autolevel);
  EXPECT_FALSE(GAircraftController::toType("autopilot", t));
}

TEST_F(Controller, AControllerWithoutAnAircraftSkips) {
  engine::Node* n = scene.createNode("lonely");
  auto* lone = n->addComponent<GAircraftController>();
  lone->Start();
  GPivot::setAnyPivot("cailerons", 0.9f);
  lone->FixedUpdate();
  EXPECT_FLOAT_EQ(GPivot::getAnyPivot("cailerons"), 0.9f);
}
