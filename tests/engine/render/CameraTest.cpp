// The view camera: switching camera nodes switches the view; points project where they should.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"

using namespace engine;

TEST(Camera, TheEnabledCameraOfHighestDepthOrLastEnabledIsTheView) {
  Engine e;
  Node* a = e.scene().createNode("a");
  auto* ca = a->addComponent<Camera>();
  Node* b = e.scene().createNode("b");
  auto* cb = b->addComponent<Camera>();
  EXPECT_EQ(Camera::current(), cb) << "the most recently enabled";
  b->setActive(false);
  EXPECT_EQ(Camera::current(), ca);
  b->setActive(true);
  EXPECT_EQ(Camera::current(), cb);
  ca->depth = 1;
  EXPECT_EQ(Camera::current(), ca);
  EXPECT_EQ(Camera::main(), ca) << "no MainCamera tag: the view camera";
  b->setTag("MainCamera");
  EXPECT_EQ(Camera::main(), cb);
  a->setActive(false);
  b->setActive(false);
  EXPECT_EQ(Camera::current(), nullptr);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST(Camera, WorldPointsProjectToScreenPixels) {
  Engine e;
  Node* n = e.scene().createNode("cam");
  auto* cam = n->addComponent<Camera>();
  cam->fieldOfView = 90;
  n->transform().setPosition({0, 0, -10});
  struct Row {
    Vector3 world;
    Vector3 screen;  // x, y from the bottom-left, distance ahead
  };
  for (const Row& row : {Row{{0, 0, 0}, {400, 240, 10}},        // straight ahead: the centre
                         Row{{0, 10, 0}, {400, 480, 10}},       // 45 degrees up: the top edge
                         Row{{10, 0, 0}, {400 + 240, 240, 10}},  // 45 degrees right, aspect 5:3
                         Row{{0, 0, -20}, {400, 240, -10}}}) {  // behind
    Vector3 s = cam->worldToScreenPoint(row.world, 800, 480);
    EXPECT_NEAR(s.x, row.screen.x, 1e-3) << row.world.x << "," << row.world.y;
    EXPECT_NEAR(s.y, row.screen.y, 1e-3);
    EXPECT_NEAR(s.z, row.screen.z, 1e-3);
  }
  // Turned to look right (+X), a point on +X is ahead.
  n->transform().setPosition({0, 0, 0});
  n->transform().setEulerAngles({0, 90, 0});
  EXPECT_NEAR(cam->worldToScreenPoint({5, 0, 0}, 800, 480).x, 400, 1e-3);
  EXPECT_NEAR(cam->worldToScreenPoint({5, 0, 0}, 800, 480).z, 5, 1e-3);
}

TEST(Camera, BadClipPlanesAndFieldsOfViewGiveAUsableProjection) {
  Engine e;
  auto* cam = e.scene().createNode("cam")->addComponent<Camera>();
  cam->nearClipPlane = -1;
  cam->farClipPlane = NAN;
  cam->fieldOfView = 0;
  Matrix4x4 p = cam->projectionMatrix(0);
  for (auto& row : p.m)
    for (float v : row) EXPECT_TRUE(std::isfinite(v));
}
