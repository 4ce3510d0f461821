// Directional vibration and the random vibrator bank of an aircraft.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Engine.h"
#include "kit/aero/Vibration.h"

using engine::Vector3;
using kit::AircraftVibration;

namespace {
struct VibrationFixture : ::testing::Test {
  engine::Engine engine;
  AircraftVibration v;
  VibrationFixture() { engine.clock().fixedDeltaTime = 0.02f; }
  void setRealTime(double t) { engine.clock().realTime = t; }
};
}  // namespace

TEST_F(VibrationFixture, DirectionalOffsetDecaysLinearlyToZeroInItsDuration) {
  setRealTime(0.0);
  // Frequency 0 keeps the cosine at 1, which leaves the bare linear envelope to measure.
  v.vibrationSet({1, 0, 0}, 2.0f, 1.0f, 0.0f);
  for (int step = 1; step <= 60; ++step) {
    // Steps of 0.021 s just exceed the fixed step, so each read is fresh. Step 47 (0.987 s) still
    // expects 0.026; step 48 (1.008 s) must give exactly 0.
    const double now = 0.021 * step;
    setRealTime(now);
    const Vector3 o = v.vibrationGet();
    const float remaining = static_cast<float>(1.0 - now);
    if (remaining > 0.0f) {
      EXPECT_NEAR(o.x, 2.0f * remaining, 1e-4f) << "step " << step;
    } else {
      EXPECT_EQ(o.x, 0.0f) << "step " << step;
    }
    EXPECT_EQ(o.y, 0.0f);
    EXPECT_EQ(o.z, 0.0f);
  }
}

TEST_F(VibrationFixture, DirectionalOffsetRefreshesAtMostOncePerStep) {
  setRealTime(1.0);
  v.vibrationGet();  // the aircraft asks every step, so the last refresh is recent
  v.vibrationSet({0, 1, 0}, 1.0f, 2.0f, 5.0f);
  EXPECT_EQ(v.vibrationGet().y, 1.0f) << "full amplitude until the first refresh";
  setRealTime(1.5);
  const Vector3 a = v.vibrationGet();
  setRealTime(1.51);
  EXPECT_EQ(v.vibrationGet(), a);
  // After 0.5 s of 2 s the remaining share is 0.75. It scales the amplitude and also drives the
  // phase: 0.75 × cos(3.75), about -0.615.
  EXPECT_NEAR(a.y, 0.75f * std::cos(0.75f * 5.0f), 1e-4f);
}

TEST_F(VibrationFixture, AnIdOutsideTheBankReadsZeroAndCreatesNothing) {
  v.prepare();
  for (int id : {16, 100, -1}) {
    EXPECT_EQ(v.vibration(id), 0.0f) << id;
    EXPECT_FALSE(v.vibratorCreated(id)) << id;
  }
  EXPECT_FALSE(v.vibratorCreated(3));
  v.vibration(3);
  EXPECT_TRUE(v.vibratorCreated(3));
  EXPECT_EQ(v.vibrators[3].subvibratorsCount, 3);
}

TEST_F(VibrationFixture, BurstCountsFollowTheirSettings) {
  // Ids 0 to 3 have their own counts, every other id the default.
  v.vibrator0_subvibratorCount = 1;
  v.vibrator2_subvibratorCount = 5;
  v.vibratorDefault_subvibratorCount = 2;
  v.prepare();
  // Ids 1 and 3 keep their preset 3; ids 4 and 5 take the changed default 2.
  const int expected[] = {1, 3, 5, 3, 2, 2};
  for (int id = 0; id < 6; ++id) {
    v.vibration(id);
    EXPECT_EQ(v.vibrators[static_cast<std::size_t>(id)].subvibratorsCount, expected[id]) << id;
    EXPECT_EQ(v.vibrators[static_cast<std::size_t>(id)].subvibrators.size(), static_cast<std::size_t>(expected[id]));
  }
}

TEST_F(VibrationFixture, OutputStaysWithinSaturationAndReallyShakes) {
  v.prepare();
  for (int id = 0; id < 16; ++id) {
    float lo = 0.0f, hi = 0.0f;
    for (int step = 0; step < 5000; ++step) {
      setRealTime(step * 0.02);
      const float x = v.vibration(id);
      ASSERT_TRUE(std::isfinite(x));
      ASSERT_LE(std::fabs(x), 0.5f) << "vibrator " << id << " step " << step;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    EXPECT_GT(hi - lo, 0.05f) << "vibrator " << id << " hardly moves";
  }
}

TEST_F(VibrationFixture, BurstsStayInTheirRanges) {
  v.prepare();
  for (int step = 0; step < 3000; ++step) {
    v.vibration(7);
    for (const auto& b : v.vibrators[7].subvibrators) {
      ASSERT_GE(b.totalTime, 0.0f);
      ASSERT_LE(b.totalTime, 15.0f);
      ASSERT_GE(b.frequency, 0.15f);
      ASSERT_LE(b.frequency, 750.0f);
      ASSERT_GE(b.amplitude, 0.0f);
      // The ceiling is about 1.33; its base 0.15 is also the lowest frequency accepted above.
      ASSERT_LE(b.amplitude, 1.0f / std::pow(0.15f, 0.15f));
    }
  }
}

TEST_F(VibrationFixture, SameClockGivesTheSameNoise) {
  AircraftVibration other;
  v.prepare();
  other.prepare();
  for (int step = 0; step < 500; ++step) {
    setRealTime(3.0 + step * 0.02);
    // Exact equality: two instances read in turn must not disturb each other's noise.
    ASSERT_EQ(v.vibration(4), other.vibration(4)) << step;
  }
}
