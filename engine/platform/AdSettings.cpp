/*
 * Reads the ad settings from JSON into an AdSettings value and holds the one set in use for the
 * process. loadForRun picks the file, load reads it, parse checks and copies it, and setCurrent
 * replaces the shared value that current() returns. The checking helpers report a bad value by
 * throwing a Fault, which parse and parseFill catch and turn into an error text. Both fill a local
 * value first and assign the caller's output at the end, so a rejected document leaves that output
 * as it was.
 */
#include "engine/platform/AdSettings.h"

#include <cmath>
#include <filesystem>
#include <initializer_list>

#include "engine/content/ContentFolder.h"
#include "engine/content/JsonReader.h"

namespace engine {

namespace {

using json = nlohmann::json;

// A rejected value: its JSON pointer and the reason. It is thrown inside the parser and caught by
// parse and parseFill, so it does not reach their callers.
struct Fault {
  std::string pointer, reason;
};

// A function static, built on first use, so it is ready even when static initialisers of other
// source files ask for it.
AdSettings& store() {
  static AdSettings s;
  return s;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Refuses a key outside the list, so that a misspelt name is an error instead of a setting
// silently left at its default.
void checkKeys(const json& obj, const std::string& ptr, std::initializer_list<const char*> allowed) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || it.key() == a;
    if (!ok) {
      std::string list;
      for (const char* a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
      throw Fault{ptr + "/" + it.key(), "unknown key " + quoted(it.key()) + " (known: " + list + ")"};
    }
  }
}

const json& object(const json& j, const std::string& ptr) {
  if (!j.is_object()) throw Fault{ptr, "expected an object"};
  return j;
}

// A missing key leaves `out` at its default; a key that is there must hold a string, so null is
// refused as well.
void text(const json& obj, const std::string& ptr, const char* key, std::string& out) {
  if (!obj.contains(key)) return;
  const json& v = obj[key];
  if (!v.is_string()) throw Fault{ptr + "/" + key, "expected a text"};
  out = v.get<std::string>();
}

// `video` admits "unsupported", which describes the whole video network and has no meaning for a
// single kind of ad.
AdFill fillValue(const json& v, const std::string& ptr, bool video) {
  if (!v.is_string()) throw Fault{ptr, "expected \"fill\", \"nofill\", \"fail\" or \"skip\""};
  const std::string s = v.get<std::string>();
  if (s == "fill") return AdFill::Fill;
  if (s == "nofill") return AdFill::NoFill;
  if (s == "fail") return AdFill::Fail;
  if (s == "skip") return AdFill::Skip;
  if (s == "unsupported" && video) return AdFill::Unsupported;
  throw Fault{ptr, "unknown ad state " + quoted(s) + " (fill, nofill, fail, skip" + (video ? ", unsupported)" : ")")};
}

// Sets only the fields the object names; the others stay empty, and HouseAds::apply leaves the
// matching states alone.
void parseFillObject(const json& j, const std::string& ptr, AdFillChange& c) {
  object(j, ptr);
  checkKeys(j, ptr, {"primary", "video", "banner", "interstitial", "rewarded", "fullscreenVideo", "rewardedVideo",
                     "videoSeconds", "close", "comment"});
  // Network-wide values first, so that a kind named beside them wins.
  if (j.contains("primary")) {
    AdFill f = fillValue(j["primary"], ptr + "/primary", false);
    c.banner = c.interstitial = c.rewarded = f;
  }
  if (j.contains("video")) {
    AdFill f = fillValue(j["video"], ptr + "/video", true);
    if (f == AdFill::Unsupported) {
      c.videoSupport = f;
    } else {
      // Naming a fill state implies a supported device, so {"video": "skip"} also undoes an
      // earlier "unsupported".
      c.videoSupport = AdFill::Fill;
      c.fullscreenVideo = c.rewardedVideo = f;
    }
  }
  // Overrides one kind after the network-wide values. For example {"primary": "nofill", "banner":
  // "fill"} gives a filling banner beside an interstitial and a rewarded video that do not load. A
  // video kind also marks the network supported, even next to "video": "unsupported".
  auto kind = [&](const char* key, std::optional<AdFill>& out, bool video) {
    if (j.contains(key)) {
      AdFill f = fillValue(j[key], ptr + "/" + key, false);
      out = f;
      if (video) c.videoSupport = AdFill::Fill;
    }
  };
  kind("banner", c.banner, false);
  kind("interstitial", c.interstitial, false);
  kind("rewarded", c.rewarded, false);
  kind("fullscreenVideo", c.fullscreenVideo, true);
  kind("rewardedVideo", c.rewardedVideo, true);
  if (j.contains("videoSeconds")) {
    const json& v = j["videoSeconds"];
    // The type is tested first: get<double>() on a non-number throws the JSON library's own
    // exception, which the handlers for Fault do not catch.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0.5 || v.get<double>() > 120.0)
      throw Fault{ptr + "/videoSeconds", "expected a number of seconds from 0.5 to 120"};
    c.videoSeconds = v.get<float>();
  }
  if (j.contains("close")) {
    if (!j["close"].is_boolean()) throw Fault{ptr + "/close", "expected true or false"};
    c.close = j["close"].get<bool>();
  }
}

}  // namespace

const AdSettings& AdSettings::current() { return store(); }
void AdSettings::setCurrent(AdSettings settings) { store() = std::move(settings); }
void AdSettings::reset() { store() = AdSettings{}; }

bool AdSettings::parseFill(const json& j, const std::string& pointer, AdFillChange& out, std::string& error) {
  AdFillChange c;
  try {
    parseFillObject(j, pointer, c);
  } catch (const Fault& f) {
    // The document's root has an empty pointer, shown as "/" in the message.
    error = (f.pointer.empty() ? "/" : f.pointer) + ": " + f.reason;
    return false;
  }
  out = c;
  return true;
}

bool AdSettings::parse(const json& doc, const std::string& fileName, AdSettings& out, std::string& error) {
  // Starts from the defaults, not from the settings in use, so keys absent from the document do
  // not keep values of an earlier load.
  AdSettings s;
  try {
    object(doc, "");
    checkKeys(doc, "", {"primary", "video", "store", "mail", "fill", "comment"});
    if (doc.contains("primary")) {
      const json& p = object(doc["primary"], "/primary");
      checkKeys(p, "/primary", {"appId", "bannerId", "bannerId02", "rectangleBannerId", "interstitialId", "rewardedId"});
      text(p, "/primary", "appId", s.appId);
      text(p, "/primary", "bannerId", s.bannerId);
      text(p, "/primary", "bannerId02", s.bannerId02);
      text(p, "/primary", "rectangleBannerId", s.rectangleBannerId);
      text(p, "/primary", "interstitialId", s.interstitialId);
      text(p, "/primary", "rewardedId", s.rewardedId);
    }
    if (doc.contains("video")) {
      const json& v = object(doc["video"], "/video");
      checkKeys(v, "/video", {"gameId"});
      text(v, "/video", "gameId", s.videoGameId);
    }
    if (doc.contains("store")) {
      const json& st = object(doc["store"], "/store");
      checkKeys(st, "/store", {"android", "amazon", "amazonBuild", "makerPage", "privacyPolicy"});
      text(st, "/store", "android", s.rateLinkAndroid);
      text(st, "/store", "makerPage", s.makerPage);
      text(st, "/store", "privacyPolicy", s.privacyPolicy);
      text(st, "/store", "amazon", s.rateLinkAmazon);
      if (st.contains("amazonBuild")) {
        if (!st["amazonBuild"].is_boolean()) throw Fault{"/store/amazonBuild", "expected true or false"};
        s.amazon = st["amazonBuild"].get<bool>();
      }
    }
    if (doc.contains("mail")) {
      const json& m = object(doc["mail"], "/mail");
      checkKeys(m, "/mail", {"address", "subject", "body"});
      text(m, "/mail", "address", s.emailAddress);
      text(m, "/mail", "subject", s.emailSubject);
      text(m, "/mail", "body", s.emailBody);
    }
    if (doc.contains("fill")) {
      parseFillObject(doc["fill"], "/fill", s.fill);
      // Tests the value, not the key: "close": false is accepted here.
      if (s.fill.close) throw Fault{"/fill/close", "only an input script closes an ad"};
    }
  } catch (const Fault& f) {
    error = fileName + ": " + (f.pointer.empty() ? "/" : f.pointer) + ": " + f.reason;
    return false;
  }
  out = std::move(s);
  return true;
}

bool AdSettings::load(const std::string& path, AdSettings& out, std::string& error) {
  constexpr std::uintmax_t kMaxFileBytes = 1 << 20;  // a settings file is a few hundred bytes
  json doc;
  if (!JsonReader::readFile(path, kMaxFileBytes, doc, error)) return false;
  // The path doubles as the file name in front of parse's messages.
  return parse(doc, path, out, error);
}

// An explicit path must be readable, while the default file may be absent. The settings in use
// change only once the whole file has been accepted.
bool AdSettings::loadForRun(const std::string& path, std::string& error) {
  std::string file = path;
  if (file.empty()) {
    std::error_code ec;
    std::filesystem::path def = ContentFolder::current() / "ads.json";
    // Without the default file the run goes on with the settings already in the store.
    if (!std::filesystem::exists(def, ec)) return true;
    file = def.string();
  }
  AdSettings s;
  if (!load(file, s, error)) return false;
  setCurrent(std::move(s));
  return true;
}

}  // namespace engine
