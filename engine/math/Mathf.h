#pragma once
// Scalar helpers with the engine's conventions (degrees, clamped lerps).
#include <cmath>
#include <cstdint>

namespace engine {

struct Mathf {
  static constexpr float kPi = 3.14159265358979323846f;
  static constexpr float kDeg2Rad = kPi / 180.0f;
  static constexpr float kRad2Deg = 180.0f / kPi;
  static constexpr float kEpsilon = 1.17549435e-38f;

  static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
  /// Factor clamped to [0, 1].
  static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  /// An empty range gives 0; the result is clamped to [0, 1].
  static float InverseLerp(float a, float b, float v);
  /// Wraps to (-180, 180] by full turns.
  static float WrapAngle180(float degrees);
  /// Wraps to [0, 360).
  static float WrapAngle360(float degrees);
  /// The shortest signed difference from `current` to `target`, in (-180, 180].
  static float DeltaAngle(float current, float target);
  static float LerpAngle(float a, float b, float t);
  static float Repeat(float t, float length);
  static float PingPong(float t, float length);
  static float MoveTowards(float current, float target, float maxDelta);
  static float MoveTowardsAngle(float current, float target, float maxDelta);
  static float SmoothStep(float from, float to, float t);
  /// Critically damped spring towards `target`; `velocity` is carried between calls.
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                          float maxSpeed = INFINITY);
  /// 1 for zero and positive values, as the game expects.
  static float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
  static bool Approximately(float a, float b);
  static bool IsFinite(float v) { return std::isfinite(v); }
};

}  // namespace engine
