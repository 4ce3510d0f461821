/*
 * Builds, combines and blends rotations and converts them to and from angles, axes and matrices.
 * Euler is a product of three AngleAxis turns; LookRotation goes through a rotation matrix, as
 * eulerAngles does on the way back. The blends take the shorter way round, since q and -q are the
 * same rotation. Degenerate input such as a zero axis gives identity instead of NaN. The one
 * stored state is Euler's small per-thread cache.
 */
#include "engine/math/Quaternion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/math/Mathf.h"
#include "engine/math/Matrix4x4.h"

namespace engine {

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
  Vector3 n = axis.normalized();
  if (n.sqrMagnitude() == 0.0f) return identity();
  // A unit quaternion holds half the angle: 90 degrees about up gives (0, 0.707, 0, 0.707).
  float h = degrees * Mathf::kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  // Spinning parts turn by the same angles every frame, so the last two answers are kept (the
  // one used less recently is replaced), keyed by the angles' bits: -0 and 0 stay apart.
  struct Kept {
    std::array<std::uint32_t, 3> angles{};
    Quaternion q;
    bool valid = false;
  };
  // Each thread has its own pair, so no lock is needed.
  thread_local Kept kept[2];
  thread_local int recent = 0;
  const std::array<std::uint32_t, 3> angles{std::bit_cast<std::uint32_t>(xDeg), std::bit_cast<std::uint32_t>(yDeg),
                                            std::bit_cast<std::uint32_t>(zDeg)};
  for (int k : {recent, recent ^ 1})
    if (kept[k].valid && kept[k].angles == angles) {
      recent = k;
      return kept[k].q;
    }
  const Quaternion q =
      AngleAxis(yDeg, Vector3::up()) * AngleAxis(xDeg, Vector3::right()) * AngleAxis(zDeg, Vector3::forward());
  // The other slot is the older one: after A, B, A, a new C replaces B.
  recent ^= 1;
  kept[recent] = {angles, q, true};
  return q;
}

// The right operand acts first: (a * b) * v equals a * (b * v).
Quaternion Quaternion::operator*(const Quaternion& o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
          w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
  float n = Dot(q, q);
  if (n <= 0.0f) return identity();
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::normalized() const {
  float n = std::sqrt(Dot(*this, *this));
  if (n < Mathf::kEpsilon) return identity();
  return {x / n, y / n, z / n, w / n};
}

bool Quaternion::isFinite() const {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w);
}

Vector3 Quaternion::eulerAngles() const {
  Matrix4x4 m = Matrix4x4::Rotate(normalized());
  // R = Ry * Rx * Rz: m12 = -sin(x), m02/m22 give y, m10/m11 give z.
  float sx = Mathf::Clamp(-m.m[1][2], -1.0f, 1.0f);
  float ex = std::asin(sx);
  float ey, ez;
  // At x = 90 only y - z can be told from the matrix, so Euler(90, 30, 10) reads back as (90, 20,
  // 0).
  if (std::fabs(sx) < 0.99999f) {
    ey = std::atan2(m.m[0][2], m.m[2][2]);
    ez = std::atan2(m.m[1][0], m.m[1][1]);
  } else {
    // Gimbal lock: roll folds into heading.
    ey = std::atan2(-m.m[2][0], m.m[0][0]);
    ez = 0.0f;
  }
  return {Mathf::WrapAngle360(ex * Mathf::kRad2Deg), Mathf::WrapAngle360(ey * Mathf::kRad2Deg),
          Mathf::WrapAngle360(ez * Mathf::kRad2Deg)};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
  Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.0f) return identity();
  Vector3 r = Vector3::Cross(up, f).normalized();
  if (r.sqrMagnitude() == 0.0f) {
    // Forward parallel to up: any right vector perpendicular to forward will do.
    r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::up() : Vector3::right(), f).normalized();
    // For forward (0, 1, 0) this gives right (1, 0, 0), and u below becomes (0, 0, -1).
    if (std::fabs(f.y) >= 0.9f) r = Vector3::Cross(Vector3::forward(), f).normalized() * -1.0f;
    if (r.sqrMagnitude() == 0.0f) r = Vector3::right();
  }
  Vector3 u = Vector3::Cross(f, r);
  // Columns r, u, f form the rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch divides by a value taken from a square root; choosing by trace and largest
  // diagonal keeps that divisor away from 0. A half turn about y has trace -1, takes the m11
  // branch and gets s = 4 and y = 1.
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
  Vector3 a = from.normalized(), b = to.normalized();
  if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
  float d = Vector3::Dot(a, b);
  if (d > 0.999999f) return identity();
  if (d < -0.999999f) {
    // Opposite vectors have a zero cross product, so a perpendicular axis is chosen; right fails
    // when a lies along it, and up takes over.
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // Adding 1 to the cosine halves the angle after normalising: right to up gives (0, 0, 1, 1), a
  // 90 degree turn about z.
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& bIn, float t) {
  t = Mathf::Clamp01(t);
  Quaternion b = bIn;
  float d = Dot(a, b);
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // sin(th) nears 0 here, and the weights below would divide by it.
  if (d > 0.9995f) return Lerp(a, b, t);
  float th = std::acos(Mathf::Clamp(d, -1.0f, 1.0f));
  float s = std::sin(th);
  float wa = std::sin((1.0f - t) * th) / s, wb = std::sin(t * th) / s;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& bIn, float t) {
  t = Mathf::Clamp01(t);
  Quaternion b = Dot(a, bIn) < 0.0f ? Quaternion{-bIn.x, -bIn.y, -bIn.z, -bIn.w} : bIn;
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .normalized();
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
  // Angles under about 0.16 degrees count as 0, so RotateTowards lands exactly on its target.
  return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * Mathf::kRad2Deg;
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

void Quaternion::toAngleAxis(float& degrees, Vector3& axis) const {
  Quaternion q = normalized();
  // A non-negative w keeps the angle within 0 to 180: 240 degrees about an axis comes back as 120
  // about its opposite.
  if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
  degrees = 2.0f * std::acos(Mathf::Clamp(q.w, -1.0f, 1.0f)) * Mathf::kRad2Deg;
  float s = std::sqrt(std::max(0.0f, 1.0f - q.w * q.w));
  // With almost no rotation the axis is undefined, so right is reported.
  axis = s < 1e-6f ? Vector3::right() : Vector3{q.x / s, q.y / s, q.z / s};
}

}  // namespace engine
