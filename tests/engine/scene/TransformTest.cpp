#include <gtest/gtest.h>

#include "tests/support/VectorAsserts.h"

#include "engine/scene/Engine.h"

using namespace engine;

namespace {
using testsupport::expectNear;
}  // namespace

TEST(Transform, WorldAndLocalValuesThroughAHierarchy) {
  Engine engine;
  Scene& s = engine.scene();
  Node* parent = s.createNode("parent");
  parent->transform().setLocalPosition({10, 0, 0});
  parent->transform().setLocalEulerAngles({0, 90, 0});
  parent->transform().setLocalScale({2, 2, 2});
  Node* child = s.createNode("child", parent);
  child->transform().setLocalPosition({0, 0, 1});

  expectNear(child->transform().position(), {12, 0, 0});
  expectNear(child->transform().forward(), {1, 0, 0});
  expectNear(child->transform().right(), {0, 0, -1});
  expectNear(child->transform().up(), {0, 1, 0});
  expectNear(parent->transform().transformPoint({0, 0, 1}), {12, 0, 0});
  expectNear(parent->transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
  expectNear(parent->transform().transformDirection({0, 0, 1}), {1, 0, 0});
  expectNear(parent->transform().inverseTransformDirection({1, 0, 0}), {0, 0, 1});
  expectNear(parent->transform().transformVector({0, 0, 1}), {2, 0, 0});
  expectNear(child->transform().lossyScale(), {2, 2, 2});

  child->transform().setPosition({10, 4, 0});
  expectNear(child->transform().localPosition(), {0, 2, 0});
  child->transform().setRotation(Quaternion::identity());
  expectNear(child->transform().localEulerAngles(), {0, 270, 0}, 1e-3f);
}

TEST(Transform, ReparentingKeepsTheWorldPose) {
  Engine engine;
  Scene& s = engine.scene();
  Node* a = s.createNode("a");
  a->transform().setPosition({5, 0, 0});
  a->transform().setEulerAngles({0, 45, 0});
  Node* b = s.createNode("b");
  b->transform().setPosition({1, 2, 3});
  b->setParent(a);
  expectNear(b->transform().position(), {1, 2, 3});
  EXPECT_EQ(b->parent(), a);
  b->setParent(nullptr, false);
  EXPECT_EQ(b->parent(), nullptr);
  // A node cannot go under its own descendant.
  b->setParent(a);
  a->setParent(b);
  EXPECT_EQ(a->parent(), nullptr);
}
