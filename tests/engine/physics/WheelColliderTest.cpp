// A four-wheeled body on a floor: the suspension carries it, the motor drives it, the brakes
// stop it and the sideways grip holds it.
#include <gtest/gtest.h>

#include "engine/physics/WheelCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using physics_test::PhysicsTest;

class WheelColliderTest : public PhysicsTest {
 protected:
  void SetUp() override {
    staticBox("runway", {0, -0.5f, 0}, {400, 1, 400});
    cart = node("cart", {0, 1.0f, 0});
    body = cart->addComponent<Rigidbody>();
    body->setMass(1200.0f);
    cart->addComponent<BoxCollider>()->setSize({2, 0.4f, 3});
    const Vector3 corners[] = {{-1, -0.2f, 1.2f}, {1, -0.2f, 1.2f}, {-1, -0.2f, -1.2f}, {1, -0.2f, -1.2f}};
    for (const Vector3& c : corners) {
      Node* n = node("wheel", cart->transform().transformPoint(c), cart);
      auto* w = n->addComponent<WheelCollider>();
      w->setRadius(0.4f);
      w->setSuspensionDistance(0.3f);
      wheels.push_back(w);
    }
  }
  Node* cart = nullptr;
  Rigidbody* body = nullptr;
  std::vector<WheelCollider*> wheels;
};

TEST_F(WheelColliderTest, FrictionCurveShape) {
  WheelFrictionCurve c;  // 1 m/s → 20000 N, 2 m/s → 10000 N
  const float rows[][2] = {{0, 0}, {0.5f, 10000}, {-0.5f, 10000}, {1, 20000}, {1.5f, 15000}, {2, 10000}, {9, 10000}};
  for (const auto& r : rows) EXPECT_NEAR(c.evaluate(r[0]), r[1], 1e-2f) << r[0];
  c.stiffness = 0.5f;
  EXPECT_NEAR(c.evaluate(1), 10000, 1e-2f);
}

TEST_F(WheelColliderTest, SuspensionCarriesTheBodyAtRest) {
  step(200);
  for (WheelCollider* w : wheels) {
    ASSERT_TRUE(w->isGrounded());
    WheelHit hit;
    ASSERT_TRUE(w->getGroundHit(hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.force, 1200 * 9.81f / 4, 60.0f);
  }
  // Each spring holds a quarter of the weight: 2943 N / 35000 N/m = 8.4 cm of compression.
  const float wheelY = wheels[0]->transform().position().y;
  EXPECT_NEAR(wheelY, 0.3f + 0.4f - 2943.0f / 35000.0f, 0.025f);
  EXPECT_LT(body->velocity().magnitude(), 0.05f);
}

TEST_F(WheelColliderTest, MotorDrivesBrakesStopAndGripHoldsSideways) {
  step(100);
  for (WheelCollider* w : wheels) w->setMotorTorque(600.0f);
  step(100);
  const float speed = body->velocity().z;
  EXPECT_GT(speed, 2.0f);
  EXPECT_GT(wheels[0]->rpm(), 0.0f);
  // Rolling: the wheel surface keeps up with the ground.
  EXPECT_NEAR(wheels[0]->rpm() / 60.0f * 2.0f * 3.14159265f * 0.4f, speed, 0.5f);
  for (WheelCollider* w : wheels) {
    w->setMotorTorque(0.0f);
    w->setBrakeTorque(2000.0f);
  }
  step(150);
  EXPECT_LT(std::fabs(body->velocity().z), 0.2f);
  EXPECT_NEAR(wheels[0]->rpm(), 0.0f, 5.0f);
  // A sideways shove dies out through the grip.
  body->setVelocity({3, 0, 0});
  step(50);
  EXPECT_LT(std::fabs(body->velocity().x), 0.2f);
}

TEST_F(WheelColliderTest, InTheAirTheWheelSpinsFreelyAndReportsNoGround) {
  cart->transform().setPosition({0, 30, 0});
  body->setIsKinematic(true);
  wheels[0]->setMotorTorque(10.0f);
  step(10);
  WheelHit hit;
  EXPECT_FALSE(wheels[0]->isGrounded());
  EXPECT_FALSE(wheels[0]->getGroundHit(hit));
  EXPECT_GT(wheels[0]->rpm(), 0.0f);
  Log::clear();
  wheels[0]->setBrakeTorque(-5.0f);
  wheels[0]->setRadius(std::nanf(""));
  wheels[0]->setRadius(1e30f);  // finite, but its ray and forces would overflow
  wheels[0]->setSuspensionDistance(1e30f);
  EXPECT_EQ(Log::count(), 4u);
  EXPECT_EQ(wheels[0]->radius(), 0.4f);
}
