// The ads settings file and the scripted ad states: what they accept, and the message for what not.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/InputScript.h"
#include "engine/platform/AdSettings.h"

using engine::AdFill;
using engine::AdSettings;
using nlohmann::json;

// Parses ad settings from JSON into AdSettings and ad events from JSON into an input script, then
// checks the fields or the error text. The name passed to parse() opens each fault message,
// followed by a pointer to the offending key. Both formats share words for ad states, yet differ
// in what they accept: "unsupported" and "close" are faults in the settings and valid in a script.
TEST(AdSettings, ReadsIdentifiersLinksMailAndStartingStates) {
  json doc = json::parse(R"({
    "primary": {"appId": "app", "bannerId": "b1", "bannerId02": "b2", "rectangleBannerId": "r",
                "interstitialId": "i", "rewardedId": "v"},
    "video": {"gameId": "g"},
    "store": {"android": "https://a", "amazon": "https://z", "amazonBuild": true},
    "mail": {"address": "m@x", "subject": "s", "body": "b"},
    "fill": {"primary": "nofill", "interstitial": "fill", "video": "skip", "videoSeconds": 2}})");
  AdSettings s;
  std::string error;
  ASSERT_TRUE(AdSettings::parse(doc, "ads.json", s, error)) << error;
  EXPECT_EQ(s.appId, "app");
  EXPECT_EQ(s.rectangleBannerId, "r");
  EXPECT_EQ(s.videoGameId, "g");
  EXPECT_TRUE(s.amazon);
  EXPECT_EQ(s.rateLinkAmazon, "https://z");
  EXPECT_EQ(s.emailSubject, "s");
  // The document has no "banner" state; this one comes from "primary", as the rewarded video's
  // comes from "video".
  EXPECT_EQ(s.fill.banner, AdFill::NoFill);
  EXPECT_EQ(s.fill.interstitial, AdFill::Fill);  // a kind named beside its network wins
  EXPECT_EQ(s.fill.rewardedVideo, AdFill::Skip);
  EXPECT_FLOAT_EQ(*s.fill.videoSeconds, 2.0f);
}

TEST(AdSettings, FaultsNameTheFileThePointerAndTheReason) {
  struct Row {
    const char* doc;
    const char* message;
  };
  // Each message is the start the error must have. A videoSeconds of 0 is a number, yet it is
  // refused like a wrong type.
  const Row rows[] = {
      {R"([])", "ads.json: /: expected an object"},
      {R"({"primari": {}})", "ads.json: /primari: unknown key \"primari\""},
      {R"({"primary": {"appId": 7}})", "ads.json: /primary/appId: expected a text"},
      {R"({"fill": {"banner": "full"}})", "ads.json: /fill/banner: unknown ad state \"full\""},
      {R"({"fill": {"banner": "unsupported"}})", "ads.json: /fill/banner: unknown ad state \"unsupported\""},
      {R"({"fill": {"videoSeconds": 0}})", "ads.json: /fill/videoSeconds: expected a number of seconds"},
      {R"({"fill": {"close": true}})", "ads.json: /fill/close: only an input script closes an ad"},
      {R"({"store": {"amazonBuild": "yes"}})", "ads.json: /store/amazonBuild: expected true or false"},
  };
  for (const Row& r : rows) {
    AdSettings s;
    // A marker set before parsing: it must survive the failure, even in the row whose fault is in
    // appId itself.
    s.appId = "kept";
    std::string error;
    EXPECT_FALSE(AdSettings::parse(json::parse(r.doc), "ads.json", s, error)) << r.doc;
    // rfind from position 0 matches only at the start, so the error may carry more text after the
    // message.
    EXPECT_EQ(error.rfind(r.message, 0), 0u) << error;
    EXPECT_EQ(s.appId, "kept");  // nothing half-read
  }
  std::string error;
  AdSettings s;
  EXPECT_FALSE(AdSettings::load("/nonexistent/ads.json", s, error));
  // A file that can't be read has no place to point to, so the message holds only path and reason.
  EXPECT_EQ(error, "/nonexistent/ads.json: cannot be read");
}

TEST(AdSettings, InputScriptsChangeTheAdStatesAndCloseAnAd) {
  engine::InputScript script;
  std::string error;
  ASSERT_TRUE(engine::InputScript::parse(json::parse(R"({"events": [
      {"t": 1, "ads": {"video": "unsupported"}}, {"frame": 3, "ads": {"close": true}}]})"),
                                         "in.json", script, error))
      << error;
  ASSERT_EQ(script.events.size(), 2u);
  EXPECT_EQ(script.events[0].kind, engine::InputEvent::Kind::Ads);
  // In a script, "unsupported" for video lands in videoSupport, not in the fill state.
  EXPECT_EQ(script.events[0].ads.videoSupport, AdFill::Unsupported);
  EXPECT_TRUE(script.events[1].ads.close);
  EXPECT_FALSE(engine::InputScript::parse(json::parse(R"({"events": [{"t": 1, "ads": {"primary": "on"}}]})"), "in.json",
                                          script, error));
  // The pointer includes the event's index in the array, here 0.
  EXPECT_EQ(error.rfind("in.json: /events/0/ads/primary: unknown ad state \"on\"", 0), 0u) << error;
}
