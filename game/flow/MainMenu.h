#pragma once
// The menu in which the player picks a mode, a level of it and a plane: three panels on one
// screen (modes, the levels of the chosen mode with their locks, the plane garage with the coin
// balance), the starting coins, buying planes, the rating prompt and free coins for a video.
// Ownership and the balance are read from the store on every frame, never cached.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class Button;
class Image;
class Text;
struct AsyncLoad;
}  // namespace engine

namespace game {

class MainMenu : public engine::Component {
  ENGINE_COMPONENT(MainMenu)

 public:
  static constexpr int kPlanes = 8;
  static constexpr int kLevelButtons = 10;
  static constexpr int kStartingCoins = 500;
  static constexpr int kVideoCoins = 1000;

  engine::Ref<engine::Node> ModeSelection;
  engine::Ref<engine::Node> LevelSelectPanel;
  engine::Ref<engine::Node> GaragePanel;
  engine::Ref<engine::Node> Loading;
  /// The loading overlay's bar; it fills with the running load.
  engine::Ref<engine::Image> ProgressBar;
  engine::Ref<engine::Node> Ratepanel;
  engine::Ref<engine::Node> PurchasedPanel;  ///< its first Text below is the message
  engine::Ref<engine::Node> InAppPanel;
  std::vector<engine::Ref<engine::Button>> Level;
  std::vector<engine::Ref<engine::Node>> LevelHide;
  engine::AssetRef lockSprite;
  engine::AssetRef LevelUnlocked;
  std::vector<engine::Ref<engine::Node>> Car;
  std::vector<engine::Ref<engine::Node>> SpeedPanel;
  std::vector<int> CarPrices{0, 1500, 2500, 4000, 6000, 8500, 12000, 18000};
  engine::Ref<engine::Node> BuyButton;
  engine::Ref<engine::Node> SelectButton;
  engine::Ref<engine::Text> RemainingCoins;
  engine::Ref<engine::Text> CarPriceTxt;
  /// Our own: the caption of the level panel ("Missions: choose a level").
  engine::Ref<engine::Text> ModeTitle;
  int CarNumber = 0;
  int Coins = 0;
  std::shared_ptr<engine::AsyncLoad> async;

  /// 0-based index of the level being played in the current mode; kept until restart.
  static int CurrentLevel;

  static void describe(engine::ClassBuilder<MainMenu>& c);
  /// The live main menu of the loaded scene, or null.
  static MainMenu* Instance();
  /// Tests: the class-wide fields back to their start values.
  static void resetStatics();

  void Start() override;
  void Update() override;

  void MissionsMode();
  void MountainMode();
  void StromMode();
  void AirshowMode();
  void PlaneDamageMode();
  void TestFlight();
  void LevelSelect(int index);
  void Back();
  void NextBtn();
  void PrevBtn();
  void Buy();
  void SelectCar();
  void SelectCarAfterMissionCpmplete();
  void FreeCoins();
  void RewardCoins();
  void SuccessfulPopUp(const std::string& message);
  void ClosepopUp();
  void ConfirmPopUp();
  void showPopUp();
  void closeRate();
  void Reseting();
  void rate();
  void Garage();
  /// Back to the start menu (build position 1).
  void Home();
  /// Loads the level `CurrentLevel` of the stored mode, as a level button does.
  void PlayNext();

  /// True when plane `n` is owned (plane 0 always).
  static bool owned(int n);
  /// What the player sees on top: "modes", "levels", "garage", "loading", "purchased", "coins",
  /// "rate" or "none".
  std::string openPanel() const;

 private:
  void chooseMode(std::string_view mode);
  void showPlane();
  /// The stored balance; a negative one reads 0 (said once in the log).
  int storedCoins();
  bool badCoinsLogged_ = false;
  static MainMenu* instance;
};

}  // namespace game
