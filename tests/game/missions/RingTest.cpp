// Ring chains, the signs and the moving groups over tiny fixture scenes with real triggers.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/render/MeshRenderer.h"
#include "game/missions/RingChain.h"
#include "game/missions/RingMovement.h"
#include "tests/game/missions/MissionFixture.h"

using namespace game;
using game::testing::MissionTest;

namespace {

/// Ring `name` at x, with its sign and its trigger gate, pointing at `next`.
std::string ring(const char* name, float x, const char* next, bool first, const char* extra = "") {
  // `next` becomes a quoted path from the root, "B" giving "/B", or a JSON null for the last ring.
  // `extra` lands inside the RingSign object straight after "signing", so it must begin with a
  // comma. The gate names its parent as its ring through "..".
  return std::string(R"({"name": ")") + name + R"(", "transform": {"position": [)" + std::to_string(x) +
         R"(, 0, 0]}, "components": [
      {"class": "RingSign", "indicator": "Sign", "signing": )" + (first ? "true" : "false") + extra + R"(},
      {"class": "RingData", "nextRing": )" + (next ? std::string("\"/") + next + "\"" : "null") + R"(}],
    "children": [
      {"name": "Sign", "visual": {"mesh": "Sphere", "color": [1, 1, 0, 1]}},
      {"name": "Gate", "components": [{"class": "SphereCollider", "isTrigger": true, "radius": 3},
                                      {"class": "RingCollision", "ring": ".."}]}]})";
}

class RingChainTest : public MissionTest {
 protected:
  // Flies along +z from 10 m before the ring's plane to about 10 m behind it. Rings stand 20 m
  // apart with gates of radius 3, so one pass stays clear of the neighbours. The plane is not
  // parked afterwards; the next call puts it back.
  void passAt(float x) {
    fly({x, 0, -10}, {0, 0, 25});
    run(0.8);
  }
  // The chain's target is the ring whose sign has this flag set; a valid pass clears it and sets
  // it on the next ring.
  bool target(const char* path) { return comp<RingSign>(path).signing; }
  // Needs a child "Sign" with a mesh renderer, as ring() makes it. The level text starts the alpha
  // at 1.
  float signAlpha(const char* path) {
    return node(path).findChild("Sign")->getComponent<engine::MeshRenderer>()->color.a;
  }
};

TEST_F(RingChainTest, TheTargetPassesOnInChainOrderOnly) {
  load(ring("A", 0, "B", true) + "," + ring("B", 20, "C", false) + "," +
       ring("C", 40, nullptr, false, R"(, "showOnPass": "/Finish")") +
       R"(, {"name": "Finish", "active": false})");
  // Moves the probe away before the first frame, so that its starting place cannot count as a
  // pass.
  fly({0, 500, 0}, {0, 0, 0});
  run(0.1);

  passAt(20);  // B before A: nothing changes, and B's sign stays
  EXPECT_TRUE(target("A"));
  EXPECT_FALSE(target("B"));
  EXPECT_FLOAT_EQ(signAlpha("B"), 1.0f);

  // The gate begins at z = -3, reached about 0.28 s into the 0.8 s run, which leaves roughly half
  // a second for the fade to end before the alpha is read.
  passAt(0);
  EXPECT_FALSE(target("A"));
  EXPECT_TRUE(target("B"));
  EXPECT_FLOAT_EQ(signAlpha("A"), 0.0f) << "the passed ring's sign fades";

  passAt(0);  // A again: no longer the target
  EXPECT_TRUE(target("B"));

  // B hands the target to C, and C has a null next ring, so its pass clears the flag without
  // setting another.
  passAt(20);
  passAt(40);
  EXPECT_FALSE(target("A") || target("B") || target("C")) << "after the last ring no ring is the target";
  EXPECT_TRUE(node("Finish").activeSelf()) << "the last ring's pass shows the finish";
}

TEST_F(RingChainTest, AnyColliderPassesARingButOnlyThePlaneSwitchesItOff) {
  for (const char* tag : {"Plane", "Crate"}) {
    SCOPED_TRACE(tag);
    // Everything sits on one node here, so the collision's ring is "." and not "..". The sign has
    // no indicator and the data no next ring, which checks that both may be absent.
    load(R"({"name": "R", "components": [{"class": "RingSign", "signing": true}, {"class": "RingData"},
        {"class": "SphereCollider", "isTrigger": true, "radius": 3}, {"class": "RingCollision", "ring": "."},
        {"class": "RingDisable"}]})");
    // Only the tag changes; the node is still found by its name "plane".
    node("plane").setTag(tag);
    passAt(0);
    EXPECT_FALSE(target("R")) << "a ring with no sign and no next ring still advances";
    run(0.5);
    // The tag is wrapped in a std::string so that the text is compared; two char pointers would
    // compare addresses.
    EXPECT_EQ(node("R").activeSelf(), std::string(tag) != "Plane");
    // The second pass loads nodes with the same names, so the old ring and plane must be gone
    // before paths are looked up again.
    for (auto& r : std::vector<engine::Node*>{&node("R"), &node("plane")}) scene().destroy(r);
    run(0.02);
  }
}

TEST_F(RingChainTest, MovingGroupsKeepToTheirLimits) {
  load(R"({"name": "G", "components": [{"class": "RingMovementDifficulty", "ring3": "R3", "ring4": "R4"}],
      "children": [{"name": "R3", "transform": {"position": [300, 30, 0]}},
                   {"name": "R4", "transform": {"position": [0, 30, 0]}}]},
    {"name": "S", "components": [{"class": "RingMovementScript", "ring3": "R3"}],
      "children": [{"name": "R3", "transform": {"position": [0, 60, 0]}}]},
    {"name": "M", "transform": {"rotation": [0, 90, 0]}, "components": [{"class": "RingMover", "motion": "Slide", "amplitude": 10, "period": 4}]},
    {"name": "Z", "components": [{"class": "RingMover", "motion": "Bob", "period": 0}]})",
       false);
  // Both extremes start far outside any expected value, so the first frame replaces them.
  float lo = 1e9f, hi = -1e9f, mLo = 1e9f, mHi = -1e9f;
  // 1500 frames of 0.02 s make 30 s, which is 7.5 periods of the slider M.
  for (int i = 0; i < 1500; ++i) {
    run(0.02);
    float x = node("G/R3").transform().localPosition().x;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
    float z = node("M").transform().localPosition().z;  // its own x axis, turned to the world's -z
    mLo = std::min(mLo, z);
    mHi = std::max(mHi, z);
  }
  // Left from 300 until below 280, then right until beyond 345, and so on.
  EXPECT_NEAR(lo, 280.0f, 0.5f);
  // A group turns only once it is past a limit, so it overshoots by up to one frame's movement;
  // the tolerance of 0.5 allows for that.
  EXPECT_NEAR(hi, 345.0f, 0.5f);
  EXPECT_FLOAT_EQ(node("G/R4").transform().localPosition().y, 30.0f) << "a sideways state moves no ring up or down";
  EXPECT_EQ(comp<RingMovementScript>("S").state(), RingMovementScript::ObjectMove::Up) << "height 60 is Up";
  EXPECT_NEAR(mLo, -10.0f, 0.1f);
  EXPECT_NEAR(mHi, 10.0f, 0.1f);
  // The quarter turn leaves a tiny rounding error in its cosine, hence a tolerance and not an
  // exact zero.
  EXPECT_NEAR(node("M").transform().localPosition().x, 0.0f, 1e-4f);
  EXPECT_EQ(node("Z").transform().localPosition(), engine::Vector3::zero()) << "a zero period stands still";
  EXPECT_TRUE(engine::Log::contains("/Z: RingMover: the period must be a number above 0"));
}

}  // namespace
