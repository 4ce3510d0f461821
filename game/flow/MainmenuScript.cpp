/*
 * Runs the start menu as a set of panels switched on and off through null-tolerant helpers. Start
 * puts the panels into a known state, then the button handlers and the Escape handling in Update
 * move between them. No separate state variable names the current panel: the nodes' active flags
 * are the state, and openPanel reads it back from them. The one remembered flag, settingsOpen_,
 * lets Update notice that the settings have closed. Play leaves through a delayed scene load, and
 * the store buttons go through StoreLinks.
 */
#include "game/flow/MainmenuScript.h"

#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/Analytics.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Engine.h"
#include "game/flow/PrefKeys.h"
#include "game/flow/Settings.h"
#include "game/flow/SettingsMenu.h"
#include "game/flow/StoreLinks.h"
#include "game/services/AdManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(MainmenuScript)

namespace {
// An unset reference is skipped, so a scene that leaves out a panel or a button still runs the
// rest of the menu.
void setActive(const engine::Ref<engine::Node>& n, bool on) {
  if (n) n->setActive(on);
}
// Asks for the state in the hierarchy, so a panel under an inactive parent counts as hidden even
// if its own flag is on. An unset reference counts as hidden too.
bool shown(const engine::Ref<engine::Node>& n) { return n && n->activeInHierarchy(); }
void showRectangle() {
  if (AdManager* ads = AdManager::Instance()) ads->ShowTamarinBannerRectangle();
}
}  // namespace

// The strings are the names by which scene data and named calls reach these members. "PlayScene"
// must stay in step with the text passed to invoke in play().
void MainmenuScript::describe(engine::ClassBuilder<MainmenuScript>& c) {
  c.field("MenuPanel", &MainmenuScript::MenuPanel);
  c.field("Exitpanel", &MainmenuScript::Exitpanel);
  c.field("Loadingpanel", &MainmenuScript::Loadingpanel);
  c.field("soundOffButton", &MainmenuScript::soundOffButton);
  c.field("soundOnButton", &MainmenuScript::soundOnButton);
  c.field("SettingsPanel", &MainmenuScript::SettingsPanel);
  c.field("Game1Link", &MainmenuScript::Game1Link);
  c.field("Game2Link", &MainmenuScript::Game2Link);
  c.field("Game3Link", &MainmenuScript::Game3Link);
  c.field("Game4Link", &MainmenuScript::Game4Link);
  c.method("play", &MainmenuScript::play);
  c.method("PlayScene", &MainmenuScript::PlayScene);
  c.method("rate", &MainmenuScript::rate);
  c.method("more", &MainmenuScript::more);
  c.method("PrivacyPolicy", &MainmenuScript::PrivacyPolicy);
  c.method("Game1", &MainmenuScript::Game1);
  c.method("Game2", &MainmenuScript::Game2);
  c.method("Game3", &MainmenuScript::Game3);
  c.method("Game4", &MainmenuScript::Game4);
  c.method("SoundOff", &MainmenuScript::SoundOff);
  c.method("SoundOn", &MainmenuScript::SoundOn);
  c.method("quit", &MainmenuScript::quit);
  c.method("home", &MainmenuScript::home);
  c.method("yes_btn", &MainmenuScript::yes_btn);
  c.method("no_btn", &MainmenuScript::no_btn);
  c.method("settings", &MainmenuScript::settings);
}

// Sets each panel explicitly, so the menu comes up the same way whatever active flags the scene
// was saved with.
void MainmenuScript::Start() {
  Settings::current();  // the player's mix and analytics choice, from the first menu on
  // Non-zero means muted, the value SoundOn writes. An absent key reads 0, so a first run shows
  // the sound as on.
  const bool off = engine::Prefs::getInt(PrefKeys::kSound) != 0;
  setActive(soundOffButton, off);
  setActive(soundOnButton, !off);
  setActive(Exitpanel, false);
  setActive(Loadingpanel, false);
  setActive(SettingsPanel, false);
  setActive(MenuPanel, true);
  if (AdManager* ads = AdManager::Instance()) {
    ads->ShowTamarinBannerRectangle();  // ad placement: start menu, rectangle banner
    ads->ShowBanner();                  // ad placement: start menu, banner
  }
  engine::Analytics::customEvent("Start Game");
}

void MainmenuScript::Update() {
  // Sampled before the Escape handling below. When Escape closes the settings in one frame,
  // settingsOpen_ is still true in the next, the panel reads hidden, and the banner returns then.
  // Comparing frames also catches a close made by other code.
  const bool settingsOpen = shown(SettingsPanel);
  if (settingsOpen_ && !settingsOpen) showRectangle();  // ad placement: start menu, rectangle banner
  settingsOpen_ = settingsOpen;
  if (!engine::Input::getKeyDown(engine::KeyCode::Escape)) return;
  // The else-if chain limits one key press to one step. With separate ifs, the press that opens
  // the exit panel would find it shown and close it again at once.
  if (shown(SettingsPanel)) {
    setActive(SettingsPanel, false);
    setActive(MenuPanel, true);
  } else if (shown(MenuPanel)) {
    setActive(MenuPanel, false);
    setActive(Exitpanel, true);
    showRectangle();  // ad placement: exit confirmation, rectangle banner
  } else if (shown(Exitpanel)) {
    setActive(Exitpanel, false);
    setActive(MenuPanel, true);
  }
}

// The menu panel stays active under the loading panel for the 8 seconds until PlayScene runs,
// which is why openPanel tests for loading first.
void MainmenuScript::play() {
  setActive(Loadingpanel, true);
  invoke("PlayScene", 8.0f);
}

void MainmenuScript::PlayScene() { engine::Engine::current().scenes().loadScene("SelectEnvironment"); }

void MainmenuScript::rate() { StoreLinks::open(StoreLinks::appPage()); }
void MainmenuScript::more() { StoreLinks::open(StoreLinks::makerPage()); }
void MainmenuScript::PrivacyPolicy() { StoreLinks::open(StoreLinks::privacyPolicy()); }
void MainmenuScript::Game1() { StoreLinks::open(Game1Link); }
void MainmenuScript::Game2() { StoreLinks::open(Game2Link); }
void MainmenuScript::Game3() { StoreLinks::open(Game3Link); }
void MainmenuScript::Game4() { StoreLinks::open(Game4Link); }

// Pressing the button shown while sound is on mutes the game: it stores 1, swaps to the other
// button and sets the global volume to 0. SoundOff is the reverse, storing 0 and restoring full
// volume.
void MainmenuScript::SoundOn() {
  engine::Prefs::setInt(PrefKeys::kSound, 1);
  setActive(soundOffButton, true);
  setActive(soundOnButton, false);
  engine::AudioSource::setGlobalVolume(0.0f);
}

void MainmenuScript::SoundOff() {
  engine::Prefs::setInt(PrefKeys::kSound, 0);
  setActive(soundOnButton, true);
  setActive(soundOffButton, false);
  engine::AudioSource::setGlobalVolume(1.0f);
}

void MainmenuScript::quit() {
  setActive(MenuPanel, false);
  setActive(Exitpanel, true);
  showRectangle();  // ad placement: exit confirmation, rectangle banner
}

void MainmenuScript::home() {
  setActive(Exitpanel, false);
  setActive(MenuPanel, true);
}

// Declining is the same step as home(): the confirmation closes and the menu returns.
void MainmenuScript::no_btn() { home(); }

void MainmenuScript::yes_btn() { engine::Engine::current().requestQuit(); }

void MainmenuScript::settings() {
  // The return target is handed over before the panel is activated below, so it is already in
  // place when the settings appear.
  if (SettingsPanel)
    if (auto* menu = SettingsPanel->getComponent<SettingsMenu>()) menu->returnTo = MenuPanel;
  // The settings' rows take the whole screen; the rectangle banner comes back with the menu.
  if (AdManager* ads = AdManager::Instance()) ads->HideTamarinBannerRectangle();
  setActive(MenuPanel, false);
  setActive(SettingsPanel, true);
}

// Tested from the topmost panel down, because several can be active at once.
std::string MainmenuScript::openPanel() const {
  if (shown(Loadingpanel)) return "loading";
  if (shown(SettingsPanel)) return "settings";
  if (shown(Exitpanel)) return "exit";
  return shown(MenuPanel) ? "menu" : "none";
}

}  // namespace game
