// Landing-gear wheels: brake torque by speed and input, the filter, grip over speed, the drive
// torque, and the cosmetic suspension and wheel nodes, on a real WheelCollider.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/WheelCollider.h"
#include "kit/controls/GLandingGear.h"
#include "tests/kit/core/KitFixture.h"

using kit::GLandingGear;

namespace {
struct Gear : ::testing::Test, kittest::AircraftFixture {
  engine::Node* leg = nullptr;
  engine::WheelCollider* wheel = nullptr;
  GLandingGear* gear = nullptr;
  Gear() {
    leg = add("leg");
    engine::Node* hub = add("hub", leg);
    wheel = hub->addComponent<engine::WheelCollider>();
    gear = hub->addComponent<GLandingGear>();
    restart();
    gear->Start();
  }
};
}  // namespace

TEST_F(Gear, BrakeTargetsBySpeedAndInput) {
  ASSERT_EQ(gear->aircraft(), aircraft) << "found two levels up";
  struct Row {
    const char* what;
    float speed, brake;
    bool crashed, forcePark;
    float target;
  };
  const Row rows[] = {
      {"parking brake overrides the pilot", 1.9f, 1.0f, false, true, 25.0f},
      {"at the threshold the pilot's brake", 2.0f, 1.0f, false, true, 1000.0f},
      {"parking brake second to the pilot", 1.9f, 1.0f, false, false, 1000.0f},
      {"... and alone without input", 1.9f, 0.0f, false, false, 25.0f},
      {"a touch of brake is no brake: residual", 5.0f, 0.05f, false, true, 1.0f},
      {"half brake", 30.0f, 0.5f, false, true, 500.0f},
      {"crashed", 30.0f, 0.0f, true, true, 100000.0f},
  };
  for (const Row& r : rows) {
    gear->parkAutoBrakeSpeedThresholdForce = r.forcePark;
    EXPECT_FLOAT_EQ(gear->brakeTarget(r.speed, r.brake, r.crashed), r.target) << r.what;
  }
  gear->brakeForceHighSpeedThreshold = 50.0f;
  gear->brakeForceHighSpeed = 10.0f;
  gear->brakeForceHighSpeedExponent = 2.0f;
  EXPECT_FLOAT_EQ(gear->brakeTarget(60.0f, 0.5f, false), 18000.0f) << "the high-speed law";
}

TEST_F(Gear, TheFilterGripAndTheDrive) {
  aircraft->speed = 10.0f;
  aircraft->inputBrakes_output = 1.0f;
  const float expected[] = {250.0f, 437.5f, 578.125f};
  for (float e : expected) {
    gear->FixedUpdate();
    EXPECT_FLOAT_EQ(wheel->brakeTorque(), e);
  }
  // Grip halves every 30 units/s: a quarter at 60.
  aircraft->speed = 60.0f;
  gear->FixedUpdate();
  EXPECT_NEAR(wheel->forwardFriction().extremumValue, 5000.0f, 1e-2f);
  EXPECT_NEAR(wheel->sidewaysFriction().asymptoteValue, 2500.0f, 1e-2f);
  aircraft->isCrashed = true;
  gear->FixedUpdate();
  EXPECT_NEAR(wheel->forwardFriction().extremumValue, 20000.0f * std::pow(2.0f, -10.0f / 30.0f), 1e-1f);
  aircraft->isCrashed = false;
  // Drive: the throttle, or a registry value ("Throttle" with a capital is a registry name).
  gear->enableTorque = true;
  aircraft->inputThrottle_output = 0.5f;
  gear->FixedUpdate();
  EXPECT_FLOAT_EQ(wheel->motorTorque(), 5.0f);
  gear->torqueUsePivot = "Throttle";
  kit::GPivot::setAnyPivot("Throttle", 3.0f);
  gear->FixedUpdate();
  EXPECT_FLOAT_EQ(wheel->motorTorque(), 30.0f);
  // Settings that are no numbers brake and drive nothing rather than poison the wheel.
  gear->brakeForce = std::nanf("");
  aircraft->inputBrakes_output = 1.0f;
  for (int i = 0; i < 3; ++i) gear->FixedUpdate();
  EXPECT_EQ(wheel->brakeTorque(), 0.0f);
}

TEST_F(Gear, InTheAirTheSuspensionHangsAtFullTravelAndTheWheelSpins) {
  engine::Node* strut = add("strut", leg, {0.3f, -0.2f, 0.1f});
  engine::Node* tyre = add("tyre", leg);
  gear->visibleWheelSuspension.reset(strut);
  gear->visibleWheelRotating.reset(tyre);
  gear->visibleWheelRotatingAxis = GLandingGear::GLandingGearRotatingAxis::right;
  gear->Start();
  root->transform().setPosition({0, 100, 0});
  gear->FixedUpdate();
  const engine::Vector3 hub = gear->node().transform().position();
  EXPECT_NEAR(gear->hitPosition.y, hub.y - (wheel->suspensionDistance() + wheel->radius()), 1e-4f);
  EXPECT_NEAR(strut->transform().localPosition().x, 0.3f, 1e-5f) << "only the vertical moves";
  EXPECT_NEAR(strut->transform().localPosition().z, 0.1f, 1e-5f);
  // Without an aircraft: the cosmetic nodes still move, the brakes are left alone.
  kit::GAircraft::resetStatics();
  engine::Node* lone = scene.createNode("cart");
  auto* w = lone->addComponent<engine::WheelCollider>();
  auto* g = lone->addComponent<GLandingGear>();
  g->Start();
  w->setBrakeTorque(7.0f);
  g->FixedUpdate();
  EXPECT_EQ(g->aircraft(), nullptr);
  EXPECT_EQ(w->brakeTorque(), 7.0f);
}

TEST(GearOnTheGround, TheTyresGripLessAsTheSpeedGrows) {
  // A tricycle on a runway, skidding sideways at 5 m/s (past the curve's asymptote slip) while it
  // rolls forward: the sideways force the Bullet wheels put on the body, read from its change of
  // velocity over one step, is three asymptotes times the grip 2^(−speed/30).
  struct Row {
    float forward;
    const char* what;
  };
  const Row rows[] = {{0.0f, "skidding from rest"}, {30.0f, "at 30 m/s"}, {60.0f, "at 60 m/s"}};
  for (const Row& row : rows) {
    kittest::AircraftFixture f;
    engine::Node* ground = f.scene.createNode("runway");
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<engine::BoxCollider>()->setSize({20000, 1, 20000});
    f.body->setMass(1200.0f);
    f.body->setInertiaTensor({3000, 3000, 3000});
    f.root->transform().setPosition({0, 1.0f, 0});
    std::vector<GLandingGear*> gears;
    for (const engine::Vector3& at : {engine::Vector3{0, -0.5f, 1.5f}, {-1, -0.5f, -1}, {1, -0.5f, -1}}) {
      engine::Node* hub = f.add("hub", nullptr, at);
      hub->addComponent<engine::WheelCollider>();
      gears.push_back(hub->addComponent<GLandingGear>());
    }
    f.restart();
    for (GLandingGear* g : gears) g->Start();
    const engine::Vector3 v{5.0f, 0.0f, row.forward};
    float before = 0.0f, after = 0.0f;
    for (int i = 0; i < 200; ++i) {  // long enough for the filtered speed to settle
      // Held upright and at the set velocity: the skid's force would roll and turn it.
      f.root->transform().setRotation(engine::Quaternion::identity());
      f.body->setVelocity({v.x, f.body->velocity().y, v.z});
      f.body->setAngularVelocity({});
      f.aircraft->FixedUpdate();
      for (GLandingGear* g : gears) g->FixedUpdate();
      before = f.body->velocity().x;
      f.scene.stepPhysics(0.02f);
      after = f.body->velocity().x;
    }
    const float force = 1200.0f * (after - before) / 0.02f;
    const float grip = std::pow(2.0f, -f.aircraft->speed / 30.0f);
    EXPECT_NEAR(f.aircraft->speed, std::sqrt(25.0f + row.forward * row.forward), 0.5f) << row.what;
    EXPECT_NEAR(force, -3.0f * 10000.0f * grip, 0.03f * 30000.0f * grip) << row.what;
  }
}
