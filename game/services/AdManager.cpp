/*
 * Picks and shows ads through one registered instance, which survives scene loads when its node
 * has no parent. ShowSequence() takes the next network of a sequence, showAdNetwork() tries it,
 * and a refusal leads to the sequence's fail-over. Rewarded videos report back through callbacks
 * that look the instance up again and end in RewardedAdReward(), which pays by the stored reward
 * type. Banners take a separate path, guarded by flags that prevent repeated requests. Settings
 * must be merged before initialize(), because it copies several identifiers once.
 */
#include "game/services/AdManager.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/AdSettings.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RunReport.h"
#include "game/flow/CoinBalance.h"
#include "game/flow/MainMenu.h"
#include "game/flow/PrefKeys.h"
#include "game/level/GameManager.h"

namespace game {

using engine::AdPlatform;
using engine::AdPosition;
using engine::AdSize;
using engine::Log;

ENGINE_REGISTER_COMPONENT(AdManager)

AdManager* AdManager::_instance = nullptr;
int AdManager::rewardsPaid = 0;

namespace {

const std::vector<std::pair<std::string, int>>& positionNames() {
  static const std::vector<std::pair<std::string, int>> n = {{"Top", 0},         {"Bottom", 1},     {"TopLeft", 2},
                                                             {"TopRight", 3},    {"BottomLeft", 4}, {"BottomRight", 5},
                                                             {"Center", 6}};
  return n;
}

// The adaptive kind is just a placeholder for the banner, as initializeTamarinBanner() replaces
// that size with a measured one. The return after the switch covers a number outside the enum.
AdSize::Kind sizeKind(AdManager::BannerSize s) {
  switch (s) {
    case AdManager::BannerSize::Banner: return AdSize::Kind::Banner;
    case AdManager::BannerSize::MediumRectangle: return AdSize::Kind::MediumRectangle;
    case AdManager::BannerSize::IABBanner: return AdSize::Kind::IABBanner;
    case AdManager::BannerSize::Leaderboard: return AdSize::Kind::Leaderboard;
    case AdManager::BannerSize::SmartBanner: return AdSize::Kind::SmartBanner;
    case AdManager::BannerSize::AdaptiveBanner: return AdSize::Kind::Adaptive;
  }
  return AdSize::Kind::Banner;
}

// A value set in the scene wins over the deployment setting.
void fillIfEmpty(std::string& field, const std::string& setting) {
  if (field.empty()) field = setting;
}

}  // namespace

// adSequences is not bound here; Awake() gathers it from the sibling components instead.
void AdManager::describe(engine::ClassBuilder<AdManager>& c) {
  c.field("tamarinBanner", &AdManager::tamarinBanner);
  // These numbers follow the declaration order of BannerSize, so reordering the enum means
  // changing them as well.
  c.field("tamarinBannerSize", &AdManager::tamarinBannerSize,
          {{"Banner", 0}, {"MediumRectangle", 1}, {"IABBanner", 2}, {"Leaderboard", 3}, {"SmartBanner", 4}, {"AdaptiveBanner", 5}});
  c.field("tamarinBannerPosition", &AdManager::tamarinBannerPosition, positionNames());
  c.field("tamarinBannerPosition02", &AdManager::tamarinBannerPosition02, positionNames());
  c.field("tamarinBannerRectanglePosition", &AdManager::tamarinBannerRectanglePosition, positionNames());
  c.field("aSTamarinAppID", &AdManager::aSTamarinAppID);
  c.field("aSTamarinBannerID", &AdManager::aSTamarinBannerID);
  c.field("aSTamarinBannerID02", &AdManager::aSTamarinBannerID02);
  c.field("aSTamarinRectangleBannerID", &AdManager::aSTamarinRectangleBannerID);
  c.field("aSTamarinInterstitialID", &AdManager::aSTamarinInterstitialID);
  c.field("aSTamarinRewardedID", &AdManager::aSTamarinRewardedID);
  c.field("aSVelmoAdsID", &AdManager::aSVelmoAdsID);
  c.field("isAmazon", &AdManager::isAmazon);
  c.field("RateLinkAndroid", &AdManager::RateLinkAndroid);
  c.field("RateLinkAmazon", &AdManager::RateLinkAmazon);
  c.method("ShowSequence", &AdManager::ShowSequence);
  c.method("ShowBanner", &AdManager::ShowBanner);
  c.method("HideBanner", &AdManager::HideBanner);
  c.method("ShowBanner02", &AdManager::ShowBanner02);
  c.method("HideBanner02", &AdManager::HideBanner02);
  c.method("ShowTamarinBannerRectangle", &AdManager::ShowTamarinBannerRectangle);
  c.method("HideTamarinBannerRectangle", &AdManager::HideTamarinBannerRectangle);
  c.method("RewardedAdReward", &AdManager::RewardedAdReward);
  c.method("RequestRewardBasedVideo", &AdManager::RequestRewardBasedVideo);
}

// The cached pointer is dropped once its component is dead or being destroyed, and the current
// scene is searched instead. initialize() runs on each successful call but does its work once, so
// a caller gets a prepared instance even before Start().
AdManager* AdManager::Instance() {
  if (!_instance || !_instance->isAlive() || _instance->isDestroying()) {
    _instance = nullptr;
    engine::Engine* e = engine::Engine::find();
    if (!e) return nullptr;
    AdManager* found = e->scene().findFirst<AdManager>();
    if (!found) return nullptr;
    _instance = found;
    if (!found->node().parent()) found->node().surviveLoads();
  }
  _instance->initialize();
  return _instance;
}

// Forgets the instance without destroying it, and restarts the reward count.
void AdManager::resetStatics() {
  _instance = nullptr;
  rewardsPaid = 0;
}

void AdManager::takeDeploymentSettings() {
  const engine::AdSettings& s = engine::AdSettings::current();
  fillIfEmpty(aSTamarinAppID, s.appId);
  fillIfEmpty(aSTamarinBannerID, s.bannerId);
  fillIfEmpty(aSTamarinBannerID02, s.bannerId02);
  fillIfEmpty(aSTamarinRectangleBannerID, s.rectangleBannerId);
  fillIfEmpty(aSTamarinInterstitialID, s.interstitialId);
  fillIfEmpty(aSTamarinRewardedID, s.rewardedId);
  fillIfEmpty(aSVelmoAdsID, s.videoGameId);
  fillIfEmpty(RateLinkAndroid, s.rateLinkAndroid);
  fillIfEmpty(RateLinkAmazon, s.rateLinkAmazon);
  // The setting can switch this on but cannot switch off what the scene has set.
  isAmazon = isAmazon || s.amazon;
}

void AdManager::Awake() {
  if (_instance && _instance != this && _instance->isAlive() && !_instance->isDestroying()) {
    // The first scene's sequencer lives on; a later scene's copy removes itself.
    scene().destroy(&node());
    return;
  }
  takeDeploymentSettings();
  // Sequences already present are kept. Otherwise the order in which getComponents() delivers the
  // settings decides the index that ShowSequence() expects.
  if (adSequences.empty()) {
    std::vector<AdSequenceSettings*> settings;
    node().getComponents(settings);
    for (const AdSequenceSettings* s : settings) {
      if (s->adSequence.empty()) {
        Log::warning("AdManager: sequence " + std::to_string(adSequences.size()) + " names no network; it shows nothing");
      }
      // A sequence without networks is still added, so that the indexes after it do not shift.
      adSequences.push_back(s->sequence());
    }
  }
  _instance = this;
  initialize();
  if (!node().parent()) node().surviveLoads();
}

void AdManager::Start() {
  // A copy that gave way in Awake() must not take over the registration or the video callbacks
  // here.
  if (_instance && _instance != this) return;
  _instance = this;
  initialize();
  if (!node().parent()) node().surviveLoads();
  // The platform gets its app identifier before the first rewarded video is requested.
  AdPlatform::primary().initialize(aSTamarinAppID);
  rewardBasedVideo = &AdPlatform::primary().rewardBasedVideo();
  RequestRewardBasedVideo();
  // The reward reaches whichever sequencer is live when the video ends.
  rewardBasedVideo->onAdRewarded = [] {
    if (AdManager* ads = Instance()) ads->RewardedAdReward();
  };
  // Closing a video requests the next one, whether or not a reward was earned.
  rewardBasedVideo->onAdClosed = [] {
    if (AdManager* ads = Instance()) ads->RequestRewardBasedVideo();
  };
  // Both links and the flag already include the deployment settings merged in Awake().
  RateLink = isAmazon ? RateLinkAmazon : RateLinkAndroid;
}

void AdManager::OnDestroy() {
  // A duplicate removing itself must leave the live instance registered.
  if (_instance == this) _instance = nullptr;
}

// Later changes to the banner, interstitial and Velmo identifiers have no effect after the first
// pass, as the copies are used from then on. The rectangle and rewarded identifiers are read from
// their public fields at each request.
void AdManager::initialize() {
  Log::info("initialize called...");
  if (initialized) return;
  tamarinBannerID = aSTamarinBannerID;
  tamarinBannerID02 = aSTamarinBannerID02;
  tamarinInterstitialID = aSTamarinInterstitialID;
  velmoAdsID = aSVelmoAdsID;
  if (tamarinBanner) initializeTamarinBanner();
  initialized = true;
}

void AdManager::initializeTamarinBanner() {
  if (initTamarinBanner) return;
  AdSize size = AdSize::standard(sizeKind(tamarinBannerSize));
  if (tamarinBannerSize == BannerSize::AdaptiveBanner) {
    // The width is converted from pixels by the device scale and truncated: 1080 pixels at scale
    // 2.75 give 392. A scale of zero or less counts as 1, which avoids the division by zero.
    const float scale = AdPlatform::primary().deviceScale();
    const float width = static_cast<float>(engine::Input::screenWidth());
    size = AdPlatform::primary().adaptiveBannerSize(static_cast<int>(width / (scale > 0 ? scale : 1.0f)));
  }
  tamarin.RequestBanner(tamarinBannerID, size, tamarinBannerPosition);
  initTamarinBanner = true;
}

// Called when a sequence first picks the interstitial, so a run that never picks it requests none
// from here.
void AdManager::initializeTamarinInterstitial() {
  if (initTamarinInterstitial) return;
  tamarin.RequestInterstitial(tamarinInterstitialID);
  initTamarinInterstitial = true;
}

// An index out of range is ignored. With two networks A and B and skipFirst set, the first call
// shows nothing and leaves count at 0, the second tries A and moves count to 1, the third tries B
// and wraps count to 0.
void AdManager::ShowSequence(int sequenceId) {
  if (sequenceId < 0 || sequenceId >= static_cast<int>(adSequences.size())) return;
  // Remembered even if nothing is shown, because ShowDefaultFailover() works on the sequence last
  // asked for.
  currentSeqNum = sequenceId;
  AdSequence& s = adSequences[static_cast<std::size_t>(sequenceId)];
  if (s.adSequence.empty()) return;
  // A count outside the list would index past its end, so it restarts at the first network.
  if (s.count < 0 || s.count >= static_cast<int>(s.adSequence.size())) s.count = 0;
  const AdNetwork n = s.adSequence[static_cast<std::size_t>(s.count)];
  if (s.skipFirst && s.isFirst) {
    s.isFirst = false;
    return;
  }
  s.isFirst = false;
  // The turn is used up before the attempt, so a network that fails is not tried first again next
  // time. The log line below therefore shows the next position, not the one in use.
  s.count = (s.count + 1) % static_cast<int>(s.adSequence.size());
  Log::info("AdManager: sequence " + std::to_string(sequenceId) + " count " + std::to_string(s.count));
  Log::info(std::string("AdManager: network ") + adNetworkName(n));
  if (showAdNetwork(n)) return;
  // The fail-over gets one attempt and its result is ignored. If it is the network that just
  // failed, it is not tried again.
  if (s.failOver != n) showAdNetwork(s.failOver);
}

// True means the request is dealt with, false asks the caller to fail over.
bool AdManager::showAdNetwork(AdNetwork currNetwork) {
  engine::VideoAdNetwork& video = AdPlatform::video();
  switch (currNetwork) {
    case AdNetwork::TAMARININTERSTITIAL:
      initializeTamarinInterstitial();
      return tamarin.ShowInterstitial();
    case AdNetwork::VELMOADS:
      // Initialized on first use; if no video is ready straight afterwards, this attempt returns
      // false.
      if (video.isSupported() && !video.isInitialized()) video.initialize(velmoAdsID);
      if (video.isSupported() && video.isReady()) {
        video.show();
        return true;
      }
      return false;
    case AdNetwork::TAMARINREWARDEDVIDEO:
      if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
        rewardBasedVideo->show();
        return true;
      }
      // Nothing is loaded yet, so a video is requested for a later attempt while this one fails
      // over.
      RequestRewardBasedVideo();
      return false;
    case AdNetwork::VELMOADSREWARDEDVIDEO: return ShowVelmoRewardedVideo("rewardedVideo");
    // Choosing to show nothing counts as success; returning false here would bring up the
    // fail-over ad instead.
    case AdNetwork::EMPTY: break;
  }
  return true;
}

bool AdManager::ShowVelmoRewardedVideo(const std::string& placement) {
  engine::VideoAdNetwork& video = AdPlatform::video();
  if (video.isSupported() && !video.isInitialized()) video.initialize(velmoAdsID);
  if (!video.isReady(placement)) return false;
  // The callback captures nothing and finds the live instance when the video ends, so it does not
  // depend on this object still existing. With no instance left, the result is dropped.
  video.show(placement, [](engine::VideoAdNetwork::ShowResult r) {
    if (AdManager* ads = Instance()) ads->AdCallbackhandler(r);
  });
  return true;
}

void AdManager::ShowDefaultFailover(AdNetwork current) {
  // currentSeqNum starts at 0 even when there are no sequences, so the range has to be checked
  // here too.
  if (currentSeqNum < 0 || currentSeqNum >= static_cast<int>(adSequences.size())) return;
  const AdNetwork f = adSequences[static_cast<std::size_t>(currentSeqNum)].failOver;
  if (f != current) showAdNetwork(f);
}

void AdManager::ShowBanner() {
  if (!tamarinBanner) return;
  // Requests the banner if initialize() did not; after that first request, showing and hiding
  // reuse the same view.
  initializeTamarinBanner();
  if (tamarin.bannerView) tamarin.bannerView->show();
}

void AdManager::HideBanner() {
  if (tamarin.bannerView) tamarin.bannerView->hide();
}

// Unlike the first banner, this one is requested anew each time it is shown after being hidden.
// The flag keeps repeated calls from requesting another while it is up.
void AdManager::ShowBanner02() {
  if (isShowingBanner02) return;
  tamarin.RequestBanner02(tamarinBannerID02, AdSize::standard(AdSize::Kind::Banner), tamarinBannerPosition02);
  tamarin.bannerView02->show();
  isShowingBanner02 = true;
}

void AdManager::HideBanner02() {
  if (tamarin.bannerView02) tamarin.bannerView02->hide();
  // Cleared even without a view, so the next ShowBanner02() goes through.
  isShowingBanner02 = false;
}

// Follows the same request-and-flag scheme as the second banner, with its own view and flag.
void AdManager::ShowTamarinBannerRectangle() {
  if (isShowingRectangle) return;
  tamarin.RequestBannerRectangle(aSTamarinRectangleBannerID, AdSize::standard(AdSize::Kind::MediumRectangle),
                                 tamarinBannerRectanglePosition);
  tamarin.bannerViewRectangle->show();
  isShowingRectangle = true;
}

void AdManager::HideTamarinBannerRectangle() {
  if (tamarin.bannerViewRectangle) tamarin.bannerViewRectangle->hide();
  isShowingRectangle = false;
}

void AdManager::RequestRewardBasedVideo() {
  // Fetched here as well because a request can come before Start() has set the pointer.
  if (!rewardBasedVideo) rewardBasedVideo = &AdPlatform::primary().rewardBasedVideo();
  rewardBasedVideo->loadAd(engine::AdRequest{}, aSTamarinRewardedID);
}

// Just a video watched to its end pays; a failed or skipped one is logged.
void AdManager::AdCallbackhandler(engine::VideoAdNetwork::ShowResult result) {
  switch (result) {
    case engine::VideoAdNetwork::ShowResult::Failed: Log::info("I swear this has never happened to me before"); break;
    case engine::VideoAdNetwork::ShowResult::Skipped: Log::info("Ad skipped. Son, I am dissapointed in you"); break;
    case engine::VideoAdNetwork::ShowResult::Finished:
      RewardedAdReward();
      Log::info("Ad Finished. Rewarding player...");
      break;
  }
}

void AdManager::RewardedAdReward() {
  // The type is read when the video ends, not when it is offered, so whoever offers a video has to
  // store the type beforehand and leave it unchanged until then.
  const std::string type = engine::Prefs::getString(PrefKeys::kRewardType);
  if (type == RewardTypes::kTimeIncrease) {
    GameManager* gm = GameManager::Instance();
    // Returns before the count, so rewardsPaid does not include a reward that could not be given.
    if (!gm) {
      Log::info("AdManager: a time reward with no level running; nothing is paid");
      return;
    }
    gm->RewardUser();
    ++rewardsPaid;
  } else if (type == RewardTypes::kCoinReward) {
    // The menu pays (and closes its offer) when it is up; anywhere else the coins still arrive.
    if (MainMenu* menu = MainMenu::Instance()) menu->RewardCoins();
    else payCoins(1000);
    ++rewardsPaid;
  } else {
    Log::info("AdManager: no reward type stored; nothing is paid");
  }
}

namespace {
// Initializing this constant registers the contributor at program start; its value is otherwise
// unused. The report searches the scene directly instead of calling Instance(), so writing one
// neither registers nor initializes a sequencer. Without a sequencer the "ads" entry is left out.
[[maybe_unused]] const bool kReported = engine::RunReport::addContributor("ads", [](engine::Engine& e, nlohmann::json& report) {
  AdManager* ads = e.scene().findFirst<AdManager>();
  if (!ads) return;
  nlohmann::json seqs = nlohmann::json::array();
  for (const AdSequence& s : ads->adSequences) seqs.push_back({{"count", s.count}, {"isFirst", s.isFirst}});
  const Tamarin& t = ads->wrapper();
  report["ads"] = {{"sequences", seqs},
                   {"currentSeqNum", ads->currentSeqNum},
                   {"rewardsPaid", AdManager::rewardsPaid},
                   {"isShowingRectangle", ads->isShowingRectangle},
                   {"isShowingBanner02", ads->isShowingBanner02},
                   {"interstitialFailedCounter", t.interstitialFailedCounter},
                   {"interstitialStopped", t.interstitialStopped},
                   {"rateLink", ads->RateLink}};
});
}  // namespace

}  // namespace game
