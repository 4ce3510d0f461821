/*
 * Drives the menu by switching panels on and off and keeping the player's choices in the
 * preference store. Start opens the garage or the mode selection on the stored plane. Update
 * redraws the coins, the plane and its buttons from the current state in each frame, so the button
 * methods change that state without asking for a refresh. The way to a level runs from chooseMode,
 * which stores the mode, through LevelSelect, which sets the static CurrentLevel, to PlayNext,
 * which loads the scene "Loading".
 */
#include "game/flow/MainMenu.h"

#include <algorithm>
#include <limits>

#include "engine/gui/CanvasUI.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"
#include "game/flow/CoinBalance.h"
#include "game/flow/PrefKeys.h"
#include "game/flow/StoreLinks.h"
#include "game/services/AdManager.h"

namespace game {

using engine::Prefs;

ENGINE_REGISTER_COMPONENT(MainMenu)

int MainMenu::CurrentLevel = 0;
MainMenu* MainMenu::instance = nullptr;

namespace {
// Unset panels are skipped, so a scene may leave any of them out.
void setActive(const engine::Ref<engine::Node>& n, bool on) {
  if (n) n->setActive(on);
}
// A panel under an inactive parent counts as not shown, even if it is switched on itself.
bool shown(const engine::Ref<engine::Node>& n) { return n && n->activeInHierarchy(); }

// Searches depth first: the node itself, then each child with all its descendants before the next
// child.
engine::Text* firstText(engine::Node& n) {
  if (auto* t = n.getComponent<engine::Text>()) return t;
  for (const auto& c : n.children())
    if (engine::Text* t = firstText(*c)) return t;
  return nullptr;
}
}  // namespace

void MainMenu::describe(engine::ClassBuilder<MainMenu>& c) {
  c.field("ModeSelection", &MainMenu::ModeSelection);
  c.field("LevelSelectPanel", &MainMenu::LevelSelectPanel);
  c.field("GaragePanel", &MainMenu::GaragePanel);
  c.field("Loading", &MainMenu::Loading);
  c.field("ProgressBar", &MainMenu::ProgressBar);
  c.field("Ratepanel", &MainMenu::Ratepanel);
  c.field("PurchasedPanel", &MainMenu::PurchasedPanel);
  c.field("InAppPanel", &MainMenu::InAppPanel);
  c.field("Level", &MainMenu::Level);
  c.field("LevelHide", &MainMenu::LevelHide);
  c.asset("lockSprite", &MainMenu::lockSprite, engine::AssetType::Texture);
  c.asset("LevelUnlocked", &MainMenu::LevelUnlocked, engine::AssetType::Texture);
  c.field("Car", &MainMenu::Car);
  c.field("SpeedPanel", &MainMenu::SpeedPanel);
  c.field("CarPrices", &MainMenu::CarPrices);
  c.field("BuyButton", &MainMenu::BuyButton);
  c.field("SelectButton", &MainMenu::SelectButton);
  c.field("RemainingCoins", &MainMenu::RemainingCoins);
  c.field("CarPriceTxt", &MainMenu::CarPriceTxt);
  c.field("ModeTitle", &MainMenu::ModeTitle);
  c.method("MissionsMode", &MainMenu::MissionsMode);
  c.method("MountainMode", &MainMenu::MountainMode);
  c.method("StromMode", &MainMenu::StromMode);
  c.method("AirshowMode", &MainMenu::AirshowMode);
  c.method("PlaneDamageMode", &MainMenu::PlaneDamageMode);
  c.method("TestFlight", &MainMenu::TestFlight);
  c.method("LevelSelect", &MainMenu::LevelSelect);
  c.method("Back", &MainMenu::Back);
  c.method("NextBtn", &MainMenu::NextBtn);
  c.method("PrevBtn", &MainMenu::PrevBtn);
  c.method("Buy", &MainMenu::Buy);
  c.method("SelectCar", &MainMenu::SelectCar);
  c.method("SelectCarAfterMissionCpmplete", &MainMenu::SelectCarAfterMissionCpmplete);
  c.method("FreeCoins", &MainMenu::FreeCoins);
  c.method("RewardCoins", &MainMenu::RewardCoins);
  c.method("SuccessfulPopUp", &MainMenu::SuccessfulPopUp);
  c.method("ClosepopUp", &MainMenu::ClosepopUp);
  c.method("ConfirmPopUp", &MainMenu::ConfirmPopUp);
  c.method("showPopUp", &MainMenu::showPopUp);
  c.method("closeRate", &MainMenu::closeRate);
  c.method("Reseting", &MainMenu::Reseting);
  c.method("rate", &MainMenu::rate);
  c.method("Garage", &MainMenu::Garage);
  c.method("Home", &MainMenu::Home);
  c.method("PlayNext", &MainMenu::PlayNext);
}

// The scene is searched again on each call, so the pointer is not kept past a scene change. The
// result is null without an engine or without a menu in the scene.
MainMenu* MainMenu::Instance() {
  engine::Engine* e = engine::Engine::find();
  instance = e ? e->scene().findFirst<MainMenu>() : nullptr;
  return instance;
}

void MainMenu::resetStatics() {
  CurrentLevel = 0;
  instance = nullptr;
}

// Plane 0 needs no purchase. For the others the range is checked before the key table is indexed,
// and only a stored 1 counts as owned.
bool MainMenu::owned(int n) {
  if (n == 0) return true;
  return n > 0 && n < kPlanes && Prefs::getInt(PrefKeys::kCar[static_cast<std::size_t>(n)]) == 1;
}

int MainMenu::storedCoins() {
  int c = Prefs::getInt(PrefKeys::kCoins);
  if (c >= 0) return c;
  // Update comes here in each frame, so the flag keeps one bad value from filling the log. The
  // stored value itself is left alone.
  if (!badCoinsLogged_) engine::Log::warning("MainMenu: stored coins " + std::to_string(c) + " read as 0");
  badCoinsLogged_ = true;
  return 0;
}

void MainMenu::Start() {
  // Grants the starting coins once per store: the marker written here is no longer 0 at the next
  // start.
  if (Prefs::getInt(PrefKeys::kOnetime) == 0) {
    Prefs::setInt(PrefKeys::kCoins, kStartingCoins);
    Prefs::setInt(PrefKeys::kOnetime, 10);
  }
  setActive(Loading, false);
  setActive(LevelSelectPanel, false);
  const bool garage = Prefs::getInt(PrefKeys::kNextLevelPlay) == 1;
  setActive(GaragePanel, garage);
  setActive(ModeSelection, !garage);
  setActive(PurchasedPanel, false);
  setActive(InAppPanel, false);
  setActive(Ratepanel, false);
  // The garage opens on the plane the player flies, so a glance shows the choice in force.
  int selected = Prefs::getInt(PrefKeys::kSelectedCar);
  // CarNumber is used as an index, so a stored value outside 0 to kPlanes - 1 must not reach it.
  // The store keeps the bad value until a plane is selected.
  if (selected < 0 || selected >= kPlanes) {
    engine::Log::warning("MainMenu: stored SelectedCar " + std::to_string(selected) + " is no plane; plane 0 instead");
    selected = 0;
  }
  CarNumber = selected;
  // The time scale is global, so a value set before this scene would otherwise carry over into the
  // menu.
  engine::Time::setTimeScale(1.0f);
  if (AdManager* ads = AdManager::Instance()) {
    ads->ShowBanner();                  // ad placement: main menu, banner
    ads->HideTamarinBannerRectangle();  // the rectangle belongs to the start menu
  }
  showPlane();
}

// Shows the model and the speed panel at position CarNumber and hides the rest, then offers either
// buying or selecting. It relies on CarNumber not being negative, which Start, NextBtn and PrevBtn
// keep.
void MainMenu::showPlane() {
  const int n = CarNumber;
  for (int i = 0; i < static_cast<int>(Car.size()); ++i) setActive(Car[static_cast<std::size_t>(i)], i == n);
  for (int i = 0; i < static_cast<int>(SpeedPanel.size()); ++i) setActive(SpeedPanel[static_cast<std::size_t>(i)], i == n);
  if (CarPriceTxt) {
    // A plane without a price entry shows 0 here, while Buy treats it as out of reach.
    const int price = n < static_cast<int>(CarPrices.size()) ? CarPrices[static_cast<std::size_t>(n)] : 0;
    CarPriceTxt->text = owned(n) ? (Prefs::getInt(PrefKeys::kSelectedCar) == n ? "Flying" : "Owned") : std::to_string(price);
  }
  const bool have = owned(n);
  setActive(BuyButton, !have);
  setActive(SelectButton, have);
}

void MainMenu::Update() {
  // The balance is read from the store in each frame, so coins paid in elsewhere appear without a
  // call to this class.
  Coins = storedCoins();
  if (RemainingCoins) RemainingCoins->text = std::to_string(Coins);
  showPlane();
  if (async && !async->isDone && ProgressBar) ProgressBar->fillAmount = async->progress;

  if (!engine::Input::getKeyDown(engine::KeyCode::Escape)) return;
  // The back key closes what is on top; from the mode selection it returns to the start menu.
  if (shown(Loading)) return;
  // The order of the checks decides what counts as on top and is the same as in openPanel; keep
  // the two in step. With the coin panel open over the garage, the first press closes the panel
  // and the second leaves the garage.
  if (shown(PurchasedPanel)) {
    ConfirmPopUp();
  } else if (shown(InAppPanel)) {
    ClosepopUp();
  } else if (shown(Ratepanel)) {
    closeRate();
  } else if (shown(LevelSelectPanel) || shown(GaragePanel)) {
    Reseting();
  } else {
    Home();
  }
}

// Stores the mode for the scene that loads the level, and sets the level buttons from the progress
// kept for that mode.
void MainMenu::chooseMode(std::string_view mode) {
  const GameModeInfo* m = GameModes::find(mode);
  setActive(ModeSelection, false);
  setActive(LevelSelectPanel, true);
  Prefs::setString(PrefKeys::kGameMode, mode);
  // Progress is the highest open position, counted from 0: a stored 3 opens the first four
  // buttons, and 0 opens only the first. A mode not in the table is treated as 0.
  const int p = m ? Prefs::getInt(m->progressKey) : 0;
  for (int i = 0; i < static_cast<int>(Level.size()); ++i) {
    engine::Button* b = Level[static_cast<std::size_t>(i)].get();
    if (!b) continue;
    const bool open = i <= p;
    b->interactable = open;
    if (auto* img = b->node().getComponent<engine::Image>()) img->sprite = open ? LevelUnlocked : lockSprite;
    b->node().setActive(true);
  }
  // Must follow the loop above, which switches the node of each button on and would bring back a
  // hidden one that is also in Level.
  if (mode == GameModes::kTestFlight)
    for (std::size_t i = 0; i < LevelHide.size() && i < 5; ++i) setActive(LevelHide[i], false);
  if (ModeTitle) {
    static constexpr std::pair<std::string_view, const char*> kTitles[] = {
        {GameModes::kMissions, "Missions"}, {GameModes::kMountain, "Mountain"},       {GameModes::kStorm, "Storm"},
        {GameModes::kAirShow, "Air show"},  {GameModes::kPlaneDamage, "Plane damage"}, {GameModes::kTestFlight, "Test flight"}};
    for (const auto& [value, title] : kTitles)
      if (value == mode) ModeTitle->text = std::string(title) + ": choose a level";
  }
  if (AdManager* ads = AdManager::Instance()) ads->ShowSequence(0);  // ad placement: Menu, on a mode choice
  // rate sets the stored mark to 1 and ends these prompts; closeRate does not, so a prompt that
  // was only closed can come back.
  if (Prefs::getInt(PrefKeys::kRateUs) == 0 && engine::Random::range(0, 3) == 1) setActive(Ratepanel, true);
}

void MainMenu::MissionsMode() { chooseMode(GameModes::kMissions); }
void MainMenu::MountainMode() { chooseMode(GameModes::kMountain); }
void MainMenu::StromMode() { chooseMode(GameModes::kStorm); }
void MainMenu::AirshowMode() { chooseMode(GameModes::kAirShow); }
void MainMenu::PlaneDamageMode() { chooseMode(GameModes::kPlaneDamage); }
void MainMenu::TestFlight() { chooseMode(GameModes::kTestFlight); }

// Buttons count from 1 and CurrentLevel from 0, so button 3 sets level 2. A number below 1 is
// logged and leaves the level unchanged.
void MainMenu::LevelSelect(int index) {
  if (index < 1) {
    engine::Log::warning("MainMenu: no level button " + std::to_string(index));
    return;
  }
  CurrentLevel = index - 1;
  PlayNext();
}

// The level travels in the static CurrentLevel and the mode in the store, so both outlast this
// scene. Update shows the progress of the load kept in async.
void MainMenu::PlayNext() {
  setActive(Loading, true);
  async = engine::Engine::current().scenes().loadSceneAsync("Loading");
}

// Loads by build position and without the loading panel, unlike Back, which loads "Main" in the
// background.
void MainMenu::Home() { engine::Engine::current().scenes().loadScene(1); }

void MainMenu::Back() {
  setActive(Loading, true);
  async = engine::Engine::current().scenes().loadSceneAsync("Main");
}

// The choice wraps around: after the last plane comes plane 0, and before plane 0 comes the last.
// Nothing is stored until the plane is selected.
void MainMenu::NextBtn() { CarNumber = CarNumber >= kPlanes - 1 ? 0 : CarNumber + 1; }
void MainMenu::PrevBtn() { CarNumber = CarNumber <= 0 ? kPlanes - 1 : CarNumber - 1; }

void MainMenu::Buy() {
  const int n = CarNumber;
  // Read again here so that the price is checked against the stored balance, not the one from the
  // last frame.
  Coins = storedCoins();
  // A missing price becomes the largest int, so such a plane is not given away for nothing.
  const int price = n >= 0 && n < static_cast<int>(CarPrices.size()) ? CarPrices[static_cast<std::size_t>(n)] : std::numeric_limits<int>::max();
  if (n >= 1 && n < kPlanes && !owned(n) && Coins >= price) {
    Prefs::setInt(PrefKeys::kCar[static_cast<std::size_t>(n)], 1);
    // The check above keeps the balance from falling below zero: 5000 coins and a price of 3000
    // leave 2000, and 2999 coins do not pass.
    Prefs::setInt(PrefKeys::kCoins, Coins - price);
    SuccessfulPopUp("You have successfully Unlocked This Plane");
    ClosepopUp();
  } else {
    // Each refusal ends here, whether the coins are short, the plane is already owned or its
    // number is out of range.
    setActive(InAppPanel, true);
  }
}

void MainMenu::SelectCar() {
  if (!owned(CarNumber)) return;  // its button is hidden then; a script may still call it
  // Only this stored number makes the choice count; showPlane then labels the plane "Flying"
  // instead of "Owned".
  Prefs::setInt(PrefKeys::kSelectedCar, CarNumber);
  setActive(LevelSelectPanel, false);
  setActive(GaragePanel, false);
  setActive(ModeSelection, true);
}

// Differs from SelectCar in where it leads: it starts loading at once for the level in
// CurrentLevel, instead of returning to the mode selection.
void MainMenu::SelectCarAfterMissionCpmplete() {
  if (!owned(CarNumber)) return;
  Prefs::setInt(PrefKeys::kSelectedCar, CarNumber);
  setActive(GaragePanel, false);
  // The player came here on the way to the next level; with the plane chosen, that goes on.
  PlayNext();
}

void MainMenu::FreeCoins() {
  // The reward type is stored before the ad is requested, so it is in place however soon the ad
  // ends. No coins are paid here; RewardCoins does that.
  Prefs::setString(PrefKeys::kRewardType, RewardTypes::kCoinReward);
  if (AdManager* ads = AdManager::Instance()) ads->ShowSequence(3);  // ad placement: LevelFailedComplete, free coins
}

void MainMenu::RewardCoins() {
  // Goes through payCoins so that a large balance stops at the integer limit instead of wrapping.
  payCoins(kVideoCoins);
  setActive(InAppPanel, false);
}

void MainMenu::SuccessfulPopUp(const std::string& message) {
  setActive(PurchasedPanel, true);
  if (PurchasedPanel)
    if (engine::Text* t = firstText(*PurchasedPanel)) t->text = message;
}

void MainMenu::ClosepopUp() { setActive(InAppPanel, false); }

// Closes the coin panel as well, so one confirmation leaves neither of the two open.
void MainMenu::ConfirmPopUp() {
  setActive(PurchasedPanel, false);
  setActive(InAppPanel, false);
}

void MainMenu::showPopUp() { setActive(Ratepanel, true); }
void MainMenu::closeRate() { setActive(Ratepanel, false); }

// Returns to the mode selection from any panel but the rating prompt, which it leaves as it is.
void MainMenu::Reseting() {
  setActive(Loading, false);
  setActive(LevelSelectPanel, false);
  setActive(GaragePanel, false);
  setActive(PurchasedPanel, false);
  setActive(InAppPanel, false);
  setActive(ModeSelection, true);
}

void MainMenu::rate() {
  StoreLinks::open(StoreLinks::appPage());
  // Once rated, the prompt stays away.
  Prefs::setInt(PrefKeys::kRateUs, 1);
  setActive(Ratepanel, false);
}

// Leaves CarNumber alone, so the garage opens on the plane last looked at.
void MainMenu::Garage() {
  setActive(ModeSelection, false);
  setActive(LevelSelectPanel, false);
  setActive(GaragePanel, true);
}

// Names the topmost visible panel only: with the coin panel over the garage the answer is "coins".
std::string MainMenu::openPanel() const {
  if (shown(Loading)) return "loading";
  if (shown(PurchasedPanel)) return "purchased";
  if (shown(InAppPanel)) return "coins";
  if (shown(Ratepanel)) return "rate";
  if (shown(LevelSelectPanel)) return "levels";
  if (shown(GaragePanel)) return "garage";
  return shown(ModeSelection) ? "modes" : "none";
}

}  // namespace game
