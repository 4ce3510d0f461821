#pragma once
// The aircraft's eleven input channels: elevator, ailerons, rudder, throttle with its afterburner,
// nitro and reverse modifiers, gears, flaps, brakes and trails. Every physics step turns keys and
// named axes (or values another component wrote) into channel values on a 0 … 1 scale, the
// flight controls centred at 0.5. GAircraft carries these fields under their own names.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/KeyCode.h"

namespace kit {

struct InputChannelTypes {
  /// Where a channel's value comes from.
  enum class TAxisSource : std::int32_t {
    none = 0, keys = 1, keys_exp = 2, velmo_axis = 3, inv_velmo_axis = 4, velmo_axis_exp = 5,
    inv_velmo_axis_exp = 6, user = 7, mix = 8, mix_exp = 9, inv_mix = 10, inv_mix_exp = 11,
  };
  enum class TSensivityChannel : std::int32_t { none = 0, elevator = 1, ailerons = 2, rudder = 3 };
  static const char* fromTAxisSource(TAxisSource s);
  /// Every source's name and value, for an enumeration field of a component's table.
  static std::vector<std::pair<std::string, int>> sourceNameTable();
  /// True for the six sources that read the channel's keys.
  static bool readsKeys(TAxisSource s) { return inSet(s, 0b1111'0000'0110); }
  /// True for the sources that read the channel's named axis.
  static bool readsAxis(TAxisSource s) { return inSet(s, 0b1111'0111'1000); }

 private:
  // Asked several times a channel each step: one bit test, bit i for source i. A value read
  // from a file may lie outside the enumeration: it is in neither set.
  static bool inSet(TAxisSource s, std::uint32_t set) {
    const auto i = static_cast<std::uint32_t>(s);
    return i < 32 && ((set >> i) & 1u) != 0;
  }
};

using engine::KeyCode;

struct InputChannels : InputChannelTypes {
  // ---- Trim and sensitivity --------------------------------------------------------------------
  float inputTrimStep = 0.05f;
  float inputTrimMax = 0.5f;
  float inputTrimMin = -0.5f;
  KeyCode inputTrimKey = KeyCode::LeftShift;  ///< held: the control keys trim
  float inputSensivity = 1.0f;                ///< of the three flight controls
  float inputSensivityStep = 0.05f;
  float inputSensivityMin = 0.05f;
  float inputSensivityMax = 1.0f;
  KeyCode inputSensivityKeyForIncrement = KeyCode::KeypadPlus;
  KeyCode inputSensivityKeyForDecrement = KeyCode::KeypadMinus;
  float inputSensivityCoefficientSpeed = 1.000002f;  ///< base of the attenuation by speed²
  float inputSensivityCoefficientSpeedLimit = 0.25f;  ///< lowest attenuation factor

  // ---- Elevator ---------------------------------------------------------------------------------
  float inputElevator_internal = 0.5f;  ///< key level
  float inputElevator_output = 0.5f;
  TAxisSource inputElevatorSource = TAxisSource::inv_velmo_axis;
  float inputElevatorSourceExpK = 1.25f;
  std::string inputElevatorSourceVelmoAxis = "Vertical";
  KeyCode inputElevatorKeyForIncrement = KeyCode::S;
  KeyCode inputElevatorKeyForDecrement = KeyCode::W;
  float inputElevatorKeySmoothFilter = 0.05f;
  float inputElevatorGlobalSmoothFilter = 1.0f;
  float inputElevatorTrim = 0.0f;
  float inputElevatorSensivityCoefficientSpeed = 1.0f;

  // ---- Ailerons ---------------------------------------------------------------------------------
  float inputAilerons_internal = 0.5f;
  float inputAilerons_output = 0.5f;
  TAxisSource inputAileronsSource = TAxisSource::velmo_axis;
  float inputAileronsSourceExpK = 1.25f;
  std::string inputAileronsSourceVelmoAxis = "Horizontal";
  KeyCode inputAileronsKeyForIncrement = KeyCode::D;
  KeyCode inputAileronsKeyForDecrement = KeyCode::A;
  float inputAileronsKeySmoothFilter = 0.05f;
  float inputAileronsGlobalSmoothFilter = 1.0f;
  float inputAileronsTrim = 0.0f;
  float inputAileronsSensivityCoefficientSpeed = 1.0f;

  // ---- Rudder -----------------------------------------------------------------------------------
  float inputRudder_internal = 0.5f;
  float inputRudder_output = 0.5f;
  TAxisSource inputRudderSource = TAxisSource::keys;
  float inputRudderSourceExpK = 1.25f;
  std::string inputRudderSourceVelmoAxis = "Write here the Rudder Axisname";
  KeyCode inputRudderKeyForIncrement = KeyCode::E;
  KeyCode inputRudderKeyForDecrement = KeyCode::Q;
  float inputRudderKeySmoothFilter = 0.05f;
  float inputRudderGlobalSmoothFilter = 1.0f;
  float inputRudderTrim = 0.0f;
  float inputRudderSensivityCoefficientSpeed = 1.0f;

  // ---- Throttle and its modifiers ---------------------------------------------------------------
  float inputThrottle_internal2 = 0.0f;  ///< key level
  float inputThrottle_internal = 0.0f;   ///< filtered throttle value
  float inputThrottle_output = 0.0f;     ///< read by the drives; may leave 0 … 1 (afterburner, reverse)
  TAxisSource inputThrottleSource = TAxisSource::keys;
  std::string inputThrottleSourceVelmoAxis = "Write here the Throttle Axisname";
  float inputThrottleSourceExpK = 1.25f;  ///< also of the three modifiers
  float inputThrottleIncrementDecrementStep = 0.01f;  ///< per step while a key is held
  KeyCode inputThrottleKeyForIncrement = KeyCode::R;
  KeyCode inputThrottleKeyForDecrement = KeyCode::T;
  KeyCode inputThrottleKeyFor0p = KeyCode::Delete;
  KeyCode inputThrottleKeyFor10p = KeyCode::Alpha1;
  KeyCode inputThrottleKeyFor20p = KeyCode::Alpha2;
  KeyCode inputThrottleKeyFor30p = KeyCode::Alpha3;
  KeyCode inputThrottleKeyFor40p = KeyCode::Alpha4;
  KeyCode inputThrottleKeyFor50p = KeyCode::Alpha5;
  KeyCode inputThrottleKeyFor60p = KeyCode::Alpha6;
  KeyCode inputThrottleKeyFor70p = KeyCode::Alpha7;
  KeyCode inputThrottleKeyFor80p = KeyCode::Alpha8;
  KeyCode inputThrottleKeyFor90p = KeyCode::Alpha9;
  KeyCode inputThrottleKeyFor100p = KeyCode::Alpha0;
  float inputThrottleKeySmoothFilter = 0.05f;     ///< of the output
  float inputThrottleGlobalSmoothFilter = 1.0f;   ///< of the value
  TAxisSource inputThrottleAfterburnerSource = TAxisSource::keys;
  std::string inputThrottleAfterburnerSourceVelmoAxis = "Write here Throttle Afterburner Axisname";
  KeyCode inputThrottleKeyForAfterburner = KeyCode::Space;
  float inputThrottleAfterburnerMultiplier = 2.0f;
  TAxisSource inputThrottleReverseSource = TAxisSource::keys;
  std::string inputThrottleReverseSourceVelmoAxis = "Write here Throttle Reverse Axisname";
  KeyCode inputThrottleKeyForReverse = KeyCode::LeftControl;
  float inputThrottleReverseMultiplier = -1.0f;
  TAxisSource inputThrottleNitroSource = TAxisSource::keys;
  std::string inputThrottleNitroSourceVelmoAxis = "Write here Throttle Nitro Axisname";
  KeyCode inputThrottleKeyForNitro = KeyCode::Tab;
  float inputThrottleNitroMultiplier = 3.0f;
  float inputThrottleNitroTime = 5.0f;  ///< s, one shot
  float inputThrottleNitroFilter = 0.1f;
  int inputThrottleNitroCount = 5;      ///< shots left
  float kThrottle_aft = 0.0f;  ///< afterburner modifier, 0 … 1
  float kThrottle_rev = 0.0f;
  float kThrottle_ntr = 0.0f;
  float kThrottle_ntr_multiplier = 1.0f;  ///< boost multiplier, 1 off
  float kThrottle_ntr_time = 0.0f;        ///< s left of the running shot

  // ---- Gears, flaps, brakes, trails ---------------------------------------------------------------
  float inputGears_internal = 1.0f;
  bool inputGears_internal_enabled = true;
  float inputGears_output = 1.0f;  ///< 1: down
  TAxisSource inputGearsSource = TAxisSource::keys;
  std::string inputGearsSourceVelmoAxis = "Write here the Gears Axisname";
  float inputGearsSourceExpK = 1.25f;
  KeyCode inputGearsKeyForToggle = KeyCode::G;
  float inputGearsKeySmoothFilter = 0.01f;
  float inputGearsGlobalSmoothFilter = 1.0f;

  float inputFlaps_internal = 0.0f;
  bool inputFlaps_internal_enabled = false;
  float inputFlaps_output = 0.0f;
  TAxisSource inputFlapsSource = TAxisSource::keys;
  std::string inputFlapsSourceVelmoAxis = "Write here the Flaps Axisname";
  float inputFlapsSourceExpK = 1.25f;
  KeyCode inputFlapsKeyForToggle = KeyCode::F;
  float inputFlapsKeySmoothFilter = 0.05f;
  float inputFlapsGlobalSmoothFilter = 1.0f;

  float inputBrakes_internal = 0.0f;
  float inputBrakes_output = 0.0f;
  TAxisSource inputBrakesSource = TAxisSource::keys;
  std::string inputBrakesSourceVelmoAxis = "Write here the Brakes Axisname";
  float inputBrakesSourceExpK = 1.25f;
  KeyCode inputBrakesKeyForIncrement = KeyCode::B;
  float inputBrakesKeySmoothFilter = 0.05f;
  float inputBrakesGlobalSmoothFilter = 1.0f;

  float inputTrails_internal = 0.0f;
  bool inputTrails_internal_enabled = true;
  float inputTrails_output = 0.0f;
  TAxisSource inputTrailsSource = TAxisSource::keys;
  std::string inputTrailsSourceVelmoAxis = "Write here the Trails Axisname";
  float inputTrailsSourceExpK = 1.25f;
  KeyCode inputTrailsKeyForToggle = KeyCode::Z;
  float inputTrailsKeySmoothFilter = 0.05f;
  float inputTrailsGlobalSmoothFilter = 1.0f;

  // ---- Operations ------------------------------------------------------------------------------
  /// The curve of the `_exp` sources: keeps 0, 0.5 and 1, flattens the centre for pow > 1.
  static float ProcessInputAxisPow(float input, float pow);
  static float ProcessInputAxisClamp(float input, float min, float max);
  /// (x − 0.5) · sensitivity · attenuation by speed + 0.5.
  float ProcessInputSensivity(float input, TSensivityChannel channel, float speed) const;
  /// The attenuation by speed of ProcessInputSensivity for `channel`.
  float sensivityAttenuation(TSensivityChannel channel, float speed) const;
  /// One step of every channel. `crashed` cuts the throttle and stops the rest; `speed` (units/s)
  /// attenuates the flight controls; `dt` (s) runs the nitro shot.
  void processChannels(bool crashed, float speed, float dt);
  /// Settings that are not numbers, or limits that cross, back to their defaults; each one
  /// reported through `report` (name, what was done). Run at start.
  template <class Report>
  void sanitize(Report&& report);
};

template <class Report>
void InputChannels::sanitize(Report&& report) {
  const InputChannels d{};
  auto number = [&](float& v, float def, const char* name) {
    if (std::isfinite(v)) return;
    report(name, "is not a number: the default " + std::to_string(def) + " is used");
    v = def;
  };
  auto range = [&](float& lo, float& hi, float dlo, float dhi, const char* what) {
    if (lo <= hi) return;
    report(what, "minimum above maximum: the defaults are used");
    lo = dlo;
    hi = dhi;
  };
#define KIT_INPUT_NUMBER(f) number(f, d.f, #f)
  KIT_INPUT_NUMBER(inputTrimStep);
  KIT_INPUT_NUMBER(inputTrimMax);
  KIT_INPUT_NUMBER(inputTrimMin);
  KIT_INPUT_NUMBER(inputSensivity);
  KIT_INPUT_NUMBER(inputSensivityStep);
  KIT_INPUT_NUMBER(inputSensivityMin);
  KIT_INPUT_NUMBER(inputSensivityMax);
  KIT_INPUT_NUMBER(inputSensivityCoefficientSpeed);
  KIT_INPUT_NUMBER(inputSensivityCoefficientSpeedLimit);
  KIT_INPUT_NUMBER(inputElevatorSourceExpK);
  KIT_INPUT_NUMBER(inputElevatorKeySmoothFilter);
  KIT_INPUT_NUMBER(inputElevatorGlobalSmoothFilter);
  KIT_INPUT_NUMBER(inputElevatorTrim);
  KIT_INPUT_NUMBER(inputElevatorSensivityCoefficientSpeed);
  KIT_INPUT_NUMBER(inputAileronsSourceExpK);
  KIT_INPUT_NUMBER(inputAileronsKeySmoothFilter);
  KIT_INPUT_NUMBER(inputAileronsGlobalSmoothFilter);
  KIT_INPUT_NUMBER(inputAileronsTrim);
  KIT_INPUT_NUMBER(inputAileronsSensivityCoefficientSpeed);
  KIT_INPUT_NUMBER(inputRudderSourceExpK);
  KIT_INPUT_NUMBER(inputRudderKeySmoothFilter);
  KIT_INPUT_NUMBER(inputRudderGlobalSmoothFilter);
  KIT_INPUT_NUMBER(inputRudderTrim);
  KIT_INPUT_NUMBER(inputRudderSensivityCoefficientSpeed);
  KIT_INPUT_NUMBER(inputThrottleSourceExpK);
  KIT_INPUT_NUMBER(inputThrottleIncrementDecrementStep);
  KIT_INPUT_NUMBER(inputThrottleKeySmoothFilter);
  KIT_INPUT_NUMBER(inputThrottleGlobalSmoothFilter);
  KIT_INPUT_NUMBER(inputThrottleAfterburnerMultiplier);
  KIT_INPUT_NUMBER(inputThrottleReverseMultiplier);
  KIT_INPUT_NUMBER(inputThrottleNitroMultiplier);
  KIT_INPUT_NUMBER(inputThrottleNitroTime);
  KIT_INPUT_NUMBER(inputThrottleNitroFilter);
  KIT_INPUT_NUMBER(inputGearsSourceExpK);
  KIT_INPUT_NUMBER(inputGearsKeySmoothFilter);
  KIT_INPUT_NUMBER(inputGearsGlobalSmoothFilter);
  KIT_INPUT_NUMBER(inputFlapsSourceExpK);
  KIT_INPUT_NUMBER(inputFlapsKeySmoothFilter);
  KIT_INPUT_NUMBER(inputFlapsGlobalSmoothFilter);
  KIT_INPUT_NUMBER(inputBrakesSourceExpK);
  KIT_INPUT_NUMBER(inputBrakesKeySmoothFilter);
  KIT_INPUT_NUMBER(inputBrakesGlobalSmoothFilter);
  KIT_INPUT_NUMBER(inputTrailsSourceExpK);
  KIT_INPUT_NUMBER(inputTrailsKeySmoothFilter);
  KIT_INPUT_NUMBER(inputTrailsGlobalSmoothFilter);
#undef KIT_INPUT_NUMBER
  range(inputTrimMin, inputTrimMax, d.inputTrimMin, d.inputTrimMax, "inputTrimMin/inputTrimMax");
  range(inputSensivityMin, inputSensivityMax, d.inputSensivityMin, d.inputSensivityMax,
        "inputSensivityMin/inputSensivityMax");
}

}  // namespace kit
