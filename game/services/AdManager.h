#pragma once
// The ad sequencer: one per run, on a node of the first scene that survives every load. Placements
// ask for a sequence by index; the sequence picks the network whose full-screen ad shows this
// time, with fail-over. Banners are shown and hidden by the screens. A finished rewarded video pays
// the stored "RewardType": extra level time or coins.
#include <string>
#include <vector>

#include "engine/platform/AdNetworks.h"
#include "engine/scene/Component.h"
#include "game/services/AdSequence.h"
#include "game/services/Tamarin.h"

namespace game {

class AdManager : public engine::Component {
  ENGINE_COMPONENT(AdManager)

 public:
  enum class BannerSize { Banner, MediumRectangle, IABBanner, Leaderboard, SmartBanner, AdaptiveBanner };

  /// The sequences by index; taken from the AdSequenceSettings on this node when left empty.
  std::vector<AdSequence> adSequences;
  bool tamarinBanner = false;
  BannerSize tamarinBannerSize = BannerSize::Banner;
  engine::AdPosition tamarinBannerPosition = engine::AdPosition::Top;
  engine::AdPosition tamarinBannerPosition02 = engine::AdPosition::Top;
  engine::AdPosition tamarinBannerRectanglePosition = engine::AdPosition::BottomLeft;
  // Identifiers and store links: deployment settings (ads.json) fill those the scene leaves empty.
  std::string aSTamarinAppID, aSTamarinBannerID, aSTamarinBannerID02, aSTamarinRectangleBannerID,
      aSTamarinInterstitialID, aSTamarinRewardedID, aSVelmoAdsID;
  bool isAmazon = false;
  std::string RateLinkAndroid, RateLinkAmazon;
  /// The store link in use (set at start); the rate action opens it.
  std::string RateLink;

  static void describe(engine::ClassBuilder<AdManager>& c);

  /// The live ad sequencer (registered, or found in the scene and made to survive loads), after
  /// initialize; null when the run has none: ad calls then do nothing.
  static AdManager* Instance();
  static void resetStatics();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void initialize();
  void ShowSequence(int sequenceId);
  bool showAdNetwork(AdNetwork currNetwork);
  void ShowBanner();
  void HideBanner();
  void ShowBanner02();
  void HideBanner02();
  void ShowTamarinBannerRectangle();
  void HideTamarinBannerRectangle();
  void ShowDefaultFailover(AdNetwork current);
  void RewardedAdReward();
  void RequestRewardBasedVideo();
  bool ShowVelmoRewardedVideo(const std::string& placement);
  void AdCallbackhandler(engine::VideoAdNetwork::ShowResult result);

  int currentSeqNum = 0;
  bool isShowingBanner02 = false;
  bool isShowingRectangle = false;
  const Tamarin& wrapper() const { return tamarin; }
  /// Rewards paid so far in this run (all instances), for reports and tests.
  static int rewardsPaid;

 private:
  void initializeTamarinBanner();
  void initializeTamarinInterstitial();
  void takeDeploymentSettings();

  static AdManager* _instance;
  Tamarin tamarin;
  bool initialized = false;
  bool initTamarinBanner = false;
  bool initTamarinInterstitial = false;
  engine::RewardBasedVideoAd* rewardBasedVideo = nullptr;
  std::string tamarinBannerID, tamarinBannerID02, tamarinInterstitialID, velmoAdsID;
};

}  // namespace game
