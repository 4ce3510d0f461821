#include "engine/render/Light.h"

namespace engine {

void Light::describe(ClassBuilder<Light>& c) {
  c.field("color", &Light::color);
  c.field("intensity", &Light::intensity);
}

void RenderSettings::describe(ClassBuilder<RenderSettings>& c) {
  c.field("ambientLight", &RenderSettings::ambientLight);
  c.field("fog", &RenderSettings::fog);
  c.field("fogColor", &RenderSettings::fogColor);
  c.field("fogStartDistance", &RenderSettings::fogStartDistance);
  c.field("fogEndDistance", &RenderSettings::fogEndDistance);
  c.field("sky", &RenderSettings::sky);
  c.field("skyTopColor", &RenderSettings::skyTopColor);
  c.field("skyHorizonColor", &RenderSettings::skyHorizonColor);
  c.field("sunSize", &RenderSettings::sunSize);
  c.field("shadows", &RenderSettings::shadows);
  c.field("shadowDistance", &RenderSettings::shadowDistance);
}

ENGINE_REGISTER_COMPONENT(Light)
ENGINE_REGISTER_COMPONENT(RenderSettings)

}  // namespace engine
