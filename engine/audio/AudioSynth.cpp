// The game's sounds, made from oscillators and seeded noise. Loops hold whole cycles of every
// tone and cross-fade their noise over the seam, so they repeat without a click.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "engine/audio/AudioClip.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

constexpr int kRate = 22050;
constexpr float kTwoPi = 6.28318530718f;

/// Deterministic white noise in -1..1.
class Noise {
 public:
  // A zero state would stay zero through the shifts and XORs below, so seed 0 becomes 1.
  explicit Noise(std::uint32_t seed) : s_(seed ? seed : 1u) {}
  float next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    // Maps the low 24 bits onto the range: 0 gives -1, 0x7FFFFF gives 0 and 0xFFFFFF gives about
    // 1.
    return static_cast<float>(s_ & 0xFFFFFF) / static_cast<float>(0x7FFFFF) - 1.0f;
  }

 private:
  std::uint32_t s_;
};

/// One-pole low-pass; `a` in 0..1, smaller is darker.
struct LowPass {
  // `y` is the filter's memory, so each sound needs its own instance. With `a` 0.3, a constant
  // input of 1 gives 0.3, then 0.51, closing in on 1.
  float a, y = 0.0f;
  float operator()(float x) { return y += a * (x - y); }
};

// Clamps after the gain, so a peak that is too loud flattens instead of overflowing the 16-bit
// sample.
void store(const std::vector<float>& in, AudioClip& out, float gain) {
  out.samples.resize(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    float v = std::clamp(in[i] * gain, -1.0f, 1.0f);
    out.samples[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
  }
}

/// `n` samples of a loop from `n + fade` generated ones: the tail fades into the head.
std::vector<float> loopFold(const std::vector<float>& x, int n, int fade) {
  // Needs at least `n + fade` input samples and a fade no longer than `n`.
  std::vector<float> out(x.begin(), x.begin() + n);
  for (int i = 0; i < fade; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(fade);
    // At i = 0 the result is x[n], the sample that follows x[n - 1] at the loop's end, so the wrap
    // is continuous. The weight then moves to x[i] until the head is back to its own signal.
    out[i] = x[i] * t + x[n + i] * (1.0f - t);
  }
  return out;
}

/// A piston engine: a buzzing fundamental with harmonics, firing pulses and a little rumble.
std::vector<float> engineLoop(float fundamental, float brightness, std::uint32_t seed) {
  const int n = kRate;  // 1 s: integer frequencies give whole cycles
  const int fade = kRate / 10;
  Noise noise(seed);
  LowPass rumble{0.05f};
  std::vector<float> x(n + fade);
  for (int i = 0; i < n + fade; ++i) {
    float t = static_cast<float>(i) / kRate;
    float v = 0.0f;
    for (int h = 1; h <= 8; ++h) {
      // Higher harmonics fade faster the lower the brightness is. At 0.55 the first three have
      // amplitudes 1, 0.275 and about 0.1. The highest tone in use, 8 times 110 Hz, is far below
      // half the sample rate, so nothing aliases.
      float amp = std::pow(brightness, static_cast<float>(h - 1)) / static_cast<float>(h);
      v += amp * std::sin(kTwoPi * fundamental * static_cast<float>(h) * t);
    }
    float pulse = 0.75f + 0.25f * std::sin(kTwoPi * (fundamental / 2.0f) * t);
    x[i] = v * pulse + 0.6f * rumble(noise.next());
  }
  return loopFold(x, n, fade);
}

// Two low-passes in series darken the noise more than one could, and also make it much quieter,
// which is why synthesizeClip() stores it with a gain of 3. The gust factor moves between 0.4 and
// 1.
std::vector<float> windLoop() {
  const int n = 2 * kRate, fade = kRate / 4;
  Noise noise(7);
  LowPass lp1{0.08f}, lp2{0.2f};
  std::vector<float> x(n + fade);
  for (int i = 0; i < n + fade; ++i) {
    float t = static_cast<float>(i) / kRate;
    float gust = 0.7f + 0.3f * std::sin(kTwoPi * 0.5f * t);  // 0.5 Hz: one cycle per loop
    x[i] = lp2(lp1(noise.next())) * gust;
  }
  return loopFold(x, n, fade);
}

// Mixes three layers that die away at different rates over 1.5 s. After half a second the
// crackle's envelope is at 0.22, the thump's at 0.05 and the rattle's at 0.47, so the rattle forms
// the tail. Crackle and rattle draw in turn from one noise generator, so swapping those lines
// changes the sound.
std::vector<float> crash() {
  const int n = kRate * 3 / 2;
  Noise noise(99);
  LowPass body{0.3f}, thumpLp{0.02f};
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float crackle = body(noise.next()) * std::exp(-3.0f * t);
    float thump = std::sin(kTwoPi * 48.0f * t) * std::exp(-6.0f * t);
    float rattle = thumpLp(noise.next()) * 4.0f * std::exp(-1.5f * t);
    x[i] = crackle + 0.8f * thump + rattle;
  }
  return x;
}

// Two beeps in one second, each 0.3 s on and 0.2 s off. The envelope ramps over 10 ms at both ends
// to avoid clicks: 5 ms into a beep it is 0.5. The sign of the sine makes a square wave.
std::vector<float> warning() {
  const int n = kRate;
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float phase = std::fmod(t, 0.5f);
    float env = phase < 0.3f ? std::min(1.0f, std::min(phase, 0.3f - phase) * 100.0f) : 0.0f;
    x[i] = env * (std::sin(kTwoPi * 880.0f * t) > 0.0f ? 0.5f : -0.5f);
  }
  return x;
}

// Lasts 50 ms. The decay reaches about 2 percent by the end, so the cut is not heard as a second
// click.
std::vector<float> click() {
  const int n = kRate / 20;
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    x[i] = std::sin(kTwoPi * 1200.0f * t) * std::exp(-80.0f * t);
  }
  return x;
}

}  // namespace

// Only the clips built with loopFold() are marked seamless. For an unknown name the result is
// false with no samples, though the name and rate are already set.
bool synthesizeClip(std::string_view name, AudioClip& out) {
  out.name = std::string(name);
  out.sampleRate = kRate;
  out.seamless = false;
  if (name == "engine_low") {
    store(engineLoop(55.0f, 0.55f, 3), out, 0.45f);
    out.seamless = true;
  } else if (name == "engine_high") {
    store(engineLoop(110.0f, 0.75f, 5), out, 0.4f);
    out.seamless = true;
  } else if (name == "wind") {
    store(windLoop(), out, 3.0f);
    out.seamless = true;
  } else if (name == "crash") {
    store(crash(), out, 0.7f);
  } else if (name == "warning") {
    store(warning(), out, 0.6f);
  } else if (name == "click") {
    store(click(), out, 0.8f);
  } else {
    out.samples.clear();
    return false;
  }
  return true;
}

// Kept by hand beside the branches of synthesizeClip(): a new sound needs an entry in both.
const std::vector<std::string>& AudioClip::names() {
  static const std::vector<std::string> list = {"engine_low", "engine_high", "wind", "crash", "warning", "click"};
  return list;
}

const AudioClip* AudioClip::find(std::string_view name) {
  if (name.empty()) return nullptr;
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips;
  // Held during synthesis as well, so two threads asking for the same new clip cannot both build
  // it.
  std::lock_guard lock(mutex);
  auto it = clips.find(name);
  if (it != clips.end()) return it->second.get();
  auto clip = std::make_unique<AudioClip>();
  if (!synthesizeClip(name, *clip)) {
    Log::warning("audio: no clip named \"" + std::string(name) + "\"");
    clip.reset();
  }
  // An unknown name is stored as null, so its warning is logged once and later lookups return null
  // quietly. Entries are not removed, which keeps returned pointers valid for the run.
  return clips.emplace(std::string(name), std::move(clip)).first->second.get();
}

}  // namespace engine
