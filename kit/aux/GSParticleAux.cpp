/*
 * Start finds the aircraft, and each Update writes its throttle output to the emitter on this node
 * as a whole-number rate.
 */
#include "kit/aux/GSParticleAux.h"

#include <algorithm>
#include <cmath>

#include "engine/render/ParticleEmitter.h"
#include "kit/core/GAircraft.h"

namespace kit {

void GSParticleAux::describe(engine::ClassBuilder<GSParticleAux>&) {}

void GSParticleAux::Start() { gAircraft.reset(GAircraft::findGAircraft(&node(), 29)); }

void GSParticleAux::Update() {
  const auto* a = dynamic_cast<const GAircraft*>(gAircraft.get());
  if (!a) return;
  if (auto* p = getComponent<engine::ParticleEmitter>()) {
    // A NaN would pass through clamp and reach the rate, so non-finite throttle counts as zero.
    const float t = std::isfinite(a->inputThrottle_output) ? a->inputThrottle_output : 0.0f;
    p->rate = std::floor(std::clamp(t, 0.0f, 100.0f) * 100.0f);
  }
}

ENGINE_REGISTER_COMPONENT(GSParticleAux)

}  // namespace kit
