// Pipeline stage: smoke trails. Filled in by the stage's own work; until then it does nothing.
#include "kit/core/GAircraft.h"

namespace kit {

void GAircraft::StartTrails() {}

void GAircraft::ProcessTrails() {}

}  // namespace kit
