// Pipeline stage: moving parts, the filtered speed and the gauges.
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "kit/aero/GWindBasic.h"
#include "kit/core/GAircraft.h"

namespace kit {

using engine::Vector3;
using Source = GPivotTypes::TAxisSource;

// Works out the gauge readings and the filtered speed from the aircraft's motion, then passes them
// with the control outputs to the pivots. StartPivots seeds the vario, rpm and g history that
// ProcessPivots takes differences against, so it has to run before the first step. Component
// pivots and labeled descriptors share the same sanitize and ProcessPivot calls. A gauge whose
// switch is off keeps its last output, and pivots still read that.
void GAircraft::describePivots(engine::ClassBuilder<GAircraft>& c) {
  c.field("gaugesAltimeterGenerate", &GAircraft::gaugesAltimeterGenerate);
  c.field("gaugesVarioGenerate", &GAircraft::gaugesVarioGenerate);
  c.field("gaugesRpmGenerate", &GAircraft::gaugesRpmGenerate);
  c.field("gaugesAirspeedGenerate", &GAircraft::gaugesAirspeedGenerate);
  c.field("gaugesHeadingGenerate", &GAircraft::gaugesHeadingGenerate);
  c.field("gaugesGsGenerate", &GAircraft::gaugesGsGenerate);
  c.field("gaugesShaft_output", &GAircraft::gaugesShaft_output);
}

void GAircraft::StartPivots() {
  const Vector3 p = transform().position();
  // Seeded with the same y + height that ProcessPivots measures, so the first vario reading is one
  // step's climb and not a jump from zero.
  gaugesVario_lastValue = p.y + height;
  gaugesRpm_lastValue = gaugesShaft_output;
  gaugesGs_lastValue = Vector3::zero();
  // Each message from sanitize is logged under the node's name, and also noted on the trace when
  // one is set.
  auto check = [this](GPivotFields& f, engine::Node& n) {
    GPivot::sanitize(f, [&](const std::string& what) {
      const std::string line = "pivot " + n.name() + ": " + what;
      log(line);
      if (assemblyTrace) assemblyTrace->note(&n, line);
    });
  };
  for (int i = 0; i < surfacepivots_count; ++i)
    if (GPivot* g = surfacepivots[static_cast<std::size_t>(i)].get()) check(*g, g->node());
  for (int i = 0; i < labeled_surfacepivots_count; ++i) {
    LabeledSurfacePivotDesc& d = labeled_surfacepivots[static_cast<std::size_t>(i)];
    if (engine::Node* n = d.gameObject.get()) check(d, *n);
  }
}

void GAircraft::ProcessPivots() {
  const float dt = engine::Time::fixedDeltaTime();
  const float s = globalSimulationScale;
  const engine::Transform& t = transform();
  const Vector3 position = t.position();
  const float y = position.y + height;

  if (gaugesAltimeterGenerate) gaugesAltimeter_output = y / s;
  // Climbing from 100 to 100.5 in a 0.02 s step at scale 1 reads 25.
  if (gaugesVarioGenerate) gaugesVario_output = (y - gaugesVario_lastValue) / dt / s;
  // Stored even with the gauge off, so switching it on later compares with the step before and not
  // with an old height.
  gaugesVario_lastValue = y;
  // A shaft gain of 36 in 0.02 s gives 36 / 360 / 0.02 * 60 * 0.25 = 75.
  if (gaugesRpmGenerate) gaugesRpm_output = (gaugesShaft_output - gaugesRpm_lastValue) / 360.0f / dt * 60.0f * 0.25f;
  gaugesRpm_lastValue = gaugesShaft_output;
  // Exponential filter: with speed 50, speed_filter 0.1 and 1.2 units moved in 0.02 s (60 per
  // second), the result is 51.
  speed = speed * (1.0f - speed_filter) + speed_filter * (position - speed_lastPosition).magnitude() / dt;
  // A NaN or infinity, as from a zero time step, would otherwise stay in the filter on later
  // steps.
  if (!std::isfinite(speed)) speed = 0.0f;
  speed_lastPosition = position;
  if (gaugesAirspeedGenerate) {
    neg_windspeed = -stepWind(position) - stepVibration();
    gaugesAirspeed_output = (rigidbodyVelocity.magnitude() + neg_windspeed.magnitude()) / s;
  }
  // The heading and the g gauges turn three axes by one rotation: the node's is worked out once.
  const engine::Quaternion q = gaugesHeadingGenerate || gaugesGsGenerate ? t.rotation() : engine::Quaternion{};
  if (gaugesHeadingGenerate) {
    const Vector3 f = q * Vector3::forward();
    // Straight up or down there is no heading; it reads 0.
    gaugesHeading_output = f.x == 0.0f && f.z == 0.0f ? 0.0f : std::atan(f.x / f.z) * engine::Mathf::kRad2Deg;
  }
  if (gaugesGsGenerate) {
    // The velocity gained since the last step, split below along the node's own up and right axes.
    const Vector3 d = rigidbodyVelocity - gaugesGs_lastValue;
    gaugesGs_output = Vector3::Dot(d, q * Vector3::up()) / s;
    gaugesHGs_output = Vector3::Dot(d, q * Vector3::right()) / s;
  }
  gaugesGs_lastValue = rigidbodyVelocity;

  // Filled after the gauges, so pivots follow this step's readings.
  PivotSources src;
  src[Source::elevator] = inputElevator_output;
  src[Source::ailerons] = inputAilerons_output;
  src[Source::rudder] = inputRudder_output;
  src[Source::gearsdown] = inputGears_output;
  src[Source::flapsdown] = inputFlaps_output;
  src[Source::brakes] = inputBrakes_output;
  src[Source::engine] = gaugesShaft_output;
  src[Source::throttle] = inputThrottle_output;
  src[Source::altimeter] = gaugesAltimeter_output;
  src[Source::vario] = gaugesVario_output;
  src[Source::rpm] = gaugesRpm_output;
  src[Source::velocity] = gaugesAirspeed_output;
  src[Source::heading] = gaugesHeading_output;
  src[Source::gs] = gaugesGs_output;
  for (int i = 0; i < surfacepivots_count; ++i)
    if (GPivot* g = surfacepivots[static_cast<std::size_t>(i)].get()) GPivot::ProcessPivot(*g, g->node(), src);
  for (int i = 0; i < labeled_surfacepivots_count; ++i) {
    LabeledSurfacePivotDesc& d = labeled_surfacepivots[static_cast<std::size_t>(i)];
    if (engine::Node* n = d.gameObject.get()) GPivot::ProcessPivot(d, *n, src);
  }
}

}  // namespace kit
