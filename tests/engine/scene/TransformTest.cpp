/*
 * Checks node transforms in small hierarchies whose world values can be worked out by hand:
 * conversions between local and world, reparenting, and matrices read again after a change. Each
 * test builds its own Engine and places nodes in its scene. Expected poses are compared with a
 * tolerance, but where two routes must give the same numbers, such as a kept matrix against a
 * freshly multiplied one, or a joint pose change against two separate ones, the comparison is
 * exact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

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

  // The child's (0, 0, 1) is scaled to (0, 0, 2), turned by the 90 degree yaw to (2, 0, 0), then
  // moved by the parent's position to (12, 0, 0).
  expectNear(child->transform().position(), {12, 0, 0});
  expectNear(child->transform().forward(), {1, 0, 0});
  expectNear(child->transform().right(), {0, 0, -1});
  expectNear(child->transform().up(), {0, 1, 0});
  expectNear(parent->transform().transformPoint({0, 0, 1}), {12, 0, 0});
  expectNear(parent->transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
  // A direction is only turned, so its length stays 1; a vector, below, is turned and scaled to
  // length 2; a point, above, also takes the position.
  expectNear(parent->transform().transformDirection({0, 0, 1}), {1, 0, 0});
  expectNear(parent->transform().inverseTransformDirection({1, 0, 0}), {0, 0, 1});
  expectNear(parent->transform().transformVector({0, 0, 1}), {2, 0, 0});
  expectNear(child->transform().lossyScale(), {2, 2, 2});

  // Going back to local undoes the parent: (10, 4, 0) less (10, 0, 0) is (0, 4, 0), the yaw leaves
  // y alone, and the scale of 2 halves it to (0, 2, 0).
  child->transform().setPosition({10, 4, 0});
  expectNear(child->transform().localPosition(), {0, 2, 0});
  // To face straight ahead in the world under a yaw of 90, the child needs a local yaw of -90,
  // which reads back as 270.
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
  // With no second argument the world pose is kept, so the local one must be reworked against a
  // parent that is both moved and turned.
  b->setParent(a);
  expectNear(b->transform().position(), {1, 2, 3});
  EXPECT_EQ(b->parent(), a);
  b->setParent(nullptr, false);
  EXPECT_EQ(b->parent(), nullptr);
  // A node cannot go under its own descendant.
  b->setParent(a);
  // b already hangs under a, so this would close a loop; the call leaves a as a root.
  a->setParent(b);
  EXPECT_EQ(a->parent(), nullptr);
}

TEST(Transform, WorldValuesFollowEveryChangeUpTheChain) {
  // World matrices are kept between reads; each change below, to the node or anything above it,
  // must show in the next read, exactly as a fresh product of the local poses would give it.
  Engine engine;
  Scene& s = engine.scene();
  Node* root = s.createNode("root");
  Node* mid = s.createNode("mid", root);
  Node* leaf = s.createNode("leaf", mid);
  Node* other = s.createNode("other");
  root->transform().setLocalPosition({10, 0, 0});
  mid->transform().setLocalEulerAngles({0, 90, 0});
  leaf->transform().setLocalPosition({0, 0, 2});
  other->transform().setLocalPosition({0, 100, 0});
  // Root first, each level's local matrix multiplied on the right.
  const std::function<Matrix4x4(const Node*)> fresh = [&](const Node* n) {
    const Transform& t = n->transform();
    const Matrix4x4 local = Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    // A root ends the recursion. Nothing is kept between calls, so the result depends only on the
    // local values of the moment.
    return n->parent() ? fresh(n->parent()) * local : local;
  };
  struct Row {
    const char* change;
    std::function<void()> apply;
    Vector3 leafAt;
  };
  // The rows build on one another, so their order matters. With the root at 20 and grown to 3, the
  // leaf's (0, 0, 2) lands at (20, 0, 6); its later (0, 1, 0) gives (20, 3, 0).
  const Row rows[] = {
      {"as built", [] {}, {12, 0, 0}},
      {"nothing changed", [] {}, {12, 0, 0}},
      {"the root moved", [&] { root->transform().setLocalPosition({20, 0, 0}); }, {22, 0, 0}},
      {"the middle turned back", [&] { mid->transform().setLocalRotation(Quaternion::identity()); }, {20, 0, 2}},
      {"the root grew", [&] { root->transform().setLocalScale({3, 3, 3}); }, {20, 0, 6}},
      {"the leaf moved", [&] { leaf->transform().setLocalPosition({0, 1, 0}); }, {20, 3, 0}},
      {"the middle went under another root", [&] { mid->setParent(other, false); }, {0, 101, 0}},
      {"the root moved while not above it", [&] { root->transform().setLocalPosition({-5, 0, 0}); }, {0, 101, 0}},
      {"and back under the root", [&] { mid->setParent(root, false); }, {-5, 3, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.change);
    r.apply();
    // Reading in every row lets the matrices be kept before the next change, so one that was not
    // renewed would show there.
    expectNear(leaf->transform().position(), r.leafAt);
    const Matrix4x4 kept = leaf->transform().localToWorldMatrix();
    const Matrix4x4 want = fresh(leaf);
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 4; ++k) EXPECT_EQ(kept.m[i][k], want.m[i][k]) << i << "," << k;
    // The way back must be renewed too: the leaf's own world position maps to its local origin.
    expectNear(leaf->transform().inverseTransformPoint(r.leafAt), {0, 0, 0}, 1e-4f);
  }
}

TEST(Transform, PositionAndRotationTogetherEqualThemOneAfterTheOther) {
  // The physics sets a body's pose in one call: the local values must be bit for bit those of
  // setPosition then setRotation, under every kind of parent, and a bad half is dropped alone.
  Engine engine;
  Scene& s = engine.scene();
  Node* turned = s.createNode("turned");
  turned->transform().setLocalPosition({3, -2, 7});
  turned->transform().setLocalEulerAngles({10, 250, 33});
  Node* scaled = s.createNode("scaled", turned);
  scaled->transform().setLocalScale({2, 0.5f, 3});
  scaled->transform().setLocalEulerAngles({0, 45, 0});
  const float nan = std::nanf("");
  struct Row {
    const char* what;
    Node* parent;
    Vector3 p;
    Quaternion q;
  };
  const Quaternion q = Quaternion::Euler({12, 345, 67});
  const Row rows[] = {
      {"at the root", nullptr, {1, 2, 3}, q},
      {"under a turned parent", turned, {-4, 5, 0.25f}, q},
      {"under a scaled one below it", scaled, {100, -7, 3}, q},
      {"a position that is no number", turned, {nan, 1, 1}, q},
      {"a rotation that is no number", scaled, {1, 1, 1}, Quaternion(nan, 0, 0, 1)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Node* together = s.createNode("together", r.parent);
    Node* apart = s.createNode("apart", r.parent);
    for (Node* n : {together, apart}) {
      // Both nodes start from the same pose, away from zero, so a dropped half shows as this old
      // value left in place.
      n->transform().setLocalPosition({0.5f, 0.5f, 0.5f});
      n->transform().setLocalEulerAngles({1, 2, 3});
    }
    // Taken after the set-up, so that only the joint call is counted; it must add exactly one,
    // also when one half is dropped.
    const unsigned long long before = together->transform().version();
    together->transform().setPositionAndRotation(r.p, r.q);
    apart->transform().setPosition(r.p);
    apart->transform().setRotation(r.q);
    EXPECT_EQ(together->transform().version(), before + 1) << "one change";
    const Transform& a = together->transform();
    const Transform& b = apart->transform();
    // NaN never equals itself, so these comparisons also fail if a bad number was stored in both
    // nodes.
    EXPECT_EQ(a.localPosition().x, b.localPosition().x);
    EXPECT_EQ(a.localPosition().y, b.localPosition().y);
    EXPECT_EQ(a.localPosition().z, b.localPosition().z);
    EXPECT_EQ(a.localRotation().x, b.localRotation().x);
    EXPECT_EQ(a.localRotation().y, b.localRotation().y);
    EXPECT_EQ(a.localRotation().z, b.localRotation().z);
    EXPECT_EQ(a.localRotation().w, b.localRotation().w);
  }
}
