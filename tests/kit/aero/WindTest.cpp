// The scene's wind: a zone's gusting steady wind and the decaying radial blow of an explosion.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/Engine.h"
#include "kit/aero/GWindBasic.h"

using engine::Vector3;
using kit::GWindBasic;

namespace {
struct WindFixture : ::testing::Test {
  engine::Engine engine;
  WindFixture() {
    GWindBasic::reset();
    engine.clock().fixedDeltaTime = 0.02f;
  }
  ~WindFixture() override { GWindBasic::reset(); }
  GWindBasic* addZone(const Vector3& euler = {}) {
    engine::Node* n = engine.scene().createNode("wind");
    n->transform().setEulerAngles(euler);
    return n->addComponent<GWindBasic>();
  }
  void setRealTime(double t) { engine.clock().realTime = t; }
};
}  // namespace

TEST_F(WindFixture, NoZoneGivesOnlyTheBlow) {
  EXPECT_EQ(GWindBasic::windAt({3, 4, 5}), Vector3::zero());
  EXPECT_EQ(GWindBasic::windAt({0, 0, 0}), Vector3::zero()) << "the source itself must stay finite";
}

TEST_F(WindFixture, ZoneBlowsAlongItsForwardWithGusts) {
  GWindBasic* zone = addZone();
  engine.runFrame(0.0f);  // starts the zone
  ASSERT_EQ(GWindBasic::windManager, zone);
  // Defaults at gust clock 0: 1 + 1 * 0.5 + 1 * 0.5 = 2 m/s along +Z.
  Vector3 w = GWindBasic::windAt({100, 50, -20});
  EXPECT_NEAR(w.x, 0.0f, 1e-6f);
  EXPECT_NEAR(w.z, 2.0f, 1e-6f);

  // After 10 s of steps the gust clock is 10: the closed form of the two sines.
  for (int i = 0; i < 500; ++i) engine.runFrame(0.02f);
  EXPECT_NEAR(zone->gustClock(), 10.0f, 1e-3f);
  const float t = zone->gustClock();
  const float expected = 1.0f + (1.0f + std::sin(t * 0.1f)) * 0.5f + (1.0f + std::sin(t * 0.03f)) * 0.5f;
  EXPECT_NEAR(zone->calcWindForce(), expected, 1e-5f);
  EXPECT_NEAR(GWindBasic::windAt({}).z, expected, 1e-5f);
}

TEST_F(WindFixture, GustsStayBetweenBiasAndBothPeaks) {
  GWindBasic* zone = addZone({0, 90, 0});  // facing +X
  engine.runFrame(0.0f);
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 20000; ++i) {
    engine.runFrame(0.02f);
    const Vector3 w = GWindBasic::windAt({});
    EXPECT_NEAR(w.z, 0.0f, 1e-4f);
    lo = std::min(lo, w.x);
    hi = std::max(hi, w.x);
  }
  EXPECT_GE(lo, 1.0f - 1e-4f);
  EXPECT_LE(hi, 3.0f + 1e-4f);
  EXPECT_GT(hi - lo, 1.0f) << "the gusts should really swing";
  (void)zone;
}

TEST_F(WindFixture, TheZoneStartedLastIsTheManagerAndItsWindOutlivesIt) {
  addZone();
  GWindBasic* second = addZone({0, 180, 0});  // facing −Z
  engine.runFrame(0.0f);
  EXPECT_EQ(GWindBasic::windManager, second);
  // Both zones are gone (a new scene): the last wind stays, with no reference to a dead zone.
  std::vector<engine::Node*> roots;
  for (const auto& r : engine.scene().roots()) roots.push_back(r.get());
  for (engine::Node* r : roots) engine.scene().destroy(r);
  engine.runFrame(0.0f);
  EXPECT_NE(GWindBasic::windManager, second);
  EXPECT_NEAR(GWindBasic::windAt({}).z, -2.0f, 1e-5f);
  GWindBasic::reset();
  EXPECT_EQ(GWindBasic::windAt({}), Vector3::zero());
}

TEST_F(WindFixture, BlowDecaysWithACosineOverItsDuration) {
  // Strength 10, duration 2 s: at 0.5 s the strength is 10 * 0.75 * cos(0.75 f); from 2 s on, 0.
  const float f = 3.0f;
  setRealTime(1.0);
  GWindBasic::blowLastTime = 1.0f;
  GWindBasic::blowSet({0, 0, 0}, 10.0f, 2.0f, f, 1.0f);
  // Before the next update the full strength applies; with exponent 1 the blow at distance 1 is
  // the strength itself, pointing away from the source.
  Vector3 b = GWindBasic::windAt({1, 0, 0});
  EXPECT_FLOAT_EQ(b.x, 10.0f);
  for (int step = 1; step <= 20; ++step) {
    setRealTime(1.0 + 0.025 * step);
    GWindBasic::windAt({1, 0, 0});
  }
  EXPECT_NEAR(GWindBasic::blowAmmount, 10.0f * 0.75f * std::cos(0.75f * f), 2e-3f);
  for (int step = 21; step <= 100; ++step) {
    setRealTime(1.0 + 0.025 * step);
    GWindBasic::windAt({1, 0, 0});
  }
  EXPECT_EQ(GWindBasic::blowAmmount, 0.0f);
  EXPECT_EQ(GWindBasic::windAt({1, 0, 0}), Vector3::zero());
}

TEST_F(WindFixture, BlowStrengthChangesAtMostOncePerStepOfRealTime) {
  setRealTime(5.0);
  GWindBasic::blowLastTime = 5.0f;
  GWindBasic::blowSet({}, 10.0f, 2.0f, 7777.0f, 1.75f);
  setRealTime(5.03);
  const Vector3 a = GWindBasic::windAt({2, 0, 0});
  setRealTime(5.04);
  const Vector3 b = GWindBasic::windAt({2, 0, 0});
  EXPECT_EQ(a, b);
  // Falls off with distance by the exponent: |B| = strength * d^(1 - 1.75).
  const Vector3 far = GWindBasic::windAt({8, 0, 0});
  EXPECT_NEAR(far.x / a.x, std::pow(4.0f, 1.0f - 1.75f), 1e-4f);
}

TEST_F(WindFixture, ZoneAliasHasTheSameDefaults) {
  engine::Node* n = engine.scene().createNode("zone");
  auto* z = n->addComponent<kit::GSurfaceWindZone>();
  engine.runFrame(0.0f);
  EXPECT_EQ(GWindBasic::windManager, z);
  EXPECT_NEAR(GWindBasic::windAt({}).z, 2.0f, 1e-6f);
}
