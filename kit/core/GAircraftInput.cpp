// Pipeline stage: the input channels. Filled in by the stage's own work; until then it does nothing.
#include "kit/core/GAircraft.h"

namespace kit {

void GAircraft::StartInput() {}

void GAircraft::ProcessInput() {}

}  // namespace kit
