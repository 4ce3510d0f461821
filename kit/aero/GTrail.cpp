/*
 * Converts trail modes to and from text, describes the trail's fields to the engine and registers
 * both trail classes.
 */
#include "kit/aero/GTrail.h"

namespace kit {

GTrail::TTrailMode GTrail::toTTrailMode(std::string_view s) {
  // A capital letter or a stray space is enough to miss the match: "Throttle" gives standard, and
  // no error is reported.
  return s == "throttle" ? TTrailMode::throttle : TTrailMode::standard;
}

const char* GTrail::fromTTrailMode(TTrailMode m) { return m == TTrailMode::throttle ? "throttle" : "standard"; }

void GTrail::describe(engine::ClassBuilder<GTrail>& c) {
  c.field("trailEnabled", &GTrail::trailEnabled);
  c.field("surfaceId_int", &GTrail::surfaceId_int);
  // The numbers repeat the values of TTrailMode by hand and have to change with them.
  c.field("mode", &GTrail::mode, {{"standard", 0}, {"throttle", 1}});
  c.field("surfaceId", &GTrail::surfaceId);
  c.field("startWidth", &GTrail::startWidth).within(0.0, 1e4);
  c.field("endWidth", &GTrail::endWidth).within(0.0, 1e4);
  c.field("startColor", &GTrail::startColor);
  c.field("endColor", &GTrail::endColor);
  c.field("materialName", &GTrail::materialName);
  c.field("forceThreshold", &GTrail::forceThreshold).within(-1e9, 1e9);
  c.field("speedThreshold", &GTrail::speedThreshold).within(-1e9, 1e9);
  c.field("heightThreshold", &GTrail::heightThreshold).within(-1e9, 1e9);
  c.field("lineRenderer", &GTrail::lineRenderer);
}

ENGINE_REGISTER_COMPONENT(GTrail)
ENGINE_REGISTER_COMPONENT(GSurfaceTrail)

}  // namespace kit
