/*
 * Stateless scalar helpers. WrapAngle360 does the angle wrapping; WrapAngle180 shifts its result,
 * and DeltaAngle uses that to find the shortest turn that LerpAngle and MoveTowardsAngle follow.
 */
#include "engine/math/Mathf.h"

#include <algorithm>

namespace engine {

float Mathf::InverseLerp(float a, float b, float v) {
  if (a == b) return 0.0f;
  return Clamp01((v - a) / (b - a));
}

float Mathf::Repeat(float t, float length) {
  if (length == 0.0f) return 0.0f;
  // floor wraps negatives upward: t = -1 with length 3 gives -1 + 3 = 2.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  // With t = 5 and length 3, Repeat over 6 leaves 5, and 3 - |5 - 3| gives 1 on the way back.
  return length - std::fabs(t - length);
}

float Mathf::WrapAngle360(float degrees) {
  // fmod keeps the sign of degrees, so -90 stays -90 here and becomes 270 below.
  float r = std::fmod(degrees, 360.0f);
  if (r < 0.0f) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;  // fmod of a tiny negative can round up to 360
  return r;
}

float Mathf::WrapAngle180(float degrees) {
  float r = WrapAngle360(degrees);
  return r > 180.0f ? r - 360.0f : r;
}

float Mathf::DeltaAngle(float current, float target) { return WrapAngle180(target - current); }

// The result is not wrapped: halfway from 350 to 10 is 360.
float Mathf::LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float Mathf::MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
  float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  // Approximates exp(-x), the spring's decay over this step.
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTarget = target;
  float maxChange = maxSpeed * smoothTime;
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // Tests for passing the caller's target from either side; the speed limit may have moved target
  // itself, hence originalTarget.
  if ((originalTarget - current > 0.0f) == (out > originalTarget)) {
    out = originalTarget;
    velocity = deltaTime > 0.0f ? (out - originalTarget) / deltaTime : 0.0f;
  }
  return out;
}

bool Mathf::Approximately(float a, float b) {
  // The floor of 8 * kEpsilon lets two zeros compare equal under the strict <.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kEpsilon * 8.0f);
}

}  // namespace engine
