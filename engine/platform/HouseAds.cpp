/*
 * Simulates both ad networks inside the game, drawing its own creatives and taking its states from
 * settings or scripts. Loads and shows do not call the game back directly: they post events to a
 * queue, which beginFrame runs in a later frame before it handles taps or advances the full-screen
 * ad. One Showing record holds the ad on screen, shared by both networks, so that a second ad
 * cannot start over it; endScreen clears it and posts the outcome. beginGui draws the banners and
 * then that ad. AdPlatform, at the end, chooses between these networks and installed ones.
 */
#include "engine/platform/HouseAds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/gui/GUI.h"
#include "engine/gui/Texture.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/RunReport.h"

namespace engine {

namespace {

constexpr int kLayer = 3;  // above the canvas (0) and immediate-mode GUI (1)
constexpr double kFailAfter = 1.0;   // s a failing house video plays before it gives up
constexpr double kSkipShare = 0.4;   // share of a video played before a scripted skip

// Real time of the engine's clock, or 0 without an engine, in which case a full-screen ad makes no
// progress.
double now() {
  Engine* e = Engine::find();
  return e ? e->clock().realTime : 0.0;
}

// Takes exactly six hex digits without a leading '#': "ff8000" gives about (1, 0.5, 0). Anything
// else, such as the empty text of a missing extra, gives the fallback.
Color hexColor(const std::string& hex, Color fallback) {
  unsigned r = 0, g = 0, b = 0;
  if (hex.size() != 6 || std::sscanf(hex.c_str(), "%2x%2x%2x", &r, &g, &b) != 3) return fallback;
  return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

float screenW() { return static_cast<float>(Input::screenWidth()); }
float screenH() { return static_cast<float>(Input::screenHeight()); }

// Drawing helpers: everything a house ad draws goes into the top layer.
void fill(const Rect& r, Color c, const char* texture = nullptr) {
  GuiCommand& cmd = GUI::newCommand();
  cmd.layer = kLayer;
  cmd.color = c;
  cmd.texture = texture ? Texture::find(texture) : nullptr;
  GUI::addQuad(cmd, r, {0, 0, 1, 1}, {});
}

// The size is rounded and kept at 6 or more, so that text on a small screen does not shrink to
// nothing.
void label(const Rect& r, std::string_view text, float size, TextAnchor align = TextAnchor::MiddleCenter,
           bool bold = false, Color color = Color::white()) {
  GuiCommand& cmd = GUI::newCommand();
  cmd.kind = GuiCommand::Kind::Text;
  cmd.layer = kLayer;
  cmd.text.assign(text);
  cmd.rect = r;
  cmd.style.fontSize = std::max(6, static_cast<int>(std::lround(size)));
  cmd.style.bold = bold;
  cmd.style.alignment = align;
  cmd.style.textColor = color;
  cmd.style.shadow = true;
}

// The house creatives: the game advertising its own modes and planes.
struct Creative {
  const char* title;
  const char* line;
  const char* action;
};
constexpr Creative kCreatives[] = {
    {"AIRBORNE: STORM", "Fly through the turbulence. Can you land it?", "PLAY"},
    {"NEW PLANES", "Seven aircraft wait in the garage.", "OPEN"},
    {"AIR SHOW", "Rings, loops and a crowd below.", "FLY"},
};
// Picks by hash, so a unit keeps its creative through a run. The reference points into the static
// table, which lets keepBanners compare creatives by address.
const Creative& creativeFor(const std::string& unitId) {
  std::size_t h = std::hash<std::string>{}(unitId);
  return kCreatives[h % std::size(kCreatives)];
}

}  // namespace

// --- the objects handed to the game -----------------------------------------------------------

struct HouseAds::Impl {
  struct Banner;
  struct Interstitial;
  struct Rewarded;

  // The full-screen ad on screen. Screen::None means there is none, and the other fields then hold
  // their defaults.
  struct Showing {
    Screen screen = Screen::None;
    std::string placement;
    double start = 0.0;
    float length = 5.0f;
    // A copy taken at the start: a state changed during the ad applies to the next one.
    AdFill fill = AdFill::Fill;
    std::weak_ptr<int> owner;  // the interstitial shown
    // Not owned; the interstitial's destructor clears it, and endScreen also checks `owner` before
    // using it.
    Interstitial* interstitial = nullptr;
    std::function<void(VideoAdNetwork::ShowResult)> result;
    std::string creativeKey;
  };

  AdFill banner = AdFill::Fill, interstitial = AdFill::Fill, rewarded = AdFill::Fill;
  AdFill fullscreenVideo = AdFill::Fill, rewardedVideo = AdFill::Fill;
  bool videoSupported = true;
  float videoSeconds = 5.0f;
  std::string appId, gameId;
  bool videoInitialized = false;
  // Not owned: each banner adds itself when built and removes itself when destroyed, so the order
  // is that of creation.
  std::vector<Banner*> liveBanners;
  // The banners as drawn in the last GUI pass: the same rectangles, colours and creatives give
  // the same commands, which the GUI then keeps instead of having them recorded again.
  struct DrawnBanner {
    Rect rect;
    Color background;
    const void* creative;
  };
  static constexpr std::size_t kKeptBanners = 4;
  std::array<DrawnBanner, kKeptBanners> drawn{};
  std::size_t drawnCount = 0, drawnCommands = 0;
  bool drawnGeometry = false;
  GUI::Place drawnAt;
  // Events waiting for the next beginFrame, each with the token of the object it will touch. An
  // expired token means the object is gone and the event is dropped.
  std::vector<std::pair<std::weak_ptr<int>, std::function<void()>>> queue;
  Showing showing;
  Counts counts;
  std::unique_ptr<Rewarded> rewardedAd;
  std::unique_ptr<PrimaryAdNetwork> primary;
  std::unique_ptr<VideoAdNetwork> video;

  void post(const std::shared_ptr<int>& token, std::function<void()> fn) { queue.emplace_back(token, std::move(fn)); }
  // Only the exact name "rewardedVideo" selects the rewarded state; any other placement, the empty
  // default included, uses the full-screen one.
  AdFill fillFor(const std::string& placement) const { return placement == "rewardedVideo" ? rewardedVideo : fullscreenVideo; }
  // Replaces the whole record, so callers must set the owner, the interstitial or the result
  // afterwards.
  void startScreen(Screen s, AdFill f, std::string placement, std::string creativeKey) {
    showing = Showing{};
    showing.screen = s;
    showing.fill = f;
    showing.placement = std::move(placement);
    showing.start = now();
    showing.length = videoSeconds;
    showing.creativeKey = std::move(creativeKey);
  }
  /// Ends the full-screen ad: watched to its end (`completed`), closed early, or failed.
  void endScreen(bool completed, bool failed);
};

struct HouseAds::Impl::Banner : BannerView {
  Impl& ads;
  // The banner holds the only lasting reference, as the queue keeps weak ones. Destroying the
  // banner therefore cancels its pending events, whose lambdas hold a raw `this`.
  std::shared_ptr<int> token = std::make_shared<int>();
  BannerState state;
  Banner(Impl& a, BannerState s) : ads(a), state(std::move(s)) { ads.liveBanners.push_back(this); }
  ~Banner() override { std::erase(ads.liveBanners, this); }
  void loadAd(const AdRequest& request) override {
    // A request without "color_bg", or with a malformed one, keeps the present colour.
    state.background = hexColor(request.extra("color_bg"), state.background);
    // The state is read now, not when the event is delivered. Skip counts as a fill, since a
    // banner has nothing to skip, while both NoFill and Fail report a failure. A failed reload
    // leaves an already loaded banner loaded.
    if (ads.banner == AdFill::Fill || ads.banner == AdFill::Skip) {
      ads.post(token, [this] {
        state.loaded = true;
        ++ads.counts.bannersLoaded;
        if (onAdLoaded) onAdLoaded();
      });
    } else {
      ads.post(token, [this, msg = std::string(ads.banner == AdFill::NoFill ? "No fill" : "Internal error")] {
        ++ads.counts.bannerFailures;
        if (onAdFailedToLoad) onAdFailedToLoad(msg);
      });
    }
  }
  void show() override { state.hidden = false; }
  void hide() override { state.hidden = true; }
};

struct HouseAds::Impl::Interstitial : InterstitialAd {
  Impl& ads;
  std::shared_ptr<int> token = std::make_shared<int>();
  std::string unitId;
  bool loaded = false;
  Interstitial(Impl& a, std::string id) : ads(a), unitId(std::move(id)) {}
  // The game may destroy an interstitial while it is on screen. The ad then stays up until it is
  // closed, but there is no object left to tell.
  ~Interstitial() override {
    if (ads.showing.interstitial == this) ads.showing.interstitial = nullptr;
  }
  void loadAd(const AdRequest&) override {
    // Only NoFill stops the load. Fail loads normally and takes effect after show(), once
    // beginFrame sees the time is up.
    if (ads.interstitial == AdFill::NoFill) {
      ads.post(token, [this] {
        ++ads.counts.interstitialFailures;
        if (onAdFailedToLoad) onAdFailedToLoad("No fill");
      });
      return;
    }
    ads.post(token, [this] {
      loaded = true;
      ++ads.counts.interstitialLoads;
      if (onAdLoaded) onAdLoaded();
    });
  }
  bool isLoaded() const override { return loaded; }
  void show() override {
    // Does nothing, and sends no event, when the ad is not loaded or another full-screen ad is up.
    // In the second case the ad stays loaded for a later try.
    if (!loaded || ads.showing.screen != Screen::None) return;
    // A load is good for one showing; the next needs another loadAd().
    loaded = false;
    ++ads.counts.interstitialsShown;
    ads.startScreen(Screen::Interstitial, ads.interstitial, {}, unitId);
    ads.showing.owner = token;
    ads.showing.interstitial = this;
    ads.post(token, [this] {
      if (onAdOpening) onAdOpening();
    });
  }
};

struct HouseAds::Impl::Rewarded : RewardBasedVideoAd {
  Impl& ads;
  std::shared_ptr<int> token = std::make_shared<int>();
  bool loaded = false;
  // Set between a request and its event, so that repeated requests before the answer share one
  // load and one callback.
  bool loading = false;
  std::string unitId;
  explicit Rewarded(Impl& a) : ads(a) {}
  void loadAd(const AdRequest&, const std::string& id) override {
    // Stored even when the request is then ignored, so a video already loaded is shown with the
    // creative of the last unit asked for.
    unitId = id;
    if (loaded || loading) return;
    loading = true;
    // Decided at the request and captured, so a state changed before the next frame does not alter
    // this load.
    const bool fills = ads.rewarded != AdFill::NoFill;
    ads.post(token, [this, fills] {
      loading = false;
      if (!fills) {
        if (onAdFailedToLoad) onAdFailedToLoad("No fill");
        return;
      }
      loaded = true;
      ++ads.counts.rewardedLoads;
      if (onAdLoaded) onAdLoaded();
    });
  }
  bool isLoaded() const override { return loaded; }
  void show() override {
    if (!loaded || ads.showing.screen != Screen::None) return;
    loaded = false;
    ++ads.counts.rewardedShown;
    // The placement is a fixed name for screenPlacement() and the run report; the creative comes
    // from the unit id.
    ads.startScreen(Screen::RewardedVideo, ads.rewarded, "rewarded", unitId);
  }
};

// Clears the record before posting, so by the time the callbacks run the screen is free and they
// can show another ad. `failed` matters for the video network alone: an interstitial or rewarded
// video that fails reports a plain close.
void HouseAds::Impl::endScreen(bool completed, bool failed) {
  Showing s = std::move(showing);
  showing = Showing{};
  switch (s.screen) {
    case Screen::None: return;
    case Screen::Interstitial:
      // Posted with the interstitial's own token, so destroying it before the next frame still
      // cancels the event.
      if (auto owner = s.owner.lock(); owner && s.interstitial) {
        Interstitial* ad = s.interstitial;
        post(owner, [ad] {
          if (ad->onAdClosed) ad->onAdClosed();
        });
      }
      break;
    case Screen::RewardedVideo: {
      Rewarded* ad = rewardedAd.get();
      // The reward is posted before the close, and the queue keeps that order. An early close or a
      // failure posts the close alone.
      if (completed) {
        ++counts.rewardsGranted;
        post(ad->token, [ad] {
          if (ad->onAdRewarded) ad->onAdRewarded();
        });
      }
      post(ad->token, [ad] {
        if (ad->onAdClosed) ad->onAdClosed();
      });
      break;
    }
    case Screen::Video: {
      auto r = completed ? VideoAdNetwork::ShowResult::Finished
                         : failed ? VideoAdNetwork::ShowResult::Failed : VideoAdNetwork::ShowResult::Skipped;
      ++(completed ? counts.videosFinished : failed ? counts.videosFailed : counts.videosSkipped);
      if (s.result) {
        // A result callback belongs to no ad object, so it gets a token that lives as long as the
        // program and is not dropped as expired.
        static const std::shared_ptr<int> kAlways = std::make_shared<int>();
        post(kAlways, [cb = std::move(s.result), r] { cb(r); });
      }
      break;
    }
  }
}

namespace {

struct HousePrimary : PrimaryAdNetwork {
  HouseAds::Impl& ads;
  explicit HousePrimary(HouseAds::Impl& a) : ads(a) {}
  void initialize(const std::string& appId) override {
    ads.appId = appId;
    Log::info("house ads: primary network started for app \"" + appId + "\"");
  }
  std::unique_ptr<BannerView> createBanner(const std::string& unitId, AdSize size, AdPosition position) override {
    HouseAds::BannerState s;
    s.unitId = unitId;
    s.size = size;
    s.position = position;
    return std::make_unique<HouseAds::Impl::Banner>(ads, s);
  }
  std::unique_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override {
    return std::make_unique<HouseAds::Impl::Interstitial>(ads, unitId);
  }
  RewardBasedVideoAd& rewardBasedVideo() override { return *ads.rewardedAd; }
  // A seventh of the width, kept within 50 and 90: 320 gives 45, raised to 50; 420 gives 60; 728
  // gives 104, lowered to 90.
  AdSize adaptiveBannerSize(int widthDp) const override {
    AdSize s = AdSize::standard(AdSize::Kind::Adaptive);
    s.width = std::max(1, widthDp);
    s.height = std::clamp(widthDp / 7, 50, 90);
    return s;
  }
  // Must match the scale in bannerRect, so that sizes the game converts to pixels agree with the
  // banners drawn. A screen 960 pixels high gives 2.
  float deviceScale() const override { return std::max(0.5f, screenH() / 480.0f); }
};

struct HouseVideo : VideoAdNetwork {
  HouseAds::Impl& ads;
  explicit HouseVideo(HouseAds::Impl& a) : ads(a) {}
  bool isSupported() const override { return ads.videoSupported; }
  bool isInitialized() const override { return ads.videoInitialized; }
  void initialize(const std::string& gameId) override {
    // On an unsupported device the call does nothing, and isInitialized() stays false.
    if (!ads.videoSupported) return;
    ads.gameId = gameId;
    ads.videoInitialized = true;
    Log::info("house ads: video network started for game \"" + gameId + "\"");
  }
  // Also false while any full-screen ad is up, one of the primary network included.
  bool isReady(const std::string& placement) const override {
    return ads.videoSupported && ads.videoInitialized && ads.showing.screen == HouseAds::Screen::None &&
           ads.fillFor(placement) != AdFill::NoFill;
  }
  void show(const std::string& placement, std::function<void(ShowResult)> result) override {
    // A placement that is not ready still answers, with Failed in a later frame, so a caller
    // waiting for the result is not left hanging. Such a refusal is not in videosFailed, which
    // counts videos that had started.
    if (!isReady(placement)) {
      if (result) {
        static const std::shared_ptr<int> kAlways = std::make_shared<int>();
        ads.post(kAlways, [result] { result(ShowResult::Failed); });
      }
      return;
    }
    ++ads.counts.videosShown;
    ads.startScreen(HouseAds::Screen::Video, ads.fillFor(placement), placement, "video:" + placement);
    // Set after startScreen, which would have wiped it.
    ads.showing.result = std::move(result);
  }
};

}  // namespace

// --- the module ---------------------------------------------------------------------------------

HouseAds::HouseAds() : impl_(std::make_shared<Impl>()) {
  impl_->rewardedAd = std::make_unique<Impl::Rewarded>(*impl_);
  impl_->primary = std::make_unique<HousePrimary>(*impl_);
  impl_->video = std::make_unique<HouseVideo>(*impl_);
  reset();
}

HouseAds& HouseAds::instance() {
  static HouseAds ads;
  return ads;
}

PrimaryAdNetwork& HouseAds::primary() { return *impl_->primary; }
VideoAdNetwork& HouseAds::video() { return *impl_->video; }

// Returns to the start states: every kind filling, then the settings' own changes on top. Settings
// replaced after the first use of the house ads therefore need a reset() to take effect. Banners
// the game still holds stay registered and keep their state.
void HouseAds::reset() {
  Impl& im = *impl_;
  im.banner = im.interstitial = im.rewarded = im.fullscreenVideo = im.rewardedVideo = AdFill::Fill;
  im.videoSupported = true;
  im.videoSeconds = 5.0f;
  im.videoInitialized = false;
  // Drops events not yet delivered, so nothing from before the reset reaches the game.
  im.queue.clear();
  im.showing = Impl::Showing{};
  im.counts = Counts{};
  // `loading` has to go with the queue: the event that would clear it has just been dropped, and
  // later requests would be ignored.
  im.rewardedAd->loaded = im.rewardedAd->loading = false;
  // The rewarded video outlives the game objects that set its callbacks, so these are removed
  // here.
  im.rewardedAd->onAdRewarded = im.rewardedAd->onAdClosed = im.rewardedAd->onAdLoaded = nullptr;
  im.rewardedAd->onAdFailedToLoad = nullptr;
  AdFillChange start = AdSettings::current().fill;
  start.close = false;
  apply(start);
}

// Changes only the states that are given. Loads already requested and the ad on screen keep the
// state they started with; the new one counts from the next load or show.
void HouseAds::apply(const AdFillChange& c) {
  Impl& im = *impl_;
  if (c.banner) im.banner = *c.banner;
  if (c.interstitial) im.interstitial = *c.interstitial;
  if (c.rewarded) im.rewarded = *c.rewarded;
  if (c.fullscreenVideo) im.fullscreenVideo = *c.fullscreenVideo;
  if (c.rewardedVideo) im.rewardedVideo = *c.rewardedVideo;
  if (c.videoSupport) im.videoSupported = *c.videoSupport != AdFill::Unsupported;
  if (c.videoSeconds) im.videoSeconds = *c.videoSeconds;
  // Comes last, after the new states are in place.
  if (c.close) closeFullScreen();
}

// The close button and a scripted skip both end here. A rewarded video then pays nothing and a
// video reports Skipped; for an interstitial it is the normal end.
bool HouseAds::closeFullScreen() {
  if (impl_->showing.screen == Screen::None) return false;
  Log::info("house ads: the player closed the full-screen ad");
  impl_->endScreen(false, false);
  return true;
}

void HouseAds::beginFrame() {
  Impl& im = *impl_;
  // Events posted while these run (a reload after a close) come in the next frame.
  auto due = std::move(im.queue);
  // A moved-from vector need not be empty, so it is cleared before the callbacks post into it.
  // Running `due` instead of the queue also keeps the loop valid while the queue grows.
  im.queue.clear();
  for (auto& [token, fn] : due)
    if (!token.expired()) fn();

  if (im.showing.screen == Screen::None) {
    // A banner is the ad's own: a tap on it opens the ad (here: nothing leaves the game).
    std::vector<int> taps;
    for (const Touch& touch : Input::touches()) {
      if (touch.phase != TouchPhase::Began) continue;
      // Touches count y from the bottom of the screen, the rectangles from the top: on a screen
      // 480 high, a touch at y 470 becomes 10.
      Vector2 p{touch.position.x, screenH() - touch.position.y};
      for (Impl::Banner* b : im.liveBanners)
        if (b->state.loaded && !b->state.hidden && bannerRect(b->state).contains(p)) {
          taps.push_back(touch.fingerId);
          Log::info("house ads: banner \"" + b->state.unitId + "\" tapped");
          im.post(b->token, [b] {
            if (b->onAdOpening) b->onAdOpening();
          });
          // One touch opens one banner, the earliest created where two overlap.
          break;
        }
    }
    // Done after the loop, so that the list of touches is left alone while it is walked. Touches
    // outside the banners stay for the game.
    for (int f : taps) Input::takeTouch(f);
    return;
  }
  const double t = now() - im.showing.start;
  const bool video = im.showing.screen != Screen::Interstitial;
  // With a 5 s video, Fail ends it after 1 s, Skip after 5 * 0.4 = 2 s, and otherwise it finishes
  // at 5 s. An interstitial has no such end: unless it fails, it stays until it is closed.
  if (im.showing.fill == AdFill::Fail && t >= kFailAfter) {
    Log::info("house ads: the full-screen ad failed while showing");
    im.endScreen(false, true);
  } else if (video && im.showing.fill == AdFill::Skip && t >= im.showing.length * kSkipShare) {
    closeFullScreen();
  } else if (video && t >= im.showing.length) {
    im.endScreen(true, false);
  }
  // A full-screen ad covers the game: its touches are the ad's alone.
  const Rect close = closeButtonRect();
  bool closed = false;
  for (const Touch& touch : Input::touches()) {
    Vector2 p{touch.position.x, screenH() - touch.position.y};
    // The timing above may have ended the ad in this same frame; the screen is checked again so
    // that a tap does not count as a close as well.
    if (!closed && touch.phase == TouchPhase::Began && im.showing.screen != Screen::None && close.contains(p))
      closed = closeFullScreen();
  }
  // Taken even in the frame that ends the ad, so the tap on the close button does not also press
  // something in the game beneath.
  Input::takeTouches();
}

// The rectangle in pixels with y down from the top, used for drawing and for taps alike. On an 800
// x 480 screen the scale is 1, so a 320 x 50 banner at the bottom lies at x 240, y 430.
Rect HouseAds::bannerRect(const BannerState& b) {
  const float scale = std::max(0.5f, screenH() / 480.0f);
  const float W = screenW(), H = screenH();
  // A smart banner spans the screen whatever its stored width; the others are cut to the screen if
  // they scale beyond it.
  float w = b.size.kind == AdSize::Kind::SmartBanner ? W : std::min(W, b.size.width * scale);
  float h = std::min(H, b.size.height * scale);
  // Centred across at the top by default; the positions below change only what differs.
  float x = (W - w) / 2, y = 0;
  switch (b.position) {
    case AdPosition::Top: break;
    case AdPosition::Bottom: y = H - h; break;
    case AdPosition::TopLeft: x = 0; break;
    case AdPosition::TopRight: x = W - w; break;
    case AdPosition::BottomLeft: x = 0, y = H - h; break;
    case AdPosition::BottomRight: x = W - w, y = H - h; break;
    case AdPosition::Center: y = (H - h) / 2; break;
  }
  return {x, y, w, h};
}

// Shared by the drawing and the tap test, so both must use it. At 800 x 480 the side is 40 and the
// margin 12, which puts it at x 748; below a height of 336 the side stays at 28.
Rect HouseAds::closeButtonRect() {
  const float s = std::max(28.0f, 40.0f * screenH() / 480.0f);
  return {screenW() - s - s * 0.3f, s * 0.3f, s, s};
}

// Tries to reuse the banner commands of the last GUI pass and returns true if that worked; on
// false, beginGui must draw them. It also records what is about to be drawn, for the comparison in
// the next pass.
bool HouseAds::keepBanners() {
  Impl& im = *impl_;
  std::array<Impl::DrawnBanner, Impl::kKeptBanners> now{};
  std::size_t count = 0;
  for (const Impl::Banner* b : im.liveBanners) {
    if (!b->state.loaded || b->state.hidden) continue;
    if (count == now.size()) {
      // A count no real pass can reach, so the next comparison fails before memcmp looks at the
      // stale array.
      im.drawnCount = ~std::size_t{0};  // too many to compare: drawn every time
      im.drawnAt = GUI::place();
      return false;
    }
    now[count++] = {bannerRect(b->state), b->state.background, &creativeFor(b->state.unitId)};
  }
  // Bit for bit, padding and all (the array was zeroed).
  const bool same = count == im.drawnCount && GUI::geometry() == im.drawnGeometry &&
                    std::memcmp(now.data(), im.drawn.data(), count * sizeof(Impl::DrawnBanner)) == 0;
  // Taken before anything is kept or drawn, because beginGui subtracts its index to count the
  // banners' commands.
  const GUI::Place at = GUI::place();
  // Needs the place and the command count of the last pass, so drawnAt may be overwritten only
  // after this call.
  if (same && GUI::keepLastPass(im.drawnAt, im.drawnCommands)) {
    im.drawnAt = at;
    return true;
  }
  im.drawn = now;
  im.drawnCount = count;
  im.drawnGeometry = GUI::geometry();
  im.drawnAt = at;
  return false;
}

void HouseAds::beginGui() {
  Impl& im = *impl_;
  if (!keepBanners()) drawBanners();
  // Counted before drawScreen, so that the full-screen ad's commands are not taken for banner
  // commands in the next pass.
  im.drawnCommands = GUI::place().index - im.drawnAt.index;
  drawScreen();
}

void HouseAds::drawBanners() {
  Impl& im = *impl_;
  for (const Impl::Banner* b : im.liveBanners) {
    if (!b->state.loaded || b->state.hidden) continue;
    const Rect r = bannerRect(b->state);
    const Creative& c = creativeFor(b->state.unitId);
    // Scale against a 50-unit banner: the strip layout below is written for that height and grows
    // with it.
    const float k = r.height / 50.0f;
    // A 300 x 250 banner is tall (250 > 150) and gets the stacked layout; a 320 x 50 one is not
    // (50 > 160 is false) and gets the strip.
    const bool tall = r.height > r.width * 0.5f;  // the medium rectangle
    fill(r, b->state.background);
    fill(r, b->state.background, "panel");
    fill({r.x + 2, r.y + 2, r.width - 4, r.height * 0.45f}, {1, 1, 1, 0.12f});
    // The tag's scale stops at 1.5: a banner 250 pixels high has k = 5, which would make the tag
    // 110 wide instead of 33.
    fill({r.x + r.width - 22 * std::min(k, 1.5f), r.y, 22 * std::min(k, 1.5f), 14 * std::min(k, 1.5f)}, {1, 0.85f, 0.2f, 1});
    label({r.x + r.width - 22 * std::min(k, 1.5f), r.y, 22 * std::min(k, 1.5f), 14 * std::min(k, 1.5f)}, "Ad",
          10 * std::min(k, 1.5f), TextAnchor::MiddleCenter, true, {0.1f, 0.1f, 0.1f, 1});
    if (tall) {
      // The stacked layout is measured in units of a 300-wide banner.
      const float u = r.width / 300.0f;
      fill({r.x + r.width / 2 - 40 * u, r.y + 30 * u, 80 * u, 80 * u}, {1, 1, 1, 0.9f}, "arrow");
      label({r.x, r.y + 118 * u, r.width, 30 * u}, c.title, 22 * u, TextAnchor::MiddleCenter, true);
      label({r.x + 10 * u, r.y + 150 * u, r.width - 20 * u, 36 * u}, c.line, 13 * u);
      Rect btn{r.x + r.width / 2 - 60 * u, r.y + r.height - 52 * u, 120 * u, 34 * u};
      fill(btn, {0.2f, 0.8f, 0.35f, 1}, "panel");
      label(btn, c.action, 17 * u, TextAnchor::MiddleCenter, true);
    } else {
      fill({r.x + 6 * k, r.y + 5 * k, 40 * k, 40 * k}, {1, 1, 1, 0.9f}, "arrow");
      // The text gives up 130 units for the icon and the button. At 320 x 50 it runs from 52 to
      // 242, and the button starts at 246.
      label({r.x + 52 * k, r.y + 4 * k, r.width - 130 * k, 22 * k}, c.title, 16 * k, TextAnchor::MiddleLeft, true);
      label({r.x + 52 * k, r.y + 25 * k, r.width - 130 * k, 20 * k}, c.line, 10 * k, TextAnchor::MiddleLeft);
      Rect btn{r.x + r.width - 74 * k, r.y + 15 * k, 64 * k, 26 * k};
      fill(btn, {0.2f, 0.8f, 0.35f, 1}, "panel");
      label(btn, c.action, 13 * k, TextAnchor::MiddleCenter, true);
    }
  }
}

void HouseAds::drawScreen() {
  Impl& im = *impl_;
  if (im.showing.screen == Screen::None) return;
  // The layout is written for a screen 480 high and scales with the height alone.
  const float W = screenW(), H = screenH(), u = H / 480.0f;
  const double t = now() - im.showing.start;
  const Creative& c = creativeFor(im.showing.creativeKey);
  // Opaque, as a full-screen ad covers the game.
  fill({0, 0, W, H}, {0.05f, 0.06f, 0.1f, 1});
  // 600 x 340 units in the middle of the screen: at 800 x 480 its corner is at (100, 70).
  Rect card{W / 2 - 300 * u, H / 2 - 170 * u, 600 * u, 340 * u};
  fill(card, {0.30f, 0.13f, 0.52f, 1});
  fill(card, {0.36f, 0.16f, 0.62f, 1}, "panel");
  fill({card.x + card.width / 2 - 60 * u, card.y + 30 * u, 120 * u, 120 * u}, {1, 1, 1, 0.95f}, "arrow");
  label({card.x, card.y + 160 * u, card.width, 44 * u}, c.title, 34 * u, TextAnchor::MiddleCenter, true);
  label({card.x, card.y + 204 * u, card.width, 30 * u}, c.line, 18 * u);
  if (im.showing.screen == Screen::Interstitial) {
    Rect btn{card.x + card.width / 2 - 90 * u, card.y + card.height - 70 * u, 180 * u, 46 * u};
    fill(btn, {0.2f, 0.8f, 0.35f, 1}, "panel");
    label(btn, c.action, 22 * u, TextAnchor::MiddleCenter, true);
    label({8 * u, 8 * u, 200 * u, 24 * u}, "Sponsored", 14 * u, TextAnchor::MiddleLeft);
  } else {
    // The frame and the GUI pass read the clock separately, so the time may already be past the
    // end here; both values are held in range.
    const double left = std::max(0.0, im.showing.length - t);
    const float share = static_cast<float>(std::clamp(t / im.showing.length, 0.0, 1.0));
    Rect bar{card.x + 40 * u, card.y + card.height - 56 * u, card.width - 80 * u, 12 * u};
    fill(bar, {0, 0, 0, 0.5f});
    fill({bar.x, bar.y, bar.width * share, bar.height}, {1, 0.85f, 0.2f, 1});
    // Rounded up, so the count reaches 0 only at the end: 1.2 s into a 5 s video leaves 3.8 s and
    // reads 4.
    const int secs = static_cast<int>(std::ceil(left));
    // Rewarded videos come from either network: the primary one by its screen kind, the video one
    // by its placement name.
    std::string note = im.showing.screen == Screen::RewardedVideo || im.showing.placement == "rewardedVideo"
                           ? "Reward in " + std::to_string(secs) + " s"
                           : "Video ends in " + std::to_string(secs) + " s";
    label({card.x, card.y + card.height - 40 * u, card.width, 30 * u}, note, 18 * u);
    label({8 * u, 8 * u, 260 * u, 24 * u}, "Video", 14 * u, TextAnchor::MiddleLeft);
  }
  // Drawn last, over the card and background, in the rectangle that beginFrame tests for taps.
  const Rect close = closeButtonRect();
  fill(close, {0, 0, 0, 0.7f}, "circle");
  label(close, "X", close.height * 0.55f, TextAnchor::MiddleCenter, true);
}

HouseAds::Screen HouseAds::screen() const { return impl_->showing.screen; }
double HouseAds::screenSeconds() const { return impl_->showing.screen == Screen::None ? 0.0 : now() - impl_->showing.start; }
// Empty for an interstitial, for the video network's default placement and while nothing is shown.
std::string HouseAds::screenPlacement() const { return impl_->showing.placement; }
const HouseAds::Counts& HouseAds::counts() const { return impl_->counts; }

// Copies of every live banner in order of creation, hidden and not yet loaded ones included.
std::vector<HouseAds::BannerState> HouseAds::banners() const {
  std::vector<BannerState> out;
  for (const Impl::Banner* b : impl_->liveBanners) out.push_back(b->state);
  return out;
}

// --- the interfaces' small parts ----------------------------------------------------------------

AdSize AdSize::standard(Kind kind) {
  switch (kind) {
    case Kind::Banner: return {kind, 320, 50};
    case Kind::MediumRectangle: return {kind, 300, 250};
    case Kind::IABBanner: return {kind, 468, 60};
    case Kind::Leaderboard: return {kind, 728, 90};
    // The width is left at 0 because bannerRect takes the screen's width for this kind.
    case Kind::SmartBanner: return {kind, 0, 50};
    case Kind::Adaptive: return {kind, 320, 50};
  }
  return {};
}

// Appends without looking for the same key, and returns the request so that calls can be chained.
AdRequest& AdRequest::addExtra(std::string key, std::string value) {
  extras.emplace_back(std::move(key), std::move(value));
  return *this;
}

// The first match wins: after adding "a" as "1" and then as "2", the result is "1".
std::string AdRequest::extra(std::string_view key) const {
  for (const auto& [k, v] : extras)
    if (k == key) return v;
  return {};
}

namespace {
// Installed networks, not owned: they must outlive their use, or be replaced through install()
// first.
PrimaryAdNetwork* gPrimary = nullptr;
VideoAdNetwork* gVideo = nullptr;

const char* screenName(HouseAds::Screen s) {
  switch (s) {
    case HouseAds::Screen::None: return "none";
    case HouseAds::Screen::Interstitial: return "interstitial";
    case HouseAds::Screen::RewardedVideo: return "rewardedVideo";
    case HouseAds::Screen::Video: return "video";
  }
  return "none";
}

const char* positionName(AdPosition p) {
  // Indexed by the enum's value, so the order must follow AdPosition.
  static const char* kNames[] = {"top", "bottom", "topLeft", "topRight", "bottomLeft", "bottomRight", "center"};
  return kNames[static_cast<int>(p)];
}

// Registered during static initialisation. The lambda runs when a report is made and creates the
// house ads if nothing has used them before.
[[maybe_unused]] const bool kReported = RunReport::addContributor("houseAds", [](Engine&, nlohmann::json& report) {
  const HouseAds& h = HouseAds::instance();
  nlohmann::json banners = nlohmann::json::array();
  for (const HouseAds::BannerState& b : h.banners())
    banners.push_back({{"unit", b.unitId}, {"size", {b.size.width, b.size.height}}, {"position", positionName(b.position)},
                       {"shown", b.loaded && !b.hidden}});
  const HouseAds::Counts& c = h.counts();
  report["houseAds"] = {
      {"banners", banners},
      {"screen", screenName(h.screen())},
      {"placement", h.screenPlacement()},
      {"interstitialsShown", c.interstitialsShown},
      {"interstitialFailures", c.interstitialFailures},
      {"rewardedShown", c.rewardedShown},
      {"rewardsGranted", c.rewardsGranted},
      {"videosShown", c.videosShown},
      {"videosFinished", c.videosFinished},
      {"videosSkipped", c.videosSkipped},
      {"videosFailed", c.videosFailed},
  };
});
}  // namespace

// Looked up at each call, so install() affects later calls, while a reference the game already
// holds still points to the former network.
PrimaryAdNetwork& AdPlatform::primary() { return gPrimary ? *gPrimary : HouseAds::instance().primary(); }
VideoAdNetwork& AdPlatform::video() { return gVideo ? *gVideo : HouseAds::instance().video(); }
// Each network is set on its own: passing null for one puts its house version back and leaves the
// other as given.
void AdPlatform::install(PrimaryAdNetwork* primary, VideoAdNetwork* video) {
  gPrimary = primary;
  gVideo = video;
}

}  // namespace engine
