#pragma once
// Deployment settings of the ad networks, the store links and the makers' mail, read from a small
// JSON file ("ads.json" in the content folder, or `--ads FILE`), and the house ads' scripted
// states: whether each kind of ad fills, fails or is skipped. Identifiers are never built into
// the code. The format is in the README ("Ads, kept local").
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

/// How a house ad of one kind behaves.
enum class AdFill {
  Fill,         ///< loads; a video plays to its end
  NoFill,       ///< does not load (banners, interstitials, rewarded) or is not ready (video)
  Fail,         ///< loads, then fails as it is shown (a video reports failed; nothing is paid)
  Skip,         ///< loads; a video is closed early as if by the player (skipped)
  Unsupported,  ///< video network only: the device is not supported
};

/// One change of the house ads' states: what a settings file's "fill" or a script's "ads" gives.
struct AdFillChange {
  std::optional<AdFill> banner, interstitial, rewarded, fullscreenVideo, rewardedVideo, videoSupport;
  std::optional<float> videoSeconds;  ///< s of a house video
  bool close = false;                 ///< closes the full-screen ad on screen (the close button)
};

struct AdSettings {
  // Primary network.
  std::string appId, bannerId, bannerId02, rectangleBannerId, interstitialId, rewardedId;
  // Video network.
  std::string videoGameId;
  // Store pages and the build's store.
  std::string rateLinkAndroid, rateLinkAmazon;
  bool amazon = false;
  std::string makerPage, privacyPolicy;
  // The makers' mail.
  std::string emailAddress, emailSubject, emailBody;
  /// The house ads' states at start.
  AdFillChange fill;

  /// The settings in use: the loaded file, or empty identifiers and every ad filling.
  static const AdSettings& current();
  static void setCurrent(AdSettings settings);
  static void reset();

  /// False with `error` = "<file>: <pointer>: <reason>".
  static bool load(const std::string& path, AdSettings& out, std::string& error);
  static bool parse(const nlohmann::json& doc, const std::string& fileName, AdSettings& out, std::string& error);
  /// A fill object ({"primary": "nofill", "close": true, ...}); false with `error` =
  /// "<pointer>: <reason>".
  static bool parseFill(const nlohmann::json& j, const std::string& pointer, AdFillChange& out, std::string& error);
  /// Reads `path` if given, else "ads.json" of the content folder if it is there; a faulty file
  /// is an error, a missing default one is not.
  static bool loadForRun(const std::string& path, std::string& error);
};

}  // namespace engine
