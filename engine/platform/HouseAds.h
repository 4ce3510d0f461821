#pragma once
// The house ads: both ad networks played on the machine, with no network and no account. Banners
// are drawn in their slots, interstitials and videos as full-screen panels with a close button
// (a video counts down and ends finished, or skipped when closed early, or failed). What fills,
// fails or is skipped comes from the settings file and from input scripts (AdFillChange), so
// every path of the game's ad logic runs in tests and headless runs as it will ship.
//
// As an engine module it delivers the networks' events at the start of a frame, takes the touches
// of a full-screen ad (the game underneath sees none) and draws in the GUI pass above everything.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/platform/AdNetworks.h"
#include "engine/platform/AdSettings.h"
#include "engine/scene/Engine.h"

namespace engine {

struct Rect;

class HouseAds : public EngineModule {
 public:
  enum class Screen { None, Interstitial, RewardedVideo, Video };

  struct BannerState {
    std::string unitId;
    AdSize size;
    AdPosition position = AdPosition::Top;
    bool loaded = false;
    bool hidden = false;
    Color background{0.2f, 0.3f, 0.5f, 1.0f};  ///< from the request's "color_bg" extra
  };

  struct Counts {
    int bannersLoaded = 0, bannerFailures = 0;
    int interstitialLoads = 0, interstitialFailures = 0, interstitialsShown = 0;
    int rewardedLoads = 0, rewardedShown = 0, rewardsGranted = 0;
    int videosShown = 0, videosFinished = 0, videosSkipped = 0, videosFailed = 0;
  };

  /// The one house network of the process.
  static HouseAds& instance();

  PrimaryAdNetwork& primary();
  VideoAdNetwork& video();

  /// Back to the settings' states, nothing loaded, showing or queued (tests, a new run).
  void reset();
  void apply(const AdFillChange& change);

  // EngineModule
  void beginFrame() override;
  void beginGui() override;

  /// The close button of the full-screen ad, as the player presses it; false if none is up.
  bool closeFullScreen();

  Screen screen() const;
  /// s the full-screen ad has been up.
  double screenSeconds() const;
  std::string screenPlacement() const;
  std::vector<BannerState> banners() const;
  const Counts& counts() const;
  /// The banner's rectangle in GUI pixels (origin top-left).
  static Rect bannerRect(const BannerState& banner);
  /// The full-screen ad's close button in GUI pixels.
  static Rect closeButtonRect();

  struct Impl;

 private:
  HouseAds();
  /// True when the banners look as in the last GUI pass and the GUI kept their commands.
  bool keepBanners();
  void drawBanners();
  void drawScreen();
  std::shared_ptr<Impl> impl_;
};

}  // namespace engine
