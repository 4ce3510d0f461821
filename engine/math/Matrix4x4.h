#pragma once
// Row-major 4x4 matrix acting on column vectors: p' = M * p.
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Matrix4x4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static Matrix4x4 identity() { return {}; }
  static Matrix4x4 Translate(const Vector3& t);
  static Matrix4x4 Rotate(const Quaternion& q);
  static Matrix4x4 Scale(const Vector3& s);
  static Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
  /// Left-handed view-to-clip projection (OpenGL depth -1..1), field of view in degrees.
  static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);

  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector3 multiplyPoint(const Vector3& p) const;   ///< with the perspective divide
  Vector3 multiplyPoint3x4(const Vector3& p) const;
  Vector3 multiplyVector(const Vector3& v) const;
  Matrix4x4 transpose() const;
  /// General inverse; identity when singular.
  Matrix4x4 inverse() const;
  Vector3 getColumn3(int c) const { return {m[0][c], m[1][c], m[2][c]}; }
};

}  // namespace engine
