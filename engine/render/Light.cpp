/*
 * Registers the light and scene settings and does the fog arithmetic. fogFactor() turns a distance
 * into a share of fog colour, and fogCutoffDistance() solves the same curves the other way for the
 * distance where fog is nearly complete, so a change to one curve must be made in both.
 */
#include "engine/render/Light.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

void Light::describe(ClassBuilder<Light>& c) {
  c.field("color", &Light::color);
  c.field("intensity", &Light::intensity);
}

void RenderSettings::describe(ClassBuilder<RenderSettings>& c) {
  c.field("ambientLight", &RenderSettings::ambientLight);
  c.field("fog", &RenderSettings::fog);
  c.field("fogColor", &RenderSettings::fogColor);
  c.field("fogMode", &RenderSettings::fogMode, {{"Linear", 1}, {"Exponential", 2}, {"ExponentialSquared", 3}});
  c.field("fogDensity", &RenderSettings::fogDensity);
  c.field("fogStartDistance", &RenderSettings::fogStartDistance);
  c.field("fogEndDistance", &RenderSettings::fogEndDistance);
  c.field("sky", &RenderSettings::sky);
  c.field("skyTopColor", &RenderSettings::skyTopColor);
  c.field("skyHorizonColor", &RenderSettings::skyHorizonColor);
  c.field("sunSize", &RenderSettings::sunSize);
  c.field("shadows", &RenderSettings::shadows);
  c.field("shadowDistance", &RenderSettings::shadowDistance);
}

float RenderSettings::fogFactor(float distance) const {
  // An infinite distance also counts as clear.
  if (!fog || !std::isfinite(distance)) return 0.0f;
  distance = std::max(0.0f, distance);
  switch (fogMode) {
    case FogMode::Exponential:
      // Density 0.01 at 100 m gives 1 - e^-1, about 0.63. A negative density acts as 0, which is
      // clear.
      return std::isfinite(fogDensity) ? 1.0f - std::exp(-std::max(0.0f, fogDensity) * distance) : 0.0f;
    case FogMode::ExponentialSquared: {
      if (!std::isfinite(fogDensity)) return 0.0f;
      const float k = std::max(0.0f, fogDensity) * distance;
      return 1.0f - std::exp(-k * k);
    }
    case FogMode::Linear:
    default:
      // Requiring end beyond start keeps the divisor below above zero.
      if (!std::isfinite(fogStartDistance) || !std::isfinite(fogEndDistance) || fogEndDistance <= fogStartDistance)
        return 0.0f;
      // With start 100 and end 900, 500 m gives 400 / 800 = 0.5.
      return std::clamp((distance - fogStartDistance) / (fogEndDistance - fogStartDistance), 0.0f, 1.0f);
  }
}

float RenderSettings::fogCutoffDistance() const {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  if (!fog) return kInf;
  // Setting e^(-density * d) to 1/500 gives d = ln 500 / density: about 621 m at density 0.01. The
  // squared kind takes the root of ln 500 first, giving about 249 m.
  const float ln500 = std::log(500.0f);
  switch (fogMode) {
    case FogMode::Exponential:
      return std::isfinite(fogDensity) && fogDensity > 0.0f ? ln500 / fogDensity : kInf;
    case FogMode::ExponentialSquared:
      return std::isfinite(fogDensity) && fogDensity > 0.0f ? std::sqrt(ln500) / fogDensity : kInf;
    case FogMode::Linear:
    default:
      // Linear fog is complete at its end distance, so no tolerance is needed. Settings that
      // fogFactor() treats as clear give infinity here.
      return std::isfinite(fogEndDistance) && std::isfinite(fogStartDistance) && fogEndDistance > fogStartDistance
                 ? fogEndDistance
                 : kInf;
  }
}

ENGINE_REGISTER_COMPONENT(Light)
ENGINE_REGISTER_COMPONENT(RenderSettings)

}  // namespace engine
