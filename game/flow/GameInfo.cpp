#include "game/flow/GameInfo.h"
namespace game { const char* gameName() { return "Airborne"; } }
