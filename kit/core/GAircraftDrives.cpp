// Pipeline stage: engines, propellers and rotors. Filled in by the stage's own work; until then it does nothing.
#include "kit/core/GAircraft.h"

namespace kit {

void GAircraft::StartDrives() {}

void GAircraft::ProcessDrives() {}

void GAircraft::SetDrives(float) {}

}  // namespace kit
