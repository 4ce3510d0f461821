/*
 * Value types for 2D and 3D vectors with their arithmetic. The plain operators return new values,
 * while the compound assignments and normalize() change the object in place. Short operations are
 * defined inline, the longer ones only declared. Nothing derived is stored, so x, y and z may be
 * written directly at any time.
 */
#pragma once
// Single-precision 3-vector; left-handed (+X right, +Y up, +Z forward), metres.
#include <bit>
#include <cmath>
#include <cstdint>

namespace engine {

// Has no division or normalising; scale by 1 / magnitude() after checking that it is not 0.
struct Vector2 {
  float x = 0.0f, y = 0.0f;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vector2&) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  /// Vectors shorter than this normalise to zero.
  static constexpr float kNormalizeEpsilon = 0.00001f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  // A class can't hold constexpr static data of its own unfinished type, so the constants are
  // functions.
  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }

  constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  // s must not be 0: float division would give infinities or NaN.
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  // Exact comparison with no tolerance, so two computed vectors that differ in the last bit are
  // unequal.
  constexpr bool operator==(const Vector3&) const = default;
  // Indices other than 0 and 1 select z, so only 0 to 2 are meaningful.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  // Saves the square root; compare it with a squared limit, as ClampMagnitude does.
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  Vector3 normalized() const;
  // Becomes (0, 0, 0) when no longer than kNormalizeEpsilon, so the length is not always 1
  // afterwards.
  void normalize() { *this = normalized(); }
  bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
  /// The same floats bit for bit (unlike ==, which takes -0 for 0 and no NaN for itself): what a
  /// cache keyed by a vector compares.
  bool sameBits(const Vector3& o) const {
    return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(o.x) &&
           std::bit_cast<std::uint32_t>(y) == std::bit_cast<std::uint32_t>(o.y) &&
           std::bit_cast<std::uint32_t>(z) == std::bit_cast<std::uint32_t>(o.z);
  }

  static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
    // The order matters: right x up gives forward, and swapping the operands negates the result.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
  /// Factor clamped to [0, 1].
  static Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
  // A t outside 0 to 1 extrapolates: 1.5 goes half the distance beyond b.
  static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
  static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
  static Vector3 Project(const Vector3& v, const Vector3& onNormal);
  static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
  static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
  /// Unsigned angle in degrees, 0 when either vector is (near) zero.
  static float Angle(const Vector3& from, const Vector3& to);
  /// Angle in degrees about `axis`, positive when the rotation from `from` to `to` is clockwise
  /// looking along `axis` (left-handed).
  static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
  // Works per component, so the result may equal neither input: (1, 5, 0) and (2, 3, 0) give (1,
  // 3, 0).
  static Vector3 Min(const Vector3& a, const Vector3& b);
  static Vector3 Max(const Vector3& a, const Vector3& b);
};

// Lets the scalar stand on the left, where a member operator can't be found.
inline constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

}  // namespace engine
