/*
 * Pins down the conventions of the math types with known inputs and answers: Y is up, Z is
 * forward, angles are in degrees, and Euler angles turn by roll, then pitch, then heading.
 * Rotations are mostly checked by what they do to a vector, because different angles, and a
 * quaternion and its negative, can stand for the same turn. The tests share no state of their own,
 * but Quaternion::Euler keeps recent answers between calls, so one test checks that its results do
 * not depend on what was asked before.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tests/support/VectorAsserts.h"

#include "engine/math/Mathf.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"

using namespace engine;

namespace {
using testsupport::expectNear;
}  // namespace

// The rows with two angles fix the order of the turns. For (90, 90, 0), pitch takes forward to -Y
// and heading about Y leaves it there; heading first would give +X, which pitch about X would not
// move. Each row goes through the quaternion and through the matrix made from it, so the two
// cannot drift apart.
TEST(MathConventions, EulerRotationsOfTheAxes) {
  struct Row {
    Vector3 euler, input, expected;
    const char* why;
  } rows[] = {
      {{0, 90, 0}, Vector3::forward(), {1, 0, 0}, "heading right turns forward to +X"},
      {{90, 0, 0}, Vector3::forward(), {0, -1, 0}, "pitch down turns forward to -Y"},
      {{0, 0, 90}, Vector3::right(), {0, 1, 0}, "roll turns right to +Y"},
      {{0, -90, 0}, Vector3::forward(), {-1, 0, 0}, "negative heading"},
      {{-90, 0, 0}, Vector3::forward(), {0, 1, 0}, "pitch up"},
      {{90, 90, 0}, Vector3::forward(), {0, -1, 0}, "pitch applies before heading"},
      {{0, 90, 90}, Vector3::right(), {0, 1, 0}, "roll applies first, heading keeps +Y"},
      {{90, 0, 90}, Vector3::right(), {0, 0, 1}, "roll then pitch carries +Y to +Z"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    expectNear(Quaternion::Euler(r.euler) * r.input, r.expected);
    expectNear(Matrix4x4::Rotate(Quaternion::Euler(r.euler)).multiplyVector(r.input), r.expected);
  }
}

TEST(MathConventions, EulerAnglesReadBackInZeroTo360) {
  struct Row {
    Vector3 in, out;
  } rows[] = {
      {{0, 0, 0}, {0, 0, 0}},       {{10, 20, 30}, {10, 20, 30}}, {{-10, 0, 0}, {350, 0, 0}},
      {{0, -90, 0}, {0, 270, 0}},   {{0, 0, -45}, {0, 0, 315}},   {{0, 370, 0}, {0, 10, 0}},
      {{30, 200, 100}, {30, 200, 100}}, {{89, 45, 0}, {89, 45, 0}},
  };
  for (const Row& r : rows) {
    Vector3 e = Quaternion::Euler(r.in).eulerAngles();
    SCOPED_TRACE(testing::Message() << r.in.x << "," << r.in.y << "," << r.in.z);
    expectNear(e, r.out, 2e-3f);
    EXPECT_GE(e.x, 0.0f);
    // The upper bound is strict: 360 itself must read as 0. Floats near 360 are about 0.00003
    // apart, so adding 360 to a tiny negative angle can round up to exactly 360.
    EXPECT_LT(e.x, 360.0f);
    EXPECT_GE(e.y, 0.0f);
    EXPECT_LT(e.y, 360.0f);
    EXPECT_GE(e.z, 0.0f);
    EXPECT_LT(e.z, 360.0f);
  }
  // Pitch beyond 90 reads back as the equivalent rotation.
  Quaternion q = Quaternion::Euler(120, 0, 0);
  // Compares the turns and not the angles, because a pitch of 120 can also be written as (60, 180,
  // 180).
  expectNear(Quaternion::Euler(q.eulerAngles()) * Vector3::forward(), q * Vector3::forward());
}

TEST(MathConventions, EulerAnswersKeptFromEarlierCallsAreTheFreshOnesBitForBit) {
  // Euler keeps its last answers: each call in this order must give exactly the product of the
  // three turns, whatever came before (repeats, the two kept ones in turn, a third evicting one,
  // zero against minus zero, NaN).
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The order is the test. After (0, 0, 9) and (10, 20, 30) are both kept, (-40, 5, 70) pushes one
  // out and both are asked for again. 9.000001f is the next float above 9, so a lookup that
  // allowed a tolerance would return the wrong answer.
  const Vector3 calls[] = {{0, 0, 9},   {0, 0, 9},   {10, 20, 30}, {0, 0, 9},  {10, 20, 30}, {-40, 5, 70},
                           {0, 0, 9},   {10, 20, 30}, {0, 0, 0},   {0, 0, -0.0f}, {0, -0.0f, 0}, {0, 0, 0},
                           {nan, 0, 0}, {nan, 0, 0}, {0, 0, 9},   {-0.0f, 0, 0}, {0, 0, 9.000001f}, {0, 0, 9}};
  // Bits are compared because == on floats takes zero and minus zero as equal and NaN as different
  // from itself.
  auto bits = [](const Quaternion& q) {
    return std::array<std::uint32_t, 4>{std::bit_cast<std::uint32_t>(q.x), std::bit_cast<std::uint32_t>(q.y),
                                        std::bit_cast<std::uint32_t>(q.z), std::bit_cast<std::uint32_t>(q.w)};
  };
  for (const Vector3& e : calls) {
    SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z << (std::signbit(e.x) ? " (-x)" : "")
                                    << (std::signbit(e.y) ? " (-y)" : "") << (std::signbit(e.z) ? " (-z)" : ""));
    // The rightmost factor acts first, so this is roll about forward, then pitch about right, then
    // heading about up.
    const Quaternion fresh = Quaternion::AngleAxis(e.y, Vector3::up()) * Quaternion::AngleAxis(e.x, Vector3::right()) *
                             Quaternion::AngleAxis(e.z, Vector3::forward());
    EXPECT_EQ(bits(Quaternion::Euler(e)), bits(fresh));
  }
}

TEST(MathConventions, ScalarHelpers) {
  // The range is open at -180 and closed at 180, so -180 and 540 both give 180.
  EXPECT_FLOAT_EQ(Mathf::WrapAngle180(180.0f), 180.0f);
  EXPECT_FLOAT_EQ(Mathf::WrapAngle180(181.0f), -179.0f);
  EXPECT_FLOAT_EQ(Mathf::WrapAngle180(-180.0f), 180.0f);
  EXPECT_FLOAT_EQ(Mathf::WrapAngle180(540.0f), 180.0f);
  EXPECT_FLOAT_EQ(Mathf::WrapAngle360(-0.0001f) < 360.0f, true);
  EXPECT_FLOAT_EQ(Mathf::WrapAngle360(720.0f), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 1.5f), 10.0f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, -1.0f), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 0.25f), 2.5f);
  // An empty range gives 0, where the plain formula would divide by zero.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(3, 3, 7), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(0, 10, 5), 0.5f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(0, 10, 20), 1.0f);
  // The short way across zero: +20, not -340.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20.0f);
  EXPECT_FLOAT_EQ(Mathf::Sign(0.0f), 1.0f);
}

TEST(MathConventions, VectorNormalisationAndLerp) {
  // Vectors shorter than a limit between 0.000009 and 0.00002 normalise to exactly zero, hence the
  // tolerance of 0. Just above the limit the result has full length.
  expectNear(Vector3(0.000009f, 0, 0).normalized(), Vector3::zero(), 0.0f);
  expectNear(Vector3(0.00002f, 0, 0).normalized(), Vector3(1, 0, 0));
  expectNear(Vector3(3, 0, 4).normalized(), Vector3(0.6f, 0, 0.8f));
  expectNear(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 2.0f), {10, 0, 0});
  expectNear(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, -1.0f), {0, 0, 0});
  expectNear(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
  EXPECT_NEAR(Vector3::Angle(Vector3::forward(), Vector3::right()), 90.0f, 1e-4f);
  // The sign follows the heading: a turn from forward to right about up is positive, as in
  // Euler(0, 90, 0).
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
}

TEST(MathConventions, LookRotation) {
  struct Row {
    Vector3 forward, up;
  } rows[] = {
      {{1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}, {{1, 1, 1}, {0, 1, 0}},
      {{0, 1, 0}, {0, 1, 0}},  {{0, -1, 0}, {0, 0, 1}}, {{0.3f, -0.2f, 0.9f}, {0, 1, 0}},
  };
  // The forward direction is met exactly and need not have unit length, while up is only a hint,
  // since the result's up must stay perpendicular to forward. In the row where both are +Y the
  // hint gives no direction, so only the perpendicular check applies.
  for (const Row& r : rows) {
    Quaternion q = Quaternion::LookRotation(r.forward, r.up);
    SCOPED_TRACE(testing::Message() << r.forward.x << "," << r.forward.y << "," << r.forward.z);
    expectNear(q * Vector3::forward(), r.forward.normalized());
    Vector3 up = q * Vector3::up();
    EXPECT_NEAR(Vector3::Dot(up, r.forward.normalized()), 0.0f, 1e-4f);
    // Up leans towards the requested up unless forward is parallel to it.
    if (Vector3::Cross(r.forward, r.up).sqrMagnitude() > 1e-6f) {
      EXPECT_GT(Vector3::Dot(up, r.up), 0.0f);
    }
  }
  // A zero direction gives no heading to turn to, and the answer is the identity, not NaN.
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
  expectNear(Quaternion::LookRotation({0, 0, 1}) * Vector3::up(), Vector3::up());
}

TEST(MathConventions, QuaternionAlgebra) {
  Quaternion a = Quaternion::Euler(10, 20, 30), b = Quaternion::Euler(-40, 5, 70);
  Vector3 v{0.3f, -1.2f, 2.0f};
  // The product applies its right factor first, the same order as the Euler turns.
  expectNear((a * b) * v, a * (b * v));
  expectNear(Quaternion::Inverse(a) * (a * v), v);
  expectNear(Quaternion::FromToRotation({1, 0, 0}, {0, 0, 1}) * Vector3(1, 0, 0), {0, 0, 1});
  // For opposite vectors the cross product is zero and gives no axis, so the half turn needs one
  // chosen at right angles.
  expectNear(Quaternion::FromToRotation({1, 0, 0}, {-1, 0, 0}) * Vector3(1, 0, 0), {-1, 0, 0});
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
  // Halfway to a heading of 90 is 45 degrees, where x and z are both the square root of 0.5.
  expectNear(Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 0.5f) * Vector3::forward(),
             Vector3(std::sqrt(0.5f), 0, std::sqrt(0.5f)));
  Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, a, {2, 3, 4});
  // The unequal scales 2, 3 and 4 matter: with rotation alone, a transposed matrix would pass as
  // the inverse.
  expectNear(m.inverse().multiplyPoint3x4(m.multiplyPoint3x4(v)), v);
}
