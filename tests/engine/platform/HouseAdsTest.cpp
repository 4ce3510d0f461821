// The house ads as the game meets them: events a frame later, a video's three endings, and a
// full-screen ad that takes the touches and closes by its button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "engine/platform/HouseAds.h"
#include "engine/scene/Engine.h"

using engine::AdFill;
using engine::HouseAds;
using Result = engine::VideoAdNetwork::ShowResult;

namespace {

// The ads are one process-wide instance while the engine belongs to each test, so the module is
// added in SetUp and must be taken out before the engine member is destroyed.
class HouseAdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Input::reset();
    ads().reset();
    engine.addModule(&ads());
  }
  void TearDown() override {
    engine.removeModule(&ads());
    ads().reset();
    engine::Input::reset();
  }
  static HouseAds& ads() { return HouseAds::instance(); }
  // Four of these frames make one second, which is the unit the frame counts in the tests rest on.
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(0.25f);
  }
  // Matches a whole text, not part of one. The texts are held in a local so that begin and end
  // belong to the same container.
  bool drawn(const std::string& text) {
    auto t = engine::GUI::texts();
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  engine::Engine engine;
};

TEST_F(HouseAdsTest, BannerEventsComeInALaterFrame) {
  auto banner = ads().primary().createBanner("unit", engine::AdSize::standard(engine::AdSize::Kind::Banner),
                                             engine::AdPosition::Bottom);
  int loaded = 0;
  banner->onAdLoaded = [&] { ++loaded; };
  banner->loadAd({});
  // No callback runs inside loadAd itself; the event waits for the next frame.
  EXPECT_EQ(loaded, 0);
  frames(1);
  EXPECT_EQ(loaded, 1);
  const engine::Rect r = HouseAds::bannerRect(ads().banners().at(0));
  // GUI rectangles count y downwards from the top, so a banner at the bottom has y + height equal
  // to the screen height.
  EXPECT_FLOAT_EQ(r.y + r.height, static_cast<float>(engine::Input::screenHeight()));  // at the bottom
  EXPECT_TRUE(drawn("Ad"));

  engine::AdFillChange c;
  c.banner = AdFill::NoFill;
  ads().apply(c);
  std::string failure;
  banner->onAdFailedToLoad = [&](const std::string& m) { failure = m; };
  banner->loadAd({});
  banner.reset();  // destroyed before its event: the event is dropped
  frames(1);
  EXPECT_TRUE(failure.empty());
  EXPECT_TRUE(ads().banners().empty());
}

TEST_F(HouseAdsTest, AVideoFinishesIsSkippedOrFails) {
  struct Row {
    const char* what;
    AdFill state;
    bool closeAt1s;
    Result result;
    int frames;  // of 0.25 s until the result
  };
  // The 5 s video takes 20 frames of 0.25 s; one more to see the ending and one to report it make
  // 22. The rows with 10 and 6 frames likewise leave 8 and 4, that is 2 s and 1 s of showing.
  const Row rows[] = {
      // The ending is seen at the start of a frame and reported in the next, as an SDK's callback.
      {"played to its end", AdFill::Fill, false, Result::Finished, 22},
      {"closed by the player", AdFill::Fill, true, Result::Skipped, 5},
      {"skipped by the script", AdFill::Skip, false, Result::Skipped, 10},
      {"failed while showing", AdFill::Fail, false, Result::Failed, 6},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The instance carries fill states and screens from row to row, so each row starts from a
    // reset.
    ads().reset();
    engine::AdFillChange c;
    c.fullscreenVideo = r.state;
    ads().apply(c);
    ads().video().initialize("game");
    ASSERT_TRUE(ads().video().isReady());
    std::optional<Result> got;
    int at = 0;
    ads().video().show({}, [&](Result res) { got = res; });
    EXPECT_FALSE(ads().video().isReady());  // one at a time
    // The limit of 30 lies above the longest row, 22, so a result that never comes ends the loop
    // and fails the assertion below instead of hanging.
    for (int i = 1; i <= 30 && !got; ++i) {
      frames(1);
      // After the fourth frame 4 x 0.25 = 1 s has passed. The close is made between frames, so its
      // result arrives in frame 5.
      if (r.closeAt1s && i == 4) ads().closeFullScreen();
      at = i;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, r.result);
    EXPECT_EQ(at, r.frames);
    EXPECT_EQ(ads().screen(), HouseAds::Screen::None);
  }
}

TEST_F(HouseAdsTest, AFullScreenAdTakesTheTouchesAndClosesByItsButton) {
  ads().video().initialize("game");
  ads().video().show();
  frames(1);
  EXPECT_TRUE(drawn("Video ends in 5 s"));
  // A touch away from the button reaches nothing beneath.
  engine::Input::beginTouch(0, {100, 100});
  frames(1);
  EXPECT_EQ(ads().screen(), HouseAds::Screen::Video);
  // The ad consumed the touch, so code that polls the input in this frame finds none.
  EXPECT_EQ(engine::Input::touchCount(), 0);
  // A touch on the close button closes the ad.
  const engine::Rect close = HouseAds::closeButtonRect();
  const float h = static_cast<float>(engine::Input::screenHeight());
  engine::Input::newFrame();
  // Touches count y upwards from the bottom and GUI rectangles downwards from the top, hence the
  // flip: on a screen 800 high, a centre at y = 30 is touched at 770.
  engine::Input::beginTouch(1, {close.center().x, h - close.center().y});
  frames(1);
  EXPECT_EQ(ads().screen(), HouseAds::Screen::None);
  // Closing by the button counts as a skip, not as a finished video.
  EXPECT_EQ(ads().counts().videosSkipped, 1);
}

TEST_F(HouseAdsTest, ATapOnABannerIsTheBannersAlone) {
  auto banner = ads().primary().createBanner("unit", engine::AdSize::standard(engine::AdSize::Kind::Banner),
                                             engine::AdPosition::TopRight);
  int opened = 0;
  banner->onAdOpening = [&] { ++opened; };
  banner->loadAd({});
  frames(1);
  const engine::Rect r = HouseAds::bannerRect(ads().banners().at(0));
  const float h = static_cast<float>(engine::Input::screenHeight());
  engine::Input::beginTouch(0, {r.center().x, h - r.center().y});  // on the banner
  engine::Input::beginTouch(1, {10, 10});                          // beside it
  // Two frames, because the opening event follows the tap by a frame.
  frames(2);
  // Only the touch on the banner is taken out. The other moves to index 0 but keeps its finger id,
  // 1.
  ASSERT_EQ(engine::Input::touchCount(), 1);
  EXPECT_EQ(engine::Input::getTouch(0).fingerId, 1);
  EXPECT_EQ(opened, 1);
}

// What a frame's commands draw, one line each (vertices by count only).
std::vector<std::string> drawing() {
  // Textures are compared by address, so two drawings match only if they use the same texture
  // objects, not merely equal pictures.
  std::vector<std::string> out;
  for (const engine::GuiCommand& c : engine::GUI::commands()) {
    char line[256];
    std::snprintf(line, sizeof line, "%d %d %g,%g,%g,%g %p %g,%g,%g,%g %d %d %d %zu ", static_cast<int>(c.kind), c.layer,
                  c.color.r, c.color.g, c.color.b, c.color.a, static_cast<const void*>(c.texture), c.rect.x, c.rect.y,
                  c.rect.width, c.rect.height, c.style.fontSize, c.style.bold, static_cast<int>(c.style.alignment),
                  c.vertices.size());
    // The text is appended outside the fixed buffer, so a long one is compared in full.
    out.push_back(line + c.text);
  }
  return out;
}

TEST_F(HouseAdsTest, BannersKeptFromFrameToFrameDrawWhatAFreshDrawWould) {
  auto top = ads().primary().createBanner("unit", engine::AdSize::standard(engine::AdSize::Kind::Banner),
                                          engine::AdPosition::Top);
  // Declared outside the rows because one row creates this banner and a later one destroys it.
  std::unique_ptr<engine::BannerView> box;
  top->loadAd({});
  struct Row {
    const char* what;
    std::function<void()> change;
  };
  // The rows build on each other and must stay in this order: "shown again" needs the hidden
  // banner, and the last row needs the second one.
  const Row rows[] = {
      {"nothing changed", [] {}},
      {"hidden", [&] { top->hide(); }},
      {"shown again", [&] { top->show(); }},
      {"a second banner", [&] {
         box = ads().primary().createBanner("box", engine::AdSize::standard(engine::AdSize::Kind::MediumRectangle),
                                            engine::AdPosition::Bottom);
         box->loadAd({});
       }},
      {"a new colour", [&] { top->loadAd(engine::AdRequest{}.addExtra("color_bg", "ff8800")); }},
      {"the screen turned", [] { engine::Input::setScreenSize(480, 800); }},
      {"the second one gone", [&] { box.reset(); }},
  };
  for (const Row& row : rows) {
    row.change();
    // Several frames let a load started by the row deliver its event and leave the banners settled
    // before the drawing is recorded.
    frames(3);
    const auto kept = drawing();
    engine::GUI::reset();  // nothing left to keep: drawn afresh
    frames(1);
    EXPECT_EQ(kept, drawing()) << row.what;
  }
  // Guards against a hollow pass: two empty drawings would also compare equal.
  EXPECT_TRUE(drawn("Ad"));
}

}  // namespace
