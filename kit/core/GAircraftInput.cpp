// Pipeline stage: the input channels. The work is InputChannels'; here are the aircraft's field
// table of its settings and the start check of their values.
#include <string>
#include <utility>
#include <vector>

#include "engine/time/Time.h"
#include "kit/core/GAircraft.h"

namespace kit {

// Registers the aircraft's input settings under their member names, then checks and runs them.
// Describing binds the fields to the class builder, with name tables for key codes and channel
// sources. At start the values are checked once, and corrections go to the log and, if there is
// one, the assembly trace. After that a processing call hands the crash state, the speed and the
// fixed time step to the channel code, which works on the same members that were registered. The
// start check has to come before the first processing call, because a NaN setting would otherwise
// reach the channels.
void GAircraft::describeInput(engine::ClassBuilder<GAircraft>& c) {
  // Both tables are built once per call and shared by the macros below, so the key fields accept
  // one set of names and the source fields another.
  const auto keys = engine::keyCodeNameTable();
  const auto sources = InputChannelTypes::sourceNameTable();
// The stringized argument makes the registered name identical to the member's spelling, so
// KIT_F(inputTrimStep) registers "inputTrimStep". Renaming a member therefore also renames its
// field for whatever looks it up by name.
#define KIT_F(f) c.field(#f, &GAircraft::f)
// A key member belongs in KIT_K and a source member in KIT_S. Registering one with KIT_F would
// still bind it, but without the table that links its values to names.
#define KIT_K(f) c.field(#f, &GAircraft::f, keys)
#define KIT_S(f) c.field(#f, &GAircraft::f, sources)
  KIT_F(inputTrimStep); KIT_F(inputTrimMax); KIT_F(inputTrimMin); KIT_K(inputTrimKey);
  KIT_F(inputSensivity); KIT_F(inputSensivityStep); KIT_F(inputSensivityMin); KIT_F(inputSensivityMax);
  KIT_K(inputSensivityKeyForIncrement); KIT_K(inputSensivityKeyForDecrement);
  KIT_F(inputSensivityCoefficientSpeed); KIT_F(inputSensivityCoefficientSpeedLimit);

  // The internal and output values are registered beside the settings, so a channel's running
  // state can be reached by name too. Elevator, ailerons and rudder have the same set of fields; a
  // setting added to one usually needs its twin in the other two.
  KIT_F(inputElevator_internal); KIT_F(inputElevator_output); KIT_S(inputElevatorSource);
  KIT_F(inputElevatorSourceExpK); KIT_F(inputElevatorSourceVelmoAxis); KIT_K(inputElevatorKeyForIncrement);
  KIT_K(inputElevatorKeyForDecrement); KIT_F(inputElevatorKeySmoothFilter); KIT_F(inputElevatorGlobalSmoothFilter);
  KIT_F(inputElevatorTrim); KIT_F(inputElevatorSensivityCoefficientSpeed);

  KIT_F(inputAilerons_internal); KIT_F(inputAilerons_output); KIT_S(inputAileronsSource);
  KIT_F(inputAileronsSourceExpK); KIT_F(inputAileronsSourceVelmoAxis); KIT_K(inputAileronsKeyForIncrement);
  KIT_K(inputAileronsKeyForDecrement); KIT_F(inputAileronsKeySmoothFilter); KIT_F(inputAileronsGlobalSmoothFilter);
  KIT_F(inputAileronsTrim); KIT_F(inputAileronsSensivityCoefficientSpeed);

  KIT_F(inputRudder_internal); KIT_F(inputRudder_output); KIT_S(inputRudderSource);
  KIT_F(inputRudderSourceExpK); KIT_F(inputRudderSourceVelmoAxis); KIT_K(inputRudderKeyForIncrement);
  KIT_K(inputRudderKeyForDecrement); KIT_F(inputRudderKeySmoothFilter); KIT_F(inputRudderGlobalSmoothFilter);
  KIT_F(inputRudderTrim); KIT_F(inputRudderSensivityCoefficientSpeed);

  // Throttle departs from the pattern of the three channels above: it has a second internal value,
  // its own step size, and separate sources, keys and multipliers for afterburner, reverse and
  // nitro.
  KIT_F(inputThrottle_internal2); KIT_F(inputThrottle_internal); KIT_F(inputThrottle_output);
  KIT_S(inputThrottleSource); KIT_F(inputThrottleSourceVelmoAxis); KIT_F(inputThrottleSourceExpK);
  KIT_F(inputThrottleIncrementDecrementStep); KIT_K(inputThrottleKeyForIncrement); KIT_K(inputThrottleKeyForDecrement);
  // One key for each tenth of the range, from 0p to 100p, which makes eleven fields.
  KIT_K(inputThrottleKeyFor0p); KIT_K(inputThrottleKeyFor10p); KIT_K(inputThrottleKeyFor20p);
  KIT_K(inputThrottleKeyFor30p); KIT_K(inputThrottleKeyFor40p); KIT_K(inputThrottleKeyFor50p);
  KIT_K(inputThrottleKeyFor60p); KIT_K(inputThrottleKeyFor70p); KIT_K(inputThrottleKeyFor80p);
  KIT_K(inputThrottleKeyFor90p); KIT_K(inputThrottleKeyFor100p);
  KIT_F(inputThrottleKeySmoothFilter); KIT_F(inputThrottleGlobalSmoothFilter);
  KIT_S(inputThrottleAfterburnerSource); KIT_F(inputThrottleAfterburnerSourceVelmoAxis);
  KIT_K(inputThrottleKeyForAfterburner); KIT_F(inputThrottleAfterburnerMultiplier);
  KIT_S(inputThrottleReverseSource); KIT_F(inputThrottleReverseSourceVelmoAxis);
  KIT_K(inputThrottleKeyForReverse); KIT_F(inputThrottleReverseMultiplier);
  KIT_S(inputThrottleNitroSource); KIT_F(inputThrottleNitroSourceVelmoAxis); KIT_K(inputThrottleKeyForNitro);
  KIT_F(inputThrottleNitroMultiplier); KIT_F(inputThrottleNitroTime); KIT_F(inputThrottleNitroFilter);
  KIT_F(inputThrottleNitroCount);

  // Gears, flaps and trails have a toggle key and an extra enabled value; brakes, registered among
  // them, have an increment key and no enabled value.
  KIT_F(inputGears_internal); KIT_F(inputGears_internal_enabled); KIT_F(inputGears_output); KIT_S(inputGearsSource);
  KIT_F(inputGearsSourceVelmoAxis); KIT_F(inputGearsSourceExpK); KIT_K(inputGearsKeyForToggle);
  KIT_F(inputGearsKeySmoothFilter); KIT_F(inputGearsGlobalSmoothFilter);
  KIT_F(inputFlaps_internal); KIT_F(inputFlaps_internal_enabled); KIT_F(inputFlaps_output); KIT_S(inputFlapsSource);
  KIT_F(inputFlapsSourceVelmoAxis); KIT_F(inputFlapsSourceExpK); KIT_K(inputFlapsKeyForToggle);
  KIT_F(inputFlapsKeySmoothFilter); KIT_F(inputFlapsGlobalSmoothFilter);
  KIT_F(inputBrakes_internal); KIT_F(inputBrakes_output); KIT_S(inputBrakesSource);
  KIT_F(inputBrakesSourceVelmoAxis); KIT_F(inputBrakesSourceExpK); KIT_K(inputBrakesKeyForIncrement);
  KIT_F(inputBrakesKeySmoothFilter); KIT_F(inputBrakesGlobalSmoothFilter);
  KIT_F(inputTrails_internal); KIT_F(inputTrails_internal_enabled); KIT_F(inputTrails_output);
  KIT_S(inputTrailsSource); KIT_F(inputTrailsSourceVelmoAxis); KIT_F(inputTrailsSourceExpK);
  KIT_K(inputTrailsKeyForToggle); KIT_F(inputTrailsKeySmoothFilter); KIT_F(inputTrailsGlobalSmoothFilter);
#undef KIT_F
#undef KIT_K
#undef KIT_S
}

// The callback builds one line per reported field, for example "GAircraft.inputTrimMax: " followed
// by the reason. log() drops the line while globalDebugNodes is off, but the trace note does not
// depend on that switch, so a correction can still be seen there.
void GAircraft::StartInput() {
  // Settings that are not numbers, and crossed limits, would leave a channel stuck at NaN or
  // refuse every trim step; they take their defaults, and the inspector says so.
  sanitize([this](const char* field, const std::string& what) {
    std::string line = "GAircraft.";
    line.append(field).append(": ").append(what);
    log(line);
    if (assemblyTrace) assemblyTrace->note(&node(), line);
  });
}

// The time passed is the fixed step, so this call belongs in the fixed-step update. Called once
// per rendered frame, it would report a duration that does not match the real interval.
void GAircraft::ProcessInput() { processChannels(isCrashed, speed, engine::Time::fixedDeltaTime()); }

}  // namespace kit
