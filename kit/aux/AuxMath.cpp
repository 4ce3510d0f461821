/*
 * Helpers shared by the accessory components: one angle function, and two range checks that repair
 * the caller's value in place, so a caller may ignore the returned flag and carry on.
 */
#include "kit/aux/AuxMath.h"

#include <algorithm>
#include <string>

#include "engine/log/Log.h"

namespace kit::aux {

using engine::Vector3;

float signedAngle(const Vector3& p, const Vector3& q, const Vector3& w) {
  const Vector3 c = Vector3::Cross(p, q);
  // Rounding can push the cross product of two unit vectors slightly past 1, where asin gives NaN,
  // hence the clamp. Angles beyond 90 degrees fold back: 120 reads as 60.
  const float a = std::asin(std::clamp(c.magnitude(), 0.0f, 1.0f)) * 180.0f / 3.14159265358979f;
  return Vector3::Dot(c, w) > 0.0f ? a : -a;
}

bool keepNumber(float& value, float lo, float hi, float fallback, std::string_view cls, std::string_view field) {
  if (std::isfinite(value) && value >= lo && value <= hi) return true;
  engine::Log::warning(std::string(cls) + ": " + std::string(field) + " " + std::to_string(value) +
                       " is refused (not a number in " + std::to_string(lo) + " … " + std::to_string(hi) +
                       "); using " + std::to_string(fallback));
  value = fallback;
  return false;
}

bool keepVector(Vector3& value, float limit, std::string_view cls, std::string_view field) {
  // The limit holds per axis, not for the length; one bad component discards all three.
  const bool ok = value.isFinite() && std::fabs(value.x) <= limit && std::fabs(value.y) <= limit &&
                  std::fabs(value.z) <= limit;
  if (ok) return true;
  engine::Log::warning(std::string(cls) + ": " + std::string(field) + " is refused (not finite or beyond " +
                       std::to_string(limit) + "); using zero");
  value = Vector3::zero();
  return false;
}

}  // namespace kit::aux
