/*
 * Both functions are empty, so calling them changes nothing.
 */
#include "game/level/LevelLinks.h"

namespace game::levellinks {

void showRewardedPanel() {}
void setUiText(engine::Component&, const std::string&) {}

}  // namespace game::levellinks
