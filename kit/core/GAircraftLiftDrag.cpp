// Pipeline stage: lift and drag of the surfaces, with wind and vibration. Filled in by the stage's own work; until then it does nothing.
#include "kit/core/GAircraft.h"

namespace kit {

void GAircraft::StartLiftnDrag() {}

void GAircraft::ProcessLiftnDrag() {}

void GAircraft::ProcessLiftnDrag_in_update() {}

}  // namespace kit
