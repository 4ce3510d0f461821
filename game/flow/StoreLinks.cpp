#include "game/flow/StoreLinks.h"

#include <string>

#include "engine/log/Log.h"

namespace game {

void StoreLinks::open(std::string_view address) { engine::Log::info("open " + std::string(address)); }

}  // namespace game
