/*
 * Turns key states and named axes into smoothed values for the throttle, the three flight controls
 * and the gear, flap, brake and trail levers, one step per call of processChannels. In a typical
 * channel the keys move an internal level, the source picks and shapes a target from that level
 * and the axis, and the output moves a share of the way to it. Trim, sensitivity and throttle
 * modifiers are handled before the channels that use them, so a key press counts in the same step.
 * The smoothing shares are per call, so the response depends on the call rate; only the nitro
 * timer uses dt. Under `user`, other code writes the values.
 */
#include "kit/controls/InputChannels.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/input/Input.h"

namespace kit {
namespace {
using Source = InputChannelTypes::TAxisSource;
using engine::Input;

// Indexed by the enum's number, so the order must follow TAxisSource up to inv_mix_exp.
constexpr const char* kSourceNames[] = {"none",           "keys", "keys_exp", "velmo_axis", "inv_velmo_axis",
                                        "velmo_axis_exp", "inv_velmo_axis_exp", "user", "mix", "mix_exp",
                                        "inv_mix",        "inv_mix_exp"};

// A NaN fails both comparisons and comes out as NaN, which is why settle and modifier test
// isfinite first.
float clamp01(float v) { return v > 1.0f ? 1.0f : v < 0.0f ? 0.0f : v; }
// Moves x by the share f of its distance to t: from 0 towards 1 with f = 0.25 it gives 0.25, then
// 0.4375. A share of 1 jumps to the target, and 0 freezes x.
void filter(float& x, float t, float f) { x = x * (1.0f - f) + f * t; }
/// Clamped to 0 … 1; a value that is not a number goes back to the channel's rest value.
void settle(float& v, float rest) { v = std::isfinite(v) ? clamp01(v) : rest; }

// A trim or sensitivity step that would cross its limit is dropped whole; the small allowance
// keeps 0.45 + 0.05 within a limit of 0.5 in float arithmetic.
constexpr float kLimitAllowance = 1e-6f;
// Near the limit v stays short of it: 0.48 + 0.05 against a max of 0.5 leaves 0.48, not 0.5.
void stepUp(float& v, float step, float max) {
  if (v + step <= max + kLimitAllowance) v += step;
}
void stepDown(float& v, float step, float min) {
  if (v - step >= min - kLimitAllowance) v -= step;
}

// One step's reads of keys and axes. Most steps have no key held and every axis at rest; then
// each read is the answer Input would give, without asking it two dozen times.
class Reads {
 public:
  bool key(KeyCode k) const { return anyKey_ && Input::getKey(k); }
  bool keyDown(KeyCode k) const { return anyKeyDown_ && Input::getKeyDown(k); }
  /// The channel's named axis, read only for the sources that use it.
  float axis(Source s, const std::string& name) {
    // A source without an axis reads 0, which the channels map to the middle, 0.5.
    if (!InputChannelTypes::readsAxis(s)) return 0.0f;
    if (axesAtRest_ < 0) axesAtRest_ = Input::axesAtRest() ? 1 : 0;
    return axesAtRest_ ? 0.0f : Input::getAxis(name);
  }

 private:
  // Sampled at construction, so an object serves one step only; kept longer, it would answer from
  // old key and axis states.
  bool anyKey_ = Input::anyKeyHeld();
  bool anyKeyDown_ = Input::anyKeyDown();
  int axesAtRest_ = -1;  // asked at the first axis read
};
}  // namespace

std::vector<std::pair<std::string, int>> InputChannelTypes::sourceNameTable() {
  std::vector<std::pair<std::string, int>> v;
  for (int i = 0; i <= static_cast<int>(TAxisSource::inv_mix_exp); ++i)
    v.emplace_back(fromTAxisSource(static_cast<TAxisSource>(i)), i);
  return v;
}

// A number outside the enum gives "none", so a bad value cannot index past the table.
const char* InputChannelTypes::fromTAxisSource(TAxisSource s) {
  const int i = static_cast<int>(s);
  return i >= 0 && i <= static_cast<int>(TAxisSource::inv_mix_exp) ? kSourceNames[i] : "none";
}

// Bends the input around the centre 0.5: with pow = 2, 0.75 becomes 0.625 and 0.25 becomes 0.375,
// while 0, 0.5 and 1 stay put for any positive pow. The halves are handled apart because std::pow
// of a negative base with a fractional exponent is NaN.
float InputChannels::ProcessInputAxisPow(float input, float pow) {
  const float d = 2.0f * (input - 0.5f);
  return d < 0.0f ? 0.5f - 0.5f * std::pow(-d, pow) : 0.5f + 0.5f * std::pow(d, pow);
}

// A NaN input passes through unchanged, since both comparisons fail.
float InputChannels::ProcessInputAxisClamp(float input, float min, float max) {
  return input < min ? min : input > max ? max : input;
}

namespace {
// The common coefficient times the channel's own; a channel outside the three gets the common one
// alone.
float attenuationBase(const InputChannels& c, InputChannelTypes::TSensivityChannel channel) {
  using Channel = InputChannelTypes::TSensivityChannel;
  float b = c.inputSensivityCoefficientSpeed;
  switch (channel) {
    case Channel::elevator: b *= c.inputElevatorSensivityCoefficientSpeed; break;
    case Channel::ailerons: b *= c.inputAileronsSensivityCoefficientSpeed; break;
    case Channel::rudder: b *= c.inputRudderSensivityCoefficientSpeed; break;
    default: break;
  }
  return b;
}
float attenuationOf(float base, float speed, float limit) {
  float f = std::pow(base, -speed * speed);
  if (!(f >= limit)) f = limit;
  return f;
}
// Scales the distance from the centre, so neutral stays at 0.5 at every speed: 0.9 with sensivity
// 0.5 and attenuation 0.5 gives 0.6. The result may leave 0 … 1; the caller limits it.
float sensitive(float input, float sensivity, float attenuation) { return (input - 0.5f) * sensivity * attenuation + 0.5f; }
}  // namespace

// Uses the same two helpers as processFlight, so a value asked for here agrees with the one
// applied in the step.
float InputChannels::sensivityAttenuation(TSensivityChannel channel, float speed) const {
  return attenuationOf(attenuationBase(*this, channel), speed, inputSensivityCoefficientSpeedLimit);
}

float InputChannels::ProcessInputSensivity(float input, TSensivityChannel channel, float speed) const {
  return sensitive(input, inputSensivity, sensivityAttenuation(channel, speed));
}

namespace {

// The channels' bodies are inlined into processChannels: as calls, passing the fields by
// reference and dispatching on the source again cost more than their arithmetic.

// One flight control: its fields as references, so the three share one body.
struct FlightControl {
  // K and out refer to the channel's stored fields: the filters build on what the last step left
  // there. The structure is filled by position in processChannels, so a change in member order
  // must be made there too.
  float& K;
  float& out;
  Source src;
  float expK;
  const std::string& axis;
  KeyCode inc, dec;
  float keyFilter, globalFilter, trim;
  InputChannelTypes::TSensivityChannel channel;
  bool curveKeysInMixExp;  // the ailerons and the rudder curve their key part in mix_exp
};

// The attenuation by speed costs a pow; the three controls usually share one base, so each
// base is worked out once a step.
struct Attenuations {
  // One slot for each of the three flight controls; a further base would still be computed, just
  // not kept.
  float base[3];
  float value[3];
  int count = 0;
  // Looks up by base alone, so speed and limit must be the same for all calls on one object;
  // processChannels makes a new one each step.
  float of(float b, float speed, float limit) {
    // Compares bits, so even a NaN base finds its own entry, which == would not.
    for (int i = 0; i < count; ++i)
      if (std::bit_cast<std::uint32_t>(base[i]) == std::bit_cast<std::uint32_t>(b)) return value[i];
    const float v = attenuationOf(b, speed, limit);
    if (count < 3) base[count] = b, value[count++] = v;
    return v;
  }
};

[[gnu::always_inline]] inline void processFlight(const InputChannels& c, const FlightControl& f, float speed, Attenuations& attenuations,
                   Reads& in) {
  if (InputChannelTypes::readsKeys(f.src)) {
    const bool up = in.key(f.inc), down = in.key(f.dec);
    // Both keys held cancel out to the centre, as with none held, and K glides back there at the
    // rate of keyFilter.
    const float target = up && !down ? 1.0f : down && !up ? 0.0f : 0.5f;
    filter(f.K, target, f.keyFilter);
  } else if (f.src == Source::user) {
    settle(f.K, 0.5f);
  }
  // Here trim, curve and sensitivity are not applied: the written output is only limited, or put
  // back to 0.5 if it is not finite.
  if (f.src == Source::user) {
    settle(f.out, 0.5f);
    return;
  }
  const float A = in.axis(f.src, f.axis);
  // Maps an axis of -1 … 1 to 0 … 1, and `na` is its mirror: A = 0.5 gives a = 0.75 and na = 0.25.
  const float a = 0.5f + A / 2.0f, na = 0.5f - A / 2.0f;
  auto P = [&](float x) { return InputChannels::ProcessInputAxisPow(x, f.expK); };
  const float attenuation =
      attenuations.of(attenuationBase(c, f.channel), speed, c.inputSensivityCoefficientSpeedLimit);
  auto S = [&](float x) { return sensitive(x, c.inputSensivity, attenuation); };
  const float T = f.trim, K = f.K;
  auto Kx = [&] { return f.curveKeysInMixExp ? P(K) : K; };
  float target;
  switch (f.src) {
    case Source::keys: target = S(K + T); break;
    case Source::keys_exp: target = S(P(K) + T); break;
    case Source::velmo_axis: target = S(a + T); break;
    case Source::inv_velmo_axis: target = S(na + T); break;
    case Source::velmo_axis_exp: target = S(P(a) + T); break;
    case Source::inv_velmo_axis_exp: target = S(P(na) + T); break;
    // Both parts centre on 0.5, so one 0.5 comes off: at rest 0.5 + 0.5 - 0.5 = 0.5. Trim enters
    // both parts: at sensivity and attenuation 1, a trim of 0.1 shifts a mix by 0.2.
    case Source::mix: target = S(K + T) + S(a + T) - 0.5f; break;
    case Source::mix_exp: target = S(Kx() + T) + S(P(a) + T) - 0.5f; break;
    case Source::inv_mix: target = S(K + T) + S(na + T) - 0.5f; break;
    case Source::inv_mix_exp: target = S(Kx() + T) + S(P(na) + T) - 0.5f; break;
    // Without an input the control still follows its trim.
    default: target = S(0.5f + T); break;
  }
  filter(f.out, target, f.globalFilter);
  // A mix target can reach 1.5 with key and axis both full, so the stored output is limited each
  // step and leaves the stop as soon as the target falls. A NaN must be cleared here, as the
  // filter would carry it into every later step.
  settle(f.out, 0.5f);
}

// Gears, flaps, brakes, trails.
struct LeverChannel {
  float& K;
  bool* toggle;  // null for the brakes, which act while held
  float& out;
  Source src;
  float expK;
  const std::string& axis;
  KeyCode key;
  float keyFilter, globalFilter;
  float rest;  // the value of `none`: 1 for the gear (down), 0 for the others
};

[[gnu::always_inline]] inline void processLever(const LeverChannel& c, Reads& in) {
  if (InputChannelTypes::readsKeys(c.src)) {
    const bool held = in.key(c.key);
    if (c.toggle) {
      // The toggle changes only near an end of the travel, so a key held midway does not reverse
      // the lever. It reads the held state, not the press: with keyFilter 0.5, K goes 0.5, 0.75,
      // 0.875, 0.9375, and a key still held then sends it back.
      if (held) {
        if (c.K > 0.9f) *c.toggle = false;
        else if (c.K < 0.1f) *c.toggle = true;
      }
      filter(c.K, *c.toggle ? 1.0f : 0.0f, c.keyFilter);
    } else {
      // With no toggle the lever follows the key itself and returns to 0 on release.
      filter(c.K, held ? 1.0f : 0.0f, c.keyFilter);
    }
  } else if (c.src == Source::user) {
    settle(c.K, c.rest);
  }
  if (c.src == Source::user) {
    settle(c.out, c.rest);
    return;
  }
  const float A = in.axis(c.src, c.axis);
  const float a = 0.5f + A / 2.0f, na = 0.5f - A / 2.0f;
  auto P = [&](float x) { return InputChannels::ProcessInputAxisPow(x, c.expK); };
  const float K = c.K;
  float target;
  switch (c.src) {
    case Source::keys: target = K; break;
    case Source::keys_exp: target = P(K); break;
    case Source::velmo_axis: target = a; break;
    case Source::inv_velmo_axis: target = na; break;
    case Source::velmo_axis_exp: target = P(a); break;
    case Source::inv_velmo_axis_exp: target = P(na); break;
    // A lever's key level rests at 0, not in the middle, so the axis adds at most half either way:
    // K = 0 with A = 1 gives 0.5, and K = 1 with A = -1 also gives 0.5.
    case Source::mix: target = K + A / 2.0f; break;
    // The 0.5 taken off is the curved axis at rest, so a released key with a centred axis gives 0.
    case Source::mix_exp: target = P(K) + P(a) - 0.5f; break;
    case Source::inv_mix: target = K - A / 2.0f; break;
    case Source::inv_mix_exp: target = P(K) + P(na) - 0.5f; break;
    default: target = c.rest; break;
  }
  filter(c.out, target, c.globalFilter);
  settle(c.out, c.rest);
}

/// A throttle modifier (afterburner, nitro, reverse), afresh from its source.
[[gnu::always_inline]] inline float modifier(Source s, float current, KeyCode key, const std::string& axis, float expK, Reads& in) {
  // The key acts unfiltered, 0 or 1 at once; smoothing comes later, in the throttle output and the
  // nitro multiplier.
  const float k = InputChannelTypes::readsKeys(s) && in.key(key) ? 1.0f : 0.0f;
  const float A = in.axis(s, axis);
  const float a = 0.5f + A / 2.0f, na = 0.5f - A / 2.0f;
  auto P = [&](float x) { return InputChannels::ProcessInputAxisPow(x, expK); };
  float v;
  switch (s) {
    case Source::keys:
    // One case serves both, since the curve leaves 0 and 1 as they are.
    case Source::keys_exp: v = k; break;
    // For a plain axis source, off means A = -1; an axis at 0 gives 0.5.
    case Source::velmo_axis: v = a; break;
    case Source::inv_velmo_axis: v = na; break;
    case Source::velmo_axis_exp: v = P(a); break;
    case Source::inv_velmo_axis_exp: v = P(na); break;
    case Source::user: v = current; break;
    case Source::mix: v = k + A / 2.0f; break;
    case Source::mix_exp: v = k + P(a) - 0.5f; break;
    case Source::inv_mix: v = k - A / 2.0f; break;
    case Source::inv_mix_exp: v = k + P(na) - 0.5f; break;
    default: v = 0.0f; break;
  }
  return std::isfinite(v) ? clamp01(v) : 0.0f;
}

}  // namespace

// Meant to run once per step, because each call advances all the filters, the held throttle keys
// and the nitro timer.
void InputChannels::processChannels(bool crashed, float speed, float dt) {
  // 1. A crashed aircraft's throttle is cut; everything else keeps its value.
  if (crashed) {
    // The key level inputThrottle_internal2 is not cut: with a key source, the throttle climbs
    // back towards it if `crashed` turns false again.
    kThrottle_aft = kThrottle_rev = inputThrottle_internal = inputThrottle_output = 0.0f;
    return;
  }

  Reads in;

  // 2. Trim keys, while the trim key is held.
  if (in.key(inputTrimKey)) {
    struct TrimKeys {
      KeyCode inc, dec;
      float& trim;
    };
    const TrimKeys trims[] = {{inputElevatorKeyForIncrement, inputElevatorKeyForDecrement, inputElevatorTrim},
                              {inputAileronsKeyForIncrement, inputAileronsKeyForDecrement, inputAileronsTrim},
                              {inputRudderKeyForIncrement, inputRudderKeyForDecrement, inputRudderTrim}};
    // Trims move one step per press, not per step held, and the entries refer to the stored trims,
    // so the change lasts.
    for (const TrimKeys& t : trims) {
      if (in.keyDown(t.inc)) stepUp(t.trim, inputTrimStep, inputTrimMax);
      if (in.keyDown(t.dec)) stepDown(t.trim, inputTrimStep, inputTrimMin);
    }
  }

  // 3. Sensitivity keys.
  if (in.keyDown(inputSensivityKeyForDecrement)) stepDown(inputSensivity, inputSensivityStep, inputSensivityMin);
  if (in.keyDown(inputSensivityKeyForIncrement)) stepUp(inputSensivity, inputSensivityStep, inputSensivityMax);

  // 4. Throttle modifiers.
  kThrottle_aft = modifier(inputThrottleAfterburnerSource, kThrottle_aft, inputThrottleKeyForAfterburner,
                           inputThrottleAfterburnerSourceVelmoAxis, inputThrottleSourceExpK, in);
  // This level only triggers the boost in step 8; it does not enter the throttle output of step 7.
  kThrottle_ntr = modifier(inputThrottleNitroSource, kThrottle_ntr, inputThrottleKeyForNitro,
                           inputThrottleNitroSourceVelmoAxis, inputThrottleSourceExpK, in);
  kThrottle_rev = modifier(inputThrottleReverseSource, kThrottle_rev, inputThrottleKeyForReverse,
                           inputThrottleReverseSourceVelmoAxis, inputThrottleSourceExpK, in);

  // 5. Throttle key level.
  float& L = inputThrottle_internal2;
  if (readsKeys(inputThrottleSource)) {
    // Acts on every step while held: an increment of 0.01 takes the level from 0 to 1 in about 100
    // calls.
    if (in.key(inputThrottleKeyForIncrement)) L = std::fmin(L + inputThrottleIncrementDecrementStep, 1.0f);
    if (in.key(inputThrottleKeyForDecrement)) L = std::fmax(L - inputThrottleIncrementDecrementStep, 0.0f);
    const KeyCode presets[] = {inputThrottleKeyFor0p,  inputThrottleKeyFor10p, inputThrottleKeyFor20p,
                               inputThrottleKeyFor30p, inputThrottleKeyFor40p, inputThrottleKeyFor50p,
                               inputThrottleKeyFor60p, inputThrottleKeyFor70p, inputThrottleKeyFor80p,
                               inputThrottleKeyFor90p, inputThrottleKeyFor100p};
    // The index is the level in tenths, so the order of the presets matters. Presets override the
    // increment and decrement keys, and the highest one held wins: 30 and 70 together give 0.7.
    for (int i = 0; i <= 10; ++i)
      if (in.key(presets[i])) L = static_cast<float>(i) / 10.0f;
  } else if (inputThrottleSource == Source::user) {
    settle(L, 0.0f);
  }

  // 6. Throttle value.
  float& V = inputThrottle_internal;
  {
    const Source s = inputThrottleSource;
    const float g = inputThrottleGlobalSmoothFilter;
    const float A = in.axis(s, inputThrottleSourceVelmoAxis);
    const float a = 0.5f + A / 2.0f, na = 0.5f - A / 2.0f;
    auto P = [&](float x) { return ProcessInputAxisPow(x, inputThrottleSourceExpK); };
    switch (s) {
      case Source::keys:
      case Source::keys_exp: filter(V, L, g); break;
      case Source::velmo_axis: filter(V, a, g); break;
      case Source::inv_velmo_axis: filter(V, na, g); break;
      case Source::velmo_axis_exp: filter(V, P(a), g); break;
      case Source::inv_velmo_axis_exp: filter(V, P(na), g); break;
      case Source::user: break;
      // Unlike the levers, the throttle adds the whole axis to the key level: L = 0.2 with A = 0.5
      // aims at 0.7. Targets outside 0 … 1 are allowed, as settle limits V afterwards.
      case Source::mix: filter(V, L + A, g); break;
      // The curve is centred on A = 0, which adds nothing; with an exponent of 2, A = 0.25 adds
      // 0.625 - 0.5 = 0.125.
      case Source::mix_exp: filter(V, L + P(A + 0.5f) - 0.5f, g); break;
      case Source::inv_mix: filter(V, L - A, g); break;
      case Source::inv_mix_exp: filter(V, L + P(0.5f - A) - 0.5f, g); break;
      default: filter(V, 0.0f, g); break;
    }
    settle(V, 0.0f);
  }

  // 7. Throttle output: left as written while another component drives it.
  if (inputThrottleSource != Source::user && inputThrottleAfterburnerSource != Source::user) {
    const float k = inputThrottleKeySmoothFilter;
    float& O = inputThrottle_output;
    // Reverse wins over the afterburner, and both replace V rather than add to it. All three
    // branches filter the same O, so a change between them is gradual. O is not limited to 0 … 1:
    // an afterburner multiplier of 1.5 draws it towards 1.5.
    if (kThrottle_rev > 0.0f) filter(O, kThrottle_rev * inputThrottleReverseMultiplier, k);
    else if (kThrottle_aft > 0.0f) filter(O, kThrottle_aft * inputThrottleAfterburnerMultiplier, k);
    else filter(O, V, k);
    if (!std::isfinite(O)) O = 0.0f;
  }

  // 8. Nitro boost.
  {
    float& M = kThrottle_ntr_multiplier;
    const float f = inputThrottleNitroFilter;
    // Three phases in order: boost while time is left, fade back to 1, then wait for a trigger. A
    // new charge is taken only in the waiting phase, so holding the key spends one per full cycle.
    if (kThrottle_ntr_time > 0.0f) {
      filter(M, inputThrottleNitroMultiplier, f);
      kThrottle_ntr_time -= dt;
    } else if (M > 1.01f) {
      filter(M, 1.0f, f);
      // The filter only approaches 1, so the last hundredth is snapped; the next step can then
      // accept a trigger.
      if (M <= 1.01f) M = 1.0f;
    } else if (kThrottle_ntr > 0.25f && inputThrottleNitroCount >= 1) {
      --inputThrottleNitroCount;
      // Only starts the timer; the multiplier begins to rise at the next step.
      kThrottle_ntr_time = inputThrottleNitroTime;
    }
    if (!std::isfinite(M)) M = 1.0f;
  }

  // 9. Flight controls.
  Attenuations attenuations;
  // The three calls share `attenuations`, so controls with equal coefficients cost one pow between
  // them. The last flag is false for the elevator alone: its key part stays straight in mix_exp
  // and inv_mix_exp.
  processFlight(*this,
                {inputElevator_internal, inputElevator_output, inputElevatorSource, inputElevatorSourceExpK,
                 inputElevatorSourceVelmoAxis, inputElevatorKeyForIncrement, inputElevatorKeyForDecrement,
                 inputElevatorKeySmoothFilter, inputElevatorGlobalSmoothFilter, inputElevatorTrim,
                 TSensivityChannel::elevator, false},
                speed, attenuations, in);
  processFlight(*this,
                {inputAilerons_internal, inputAilerons_output, inputAileronsSource, inputAileronsSourceExpK,
                 inputAileronsSourceVelmoAxis, inputAileronsKeyForIncrement, inputAileronsKeyForDecrement,
                 inputAileronsKeySmoothFilter, inputAileronsGlobalSmoothFilter, inputAileronsTrim,
                 TSensivityChannel::ailerons, true},
                speed, attenuations, in);
  processFlight(*this,
                {inputRudder_internal, inputRudder_output, inputRudderSource, inputRudderSourceExpK,
                 inputRudderSourceVelmoAxis, inputRudderKeyForIncrement, inputRudderKeyForDecrement,
                 inputRudderKeySmoothFilter, inputRudderGlobalSmoothFilter, inputRudderTrim,
                 TSensivityChannel::rudder, true},
                speed, attenuations, in);

  // 10. Gears, flaps, brakes, trails.
  processLever({inputGears_internal, &inputGears_internal_enabled, inputGears_output, inputGearsSource,
                inputGearsSourceExpK, inputGearsSourceVelmoAxis, inputGearsKeyForToggle, inputGearsKeySmoothFilter,
                inputGearsGlobalSmoothFilter, 1.0f},
               in);
  // The final 0 is what flaps go to with source `none` or after a non-finite value; the gear above
  // uses 1 and so stays down.
  processLever({inputFlaps_internal, &inputFlaps_internal_enabled, inputFlaps_output, inputFlapsSource,
                inputFlapsSourceExpK, inputFlapsSourceVelmoAxis, inputFlapsKeyForToggle, inputFlapsKeySmoothFilter,
                inputFlapsGlobalSmoothFilter, 0.0f},
               in);
  // The null toggle makes the brakes act while the key is held, and their increment key serves as
  // that key.
  processLever({inputBrakes_internal, nullptr, inputBrakes_output, inputBrakesSource, inputBrakesSourceExpK,
                inputBrakesSourceVelmoAxis, inputBrakesKeyForIncrement, inputBrakesKeySmoothFilter,
                inputBrakesGlobalSmoothFilter, 0.0f},
               in);
  processLever({inputTrails_internal, &inputTrails_internal_enabled, inputTrails_output, inputTrailsSource,
                inputTrailsSourceExpK, inputTrailsSourceVelmoAxis, inputTrailsKeyForToggle, inputTrailsKeySmoothFilter,
                inputTrailsGlobalSmoothFilter, 0.0f},
               in);
}

}  // namespace kit
