#pragma once
// Stand-in for the ad sequencer: the operations the level calls, recording what was asked. The
// rewarded video never completes here (there is no ad network), so an offer that waits for it
// stays open; tests and scripts grant the reward by calling RewardedAdReward.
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

  void ShowSequence(int sequenceId);
  void ShowBanner();
  void HideBanner();
  void ShowTamarinBannerRectangle();
  void HideTamarinBannerRectangle();
  /// Pays the stored "RewardType": "TimeIncrease" gives the level 20 s.
  void RewardedAdReward();

  std::vector<int> sequencesShown;
  bool bannerShown = false;
  bool rectangleShown = false;

 private:
  static AdManager* _instance;
};

}  // namespace game
