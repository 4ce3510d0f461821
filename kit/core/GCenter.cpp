/*
 * Registers the two centre marker components with the engine.
 */
#include "kit/core/GCenter.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(GCenter)
ENGINE_REGISTER_COMPONENT(GSurfaceCenter)

}  // namespace kit
