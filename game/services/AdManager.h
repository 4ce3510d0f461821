#pragma once
// Stand-in for the ad sequencer: the operations the menus and the level call, recording what was
// asked. There is no ad network yet: a request of the rewarded placement (3) plays a short
// placeholder video over the screen and then pays through RewardedAdReward, so an offer of
// coins or time is never a dead button.
#include <vector>

#include "engine/scene/Component.h"

namespace game {

class AdManager : public engine::Component {
  ENGINE_COMPONENT(AdManager)

 public:
  static void describe(engine::ClassBuilder<AdManager>& c);

  /// The live ad sequencer, or null when the run has none (ad calls then do nothing).
  static AdManager* Instance();
  static void resetStatics();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void OnGUI() override;

  void ShowSequence(int sequenceId);
  void ShowBanner();
  void HideBanner();
  void ShowTamarinBannerRectangle();
  void HideTamarinBannerRectangle();
  /// Pays the stored "RewardType": "TimeIncrease" gives the level 20 s, "CoinReward" the menu's
  /// 1000 coins.
  void RewardedAdReward();

  static constexpr int kRewardedPlacement = 3;
  /// s of real time the placeholder video runs.
  static constexpr float kVideoSeconds = 3.0f;
  bool videoPlaying() const { return videoLeft_ > 0.0f; }

  std::vector<int> sequencesShown;
  bool bannerShown = false;
  bool rectangleShown = false;

 private:
  float videoLeft_ = 0.0f;  ///< s of the placeholder video still to run
  static AdManager* _instance;
};

}  // namespace game
