#pragma once
// An aircraft's two kinds of shaking: one decaying directional offset started by a call (recoil),
// seen by the air flow, and a bank of random noise generators that the drives read beyond their
// speed limits. GAircraft holds one of these.
#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"

namespace kit {

/// One random sine burst of a vibrator.
struct VibratorSubvibratorDesc {
  float totalTime = 0.0f;      ///< s
  float remainingTime = 0.0f;  ///< s
  float frequency = 0.0f;      ///< rad/s
  float amplitude = 0.0f;
};

struct VibratorDesc {
  float maxTime = 15.0f;  ///< s, longest burst
  float minFrequency = 0.15f;
  float maxFrequency = 750.0f;
  float expFrequency = 2.5f;
  float maxAmplitude = 1.0f;
  float amplitudeToFrequencyRatio = 0.15f;
  float saturationAt = 0.5f;  ///< output clamp, ±
  int subvibratorsCount = 0;
  std::vector<VibratorSubvibratorDesc> subvibrators;
  bool created = false;  ///< storage is reserved at start; this marks the first use
};

/// Uniform numbers in [0, 1); seeded from the clock so headless runs repeat exactly.
class VibratorRandom {
 public:
  explicit VibratorRandom(std::uint64_t seed = 0) { reseed(seed); }
  void reseed(std::uint64_t seed) { state_ = seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull; }
  float next01() {
    // SplitMix64: small state, good spread, no allocation.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
  }

 private:
  std::uint64_t state_ = 0;
};

class AircraftVibration {
 public:
  /// Bounds of the bank: drives name vibrators by id, three each, and a burst costs a sine a
  /// step. Files beyond them are refused; counts set in code are clamped.
  static constexpr int kMaxVibrators = 256;
  static constexpr int kMaxSubvibrators = 64;

  // Bank settings (designer fields of the aircraft).
  int vibratorCount = 16;
  int vibratorDefault_subvibratorCount = 3;
  int vibrator0_subvibratorCount = 3;
  int vibrator1_subvibratorCount = 3;
  int vibrator2_subvibratorCount = 3;
  int vibrator3_subvibratorCount = 3;

  std::vector<VibratorDesc> vibrators;  ///< reserved by prepare(); entries marked on first use

  /// Reserves the bank for the current counts so that the physics step never allocates.
  void prepare();

  /// Starts a directional vibration, replacing the current one.
  bool vibrationSet(const engine::Vector3& vibrationDirection, float vibrationAmplitude, float vibrationDuration,
                    float vibrationFrequency);
  /// The current directional offset, m/s in the world frame; refreshed at most once per fixed
  /// step of real time.
  engine::Vector3 vibrationGet();
  /// A vibrator's value, advanced by the fixed step length; 0 for an id outside the bank.
  float vibration(int vibratorid);
  float vibration(int vibratorid, float deltaTime);

  /// Private in spirit; exposed for tests and the aircraft's diagnostics.
  float amplitude() const { return vibrationAmplitude_; }
  bool vibratorCreated(int id) const {
    return id >= 0 && id < static_cast<int>(vibrators.size()) && vibrators[static_cast<std::size_t>(id)].created;
  }

 private:
  int subvibratorCountFor(int id) const;
  void createVibrator(int id);

  engine::Vector3 vibrationDirection_{0.0f, 0.0f, 1.0f};
  float vibrationAmplitudePeak_ = 0.0f;
  float vibrationAmplitude_ = 0.0f;
  float vibrationDuration_ = 1.0f;   ///< s
  float vibrationTime_ = 0.0f;       ///< s remaining
  float vibrationFrequency_ = 1.0f;
  float vibrationLastTime_ = 0.0f;   ///< s of real time

  VibratorRandom vibratorsRnd_;
  bool vibratorsRndSeeded_ = false;
  float vibratorsRndValidFor_ = 0.0f;  ///< s
};

}  // namespace kit
