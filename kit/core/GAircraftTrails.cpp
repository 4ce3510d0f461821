// Pipeline stage: smoke trails. Every trail's ring advances, drifts and is drawn by TrailRing; the
// wind is sampled once, at the aircraft, for all of them.
#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "kit/aero/GWindBasic.h"
#include "kit/core/GAircraft.h"

namespace kit {

// Steps the smoke trails: one wind drift, the displacements queued by addTrails and the blade
// washes of labeled drives go to TrailRing::step for component and labeled trails alike.
// StartTrails sizes the wash buffer by the drive count, so the drives must be listed before it
// runs. A countdown picks the steps on which the rings advance.
void GAircraft::StartTrails() {
  surfacetrails_interval_count = 0;
  addTrails_value = engine::Vector3::zero();
  trailWash.assign(static_cast<std::size_t>(labeled_surfacedrives_count), TrailWash{});
}

// Displacements add up until the next ProcessTrails. A NaN or infinity is refused because the one
// sum is handed to all the trails.
bool GAircraft::addTrails(const engine::Vector3& delta) {
  if (!delta.isFinite()) {
    engine::Log::warning("GAircraft: addTrails refused a displacement that is not a finite number");
    return false;
  }
  addTrails_value += delta;
  return true;
}

void GAircraft::ProcessTrails() {
  const int c = surfacetrails_interval_count;
  const bool advance = c <= 1;
  // With a maxcount of 3 the counter goes 0, 3, 2, 1, 3, so one step in three advances.
  surfacetrails_interval_count = advance ? surfacetrails_interval_maxcount : c - 1;

  const float dt = engine::Time::fixedDeltaTime();
  const engine::Vector3 here = transform().position();
  TrailDrift drift;
  drift.wind = stepWind(here) * dt;

  if (initializeLineRenderersHold) {
    drift.extra = addTrails_value;
    drift.forward = transform().forward();
    drift.fixedDeltaTime = dt;
    drift.simulationScale = globalSimulationScale;
    int washes = 0;
    // Drives listed after StartTrails have no slot in trailWash; the smaller count keeps writes
    // inside it.
    const int drives = std::min(labeled_surfacedrives_count, static_cast<int>(trailWash.size()));
    for (int i = 0; i < drives; ++i) {
      const LabeledSurfaceDriveDesc& d = labeled_surfacedrives[static_cast<std::size_t>(i)];
      engine::Node* n = d.gameObject.get();
      if (!d.bladeWashEnabled || !n) continue;
      // Packed from the front: only the first washCount entries belong to this step.
      trailWash[static_cast<std::size_t>(washes++)] = {n->transform().position(), d.bladeWashSpeed,
                                                       d.bladeWashRadiusTangent};
    }
    drift.wash = trailWash.data();
    drift.washCount = washes;

    const float altitude = here.y + height;
    auto emitsFor = [&](const GTrailFields& t) {
      const float output = t.mode == GTrailTypes::TTrailMode::throttle ? inputThrottle_output : inputTrails_output;
      return output > 0.1f && altitude < t.heightThreshold;
    };
    for (int i = 0; i < surfacetrails_count; ++i) {
      GTrail* t = surfacetrails[static_cast<std::size_t>(i)].get();
      if (!t) continue;
      TrailRing::step(*t, advance, t->trailEnabled && emitsFor(*t), t->node().transform().position(), drift,
                      kineticsPropwash_internal);
    }
    for (int i = 0; i < labeled_surfacetrails_count; ++i) {
      LabeledSurfaceTrailDesc& t = labeled_surfacetrails[static_cast<std::size_t>(i)];
      engine::Node* n = t.gameObject.get();
      if (!n) continue;
      TrailRing::step(t, advance, emitsFor(t), n->transform().position(), drift, kineticsPropwash_internal);
    }
  }
  // Cleared even when the block above is skipped, so displacements do not pile up meanwhile.
  addTrails_value = engine::Vector3::zero();
}

}  // namespace kit
