// The trail stage over a tiny aircraft: emission by mode, the ring's head and interval, drift by
// the wind and outside pushes, propeller wash, and what the line is given.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/LineRenderer.h"
#include "kit/aero/GTrail.h"
#include "kit/aero/GWindBasic.h"
#include "tests/kit/core/KitFixture.h"
#include "tests/support/VectorAsserts.h"

using engine::Vector3;
using kit::GTrail;

namespace {

/// A steady wind everywhere, without a zone's gusts.
struct SteadyWind : kit::GWindInterface {
  Vector3 wind;
  Vector3 windAtImplementation(const Vector3&) override { return wind; }
};

struct Trails : ::testing::Test, kittest::AircraftFixture {
  SteadyWind steady;
  Trails() {
    kit::GWindBasic::reset();
    kit::GWindBasic::windManager = &steady;
    body->setUseGravity(false);
  }
  ~Trails() override { kit::GWindBasic::reset(); }

  kit::LabeledSurfaceTrailDesc& labeled(int i = 0) { return aircraft->labeled_surfacetrails[static_cast<std::size_t>(i)]; }
  engine::LineRenderer& lineOf(engine::Node* n) { return *n->getComponent<engine::LineRenderer>(); }
  void stages(int n) {
    for (int i = 0; i < n; ++i) aircraft->ProcessTrails();
  }
};

constexpr float kDt = 0.02f;

}  // namespace

TEST_F(Trails, EmissionFollowsTheModesOutputHeightAndSwitch) {
  struct Row {
    const char* note;
    bool throttleMode;
    float throttle, smoke;
    float altitude;  // the aircraft's height setting, m
    bool componentOff;
    bool emits;
  } rows[] = {
      {"throttle exactly at 0.1 does not emit", true, 0.1f, 1.0f, 0.0f, false, false},
      {"throttle just above 0.1 emits", true, 0.1001f, 0.0f, 0.0f, false, true},
      {"standard mode follows the smoke channel", false, 1.0f, 0.0f, 0.0f, false, false},
      {"standard mode, smoke on", false, 0.0f, 0.5f, 0.0f, false, true},
      {"at the height threshold no smoke", false, 0.0f, 1.0f, 80000.0f, false, false},
      {"just below the threshold", false, 0.0f, 1.0f, 79999.0f, false, true},
      {"a component switched off never emits", false, 0.0f, 1.0f, 0.0f, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.note);
    engine::Node* n = add("t");
    auto* t = n->addComponent<GTrail>();
    t->mode = r.throttleMode ? GTrail::TTrailMode::throttle : GTrail::TTrailMode::standard;
    t->trailEnabled = !r.componentOff;
    engine::Node* l = add(r.throttleMode ? "l_trail_mode:throttle_" : "l_trail_");
    restart();
    aircraft->height = r.altitude;
    aircraft->inputThrottle_output = r.throttle;
    aircraft->inputTrails_output = r.smoke;
    aircraft->ProcessTrails();
    EXPECT_EQ(t->linePointsEnabled[1], r.emits) << "component";
    // A labeled trail has no switch of its own: only the component row differs.
    EXPECT_EQ(labeled().linePointsEnabled[1], r.componentOff || r.emits) << "labeled";
    scene.destroy(n);
    scene.destroy(l);
    scene.flushDestroyed();
  }
}

TEST_F(Trails, TheHeadAdvancesInTheFirstStageThenEveryThird) {
  add("a_trail_");
  restart();
  aircraft->inputTrails_output = 1.0f;
  const int heads[] = {1, 1, 1, 2, 2, 2, 3};
  for (int h : heads) {
    aircraft->ProcessTrails();
    EXPECT_EQ(labeled().linePoint, h);
  }
  labeled().linePoint = 299;
  stages(3);
  EXPECT_EQ(labeled().linePoint, 0) << "the ring wraps";
}

TEST_F(Trails, ACrosswindCarriesSmokeDownwindByItsSpeedTimesItsAge) {
  steady.wind = {5.0f, 0.0f, 0.0f};
  engine::Node* n = add("a_trail_", nullptr, {0.0f, 0.0f, 2.0f});
  restart();
  aircraft->inputTrails_output = 1.0f;
  const int steps = 90;
  stages(steps);
  const engine::LineRenderer& line = lineOf(n);
  ASSERT_EQ(line.positionCount(), 30 - 1) << "30 advances, the head left out";
  // The node stood still, so each dropped point is where the wind took it since it was dropped.
  for (int j = 0; j < line.positionCount(); ++j) {
    const Vector3 p = line.getPosition(j);
    const float age = (p.x / 5.0f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, 2.0f, 1e-5f);
    // Ages are whole steps.
    const float steps_old = age / kDt;
    EXPECT_NEAR(steps_old, std::round(steps_old), 1e-2f);
  }
  const Vector3 oldest = line.getPosition(line.positionCount() - 1);
  const Vector3 newest = line.getPosition(0);
  EXPECT_NEAR(oldest.x - newest.x, 5.0f * kDt * 3.0f * static_cast<float>(line.positionCount() - 1), 1e-3f);
  // The oldest point is slot 1, last written as the head in stage 3; it drifts in that stage
  // and in each of the 87 after it: 88 steps of age.
  EXPECT_NEAR(oldest.x, 5.0f * kDt * static_cast<float>(steps - 3 + 1), 1e-3f);
}

TEST_F(Trails, OneEmittedSlotDrawsNothingTwoDrawOneVertex) {
  engine::Node* n = add("a_trail_");
  restart();
  aircraft->inputTrails_output = 1.0f;
  aircraft->ProcessTrails();
  EXPECT_EQ(lineOf(n).positionCount(), 0);
  stages(3);
  EXPECT_EQ(lineOf(n).positionCount(), 1);
  EXPECT_EQ(labeled().lineVertices, 1);
}

TEST_F(Trails, OutsidePushesAddUpActOnceAndSpareTheHead) {
  add("a_trail_");
  restart();
  aircraft->inputTrails_output = 1.0f;
  stages(4);  // slots 1 and 2 emitted, head 2
  const Vector3 older = labeled().linePoints[1];
  EXPECT_TRUE(aircraft->addTrails({0, 1, 0}));
  EXPECT_TRUE(aircraft->addTrails({0, 2, 0}));
  aircraft->ProcessTrails();
  testsupport::expectNear(labeled().linePoints[1], older + Vector3{0, 3, 0});
  testsupport::expectNear(labeled().linePoints[2], Vector3{}, 1e-6f);  // the head follows the node
  aircraft->ProcessTrails();
  testsupport::expectNear(labeled().linePoints[1], older + Vector3{0, 3, 0});

  EXPECT_FALSE(aircraft->addTrails({NAN, 0, 0}));
  EXPECT_FALSE(aircraft->addTrails({0, std::numeric_limits<float>::infinity(), 0}));
  EXPECT_TRUE(engine::Log::contains("addTrails refused"));
  aircraft->ProcessTrails();
  testsupport::expectNear(labeled().linePoints[1], older + Vector3{0, 3, 0});
}

TEST_F(Trails, APropellerWashesSmokeBackInsideItsRadiusOnly) {
  // The drive sits at the origin; the aircraft flies along +Z.
  add("prop_drive_");
  add("a_trail_");
  restart();
  ASSERT_EQ(aircraft->labeled_surfacedrives_count, 1);
  auto& drive = aircraft->labeled_surfacedrives[0];
  drive.bladeWashRadiusTangent = 20.0f;
  aircraft->inputTrails_output = 1.0f;
  aircraft->ProcessTrails();  // slot 1 emitted at the origin, the head
  struct Row {
    const char* note;
    Vector3 point;
    float pushed;  // m against the flight direction
  } rows[] = {
      {"at the hub: full factor", {0, 0, 0}, 30.0f * kDt},
      {"half way out: a quarter", {10, 0, 0}, 30.0f * kDt * 0.25f},
      {"exactly at the radius: not pushed", {20, 0, 0}, 0.0f},
      {"beyond: not pushed", {0, 25, 0}, 0.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.note);
    labeled().linePoints[0] = r.point;
    labeled().linePointsEnabled[0] = true;
    labeled().linePoint = 1;
    aircraft->surfacetrails_interval_count = 3;  // no advance: the head stays at 1
    aircraft->kineticsPropwash_internal = -1.0f;
    drive.bladeWashSpeed = 30.0f;
    aircraft->ProcessTrails();
    testsupport::expectNear(labeled().linePoints[0], r.point - Vector3{0, 0, r.pushed});
    EXPECT_FLOAT_EQ(aircraft->kineticsPropwash_internal, r.pushed > 0.0f ? 30.0f : -1.0f);
  }
}

TEST_F(Trails, AGapEndsTheRunThatDriftsAndIsDrawn) {
  steady.wind = {0.0f, 1.0f, 0.0f};
  engine::Node* n = add("a_trail_");
  restart();
  aircraft->inputTrails_output = 1.0f;
  stages(9);  // slots 1..3 emitted
  aircraft->inputTrails_output = 0.0f;
  stages(6);  // slots 4 and 5 empty
  aircraft->inputTrails_output = 1.0f;
  stages(6);  // slots 6 and 7 emitted: the new run
  const Vector3 oldRun = labeled().linePoints[3];
  EXPECT_EQ(lineOf(n).positionCount(), 1);
  stages(3);
  testsupport::expectNear(labeled().linePoints[3], oldRun);  // behind the gap nothing moves
  EXPECT_EQ(lineOf(n).positionCount(), 2);
}

TEST_F(Trails, ARunThatStopsEmittingKeepsDriftingAndShrinksFromItsOldEnd) {
  steady.wind = {0.0f, 1.0f, 0.0f};
  engine::Node* n = add("a_trail_");
  restart();
  aircraft->inputTrails_output = 1.0f;
  stages(12);  // slots 1..4
  EXPECT_EQ(lineOf(n).positionCount(), 3);
  aircraft->inputTrails_output = 0.0f;
  aircraft->ProcessTrails();  // head 5, empty: the run 1..4 drawn without its oldest point
  EXPECT_EQ(lineOf(n).positionCount(), 3);
  testsupport::expectNear(lineOf(n).getPosition(0), labeled().linePoints[4]);
  const float y = labeled().linePoints[4].y;
  stages(2);
  EXPECT_NEAR(labeled().linePoints[4].y, y + 2.0f * kDt, 1e-5f);
}

TEST_F(Trails, WithoutLineRenderersTheStageOnlyCountsAndClears) {
  aircraft->initializeLineRenderers = false;
  add("a_trail_");
  restart();
  EXPECT_EQ(aircraft->labeled_surfacetrails_count, 0);
  aircraft->addTrails({1, 1, 1});
  aircraft->ProcessTrails();
  EXPECT_EQ(aircraft->surfacetrails_interval_count, 3);
  aircraft->ProcessTrails();
  EXPECT_EQ(aircraft->surfacetrails_interval_count, 2);
  testsupport::expectNear(aircraft->addTrails_value, Vector3{});
}

TEST_F(Trails, TheModeNamesConvertBothWays) {
  EXPECT_EQ(GTrail::toTTrailMode("throttle"), GTrail::TTrailMode::throttle);
  EXPECT_EQ(GTrail::toTTrailMode("Throttle"), GTrail::TTrailMode::standard);
  EXPECT_EQ(GTrail::toTTrailMode(""), GTrail::TTrailMode::standard);
  EXPECT_STREQ(GTrail::fromTTrailMode(GTrail::TTrailMode::throttle), "throttle");
  EXPECT_STREQ(GTrail::fromTTrailMode(static_cast<GTrail::TTrailMode>(7)), "standard");
}
