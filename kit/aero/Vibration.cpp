/*
 * Produces two independent kinds of shaking. The directional one is started by vibrationSet and
 * fades with real time as vibrationGet is called; the other is a bank of vibrators, each summing
 * random sine bursts that advance by the step given to each call. Vibrators are set up on first
 * use, in storage that prepare can reserve beforehand, and they share one random generator.
 */
#include "kit/aero/Vibration.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/time/Time.h"

namespace kit {

using engine::Vector3;

int AircraftVibration::subvibratorCountFor(int id) const {
  int n = vibratorDefault_subvibratorCount;
  switch (id) {
    case 0: n = vibrator0_subvibratorCount; break;
    case 1: n = vibrator1_subvibratorCount; break;
    case 2: n = vibrator2_subvibratorCount; break;
    case 3: n = vibrator3_subvibratorCount; break;
    default: break;
  }
  return std::clamp(n, 0, kMaxSubvibrators);
}

// Only grows storage and marks nothing as created, so it can be called again without disturbing
// vibrators already running.
void AircraftVibration::prepare() {
  const int count = std::clamp(vibratorCount, 0, kMaxVibrators);
  if (static_cast<int>(vibrators.size()) < count) vibrators.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    VibratorDesc& v = vibrators[static_cast<std::size_t>(i)];
    const auto n = static_cast<std::size_t>(subvibratorCountFor(i));
    if (v.subvibrators.capacity() < n) v.subvibrators.reserve(n);
  }
}

void AircraftVibration::createVibrator(int id) {
  // Normally reserved by prepare(); a bank enlarged after start grows here once.
  if (static_cast<int>(vibrators.size()) <= id) vibrators.resize(static_cast<std::size_t>(id) + 1);
  VibratorDesc& v = vibrators[static_cast<std::size_t>(id)];
  // Moving the burst list out keeps its reserved capacity while the other fields return to their
  // defaults; resetting it with them would make the assign below allocate.
  std::vector<VibratorSubvibratorDesc> keep = std::move(v.subvibrators);
  v = VibratorDesc{};
  v.subvibrators = std::move(keep);
  v.subvibratorsCount = subvibratorCountFor(id);
  v.subvibrators.assign(static_cast<std::size_t>(v.subvibratorsCount), VibratorSubvibratorDesc{});
  v.created = true;
}

bool AircraftVibration::vibrationSet(const Vector3& direction, float amplitude, float duration, float frequency) {
  vibrationDirection_ = direction;
  vibrationAmplitudePeak_ = amplitude;
  vibrationAmplitude_ = amplitude;
  vibrationDuration_ = duration;
  vibrationTime_ = duration;
  vibrationFrequency_ = frequency;
  return true;
}

Vector3 AircraftVibration::vibrationGet() {
  const float now = engine::Time::realtimeSinceStartup();
  float a = vibrationAmplitude_;
  if (now > vibrationLastTime_ + engine::Time::fixedDeltaTime()) {
    a = 0.0f;
    if (vibrationTime_ > 0.0f) {
      // Ends at zero rather than swinging past it on the last refresh.
      vibrationTime_ = std::max(vibrationTime_ - (now - vibrationLastTime_), 0.0f);
      // A zero duration would give 0/0; such a vibration has already ended.
      if (vibrationDuration_ != 0.0f) {
        const float f = vibrationTime_ / vibrationDuration_;
        // The remaining fraction f scales both swing and phase, so the frequency is the total
        // phase in radians over the whole duration. With peak 2 and a quarter of the time left,
        // the result is 0.5 · cos(0.25 · frequency).
        a = vibrationAmplitudePeak_ * f * std::cos(f * vibrationFrequency_);
      }
    }
    vibrationAmplitude_ = a;
    vibrationLastTime_ = now;
  }
  const Vector3 r = vibrationDirection_ * a;
  return r.isFinite() ? r : Vector3::zero();
}

float AircraftVibration::vibration(int vibratorid) { return vibration(vibratorid, engine::Time::fixedDeltaTime()); }

float AircraftVibration::vibration(int vibratorid, float deltaTime) {
  // Rejected ids return before the random generator or any burst is touched.
  if (vibratorid < 0 || vibratorid >= std::min(vibratorCount, kMaxVibrators)) return 0.0f;
  if (!vibratorCreated(vibratorid)) createVibrator(vibratorid);

  // The seed's lifetime, below 60 s, is shared by the bank and shortened by every vibrator's call,
  // so it runs down faster when more of them are read.
  if (!vibratorsRndSeeded_ || vibratorsRndValidFor_ <= 0.0f) {
    const double ms = std::floor(static_cast<double>(engine::Time::realtimeSinceStartup()) * 1000.0);
    vibratorsRnd_.reseed(static_cast<std::uint64_t>(static_cast<std::int64_t>(ms)));
    vibratorsRndSeeded_ = true;
    vibratorsRndValidFor_ = vibratorsRnd_.next01() * 60.0f;
  } else {
    vibratorsRndValidFor_ -= deltaTime;
  }

  VibratorDesc& v = vibrators[static_cast<std::size_t>(vibratorid)];
  float sum = 0.0f;
  for (VibratorSubvibratorDesc& b : v.subvibrators) {
    // All three numbers are drawn even while a burst is still running, so each call uses the same
    // count of them per burst.
    const float r1 = vibratorsRnd_.next01();
    const float r2 = vibratorsRnd_.next01();
    const float r3 = vibratorsRnd_.next01();
    if (b.remainingTime <= 0.0f) {
      b.totalTime = v.maxTime * r1;
      b.remainingTime = b.totalTime;
      // An exponent above 1 favours high frequencies: with the default settings, r2 = 0.5 gives
      // about 617 rather than the middle of the range.
      b.frequency = v.minFrequency + (1.0f - std::pow(r2, v.expFrequency)) * (v.maxFrequency - v.minFrequency);
      b.amplitude = v.maxAmplitude * r3 / std::pow(b.frequency, v.amplitudeToFrequencyRatio);
    } else {
      b.remainingTime -= deltaTime;
    }
    // A burst of zero length has no envelope.
    const float envelope = b.totalTime > 0.0f ? std::sin(b.remainingTime / b.totalTime * engine::Mathf::kPi) : 0.0f;
    // The envelope is zero at both ends of a burst and 1 halfway, so bursts start and finish
    // without a jump.
    const float term = envelope * b.amplitude * std::sin(b.remainingTime * b.frequency);
    if (std::isfinite(term)) sum += term;
  }
  return engine::Mathf::Clamp(sum, -v.saturationAt, v.saturationAt);
}

}  // namespace kit
