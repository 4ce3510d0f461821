// Pipeline stage: moving parts, speed and gauges. Filled in by the stage's own work; until then it does nothing.
#include "kit/core/GAircraft.h"

namespace kit {

void GAircraft::StartPivots() {}

void GAircraft::ProcessPivots() {}

}  // namespace kit
