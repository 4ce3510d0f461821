#pragma once
// The start menu: play, the sound toggle, the store and policy links, the settings and the exit
// confirmation. The back key (Escape) steps between the menu and the exit confirmation and closes
// the settings; quitting always needs the confirmation's yes.
#include <string>

#include "engine/scene/Component.h"

namespace game {

class MainmenuScript : public engine::Component {
  ENGINE_COMPONENT(MainmenuScript)

 public:
  engine::Ref<engine::Node> MenuPanel;
  engine::Ref<engine::Node> Exitpanel;
  engine::Ref<engine::Node> Loadingpanel;
  engine::Ref<engine::Node> soundOffButton;
  engine::Ref<engine::Node> soundOnButton;
  /// The settings screen (a SettingsMenu), opened over the menu.
  engine::Ref<engine::Node> SettingsPanel;
  std::string Game1Link = "https://play.google.com/store/apps/details?id=com.airborne.game1";
  std::string Game2Link = "https://play.google.com/store/apps/details?id=com.airborne.game2";
  std::string Game3Link = "https://play.google.com/store/apps/details?id=com.airborne.game3";
  std::string Game4Link = "https://play.google.com/store/apps/details?id=com.airborne.game4";

  static void describe(engine::ClassBuilder<MainmenuScript>& c);

  void Start() override;
  void Update() override;

  void play();
  void PlayScene();
  void rate();
  void more();
  void PrivacyPolicy();
  void Game1();
  void Game2();
  void Game3();
  void Game4();
  void SoundOff();
  void SoundOn();
  void quit();
  void home();
  void yes_btn();
  void no_btn();
  void settings();

  /// The panel the player sees: "menu", "exit", "loading", "settings".
  std::string openPanel() const;

 private:
  bool settingsOpen_ = false;
};

}  // namespace game
