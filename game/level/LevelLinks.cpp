#include "game/level/LevelLinks.h"

#include "game/level/GameManager.h"

namespace game::levellinks {

void showRewardedPanel() {
  if (GameManager* gm = GameManager::Instance()) gm->ShowRewardedPanel();
}
void setUiText(engine::Component&, const std::string&) {}

}  // namespace game::levellinks
