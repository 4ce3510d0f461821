// The sample glider flies: placed at 100 m with 25 m/s forward in still air and no input, it
// glides straight and stable down to the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "kit/aero/FlightRun.h"

namespace {

// The path starts from the source folder set at build time, so the test does not depend on the
// working directory.
std::filesystem::path glider() {
  engine::Log::setEcho(false);  // the assembly's lines
  return std::filesystem::path(AIRBORNE_SOURCE_DIR) / "content/aircraft/Glider.json";
}

}  // namespace

// Flies one run to touchdown, then judges the path by its end point and the stability by the peak
// angles before contact. Losing 100 m of height must bring at least 500 m forward, and at 500 m
// the sideways drift must stay below 10 m.
TEST(Glide, SampleGliderGlidesStraightAndStableToTheGround) {
  kit::FlightOptions o;
  o.file = glider();
  o.seconds = 120.0;
  o.speed = 25.0f;
  o.altitude = 100.0f;
  o.stopAtTouchdown = true;
  kit::FlightResult r;
  std::string error;
  ASSERT_TRUE(kit::FlightRun::run(o, r, error)) << error;
  ASSERT_GT(r.surfaces, 0);
  ASSERT_TRUE(r.touchedDown) << "still in the air after " << o.seconds << " s";

  const engine::Vector3 end = r.touchdownPosition;
  const float lost = o.altitude - end.y;
  const float forward = end.z;
  EXPECT_GE(forward, 5.0f * lost) << "forward " << forward << " m for " << lost << " m of height";
  EXPECT_LT(std::fabs(end.x), 0.02f * forward) << "it should fly straight";

  float maxRoll = 0.0f, maxPitch = 0.0f, maxHeading = 0.0f, maxRate = 0.0f;
  for (const kit::FlightRow& row : r.rows) {
    if (row.time >= r.touchdownTime) break;  // the ground's push is no tumble
    maxPitch = std::max(maxPitch, std::fabs(row.attitude.x));
    maxHeading = std::max(maxHeading, std::fabs(row.attitude.y));
    maxRoll = std::max(maxRoll, std::fabs(row.attitude.z));
    maxRate = std::max(maxRate, row.angularVelocity.magnitude());
    // Not-a-number values need their own check: std::max keeps the old peak when the new value is
    // NaN, so the limits below would still pass.
    ASSERT_TRUE(row.position.isFinite() && row.velocity.isFinite()) << "at " << row.time << " s";
  }
  EXPECT_LT(maxPitch, 25.0f) << "no tumbling";
  EXPECT_LT(maxRoll, 5.0f);
  EXPECT_LT(maxHeading, 5.0f);
  EXPECT_LT(maxRate, 1.0f) << "rad/s";
  // The ground lies on a layer that the default ground-effect probe sees.
  ASSERT_FALSE(r.rows.empty());
  // Over ground at height 0 the probed distance equals the glider's own height; a probe that
  // missed the ground would not agree within 1 m.
  EXPECT_NEAR(r.rows.front().ground, r.rows.front().position.y, 1.0f);
}

// Both flights run in one process, so anything the first leaves behind that changes the second
// shows up too. The comparison is exact on purpose: a tolerance would hide small differences that
// grow over a longer flight.
TEST(Glide, TheSameFlightTwiceIsTheSameBitForBit) {
  kit::FlightOptions o;
  o.file = glider();
  o.seconds = 10.0;
  o.wind = {1.5f, 0.0f, -4.0f};
  kit::FlightResult a, b;
  std::string error;
  ASSERT_TRUE(kit::FlightRun::run(o, a, error)) << error;
  ASSERT_TRUE(kit::FlightRun::run(o, b, error)) << error;
  // Equal lengths are asserted first because the loop indexes both flights by the count of the
  // first.
  ASSERT_EQ(a.rows.size(), b.rows.size());
  for (std::size_t i = 0; i < a.rows.size(); ++i) {
    ASSERT_EQ(a.rows[i].position, b.rows[i].position) << "step " << i;
    ASSERT_EQ(a.rows[i].velocity, b.rows[i].velocity) << "step " << i;
    ASSERT_EQ(a.rows[i].lift, b.rows[i].lift) << "step " << i;
  }
  // Without this the test would also pass if the wind had no effect on either flight.
  EXPECT_GT(std::fabs(a.rows.back().position.x), 1.0f) << "a cross wind drifts the glider";
}
