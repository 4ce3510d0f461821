#pragma once
// The two ad networks the game talks to, as the platform offers them: a primary network (banners,
// interstitials, one shared rewarded video, requests with named extras) and a video network
// (readiness and show by placement, with a finished, skipped or failed result). The game sees only
// these interfaces; the build installs an implementation. The house ads (HouseAds.h) need no
// network and no account; an SDK would be a third implementation of the same two classes.
//
// Events are delivered on the main thread, in a later frame than the call that caused them, as
// an SDK delivers its callbacks.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// Where a banner sits on the screen (the primary network's position type, values 0..6).
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

/// A banner size in device-independent units.
struct AdSize {
  enum class Kind { Banner, MediumRectangle, IABBanner, Leaderboard, SmartBanner, Adaptive };
  Kind kind = Kind::Banner;
  int width = 320;  ///< dp; SmartBanner: the screen's width
  int height = 50;  ///< dp
  static AdSize standard(Kind kind);
  bool operator==(const AdSize&) const = default;
};

/// An ad request and its named extras.
struct AdRequest {
  std::vector<std::pair<std::string, std::string>> extras;
  AdRequest& addExtra(std::string key, std::string value);
  /// The value of an extra, empty when it was not given.
  std::string extra(std::string_view key) const;
};

class BannerView {
 public:
  virtual ~BannerView() = default;
  /// A loaded banner shows itself unless it was hidden.
  virtual void loadAd(const AdRequest& request) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;

  std::function<void()> onAdLoaded, onAdOpening, onAdClosed, onAdLeavingApplication;
  std::function<void(const std::string& message)> onAdFailedToLoad;
};

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual void loadAd(const AdRequest& request) = 0;
  virtual bool isLoaded() const = 0;
  virtual void show() = 0;

  std::function<void()> onAdLoaded, onAdOpening, onAdClosed, onAdLeavingApplication;
  std::function<void(const std::string& message)> onAdFailedToLoad;
};

/// The one rewarded video of the primary network, shared by the whole app.
class RewardBasedVideoAd {
 public:
  virtual ~RewardBasedVideoAd() = default;
  virtual void loadAd(const AdRequest& request, const std::string& unitId) = 0;
  virtual bool isLoaded() const = 0;
  virtual void show() = 0;

  /// Rewarded comes before closed, and only for a video watched to its end.
  std::function<void()> onAdRewarded, onAdClosed, onAdLoaded;
  std::function<void(const std::string& message)> onAdFailedToLoad;
};

class PrimaryAdNetwork {
 public:
  virtual ~PrimaryAdNetwork() = default;
  virtual void initialize(const std::string& appId) = 0;
  virtual std::unique_ptr<BannerView> createBanner(const std::string& unitId, AdSize size, AdPosition position) = 0;
  virtual std::unique_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
  virtual RewardBasedVideoAd& rewardBasedVideo() = 0;
  /// The anchored adaptive banner size for the current orientation at `widthDp`.
  virtual AdSize adaptiveBannerSize(int widthDp) const = 0;
  /// Screen pixels per device-independent unit.
  virtual float deviceScale() const = 0;
};

class VideoAdNetwork {
 public:
  enum class ShowResult { Failed, Skipped, Finished };
  virtual ~VideoAdNetwork() = default;
  virtual bool isSupported() const = 0;
  virtual bool isInitialized() const = 0;
  virtual void initialize(const std::string& gameId) = 0;
  /// An empty placement is the default one.
  virtual bool isReady(const std::string& placement = {}) const = 0;
  virtual void show(const std::string& placement = {}, std::function<void(ShowResult)> result = {}) = 0;
};

/// The installed networks; the house ads until something else is installed.
class AdPlatform {
 public:
  static PrimaryAdNetwork& primary();
  static VideoAdNetwork& video();
  /// Not owned; null puts the house ads back.
  static void install(PrimaryAdNetwork* primary, VideoAdNetwork* video);
};

}  // namespace engine
