// The ad sequencer over the house ads: sequence rotation, fail-over and the skipped first request,
// banners, the interstitial's reload policy and the rewarded videos' payments.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <limits>
#include <string>

#include "engine/log/Log.h"
#include "engine/platform/AdSettings.h"
#include "engine/platform/HouseAds.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Engine.h"
#include "game/flow/PrefKeys.h"
#include "game/services/AdManager.h"
#include "game/services/AdShow.h"
#include "game/services/OnClickAd.h"

using namespace game;
using engine::AdFill;
using engine::HouseAds;
using Net = game::AdNetwork;

namespace {

// A quarter of a second per frame lets a few frames cover a whole video, and 0.25 is exact in
// binary, so the sums do not drift.
constexpr float kFrame = 0.25f;

// Each test drives a real AdManager against the house ads, which run as an engine module and
// record what is on screen. A test sets the fill, asks for an ad, runs frames and reads the house
// state. Ad settings, preferences, the log, the house ads and the manager's statics outlive a
// single test, so SetUp and TearDown put them back.
class AdManagerTest : public ::testing::Test {
 protected:
  // The order matters: ids, preferences and the house ads are in place before the manager is
  // created, since its first frame already requests an ad. The table tests also call this
  // themselves to begin each row afresh.
  void SetUp() override {
    AdManager::resetStatics();
    engine::AdSettings ids;
    ids.bannerId = "main";
    ids.rectangleBannerId = "rect";
    ids.interstitialId = "inter";
    engine::AdSettings::setCurrent(ids);
    engine::Log::clear();
    // Messages are still recorded for Log::contains; they are just not printed.
    engine::Log::setEcho(false);
    // The process id keeps test processes that run side by side out of each other's preferences.
    // The folder is removed first in case an earlier process had the same id.
    dataDir = std::filesystem::temp_directory_path() / ("airborne-ads-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    engine::Prefs::setDataDir(dataDir);
    house().reset();
    engine.addModule(&house());
    ads = engine.scene().createNode("AdManager")->addComponent<AdManager>();
    ads->tamarinBanner = true;
    frames(1);  // Start: the rewarded video is requested
  }
  void TearDown() override {
    // The reference is empty when a test has already destroyed the manager or called TearDown
    // itself, so a second call skips this step. The frame after it lets the removal happen while
    // the house ads are still attached.
    if (ads) engine.scene().destroy(&ads->node());
    frames(1);
    engine.removeModule(&house());
    engine::AdSettings::reset();
    house().reset();
    engine::Prefs::reset();
    std::filesystem::remove_all(dataDir);
    AdManager::resetStatics();
  }
  static HouseAds& house() { return HouseAds::instance(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
  }
  // `primary` sets the network behind banners, interstitials and its own rewarded videos; `video`
  // sets both kinds of the video network. This lets one of them be empty while the other fills, as
  // the fail-over rows need.
  void fill(AdFill primary, AdFill video) {
    engine::AdFillChange c;
    c.banner = c.interstitial = c.rewarded = primary;
    c.fullscreenVideo = c.rewardedVideo = video;
    house().apply(c);
  }
  // Replaces the whole table with one sequence. The returned reference points into the manager's
  // vector, so it is valid only until the table is assigned again or the manager is destroyed.
  AdSequence& sequence(std::vector<Net> nets, Net failOver, bool skipFirst) {
    AdSequence s;
    s.adSequence = std::move(nets);
    s.failOver = failOver;
    s.skipFirst = skipFirst;
    ads->adSequences = {s};
    return ads->adSequences[0];
  }
  /// Shows sequence 0 and lets the ad run its course (closing an interstitial as the player does).
  HouseAds::Screen request() {
    // The screen is read straight after the call, before any frame runs, so it is what this very
    // request put up. The two frames at the end give a requested or reloaded ad time to arrive for
    // the next call.
    ads->ShowSequence(0);
    HouseAds::Screen s = house().screen();
    house().closeFullScreen();
    frames(2);
    return s;
  }

  // Declared before `ads`, so it is destroyed after it. It shares its name with the namespace, but
  // in front of :: only the namespace is found.
  engine::Engine engine;
  engine::Ref<AdManager> ads;
  std::filesystem::path dataDir;
};

TEST_F(AdManagerTest, SequencesRotateSkipTheirFirstRequestAndFailOver) {
  using S = HouseAds::Screen;
  // `count` is the index of the network to use next and wraps at the end of the list: with two
  // networks and skipFirst it reads 0, 1, 0, 1. It moves on even when nothing was shown, as the
  // row with both networks empty checks. `shown` and `counts` must be of equal length, because one
  // index walks both.
  struct Row {
    const char* what;
    std::vector<Net> nets;
    Net failOver;
    bool skipFirst;
    AdFill primary, video;
    std::vector<S> shown;     // the full-screen ad of each request in turn
    std::vector<int> counts;  // `count` after each request
  };
  const Row rows[] = {
      // The interstitial is requested at its first use, so the first try of it passes to the video.
      {"skip first, then interstitial and video in turn", {Net::TAMARININTERSTITIAL, Net::VELMOADS}, Net::EMPTY, true,
       AdFill::Fill, AdFill::Fill, {S::None, S::None, S::Video, S::Interstitial}, {0, 1, 0, 1}},
      {"first request shows at once without skipFirst", {Net::VELMOADS}, Net::EMPTY, false, AdFill::Fill, AdFill::Fill,
       {S::Video, S::Video}, {0, 0}},
      {"no fill on the video network fails over to the interstitial", {Net::VELMOADS}, Net::TAMARININTERSTITIAL, false,
       AdFill::Fill, AdFill::NoFill, {S::None, S::Interstitial}, {0, 0}},
      {"a fail-over equal to the network is not tried twice", {Net::VELMOADS}, Net::VELMOADS, false, AdFill::Fill,
       AdFill::NoFill, {S::None, S::None}, {0, 0}},
      {"both networks empty: nothing shows, the game goes on", {Net::TAMARININTERSTITIAL, Net::VELMOADS}, Net::VELMOADS,
       false, AdFill::NoFill, AdFill::NoFill, {S::None, S::None, S::None}, {1, 0, 1}},
      {"rewarded videos of both networks", {Net::VELMOADSREWARDEDVIDEO, Net::TAMARINREWARDEDVIDEO}, Net::EMPTY, false,
       AdFill::Fill, AdFill::Fill, {S::Video, S::RewardedVideo}, {1, 0}},
      {"an EMPTY network shows nothing and answers shown", {Net::EMPTY}, Net::VELMOADS, false, AdFill::Fill,
       AdFill::Fill, {S::None}, {0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Every row starts with a new manager and fresh statics, so no ad loaded by the row before can
    // answer a request here.
    SetUp();
    fill(r.primary, r.video);
    frames(1);
    AdSequence& s = sequence(r.nets, r.failOver, r.skipFirst);
    for (std::size_t i = 0; i < r.shown.size(); ++i) {
      EXPECT_EQ(request(), r.shown[i]) << "request " << i;
      EXPECT_EQ(s.count, r.counts[i]) << "request " << i;
    }
    TearDown();
  }
}

TEST_F(AdManagerTest, SequenceIndicesOutsideTheTableAreIgnored) {
  sequence({Net::VELMOADS}, Net::EMPTY, false);
  // The table has one entry, so 1 is the first index past its end. currentSeqNum must still be 0
  // afterwards: a refused index is not stored either.
  for (int id : {-1, 1, 99, std::numeric_limits<int>::max()}) {
    ads->ShowSequence(id);
    EXPECT_EQ(house().screen(), HouseAds::Screen::None) << id;
  }
  EXPECT_EQ(ads->currentSeqNum, 0);
}

TEST_F(AdManagerTest, TwentyOneFailedInterstitialLoadsStopInterstitialsForTheRun) {
  fill(AdFill::NoFill, AdFill::NoFill);
  sequence({Net::TAMARININTERSTITIAL}, Net::EMPTY, false);
  // With nothing loaded yet this only starts the loading; the failures and retries happen in the
  // 30 frames after it.
  ads->ShowSequence(0);
  frames(30);
  EXPECT_EQ(ads->wrapper().interstitialFailedCounter, 21);
  EXPECT_TRUE(ads->wrapper().interstitialStopped);
  // Ads are available again from here on, yet the stop must hold, so the request below still shows
  // nothing.
  fill(AdFill::Fill, AdFill::Fill);
  frames(3);
  // Cleared so that the message checked below can only come from the next request.
  engine::Log::clear();
  ads->ShowSequence(0);
  EXPECT_EQ(house().screen(), HouseAds::Screen::None);
  EXPECT_TRUE(engine::Log::contains("Interstitial already showed"));
  // The house counted the same 21 failures as the manager, so no failed load followed the stop.
  EXPECT_EQ(house().counts().interstitialFailures, 21);
}

TEST_F(AdManagerTest, AClosedInterstitialIsReloadedForTheNextRequest) {
  sequence({Net::TAMARININTERSTITIAL}, Net::EMPTY, false);
  // Nothing is loaded at this point, so two frames have to pass before the loop can show the ad.
  ads->ShowSequence(0);  // requests the first interstitial
  frames(2);
  for (int i = 0; i < 3; ++i) {
    ads->ShowSequence(0);
    EXPECT_EQ(house().screen(), HouseAds::Screen::Interstitial) << i;
    ads->ShowSequence(0);  // already shown: not twice
    EXPECT_TRUE(engine::Log::contains("Interstitial already showed"));
    // A true result confirms that an interstitial was open. The three frames that follow let its
    // replacement load; without them the next pass would find none ready.
    EXPECT_TRUE(house().closeFullScreen());
    frames(3);
  }
  // The loop makes six requests, two in each pass, but only three ads were shown.
  EXPECT_EQ(house().counts().interstitialsShown, 3);
}

TEST_F(AdManagerTest, BannersAreShownAndHiddenAndTheRectangleIsRequestedOncePerShow) {
  // Counts the unit's banners that a player would see: loaded and not hidden.
  auto shown = [&](const char* unit) {
    int n = 0;
    for (const HouseAds::BannerState& b : house().banners())
      if (b.unitId == unit && b.loaded && !b.hidden) ++n;
    return n;
  };
  ads->ShowBanner();
  frames(1);
  EXPECT_EQ(shown("main"), 1);
  ads->HideBanner();
  EXPECT_EQ(shown("main"), 0);
  // No frame runs before the check, so the hidden banner itself must come back; a new one would
  // still have to load.
  ads->ShowBanner();
  EXPECT_EQ(shown("main"), 1);

  ads->ShowTamarinBannerRectangle();
  ads->ShowTamarinBannerRectangle();
  frames(1);
  EXPECT_EQ(shown("rect"), 1);
  // One load for the main banner, in spite of its two shows, and one for the rectangle, in spite
  // of two calls in a row.
  EXPECT_EQ(house().counts().bannersLoaded, 2);
  ads->HideTamarinBannerRectangle();
  EXPECT_EQ(shown("rect"), 0);
  ads->ShowTamarinBannerRectangle();
  frames(1);
  EXPECT_EQ(shown("rect"), 1);
  // Hiding the rectangle ends its request, so showing it again loads a new one and the total goes
  // from 2 to 3. The main banner is only hidden and shown.
  EXPECT_EQ(house().counts().bannersLoaded, 3);
  // Every request carries the background extra; the house banner wears it.
  for (const HouseAds::BannerState& b : house().banners()) EXPECT_NEAR(b.background.r, 0x9B / 255.0f, 1e-4f);
}

TEST_F(AdManagerTest, WithoutTheMainBannerSettingNoBannerShows) {
  // The fixture's manager has to go and the statics be reset first, or the new one would count as
  // a later copy and remove itself. The new manager keeps tamarinBanner at its default.
  engine.scene().destroy(&ads->node());
  frames(1);
  AdManager::resetStatics();
  AdManager* other = engine.scene().createNode("Other")->addComponent<AdManager>();
  other->ShowBanner();
  frames(2);
  EXPECT_TRUE(house().banners().empty());
}

TEST_F(AdManagerTest, RewardedVideosPayOnlyWhenFinishedAndOnlyOnce) {
  using S = HouseAds::Screen;
  struct Row {
    const char* what;
    Net network;
    AdFill state;
    bool closeEarly;
    int paid;
  };
  // Each network is tried to the end, closed early and failing while it shows; the video network
  // has a scripted skip as well. Only a video watched to its end pays.
  const Row rows[] = {
      {"video network, finished", Net::VELMOADSREWARDEDVIDEO, AdFill::Fill, false, 1000},
      {"video network, closed early", Net::VELMOADSREWARDEDVIDEO, AdFill::Fill, true, 0},
      {"video network, scripted skip", Net::VELMOADSREWARDEDVIDEO, AdFill::Skip, false, 0},
      {"video network, failed while showing", Net::VELMOADSREWARDEDVIDEO, AdFill::Fail, false, 0},
      {"primary network, finished", Net::TAMARINREWARDEDVIDEO, AdFill::Fill, false, 1000},
      {"primary network, closed early", Net::TAMARINREWARDEDVIDEO, AdFill::Fill, true, 0},
      {"primary network, failed while showing", Net::TAMARINREWARDEDVIDEO, AdFill::Fail, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    fill(r.state, r.state);
    frames(1);
    // Starting from 50 tells a payment that is added from one that overwrites: a finished video
    // must leave 1050, and any other outcome 50.
    engine::Prefs::setInt(PrefKeys::kCoins, 50);
    engine::Prefs::setString(PrefKeys::kRewardType, RewardTypes::kCoinReward);
    sequence({r.network}, Net::EMPTY, false);
    ads->ShowSequence(0);
    // The rows that skip or fail must also put a screen up first, so their missing payment comes
    // from how the video ended.
    EXPECT_NE(house().screen(), S::None);
    if (r.closeEarly) {
      // Four frames are 1 s, which is still inside the video.
      frames(4);
      house().closeFullScreen();
    }
    frames(40);  // well past the end of the video
    EXPECT_EQ(house().screen(), S::None);
    EXPECT_EQ(engine::Prefs::getInt(PrefKeys::kCoins), 50 + r.paid);
    // The counter is static, but SetUp resets the statics for each row, so 1 here means exactly
    // one payment.
    EXPECT_EQ(AdManager::rewardsPaid, r.paid ? 1 : 0);
    TearDown();
  }
}

TEST_F(AdManagerTest, CoinRewardsStopAtTheIntegerLimit) {
  // Ten below the limit, a reward of 1000 would overflow the int. The sum must stop at the largest
  // value, and a second reward must leave it there.
  engine::Prefs::setInt(PrefKeys::kCoins, std::numeric_limits<int>::max() - 10);
  engine::Prefs::setString(PrefKeys::kRewardType, RewardTypes::kCoinReward);
  ads->RewardedAdReward();
  EXPECT_EQ(engine::Prefs::getInt(PrefKeys::kCoins), std::numeric_limits<int>::max());
  ads->RewardedAdReward();
  EXPECT_EQ(engine::Prefs::getInt(PrefKeys::kCoins), std::numeric_limits<int>::max());
}

TEST_F(AdManagerTest, AnUnsupportedVideoNetworkAnswersFalse) {
  // Only the video network's support is changed. Unlike a lack of fill, which the manager meets
  // while asking for an ad, this makes both of its ad kinds answer false.
  engine::AdFillChange c;
  c.videoSupport = AdFill::Unsupported;
  house().apply(c);
  EXPECT_FALSE(ads->showAdNetwork(Net::VELMOADS));
  EXPECT_FALSE(ads->showAdNetwork(Net::VELMOADSREWARDEDVIDEO));
  EXPECT_EQ(house().screen(), HouseAds::Screen::None);
}

TEST_F(AdManagerTest, ALaterScenesCopyRemovesItselfAndTheFirstSurvivesLoads) {
  // Held through a Ref, which turns empty when the node is destroyed, so it can still be tested
  // after the copy has removed itself. A plain pointer would dangle.
  engine::Ref<engine::Node> copy = engine.scene().createNode("AdManagerCopy");
  copy->addComponent<AdManager>();
  frames(1);
  EXPECT_FALSE(copy);
  EXPECT_EQ(AdManager::Instance(), ads.get());
  EXPECT_TRUE(ads->node().survivesLoads());
}

TEST_F(AdManagerTest, AdTriggersActOnClickOrWhenTheirNodeBecomesActive) {
  using C = OnClickAd::AdCategory;
  using T = OnClickAd::AdTriggerType;
  using A = OnClickAd::AdType;
  // Five equal sequences, so that the ad types used below find an entry at whichever index they
  // ask for, and each one shows a video.
  ads->adSequences.assign(5, AdSequence{{Net::VELMOADS}, 0, Net::EMPTY, false, true});
  struct Row {
    C category;
    T trigger;
    A type;
    bool actsOnEnable, actsOnClick;
    HouseAds::Screen screen;  // what acting shows
    bool bannerShown;
  };
  const Row rows[] = {
      {C::Interstitial, T::Click, A::OnPause, false, true, HouseAds::Screen::Video, false},
      {C::Interstitial, T::OnEnable, A::ExitGame, true, false, HouseAds::Screen::Video, false},
      {C::Banner, T::Click, A::ShowBanner, false, true, HouseAds::Screen::None, true},
      {C::Banner, T::OnEnable, A::HideBanner, true, false, HouseAds::Screen::None, false},
  };
  for (const Row& r : rows) {
    // Clears what the row before left on screen, since the manager and the house ads are shared by
    // all the rows here.
    house().closeFullScreen();
    ads->HideBanner();
    frames(2);
    engine::Node* n = engine.scene().createNode("Button");
    // Inactive while the component is added and filled in; otherwise it would be enabled with its
    // default fields. Activating the node afterwards is the event under test.
    n->setActive(false);
    auto* trigger = n->addComponent<OnClickAd>();
    trigger->adCategory = r.category;
    trigger->adTriggerType = r.trigger;
    trigger->adType = r.type;
    n->setActive(true);
    frames(1);
    // Before any click, only a row that acts on enabling and has a full-screen ad may show one.
    EXPECT_EQ(house().screen() != HouseAds::Screen::None, r.actsOnEnable && r.screen != HouseAds::Screen::None);
    // Every row is clicked, also those that act on enabling: for them the click must leave the
    // screen as it was.
    trigger->OnClick();
    frames(1);
    EXPECT_EQ(house().screen(), r.screen);
    bool shown = false;
    for (const HouseAds::BannerState& b : house().banners()) shown = shown || (b.unitId == "main" && b.loaded && !b.hidden);
    EXPECT_EQ(shown, r.bannerShown);
    engine.scene().destroy(n);
  }
  EXPECT_TRUE(engine::Log::contains("Show Ad : ExitGame"));
  EXPECT_TRUE(engine::Log::contains("Hide Banner Ad"));
}

TEST_F(AdManagerTest, TheLevelScreenTriggerShowsItsSequenceTheRectangleAndTheBanner) {
  // Two entries are needed because the level screen asks for sequence 1, the second one.
  ads->adSequences.assign(2, AdSequence{{Net::VELMOADS}, 0, Net::EMPTY, false, true});
  engine.scene().createNode("Panel")->addComponent<AdShow>();
  frames(2);
  EXPECT_EQ(ads->currentSeqNum, 1);
  EXPECT_EQ(house().screen(), HouseAds::Screen::Video);
  EXPECT_TRUE(ads->isShowingRectangle);
  // The two are the main banner and the rectangle.
  EXPECT_EQ(house().banners().size(), 2u);
}

}  // namespace
