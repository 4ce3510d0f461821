#pragma once
// The primary network's wrapper: the three banners and the interstitial with its reload policy
// (reloaded after each close, given up for the run after 20 failed reloads).
#include <memory>
#include <string>

#include "engine/platform/AdNetworks.h"

namespace game {

class Tamarin {
 public:
  std::unique_ptr<engine::BannerView> bannerView;
  std::unique_ptr<engine::BannerView> bannerView02;
  std::unique_ptr<engine::BannerView> bannerViewRectangle;
  std::unique_ptr<engine::InterstitialAd> interstitial;
  bool interstitialShowed = false;
  bool interstitialStopped = false;
  int interstitialFailedCounter = 0;
  std::string interstitialID;

  /// Every request of the primary network carries the extra "color_bg" = "9B30FF".
  static engine::AdRequest createRequest();

  void RequestInterstitial(const std::string& adID);
  bool ShowInterstitial();
  void ReinitializeIterstitial();
  void RequestBanner(const std::string& adID, engine::AdSize adSize, engine::AdPosition adPosition);
  void RequestBanner02(const std::string& adID, engine::AdSize adSize, engine::AdPosition adPosition);
  void RequestBannerRectangle(const std::string& adID, engine::AdSize adSize, engine::AdPosition adPosition);

 private:
  // A reloaded interstitial replaces the old one inside the old one's own event: the old object
  // is kept until the next reload so that its handler is not destroyed while it runs.
  std::unique_ptr<engine::InterstitialAd> retired_;
};

}  // namespace game
