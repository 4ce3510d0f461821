/*
 * Looks for an assembled aircraft each physics step and places it once, after which the launched
 * flag ends every later step at once.
 */
#include "kit/aux/GSLaunchAux.h"

#include "kit/aux/AuxMath.h"
#include "kit/core/GAircraft.h"

namespace kit {

void GSLaunchAux::describe(engine::ClassBuilder<GSLaunchAux>& c) {
  c.field("speed", &GSLaunchAux::speed).within(-1e4, 1e4);
  c.field("throttle", &GSLaunchAux::throttle).within(0.0, 1.0);
}

void GSLaunchAux::FixedUpdate() {
  if (launched) return;
  GAircraft* a = node().getComponentInChildren<GAircraft>();
  // Returning with launched still false makes the next step try again, so assembly may take
  // several steps.
  if (!a || !a->assembled()) return;
  launched = true;
  aux::keepNumber(speed, -1e4f, 1e4f, 30.0f, "GSLaunchAux", "speed");
  aux::keepNumber(throttle, 0.0f, 1.0f, 0.0f, "GSLaunchAux", "throttle");
  a->placeAt(transform().position(), transform().eulerAngles(), true, speed, throttle > 0.0f, throttle);
}

ENGINE_REGISTER_COMPONENT(GSLaunchAux)

}  // namespace kit
