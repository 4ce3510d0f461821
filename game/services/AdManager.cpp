#include "game/services/AdManager.h"

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Engine.h"
#include "game/flow/PrefKeys.h"
#include "engine/gui/CanvasUI.h"
#include "engine/gui/GUI.h"
#include "engine/time/Time.h"
#include "game/flow/MainMenu.h"
#include "game/level/GameManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(AdManager)

AdManager* AdManager::_instance = nullptr;

void AdManager::describe(engine::ClassBuilder<AdManager>& c) {
  c.method("ShowSequence", &AdManager::ShowSequence);
  c.method("ShowBanner", &AdManager::ShowBanner);
  c.method("HideBanner", &AdManager::HideBanner);
  c.method("ShowTamarinBannerRectangle", &AdManager::ShowTamarinBannerRectangle);
  c.method("HideTamarinBannerRectangle", &AdManager::HideTamarinBannerRectangle);
  c.method("RewardedAdReward", &AdManager::RewardedAdReward);
}

AdManager* AdManager::Instance() {
  if (_instance && _instance->isAlive() && !_instance->isDestroying()) return _instance;
  _instance = nullptr;
  engine::Engine* e = engine::Engine::find();
  if (!e) return nullptr;
  if (AdManager* found = e->scene().findFirst<AdManager>()) {
    _instance = found;
    if (!found->node().parent()) found->node().surviveLoads();
  }
  return _instance;
}

void AdManager::resetStatics() {
  _instance = nullptr;
  engine::Graphic::holdTouches(false);
}

void AdManager::Awake() {
  if (_instance && _instance != this && _instance->isAlive()) {
    scene().destroy(&node());
    return;
  }
  _instance = this;
  if (!node().parent()) node().surviveLoads();
}

void AdManager::OnDestroy() {
  if (videoPlaying()) engine::Graphic::holdTouches(false);
  if (_instance == this) _instance = nullptr;
}

void AdManager::ShowSequence(int sequenceId) {
  sequencesShown.push_back(sequenceId);
  engine::Log::info("AdManager: sequence " + std::to_string(sequenceId) + " requested; no ad network");
  if (sequenceId == kRewardedPlacement && !videoPlaying()) {
    videoLeft_ = kVideoSeconds;
    engine::Graphic::holdTouches(true);  // the video covers the screen; nothing under it is pressed
  }
}

void AdManager::Update() {
  if (!videoPlaying()) return;
  // Real time: the level's clock may stand still while the offer is open.
  videoLeft_ -= engine::Time::unscaledDeltaTime();
  if (videoPlaying()) return;
  videoLeft_ = 0.0f;
  engine::Graphic::holdTouches(false);
  engine::Log::info("AdManager: placeholder video finished");
  RewardedAdReward();
}

void AdManager::OnGUI() {
  if (!videoPlaying()) return;
  using engine::GUI;
  const float W = static_cast<float>(GUI::screenWidth()), H = static_cast<float>(GUI::screenHeight());
  const float k = H / 480.0f;
  GUI::color = {0.02f, 0.02f, 0.03f, 0.96f};
  GUI::DrawTexture({0, 0, W, H}, "white");
  GUI::color = engine::Color::white();
  engine::GUIStyle style = GUI::skin().label;
  style.alignment = engine::TextAnchor::MiddleCenter;
  style.bold = true;
  style.fontSize = static_cast<int>(32 * k);
  GUI::Label({0, 0.35f * H, W, 50 * k}, "Video (placeholder)", style);
  style.bold = false;
  style.fontSize = static_cast<int>(22 * k);
  GUI::Label({0, 0.35f * H + 60 * k, W, 40 * k}, "Your reward in " + std::to_string(static_cast<int>(videoLeft_) + 1) + " s", style);
}

void AdManager::ShowBanner() { bannerShown = true; }
void AdManager::HideBanner() { bannerShown = false; }
void AdManager::ShowTamarinBannerRectangle() { rectangleShown = true; }
void AdManager::HideTamarinBannerRectangle() { rectangleShown = false; }

void AdManager::RewardedAdReward() {
  std::string type = engine::Prefs::getString(PrefKeys::kRewardType);
  if (type == RewardTypes::kTimeIncrease) {
    if (GameManager* gm = GameManager::Instance()) gm->RewardUser();
  } else if (type == RewardTypes::kCoinReward) {
    if (MainMenu* menu = MainMenu::Instance()) menu->RewardCoins();
  }
}

}  // namespace game
