#include "game/level/LevelLinks.h"

namespace game::levellinks {

int currentLevel() { return 0; }
void showRewardedPanel() {}
void setUiText(engine::Component&, const std::string&) {}

}  // namespace game::levellinks
