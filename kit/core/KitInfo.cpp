#include "kit/core/KitInfo.h"
namespace kit { const char* kitName() { return "Airborne aircraft kit"; } }
