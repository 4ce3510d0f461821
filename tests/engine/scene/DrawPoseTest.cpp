// Drawing between game frames: where Transform::drawMatrix puts a node part way through the last
// game frame, for nodes moved, turned, placed, made and switched on by the game.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/VectorAsserts.h"

#include "engine/scene/Engine.h"

using namespace engine;

namespace {
using testsupport::expectNear;

/// Moves its node by a fixed step each game frame, as a flying thing does.
class Mover : public Component {
  ENGINE_COMPONENT(Mover)
 public:
  Vector3 step{};
  float turnDegrees = 0.0f;  ///< about +Y, each frame
  void FixedUpdate() override {
    transform().setLocalPosition(transform().localPosition() + step);
    if (turnDegrees != 0.0f) transform().setLocalRotation(transform().localRotation() * Quaternion::Euler({0, turnDegrees, 0}));
  }
  static void describe(ClassBuilder<Mover>&) {}
};
ENGINE_REGISTER_COMPONENT(Mover)

Vector3 drawnAt(const Node& n, float alpha) { return n.transform().drawMatrix(alpha).getColumn3(3); }
Vector3 drawnForward(const Node& n, float alpha) { return n.transform().drawMatrix(alpha).multiplyVector({0, 0, 1}); }

}  // namespace

TEST(DrawPose, AMovingNodeIsDrawnBetweenItsLastTwoGameFrames) {
  Engine engine;
  Node* plane = engine.scene().createNode("plane");
  plane->addComponent<Mover>()->step = {0, 0, 2};
  for (int i = 0; i < 3; ++i) engine.runFrame(0.02f);  // at z 6, from z 4
  expectNear(plane->transform().position(), {0, 0, 6});
  struct Row {
    float alpha;
    float z;
  };
  for (const Row& row : {Row{0.0f, 4.0f}, Row{0.25f, 4.5f}, Row{0.5f, 5.0f}, Row{0.999f, 5.998f}, Row{1.0f, 6.0f}, Row{-1.0f, 4.0f}})
    expectNear(drawnAt(*plane, row.alpha), {0, 0, row.z}, 1e-4f);
}

TEST(DrawPose, ARotationIsSlerpedAndAChildGoesWithItsParent) {
  Engine engine;
  Node* plane = engine.scene().createNode("plane");
  Mover* m = plane->addComponent<Mover>();
  m->turnDegrees = 40.0f;
  Node* wingTip = engine.scene().createNode("tip", plane);
  wingTip->transform().setLocalPosition({0, 0, 10});
  for (int i = 0; i < 2; ++i) engine.runFrame(0.02f);  // heading 80, from 40
  const float rad = 60.0f * 3.14159265f / 180.0f;      // halfway: 60
  expectNear(drawnForward(*plane, 0.5f), {std::sin(rad), 0, std::cos(rad)}, 1e-4f);
  // The tip swings on the arc with its parent, not along the chord.
  expectNear(drawnAt(*wingTip, 0.5f), {10 * std::sin(rad), 0, 10 * std::cos(rad)}, 1e-3f);
}

TEST(DrawPose, WhatWasPlacedInTheLastFrameIsDrawnWhereItIs) {
  struct Case {
    std::string name;
    std::function<void(Engine&, Node& mover, Node*& drawn)> lastFrame;  ///< what the game does in the last frame
  };
  const Case cases[] = {
      {"teleported", [](Engine&, Node& n, Node*& d) { n.transform().setPosition({500, 50, 0}), n.transform().markPlaced(), d = &n; }},
      {"a parent teleported",
       [](Engine& e, Node& n, Node*& d) {
         d = e.scene().createNode("child", &n);
         e.runFrame(0.02f);
         n.transform().setPosition({500, 50, 0});
         n.transform().markPlaced();
       }},
      {"made", [](Engine& e, Node&, Node*& d) { (d = e.scene().createNode("new"))->transform().setPosition({500, 50, 0}); }},
      {"switched on somewhere else",
       [](Engine&, Node& n, Node*& d) {
         n.setActive(false);
         n.transform().setPosition({500, 50, 0});
         n.setActive(true);
         d = &n;
       }},
      {"re-parented", [](Engine& e, Node& n, Node*& d) { n.setParent(e.scene().createNode("carrier")), d = &n; }},
      {"jumped 200 m, unmarked", [](Engine&, Node& n, Node*& d) { n.transform().setPosition({0, 0, 200}), d = &n; }},
      {"spun more than a quarter turn",
       [](Engine&, Node& n, Node*& d) { n.transform().setLocalRotation(Quaternion::Euler({0, 120, 0})), d = &n; }},
  };
  for (const Case& c : cases) {
    Engine engine;
    Node* n = engine.scene().createNode("thing");
    n->addComponent<Mover>()->step = {0, 0, 1};
    engine.runFrame(0.02f);
    engine.runFrame(0.02f);
    Node* drawn = nullptr;
    // Each case's changes happen inside a game frame, as the game's own components make them.
    engine.runFrame(0.02f);
    c.lastFrame(engine, *n, drawn);
    ASSERT_TRUE(drawn) << c.name;
    const Matrix4x4 now = drawn->transform().localToWorldMatrix();
    const Matrix4x4 at = drawn->transform().drawMatrix(0.5f);
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(at.m[r][k], now.m[r][k]) << c.name << " [" << r << "][" << k << "]";
  }
}

TEST(DrawPose, ANodeThatStoppedIsDrawnStill) {
  Engine engine;
  Node* n = engine.scene().createNode("thing");
  Mover* m = n->addComponent<Mover>();
  m->step = {3, 0, 0};
  engine.runFrame(0.02f);
  m->step = {};
  m->setEnabled(false);
  engine.runFrame(0.02f);  // moved in the frame before, not in this one
  expectNear(drawnAt(*n, 0.5f), {3, 0, 0});
}
