#include "game/flow/MainMenu.h"

namespace game {

int MainMenu::CurrentLevel = 0;

void MainMenu::resetStatics() { CurrentLevel = 0; }

ENGINE_REGISTER_COMPONENT(MainMenu)

}  // namespace game
