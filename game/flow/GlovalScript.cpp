/*
 * Defines the class-wide audio flag, true at start and after resetStatics.
 */
#include "game/flow/GlovalScript.h"

namespace game {

bool GlovalScript::soundTurnOffFlag = true;

void GlovalScript::resetStatics() { soundTurnOffFlag = true; }

ENGINE_REGISTER_COMPONENT(GlovalScript)

}  // namespace game
