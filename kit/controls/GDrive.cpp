/*
 * Turns the drive's enum values into text and back, and registers every field of GDriveFields with
 * the engine's class builder under its own member name. Two name arrays, indexed by enum value,
 * are the common source: the table builders make name and number pairs from them for describe, and
 * the two from functions read names straight out of them. The two to functions keep their own
 * spellings, so a new enum value has to be added in both places. No drive physics runs here; the
 * functions keep no state and can be called in any order.
 */
#include "kit/controls/GDrive.h"

#include <string>
#include <utility>
#include <vector>

namespace kit {
namespace {
using Type = GDrive::TDriveType;
using Power = GDrive::TDrivePowerControlBy;

// Position in the array is the enum's number, so the order has to follow TDriveType exactly: index
// 4 is "turbofan" because Type::turbofan is 4. Swapping two entries would rename types without any
// compile error.
constexpr const char* kTypeNames[] = {"basic", "propeller", "rotor", "tailrotor", "turbofan", "sin",
                                      "cos", "rotor_basic", "forward_rotor2", "up_rotor2", "right_rotor2"};
// Indexed by TDrivePowerControlBy in the same way, with "defaultvalue" at 0 and "rudder" at 5.
constexpr const char* kPowerNames[] = {"defaultvalue", "throttle", "pivot", "elevator", "ailerons", "rudder"};

// Builds the pairs that describe hands over with the type field. Only the primary names appear,
// one for each number; the second spellings that toTDriveType accepts, such as "rotor2", are not
// in this table.
std::vector<std::pair<std::string, int>> driveTypeNameTable() {
  std::vector<std::pair<std::string, int>> v;
  // The bound is the last enumerator, not the array's size. A type added after right_rotor2 stays
  // out of the table until this bound is moved, and moving it without adding a name to kTypeNames
  // would read past the array's end.
  for (int i = 0; i <= static_cast<int>(Type::right_rotor2); ++i) v.emplace_back(kTypeNames[i], i);
  return v;
}

// One call makes one fresh table, and describe calls it for each of its four selector fields, so
// the main, collective and two cyclic controls accept the same names.
std::vector<std::pair<std::string, int>> powerControlNameTable() {
  std::vector<std::pair<std::string, int>> v;
  // Here rudder marks the end, with the same need to move the bound and extend kPowerNames
  // together.
  for (int i = 0; i <= static_cast<int>(Power::rudder); ++i) v.emplace_back(kPowerNames[i], i);
  return v;
}
}  // namespace

// Looks the text up in a fixed list by exact comparison, so case and spaces count: "rotor" gives
// rotor, while "Rotor" gives basic. Several texts can lead to one type, which means that text read
// here and written back by fromTDriveType may come out in a different spelling.
Type GDrive::toTDriveType(std::string_view s) {
  struct Form {
    const char* text;
    Type type;
  };
  // Four types have a second spelling: "basicrotor", "propeller2", "rotor2" and "tailrotor2". For
  // example "propeller2" gives forward_rotor2, which fromTDriveType writes as "forward_rotor2".
  // Removing a second spelling would make text that uses it fall through to basic.
  static constexpr Form kForms[] = {
      {"basic", Type::basic},           {"propeller", Type::propeller},          {"rotor", Type::rotor},
      {"tailrotor", Type::tailrotor},   {"turbofan", Type::turbofan},            {"sin", Type::sin},
      {"cos", Type::cos},               {"rotor_basic", Type::rotor_basic},      {"basicrotor", Type::rotor_basic},
      {"forward_rotor2", Type::forward_rotor2}, {"propeller2", Type::forward_rotor2},
      {"up_rotor2", Type::up_rotor2},   {"rotor2", Type::up_rotor2},
      {"right_rotor2", Type::right_rotor2},     {"tailrotor2", Type::right_rotor2},
  };
  // No text occurs twice in the list, so the order of the entries doesn't affect the result.
  for (const Form& f : kForms)
    if (s == f.text) return f.type;
  // Unknown and empty text both end here. The caller gets no sign of failure and can't tell a
  // misspelled name from a real "basic".
  return Type::basic;
}

// The returned pointer refers to a string literal, so it stays valid for the whole run and must
// not be freed.
const char* GDrive::fromTDriveType(Type t) {
  int i = static_cast<int>(t);
  // The range check comes before the array access because the enum can hold any 32-bit number, for
  // instance one cast from stored data. Value 0 skips the array but gets the same word, so 0, -1
  // and 11 all give "basic", while 10 gives "right_rotor2".
  return i >= 1 && i <= static_cast<int>(Type::right_rotor2) ? kTypeNames[i] : "basic";
}

// Each selector has a single spelling here, again matched exactly.
Power GDrive::toTDrivePowerControlBy(std::string_view s) {
  if (s == "throttle") return Power::throttle;
  if (s == "pivot") return Power::pivot;
  if (s == "elevator") return Power::elevator;
  if (s == "ailerons") return Power::ailerons;
  if (s == "rudder") return Power::rudder;
  // The text "defaultvalue" has no test of its own; it reaches its value through this fallback, as
  // does any unknown text.
  return Power::defaultvalue;
}

// Works like fromTDriveType but with a different fallback, so the two directions don't mirror each
// other outside the range.
const char* GDrive::fromTDrivePowerControlBy(Power p) {
  int i = static_cast<int>(p);
  // Value 0 is inside the range here and gives "defaultvalue". A value such as 9 gives "throttle",
  // and reading that word back gives Power::throttle, not defaultvalue.
  return i >= 0 && i <= static_cast<int>(Power::rudder) ? kPowerNames[i] : "throttle";
}

// Registers the fields in the order GDriveFields declares them. A field added to that struct needs
// its own line here to be registered, and the text key is separate from the member, so renaming
// the member alone leaves the key as it was.
void GDrive::describe(engine::ClassBuilder<GDrive>& c) {
  // Working state such as this position and the rpm, shaft and output values below is registered
  // in the same way as the settings.
  c.field("lastPosition", &GDrive::lastPosition);
  // Enum fields carry a name table as a third argument; plain numbers, flags and strings don't.
  c.field("type", &GDrive::type, driveTypeNameTable());
  c.field("drive_rpm", &GDrive::drive_rpm);
  c.field("drive_shaft", &GDrive::drive_shaft);
  c.field("drive_output", &GDrive::drive_output);
  c.field("powered", &GDrive::powered);
  c.field("poweredFactor", &GDrive::poweredFactor);
  c.field("poweredFactorFilter", &GDrive::poweredFactorFilter);
  // From here four selectors alternate with their pivot strings, each selector followed by the
  // string that shares its name.
  c.field("powerControlBy", &GDrive::powerControlBy, powerControlNameTable());
  c.field("powerControlByPivot", &GDrive::powerControlByPivot);
  c.field("powerCollectiveControlBy", &GDrive::powerCollectiveControlBy, powerControlNameTable());
  c.field("powerCollectiveControlByPivot", &GDrive::powerCollectiveControlByPivot);
  c.field("powerCyclicForwardControlBy", &GDrive::powerCyclicForwardControlBy, powerControlNameTable());
  c.field("powerCyclicForwardControlByPivot", &GDrive::powerCyclicForwardControlByPivot);
  c.field("powerCyclicSideControlBy", &GDrive::powerCyclicSideControlBy, powerControlNameTable());
  c.field("powerCyclicSideControlByPivot", &GDrive::powerCyclicSideControlByPivot);
  c.field("throttleIdle", &GDrive::throttleIdle);
  c.field("throttleMax", &GDrive::throttleMax);
  c.field("throttleAfterburner", &GDrive::throttleAfterburner);
  c.field("throttleRpmConversionRatio", &GDrive::throttleRpmConversionRatio);
  c.field("throttleRpmConversionFilter", &GDrive::throttleRpmConversionFilter);
  c.field("theoreticalEnginePower", &GDrive::theoreticalEnginePower);
  c.field("theoreticalTargetRpms", &GDrive::theoreticalTargetRpms);
  c.field("throttleBiasOffset", &GDrive::throttleBiasOffset);
  c.field("throttleBiasMultiplier", &GDrive::throttleBiasMultiplier);
  c.field("throttleForwardRearOffset", &GDrive::throttleForwardRearOffset);
  c.field("throttleLeftRightOffset", &GDrive::throttleLeftRightOffset);
  c.field("yawForceMultiplier", &GDrive::yawForceMultiplier);
  c.field("dumperForceMultiplier", &GDrive::dumperForceMultiplier);
  c.field("commonFilter", &GDrive::commonFilter);
  c.field("pitchFilter", &GDrive::pitchFilter);
  c.field("rollFilter", &GDrive::rollFilter);
  c.field("yawFilter", &GDrive::yawFilter);
  c.field("dumperFilter", &GDrive::dumperFilter);
  c.field("bladeNumber", &GDrive::bladeNumber);
  c.field("bladeMass", &GDrive::bladeMass);
  c.field("bladeLength", &GDrive::bladeLength);
  c.field("bladeWidthMin", &GDrive::bladeWidthMin);
  c.field("bladeWidthMax", &GDrive::bladeWidthMax);
  c.field("bladeDepth", &GDrive::bladeDepth);
  c.field("bladeAngleYaw", &GDrive::bladeAngleYaw);
  c.field("bladeAnglePitch", &GDrive::bladeAnglePitch);
  c.field("bladeShapeCoefficient", &GDrive::bladeShapeCoefficient);
  c.field("bladeWashEnabled", &GDrive::bladeWashEnabled);
  c.field("bladeWashSpeed", &GDrive::bladeWashSpeed);
  c.field("bladeWashRadiusNormal", &GDrive::bladeWashRadiusNormal);
  c.field("bladeWashRadiusTangent", &GDrive::bladeWashRadiusTangent);
  c.field("bladeWashFactor", &GDrive::bladeWashFactor);
  c.field("bladeWashSpread", &GDrive::bladeWashSpread);
  c.field("rotorGyroscopicLastUp", &GDrive::rotorGyroscopicLastUp);
  c.field("rotorGyroscopicCoefficient", &GDrive::rotorGyroscopicCoefficient);
  c.field("rotorCollectiveBias", &GDrive::rotorCollectiveBias);
  c.field("rotorCollectiveCoefficient", &GDrive::rotorCollectiveCoefficient);
  c.field("rotorCyclicForwardCoefficient", &GDrive::rotorCyclicForwardCoefficient);
  c.field("rotorCyclicSideCoefficient", &GDrive::rotorCyclicSideCoefficient);
  c.field("rotorAutorotationCoefficient", &GDrive::rotorAutorotationCoefficient);
  c.field("basicRotorTailOffset", &GDrive::basicRotorTailOffset);
  c.field("basicRotorBladeForcePoint", &GDrive::basicRotorBladeForcePoint);
  c.field("basicRotorAirdensityBias", &GDrive::basicRotorAirdensityBias);
  c.field("basicRotorAirdensityExp", &GDrive::basicRotorAirdensityExp);
  // Pitch, roll and yaw repeat one pattern of ten settings. A setting added to the pattern needs
  // three members in GDriveFields and three lines here.
  c.field("overspeedPitchFactor", &GDrive::overspeedPitchFactor);
  c.field("overspeedPitchFactorExponent", &GDrive::overspeedPitchFactorExponent);
  c.field("overspeedPitchFactorAtSpeed", &GDrive::overspeedPitchFactorAtSpeed);
  c.field("overspeedPitchFactorMin", &GDrive::overspeedPitchFactorMin);
  c.field("overspeedPitchFactorMax", &GDrive::overspeedPitchFactorMax);
  c.field("overspeedPitchFactorOffsetSpeed", &GDrive::overspeedPitchFactorOffsetSpeed);
  c.field("overspeedPitchFactorOffsetValue", &GDrive::overspeedPitchFactorOffsetValue);
  c.field("overspeedPitchFactorMultiplier", &GDrive::overspeedPitchFactorMultiplier);
  c.field("overspeedPitchFactorVibration", &GDrive::overspeedPitchFactorVibration);
  c.field("overspeedPitchFactorVibratorId", &GDrive::overspeedPitchFactorVibratorId);
  c.field("overspeedRollFactor", &GDrive::overspeedRollFactor);
  c.field("overspeedRollFactorExponent", &GDrive::overspeedRollFactorExponent);
  c.field("overspeedRollFactorAtSpeed", &GDrive::overspeedRollFactorAtSpeed);
  c.field("overspeedRollFactorMin", &GDrive::overspeedRollFactorMin);
  c.field("overspeedRollFactorMax", &GDrive::overspeedRollFactorMax);
  c.field("overspeedRollFactorOffsetSpeed", &GDrive::overspeedRollFactorOffsetSpeed);
  c.field("overspeedRollFactorOffsetValue", &GDrive::overspeedRollFactorOffsetValue);
  c.field("overspeedRollFactorMultiplier", &GDrive::overspeedRollFactorMultiplier);
  c.field("overspeedRollFactorVibration", &GDrive::overspeedRollFactorVibration);
  c.field("overspeedRollFactorVibratorId", &GDrive::overspeedRollFactorVibratorId);
  c.field("overspeedYawFactor", &GDrive::overspeedYawFactor);
  c.field("overspeedYawFactorExponent", &GDrive::overspeedYawFactorExponent);
  c.field("overspeedYawFactorAtSpeed", &GDrive::overspeedYawFactorAtSpeed);
  c.field("overspeedYawFactorMin", &GDrive::overspeedYawFactorMin);
  c.field("overspeedYawFactorMax", &GDrive::overspeedYawFactorMax);
  c.field("overspeedYawFactorOffsetSpeed", &GDrive::overspeedYawFactorOffsetSpeed);
  c.field("overspeedYawFactorOffsetValue", &GDrive::overspeedYawFactorOffsetValue);
  c.field("overspeedYawFactorMultiplier", &GDrive::overspeedYawFactorMultiplier);
  c.field("overspeedYawFactorVibration", &GDrive::overspeedYawFactorVibration);
  c.field("overspeedYawFactorVibratorId", &GDrive::overspeedYawFactorVibratorId);
  c.field("climbReductionWithSpeed", &GDrive::climbReductionWithSpeed);
  c.field("climbReductionWithSpeedAtSpeed", &GDrive::climbReductionWithSpeedAtSpeed);
  c.field("climbReductionWithVerticalSpeed", &GDrive::climbReductionWithVerticalSpeed);
  c.field("climbReductionWithVerticalSpeedAtSpeed", &GDrive::climbReductionWithVerticalSpeedAtSpeed);
  c.field("pitchReductionWithRollSpeed", &GDrive::pitchReductionWithRollSpeed);
  c.field("pitchReductionWithRollSpeedAtSpeed", &GDrive::pitchReductionWithRollSpeedAtSpeed);
  c.field("pitchReductionWithMassFactor", &GDrive::pitchReductionWithMassFactor);
  c.field("rollReductionWithRollSpeed", &GDrive::rollReductionWithRollSpeed);
  c.field("rollReductionWithRollSpeedAtSpeed", &GDrive::rollReductionWithRollSpeedAtSpeed);
  c.field("rollReductionWithRollSpeedSmooth", &GDrive::rollReductionWithRollSpeedSmooth);
  c.field("rollReductionWithMassFactor", &GDrive::rollReductionWithMassFactor);
  c.field("rollReductionWithSpeed", &GDrive::rollReductionWithSpeed);
  c.field("rollReductionWithSpeedAtSpeed", &GDrive::rollReductionWithSpeedAtSpeed);
  c.field("rollReductionWithSpeedSmooth", &GDrive::rollReductionWithSpeedSmooth);
  c.field("basicRotorVariationMultiplier", &GDrive::basicRotorVariationMultiplier);
  c.field("basicRotorVelocityFactor", &GDrive::basicRotorVelocityFactor);
  c.field("basicRotorProjectedVelocityFactor", &GDrive::basicRotorProjectedVelocityFactor);
  c.field("basicRotorProjectedVelocityMultiplier", &GDrive::basicRotorProjectedVelocityMultiplier);
  c.field("basicRotorProjectedVelocityForwardOffset", &GDrive::basicRotorProjectedVelocityForwardOffset);
  c.field("basicRotorProjectedVelocityRearOffset", &GDrive::basicRotorProjectedVelocityRearOffset);
  c.field("basicRotorProjectedVelocityLeftOffset", &GDrive::basicRotorProjectedVelocityLeftOffset);
  c.field("basicRotorProjectedVelocityRightOffset", &GDrive::basicRotorProjectedVelocityRightOffset);
  c.field("shaftOutputPivotId", &GDrive::shaftOutputPivotId);
  c.field("lineRenderer", &GDrive::lineRenderer);
}

// Both component names are registered from this one source file; GSurfaceDrive adds no fields of
// its own.
ENGINE_REGISTER_COMPONENT(GDrive)
ENGINE_REGISTER_COMPONENT(GSurfaceDrive)

}  // namespace kit
