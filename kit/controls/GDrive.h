/*
 * Holds the data of a drive: its enums, its settings with their defaults and its working values.
 * The enums sit in a base struct, the fields build on that, and GDrive joins the fields to an
 * engine component and adds registration and text conversion. GDrive declares no physics step, so
 * the working values kept here are for other code to advance. The enum numbers and the field list
 * are mirrored in GDrive.cpp, and both sides have to change together.
 */
#pragma once
// A drive: an engine with its propeller, a turbofan, a rotor or a plain turning shaft. GDrive is
// the component form; a `_drive_` or `_engine_` node gets a LabeledSurfaceDriveDesc with the same
// fields.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math/Vector3.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Component.h"

namespace kit {

// Kept apart from the fields so that the enum names are inherited: GDriveFields uses them
// unqualified and other code can write GDrive::TDriveType.
struct GDriveTypes {
  // The numbers run from 0 without gaps because they index the name array in GDrive.cpp. The fixed
  // 32-bit base lets a variable hold numbers outside the list, which is why fromTDriveType checks
  // the range.
  enum class TDriveType : std::int32_t {
    basic = 0, propeller = 1, rotor = 2, tailrotor = 3, turbofan = 4, sin = 5, cos = 6, rotor_basic = 7,
    forward_rotor2 = 8, up_rotor2 = 9, right_rotor2 = 10,
  };
  // Also used as array indices. Inserting a value in the middle would shift the later names and
  // change the meaning of numbers already stored.
  enum class TDrivePowerControlBy : std::int32_t {
    defaultvalue = 0, throttle = 1, pivot = 2, elevator = 3, ailerons = 4, rudder = 5,
  };
};

/// The drive's settings and working state in declaration order.
struct GDriveFields : GDriveTypes {
  // Starts at the world origin, so it says nothing about the node's real place until it has been
  // written.
  engine::Vector3 lastPosition{0.0f, 0.0f, 0.0f};  ///< filtered position of the drive node, world
  TDriveType type = TDriveType::basic;
  float drive_rpm = 0.0f;  ///< current rpm
  float drive_shaft = 0.0f;  ///< shaft position, revolutions
  float drive_output = 0.0f;  ///< thrust of this step
  bool powered = true;
  float poweredFactor = 0.0f;
  float poweredFactorFilter = 0.005f;
  // The first of four selector and pivot string pairs. By default every selector is defaultvalue
  // and every one of these strings is empty.
  TDrivePowerControlBy powerControlBy = TDrivePowerControlBy::defaultvalue;
  std::string powerControlByPivot;
  TDrivePowerControlBy powerCollectiveControlBy = TDrivePowerControlBy::defaultvalue;
  std::string powerCollectiveControlByPivot;
  TDrivePowerControlBy powerCyclicForwardControlBy = TDrivePowerControlBy::defaultvalue;
  std::string powerCyclicForwardControlByPivot;
  TDrivePowerControlBy powerCyclicSideControlBy = TDrivePowerControlBy::defaultvalue;
  std::string powerCyclicSideControlByPivot;
  float throttleIdle = 0.0f;
  float throttleMax = 1.0f;
  // The default lies above throttleMax: 1.4 against 1.0, so this setting isn't bounded by the
  // normal maximum.
  float throttleAfterburner = 1.4f;
  float throttleRpmConversionRatio = 1.0f;  ///< rpm per unit of throttle factor
  float throttleRpmConversionFilter = 0.005f;  ///< per-step rpm filter
  float theoreticalEnginePower = 1000.0f;
  float theoreticalTargetRpms = 700.0f;
  float throttleBiasOffset = 0.05f;
  float throttleBiasMultiplier = 1.1f;
  float throttleForwardRearOffset = -1.1f;
  float throttleLeftRightOffset = 0.0f;
  float yawForceMultiplier = 50000.0f;
  float dumperForceMultiplier = 0.875f;
  float commonFilter = 0.9f;
  float pitchFilter = 0.1f;
  float rollFilter = 0.1f;
  float yawFilter = 0.1f;
  float dumperFilter = 0.1f;
  int bladeNumber = 3;
  float bladeMass = 1.0f;  ///< kg
  float bladeLength = 0.5f;  ///< m
  float bladeWidthMin = 0.05f;  ///< m
  float bladeWidthMax = 0.15f;  ///< m
  float bladeDepth = 0.05f;  ///< m
  float bladeAngleYaw = 20.0f;  ///< degrees
  float bladeAnglePitch = 1.0f;  ///< degrees
  float bladeShapeCoefficient = 0.9f;
  bool bladeWashEnabled = true;
  float bladeWashSpeed = 0.0f;  ///< m/s
  float bladeWashRadiusNormal = 3.0f;
  float bladeWashRadiusTangent = 20.0f;
  float bladeWashFactor = 0.25f;
  float bladeWashSpread = 30.0f;
  // The default is a unit vector along y, which gives code that compares against it a valid
  // direction from the start.
  engine::Vector3 rotorGyroscopicLastUp{0.0f, 1.0f, 0.0f};
  float rotorGyroscopicCoefficient = 0.5f;
  float rotorCollectiveBias = 0.5f;
  float rotorCollectiveCoefficient = 1.0f;
  float rotorCyclicForwardCoefficient = 0.5f;
  float rotorCyclicSideCoefficient = 0.5f;
  float rotorAutorotationCoefficient = 0.5f;
  engine::Vector3 basicRotorTailOffset{0.0f, -1.2f, -12.0f};  ///< m
  float basicRotorBladeForcePoint = 0.1f;
  float basicRotorAirdensityBias = 1.201194f;
  float basicRotorAirdensityExp = 3.3f;
  // The first of three groups, for pitch, roll and yaw, with the same ten settings in the same
  // order. The defaults differ widely between them, for example exponents of 2, 3 and 100, so
  // values can't be copied from one group to another.
  float overspeedPitchFactor = 45.0f;
  float overspeedPitchFactorExponent = 2.0f;
  float overspeedPitchFactorAtSpeed = 262.5f;
  float overspeedPitchFactorMin = 0.1f;
  float overspeedPitchFactorMax = 20.0f;
  float overspeedPitchFactorOffsetSpeed = -85.0f;
  float overspeedPitchFactorOffsetValue = -0.1f;
  float overspeedPitchFactorMultiplier = 1.0f;
  float overspeedPitchFactorVibration = 1.0f;
  // The three groups use the separate ids 3, 4 and 5 by default.
  int overspeedPitchFactorVibratorId = 3;
  float overspeedRollFactor = 45.0f;
  float overspeedRollFactorExponent = 3.0f;
  float overspeedRollFactorAtSpeed = 431.25f;
  float overspeedRollFactorMin = 0.1f;
  float overspeedRollFactorMax = 100.0f;
  float overspeedRollFactorOffsetSpeed = -65.0f;
  float overspeedRollFactorOffsetValue = -0.1f;
  float overspeedRollFactorMultiplier = 1.0f;
  float overspeedRollFactorVibration = 1.0f;
  int overspeedRollFactorVibratorId = 4;
  float overspeedYawFactor = 8000000.0f;
  float overspeedYawFactorExponent = 100.0f;
  float overspeedYawFactorAtSpeed = 525.0f;
  float overspeedYawFactorMin = 1.0f;
  float overspeedYawFactorMax = 1000000.0f;
  float overspeedYawFactorOffsetSpeed = 0.0f;
  float overspeedYawFactorOffsetValue = -1.0f;
  float overspeedYawFactorMultiplier = 1.0f;
  float overspeedYawFactorVibration = 1.0f;
  int overspeedYawFactorVibratorId = 5;
  float climbReductionWithSpeed = 0.15f;
  float climbReductionWithSpeedAtSpeed = 50.0f;
  float climbReductionWithVerticalSpeed = 0.1f;
  float climbReductionWithVerticalSpeedAtSpeed = 5.5f;
  float pitchReductionWithRollSpeed = 0.1f;
  float pitchReductionWithRollSpeedAtSpeed = 1.75f;
  float pitchReductionWithMassFactor = 0.001f;
  float rollReductionWithRollSpeed = 2.0f;
  float rollReductionWithRollSpeedAtSpeed = 2.5f;
  float rollReductionWithRollSpeedSmooth = 10.0f;
  float rollReductionWithMassFactor = 0.02f;
  float rollReductionWithSpeed = 0.1f;
  float rollReductionWithSpeedAtSpeed = 50.0f;
  float rollReductionWithSpeedSmooth = 2.5f;
  float basicRotorVariationMultiplier = 1.0f;
  float basicRotorVelocityFactor = 10.0f;
  float basicRotorProjectedVelocityFactor = 100.0f;
  float basicRotorProjectedVelocityMultiplier = 10.0f;
  // Forward and rear share one default, 205.5, and left and right share another, 290. Changing one
  // side of a pair alone makes the drive's settings uneven along that axis.
  float basicRotorProjectedVelocityForwardOffset = 205.5f;
  float basicRotorProjectedVelocityRearOffset = 205.5f;
  float basicRotorProjectedVelocityLeftOffset = 290.0f;
  float basicRotorProjectedVelocityRightOffset = 290.0f;
  // The only text setting here that doesn't start empty.
  std::string shaftOutputPivotId = "engine";
  // Starts with no renderer, so code that draws has to test get() first.
  engine::Ref<engine::LineRenderer> lineRenderer;
};

// The fields come from a second base, so a member pointer such as &GDrive::type has the type of a
// pointer into GDriveFields. The builder's field call has to accept members of a base class.
class GDrive : public engine::Component, public GDriveFields {
  ENGINE_COMPONENT(GDrive)
 public:
  static void describe(engine::ClassBuilder<GDrive>& c);

  /// Text forms of the drive types; any text not listed is `basic`.
  static TDriveType toTDriveType(std::string_view s);
  /// The value's name; "basic" outside 1..10.
  static const char* fromTDriveType(TDriveType t);
  /// Text forms of the power-control selectors; any text not listed is `defaultvalue`.
  static TDrivePowerControlBy toTDrivePowerControlBy(std::string_view s);
  /// The value's name; "throttle" outside 0..5.
  static const char* fromTDrivePowerControlBy(TDrivePowerControlBy p);
};

/// The drive under its second name; behaves identically.
class GSurfaceDrive : public GDrive {
  // Inherits the fields and the text conversions unchanged; BaseComponent names GDrive as the
  // component it extends.
  ENGINE_COMPONENT(GSurfaceDrive)
 public:
  using BaseComponent = GDrive;
};

}  // namespace kit
