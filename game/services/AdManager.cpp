#include "game/services/AdManager.h"

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Engine.h"
#include "game/flow/PrefKeys.h"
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

void AdManager::resetStatics() { _instance = nullptr; }

void AdManager::Awake() {
  if (_instance && _instance != this && _instance->isAlive()) {
    scene().destroy(&node());
    return;
  }
  _instance = this;
  if (!node().parent()) node().surviveLoads();
}

void AdManager::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void AdManager::ShowSequence(int sequenceId) {
  sequencesShown.push_back(sequenceId);
  engine::Log::info("AdManager: sequence " + std::to_string(sequenceId) + " requested; no ad network");
}

void AdManager::ShowBanner() { bannerShown = true; }
void AdManager::HideBanner() { bannerShown = false; }
void AdManager::ShowTamarinBannerRectangle() { rectangleShown = true; }
void AdManager::HideTamarinBannerRectangle() { rectangleShown = false; }

void AdManager::RewardedAdReward() {
  std::string type = engine::Prefs::getString(PrefKeys::kRewardType);
  if (type == RewardTypes::kTimeIncrease) {
    if (GameManager* gm = GameManager::Instance()) gm->RewardUser();
  }
}

}  // namespace game
