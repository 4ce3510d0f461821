// The follow camera's trailing point and its approach.
#include <gtest/gtest.h>

#include "engine/scene/Engine.h"
#include "game/level/FolllowCamera.h"

using engine::Vector3;

// Checks the camera's arithmetic on fixed numbers first, through wantedPosition and slerpPoints,
// then the component itself on a node stepped by an Engine. There the wanted point shows up as the
// place where the camera settles, and the target pointer and two messages switch between
// following, standing still and orbiting.
TEST(FolllowCamera, WantedPositionTrailsByHeadingWhenSlowAndByVelocityWhenFast) {
  game::FolllowCamera cam;  // defaults: distance 10, height 5
  struct Row {
    Vector3 forward, velocity, expected;
  };
  const Vector3 p{100, 50, 200};
  // The point is 5 above the target and trails by speed / 10, with speeds below 20 counted as 20:
  // 13.9 m/s still gives 2 m, 35 m/s gives 3.5 m.
  for (const Row& row : {
           Row{{0, 0, 1}, {0, 0, 10}, {100, 55, 198}},   // 10 m/s: 20/10 = 2 m behind the tail
           Row{{0, 0, 1}, {20, 0, 0}, {98, 55, 200}},    // 20 m/s: 20/10 = 2 m back along the velocity
           Row{{1, 0, 0}, {0, 0, 13.9f}, {98, 55, 200}}, // just below 14 m/s the heading decides
           Row{{0, 0, 1}, {0, 0, 35}, {100, 55, 196.5f}},  // 3.5 m behind at 35 m/s
       }) {
    Vector3 w = cam.wantedPosition(p, row.forward, row.velocity);
    EXPECT_NEAR(w.x, row.expected.x, 1e-4);
    EXPECT_NEAR(w.y, row.expected.y, 1e-4);
    EXPECT_NEAR(w.z, row.expected.z, 1e-4);
  }
}

TEST(FolllowCamera, SlerpOfPointsInterpolatesDirectionAndLength) {
  Vector3 a{10, 0, 0}, b{0, 0, 20};
  // Halfway between lengths 10 and 20 is 15, and halfway through the right angle is 45 degrees.
  Vector3 half = game::FolllowCamera::slerpPoints(a, b, 0.5f);
  EXPECT_NEAR(half.magnitude(), 15.0f, 1e-4);
  EXPECT_NEAR(Vector3::Angle(half, a), 45.0f, 1e-2);
  Vector3 end = game::FolllowCamera::slerpPoints(a, b, 2.0f);  // the factor is clamped
  EXPECT_NEAR((end - b).magnitude(), 0.0f, 1e-4);
  // Parallel vectors have a zero angle, where the usual slerp weights would divide by its sine;
  // the lengths must still blend to 15.
  Vector3 same = game::FolllowCamera::slerpPoints(a, a * 2.0f, 0.5f);
  EXPECT_NEAR((same - Vector3{15, 0, 0}).magnitude(), 0.0f, 1e-4);
}

TEST(FolllowCamera, ApproachesItsWantedPointLooksAtTheTargetAndOrbits) {
  engine::Engine e;
  engine::Node* plane = e.scene().createNode("plane");
  plane->transform().setPosition({0, 10, 0});
  engine::Node* camNode = e.scene().createNode("cam");
  camNode->transform().setPosition({0, 12, -30});
  auto* cam = camNode->addComponent<game::FolllowCamera>();
  cam->target = plane;
  // Four seconds are enough to settle. The plane stands still, so the goal is 2 behind it and 5
  // above: (0, 15, -2).
  for (int i = 0; i < 200; ++i) e.runFrame(0.02f);
  Vector3 at = camNode->transform().position();
  EXPECT_NEAR(at.y, 15.0f, 0.05f);
  EXPECT_NEAR(at.z, -2.0f, 0.05f);
  Vector3 look = (plane->transform().position() - at).normalized();
  // Both are unit vectors, so a dot product of 1 means the camera faces the plane.
  EXPECT_NEAR(Vector3::Dot(look, camNode->transform().forward()), 1.0f, 1e-4);
  cam->target = nullptr;  // no target: nothing moves
  e.runFrame(0.02f);
  EXPECT_EQ(camNode->transform().position(), at);
  cam->target = plane;
  camNode->sendMessage("rotateAround");
  EXPECT_TRUE(cam->rotateFlag);
  float r0 = (camNode->transform().position() - plane->transform().position()).magnitude();
  for (int i = 0; i < 50; ++i) e.runFrame(0.02f);
  EXPECT_NEAR((camNode->transform().position() - plane->transform().position()).magnitude(), r0, 1e-3);
  // A camera that stood still would keep its radius too, so the move has to be checked apart.
  EXPECT_NE(camNode->transform().position(), at);
  camNode->sendMessage("refreshAround");
  EXPECT_FALSE(cam->rotateFlag);
}
