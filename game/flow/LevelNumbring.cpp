/*
 * Shows the caption of MainMenu::CurrentLevel for four seconds after Start, and hides the next
 * button for as long as isLastLevel holds. CurrentLevel counts from 0, so level 0 without a
 * caption is shown as "Level 1".
 */
#include "game/flow/LevelNumbring.h"

#include "engine/gui/CanvasUI.h"
#include "engine/log/Log.h"
#include "game/flow/MainMenu.h"
#include "game/level/GameManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LevelNumbring)

void LevelNumbring::describe(engine::ClassBuilder<LevelNumbring>& c) {
  c.field("CurLevelDesc", &LevelNumbring::CurLevelDesc);
  c.field("curlvlText", &LevelNumbring::curlvlText);
  c.field("NextBTN", &LevelNumbring::NextBTN);
  c.method("ResetTxt", &LevelNumbring::ResetTxt);
}

bool LevelNumbring::isLastLevel() {
  if (MainMenu::CurrentLevel >= MainMenu::kLevelButtons - 1) return true;
  GameManager* gm = GameManager::Instance();
  // Without a GameManager only the button count above decides. In a scene with five levels,
  // CurrentLevel 4 is the last, since 4 + 1 reaches the size.
  return gm && MainMenu::CurrentLevel + 1 >= static_cast<int>(gm->Level.size());
}

void LevelNumbring::Start() {
  const int level = MainMenu::CurrentLevel;
  std::string caption = "Level " + std::to_string(level + 1);
  if (level >= 0 && level < static_cast<int>(CurLevelDesc.size())) {
    caption = CurLevelDesc[static_cast<std::size_t>(level)];
  } else {
    engine::Log::warning("LevelNumbring: no caption for level " + std::to_string(level) + "; showing its number");
  }
  if (curlvlText) curlvlText->text = caption;
  invoke("ResetTxt", 4.0f);
}

void LevelNumbring::Update() {
  // Checked in each frame, so a button switched on later goes off again; this code never switches
  // it on.
  if (NextBTN && isLastLevel()) NextBTN->setActive(false);
}

void LevelNumbring::ResetTxt() {
  if (curlvlText) curlvlText->text.clear();
}

}  // namespace game
