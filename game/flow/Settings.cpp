/*
 * Keeps one in-memory copy of the player's settings, filled from the preference store on first use
 * and handed out by reference. Reading and writing treat bad values differently: load replaces an
 * out-of-range value with the default, while set clamps it to the nearest limit. Both end by
 * pushing the result to the audio mix, the quality level and analytics, so the engine follows the
 * copy.
 */
#include "game/flow/Settings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/platform/Analytics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/QualitySettings.h"

namespace game {

using engine::Prefs;

namespace {
Settings::Values gValues;
bool gLoaded = false;

// An absent key gives the fallback silently; a non-finite or out-of-range value gives it with a
// warning. The stored value is left as it is, so the warning repeats on each load until set
// overwrites it.
float readFloat(std::string_view key, float fallback, float lo, float hi) {
  if (!Prefs::hasKey(key)) return fallback;
  const float v = Prefs::getFloat(key, fallback);
  if (std::isfinite(v) && v >= lo && v <= hi) return v;
  engine::Log::warning("Settings: stored " + std::string(key) + " " + std::to_string(v) + " is out of range; " +
                       std::to_string(fallback) + " instead");
  return fallback;
}

int readInt(std::string_view key, int fallback, int lo, int hi) {
  if (!Prefs::hasKey(key)) return fallback;
  const int v = Prefs::getInt(key, fallback);
  if (v >= lo && v <= hi) return v;
  engine::Log::warning("Settings: stored " + std::string(key) + " " + std::to_string(v) + " is out of range; " +
                       std::to_string(fallback) + " instead");
  return fallback;
}

void apply(const Settings::Values& v) {
  engine::AudioSource::setMix(v.masterVolume, v.effectsVolume, v.musicVolume);
  engine::QualitySettings::setLevel(v.quality);
  // Starts from the current analytics settings, so only the enabled flag changes, and configure is
  // called only when that flag really differs.
  engine::AnalyticsSettings a = engine::Analytics::settings();
  if (a.enabled != v.analytics) {
    a.enabled = v.analytics;
    engine::Analytics::configure(a);
  }
}
}  // namespace

// The reference is to the shared copy, so its contents change with the next set or load. Copy it
// to edit it.
const Settings::Values& Settings::current() {
  if (!gLoaded) load();
  return gValues;
}

void Settings::load() {
  const Values d;
  Values v;
  v.masterVolume = readFloat(kMasterVolume, d.masterVolume, 0.0f, 1.0f);
  v.effectsVolume = readFloat(kEffectsVolume, d.effectsVolume, 0.0f, 1.0f);
  v.musicVolume = readFloat(kMusicVolume, d.musicVolume, 0.0f, 1.0f);
  // The 0 to 3 check happens before the cast, so a stray stored number cannot become a Control
  // value outside that range.
  v.control = static_cast<Control>(readInt(kControl, static_cast<int>(d.control), 0, 3));
  v.tiltZero = readFloat(kTiltZero, d.tiltZero, -1.0f, 1.0f);
  v.sensitivity = readFloat(kSensitivity, d.sensitivity, 0.5f, 2.0f);
  v.invertPitch = readInt(kInvertPitch, 0, 0, 1) == 1;
  v.leftHanded = readInt(kLeftHanded, 0, 0, 1) == 1;
  // Analytics are on unless the player switched them off (an absent key reads 0).
  v.analytics = readInt(kAnalytics, 1, 0, 1) == 1;
  // The fallback of 1 makes an absent key read as on, unlike the two switches above, which fall
  // back to off.
  v.ghost = readInt(kGhost, 1, 0, 1) == 1;
  v.quality = readInt(kQuality, d.quality, 0, 5);
  gValues = v;
  gLoaded = true;
  apply(gValues);
}

void Settings::set(const Values& in) {
  // Working on a copy lets a caller pass back the reference from current() without it changing
  // midway.
  Values v = in;
  // std::clamp would let a NaN through, so non-finite input keeps the previous value instead. An
  // input of 1.5 becomes 1, but infinity leaves the old volume.
  auto unit = [](float x, float old) { return std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : old; };
  v.masterVolume = unit(v.masterVolume, gValues.masterVolume);
  v.effectsVolume = unit(v.effectsVolume, gValues.effectsVolume);
  v.musicVolume = unit(v.musicVolume, gValues.musicVolume);
  v.sensitivity = std::isfinite(v.sensitivity) ? std::clamp(v.sensitivity, 0.5f, 2.0f) : gValues.sensitivity;
  v.tiltZero = std::isfinite(v.tiltZero) ? std::clamp(v.tiltZero, -1.0f, 1.0f) : gValues.tiltZero;
  v.quality = std::clamp(v.quality, 0, 5);
  Prefs::setFloat(kMasterVolume, v.masterVolume);
  Prefs::setFloat(kEffectsVolume, v.effectsVolume);
  Prefs::setFloat(kMusicVolume, v.musicVolume);
  Prefs::setInt(kControl, static_cast<int>(v.control));
  Prefs::setFloat(kTiltZero, v.tiltZero);
  Prefs::setFloat(kSensitivity, v.sensitivity);
  Prefs::setInt(kInvertPitch, v.invertPitch ? 1 : 0);
  Prefs::setInt(kLeftHanded, v.leftHanded ? 1 : 0);
  Prefs::setInt(kAnalytics, v.analytics ? 1 : 0);
  Prefs::setInt(kGhost, v.ghost ? 1 : 0);
  Prefs::setInt(kQuality, v.quality);
  gValues = v;
  gLoaded = true;
  apply(gValues);
}

// Only the in-memory copy is dropped. The store and the engine's mix stay as they are until the
// next current() loads and applies again.
void Settings::resetStatics() {
  gValues = Values{};
  gLoaded = false;
}

}  // namespace game
