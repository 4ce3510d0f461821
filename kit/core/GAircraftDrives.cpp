// Pipeline stage: engines, propellers, turbofans and rotors. Each drive's rpm follows its power
// value (rotors are governed), its output pushes along the drive's forward axis (a main rotor
// lifts at four blade sectors along its up axis, a tail rotor pushes sideways), and its shaft
// and rpm are published in the registry. The arcade rotor model rotor_basic, for labelled drives,
// pushes at four points about its hub (GAircraftBasicRotor.cpp).
#include <cmath>
#include <cstdio>

#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/time/Time.h"
#include "kit/aero/GWindBasic.h"
#include "kit/core/GAircraft.h"

namespace kit {

using engine::Vector3;
using Type = GDriveTypes::TDriveType;
using By = GDriveTypes::TDrivePowerControlBy;

namespace {
// A whole number of turns, so taking it off in ProcessDrives leaves the shaft's fraction of a turn
// as it was.
constexpr float kShaftWrap = 3600000.0f;  // revolutions

// Picks the drive's main control value. Without an explicit choice, a tail rotor or right_rotor2
// listens to the rudder and the other types to the throttle.
float power(const GAircraft& a, const GDriveFields& d) {
  switch (d.powerControlBy) {
    case By::pivot: return GPivot::getAnyPivot(d.powerControlByPivot);
    case By::elevator: return a.inputElevator_output;
    case By::ailerons: return a.inputAilerons_output;
    case By::rudder: return a.inputRudder_output;
    case By::throttle: return a.inputThrottle_output;
    default:
      return d.type == Type::tailrotor || d.type == Type::right_rotor2 ? a.inputRudder_output : a.inputThrottle_output;
  }
}

// An explicit elevator choice has no case of its own: it lands in the default, which reads the
// elevator anyway. cyclicSide does the same with the ailerons.
float cyclicForward(const GAircraft& a, const GDriveFields& d) {
  switch (d.powerCyclicForwardControlBy) {
    case By::throttle: return a.inputThrottle_output;
    case By::pivot: return GPivot::getAnyPivot(d.powerCyclicForwardControlByPivot);
    case By::ailerons: return a.inputAilerons_output;
    case By::rudder: return a.inputRudder_output;
    default: return a.inputElevator_output;
  }
}

float cyclicSide(const GAircraft& a, const GDriveFields& d) {
  switch (d.powerCyclicSideControlBy) {
    case By::throttle: return a.inputThrottle_output;
    case By::pivot: return GPivot::getAnyPivot(d.powerCyclicSideControlByPivot);
    case By::elevator: return a.inputElevator_output;
    case By::rudder: return a.inputRudder_output;
    default: return a.inputAilerons_output;
  }
}

/// The blades' drag factor: the propeller's and the rotors' thrust is this times a speed².
float bladeDragFactor(const GDriveFields& d, float kdrag) {
  // The blade is taken as a trapezoid, its length times the mean of its two widths: length 2 with
  // widths 0.1 and 0.3 gives 2 * 0.5 * 0.4 = 0.4.
  const float area = d.bladeLength * 0.5f * (d.bladeWidthMin + d.bladeWidthMax);
  return std::cos(d.bladeAnglePitch * engine::Mathf::kDeg2Rad) * area * d.bladeShapeCoefficient * kdrag *
         static_cast<float>(d.bladeNumber);
}

// Defined by exclusion, so a type added to the enum counts as an engine until it is listed here:
// its rpm then follows the power value and its output pushes along the node's forward axis.
bool isEngine(Type t) {
  return t != Type::rotor && t != Type::tailrotor && t != Type::rotor_basic && t != Type::forward_rotor2 &&
         t != Type::up_rotor2 && t != Type::right_rotor2;
}
}  // namespace

void GAircraft::StartDrives() {
  // One table serves both lists: plain drives from index 0, labelled ones from
  // surfacedrives_maxcount. ProcessDrives uses the same offset, so the two must change together.
  // Building the names here spares joining strings at every step.
  driveRpmNames.assign(static_cast<std::size_t>(surfacedrives_maxcount + labeled_surfacedrives_maxcount), {});
  for (int i = 0; i < surfacedrives_count; ++i)
    if (GDrive* d = surfacedrives[static_cast<std::size_t>(i)].get()) {
      driveRpmNames[static_cast<std::size_t>(i)] = d->shaftOutputPivotId + ".rpm";
      // Seeds the position that airAt differences, so the first step doesn't measure a jump from
      // an old point.
      d->lastPosition = d->node().transform().position();
    }
  for (int i = 0; i < labeled_surfacedrives_count; ++i) {
    LabeledSurfaceDriveDesc& d = labeled_surfacedrives[static_cast<std::size_t>(i)];
    driveRpmNames[static_cast<std::size_t>(surfacedrives_maxcount + i)] = d.shaftOutputPivotId + ".rpm";
    if (engine::Node* n = d.gameObject.get()) d.lastPosition = n->transform().position();
  }
  // A misc part finds its drive's rpm by name: its pivotId has to equal the drive's
  // shaftOutputPivotId for the two ".rpm" names to match.
  miscRpmNames.assign(static_cast<std::size_t>(labeled_surfacemisc_maxcount), {});
  for (int i = 0; i < labeled_surfacemisc_count; ++i)
    miscRpmNames[static_cast<std::size_t>(i)] = labeled_surfacemisc[static_cast<std::size_t>(i)].pivotId + ".rpm";
}

// Needs StartDrives first, since the name tables are indexed without a check. The misc parts come
// last because they read the rpm the drives have just published.
void GAircraft::ProcessDrives() {
  engine::Rigidbody* rb = rigidbody();
  if (!rb) return;
  const float dt = engine::Time::fixedDeltaTime();
  const float s = globalSimulationScale;
  // The air's velocity relative to the aircraft is the body's velocity plus this.
  const Vector3 negWind = -stepWind(transform().position()) - stepVibration();
  // Taken once, before any drive runs: a rotor's gyroscopicLag turns the aircraft inside the loop,
  // and propellers handled after it still measure their airspeed along this axis.
  const Vector3 forward = transform().forward();
  // Each main rotor adds its share during the loop and airAt reads the running sum, so a basic
  // rotor feels only the rotors handled before it in this step.
  kineticsGroundEffectForce = 0.0f;
  const bool toggle = engine::Input::getKeyDown(inputThrottleKeyForEngineToggle);
  const bool debugRotors = globalDebugNodes && globalDebugMore;

  auto drive = [&](GDriveFields& d, engine::Node& n, const std::string& rpmName, bool labelled) {
    const Vector3 p = n.transform().position();
    const float f = kineticsSurfaceDeltaFilter * s;
    // Moves the old position part of the way to the new one, which shrinks the velocity airAt
    // derives from the difference. With f = 0.25, a move from 0 to 4 leaves 3 to be differenced.
    d.lastPosition = d.lastPosition * (1.0f - f) + p * f;
    if (toggle) d.powered = !d.powered;

    const float c = power(*this, d);
    const float F = d.throttleRpmConversionFilter, R = d.throttleRpmConversionRatio;
    if (isEngine(d.type)) {
      // Two straight ranges that meet at c = 1: idle to max, then max to afterburner. With idle
      // 0.1, max 1, afterburner 1.5, R = 3000 and a multiplier of 1, c = 0.5 gives 0.55 * 3000 =
      // 1650 and c = 1.5 gives 1.25 * 3000 = 3750.
      const float target = c <= 1.0f ? (d.throttleIdle + (d.throttleMax - d.throttleIdle) * c) * R * kThrottle_ntr_multiplier
                                     : (d.throttleMax + (d.throttleAfterburner - d.throttleMax) * (c - 1.0f)) * R *
                                           kThrottle_ntr_multiplier;
      // F is the share of the gap closed per step, not per second, so the spin-up time also
      // depends on the length of the fixed step.
      d.drive_rpm = (1.0f - F) * d.drive_rpm + F * target;
    } else if (d.type == Type::rotor || d.type == Type::tailrotor) {
      // The power value c is absent on purpose of the governor: for rotors it sets the blade angle
      // below, not the rpm.
      d.drive_rpm = (1.0f - F) * d.drive_rpm + F * d.throttleMax * R;
    }
    // The filter feeds on its own last value, so a single NaN would otherwise stay in the rpm for
    // good.
    if (!std::isfinite(d.drive_rpm)) d.drive_rpm = 0.0f;

    switch (d.type) {
      case Type::propeller: {
        const float v = d.drive_rpm * d.bladeLength * 0.05235988f;
        // The cosine of this complement is the sine of the yaw angle, so flat blades give no
        // thrust. At 30 degrees and v = 200, vn is 100, and a forward airspeed of 40 leaves vnd =
        // 60.
        const float a = engine::Mathf::kPi * 0.5f - d.bladeAngleYaw * engine::Mathf::kDeg2Rad;
        const float vn = v * std::cos(a);
        const float e = Vector3::Dot(rigidbodyVelocity + negWind, forward);
        const float vnd = vn > e ? vn - e : vn;
        d.drive_output = bladeDragFactor(d, kdrag) * vnd * vnd;
        d.bladeWashSpeed = vnd;
        break;
      }
      case Type::sin:
      case Type::cos:
        // These two still spin with the throttle as engines do, but a zero output keeps them from
        // pushing. Their use is the wave published from the shaft.
        d.drive_output = 0.0f;
        d.bladeWashSpeed = 0.0f;
        break;
      case Type::rotor: {
        const float v = d.drive_rpm * d.bladeLength * 0.05235988f;
        // The collective is neutral at 0.5, before the bias. With c = 0.7, bias 0.1 and
        // coefficient 1, k is 0.3, which at a yaw angle of 20 makes a 6 degree blade angle.
        const float k = (c - 0.5f + d.rotorCollectiveBias) * d.rotorCollectiveCoefficient;
        const float u = cyclicForward(*this, d) - 0.5f, w = cyclicSide(*this, d) - 0.5f;
        // Sector angles in degrees: front, back, left, right.
        const float deg[4] = {(k + u * d.rotorCyclicForwardCoefficient) * d.bladeAngleYaw,
                              (k - u * d.rotorCyclicForwardCoefficient) * d.bladeAngleYaw,
                              (k + w * d.rotorCyclicSideCoefficient) * d.bladeAngleYaw,
                              (k - w * d.rotorCyclicSideCoefficient) * d.bladeAngleYaw};
        const engine::Transform& t = n.transform();
        const Vector3 up = t.up();
        // Inflow, as the propeller's: a climbing disc meets its air at a smaller angle and lifts
        // less, a sinking one lifts more. Without it the thrust ignores the vertical speed and
        // the collective sets a climb acceleration rather than a climb rate: no throttle hovers.
        const float inflow = Vector3::Dot(rigidbodyVelocity + negWind, up);
        auto through = [inflow](float vn) { return vn > inflow ? vn - inflow : vn; };
        // cos(π/2 − a) = sin a: the blade's normal share of its speed.
        const float mean = (deg[0] + deg[1] + deg[2] + deg[3]) * 0.25f * engine::Mathf::kDeg2Rad;
        const float vn = through(v * std::sin(mean));
        const float o = bladeDragFactor(d, kdrag);
        // Multiplying by the absolute value squares the speed but keeps its sign, so a negative
        // blade angle pushes down.
        d.drive_output = o * vn * std::fabs(vn);
        const float h = p.y - yPositionOfGround;
        // The cushion grows as the disc nears the ground: vn = 20 adds 2 at height 10 and 5 at
        // height 4. The test on h also prevents a division by zero.
        if (h > 0.0f) kineticsGroundEffectForce += vn / h;
        // A second filter pass on top of the governor's, now with the target lowered by the
        // blades' load. It has to follow drive_output, while the sector forces below still use v
        // from the rpm before this pass.
        d.drive_rpm = (1.0f - F) * d.drive_rpm +
                      F * (d.throttleMax * R - d.rotorAutorotationCoefficient * d.drive_output * std::sin(mean));
        d.bladeWashSpeed = 0.0f;
        if (debugRotors) {
          char line[160];
          std::snprintf(line, sizeof line,
                        "rotor control: engine_throttle = %g; engine_forward_throttle = %g; engine_side_throttle = %g;",
                        c, u + 0.5f, w + 0.5f);
          log(line);
        }
        // Only the pushes depend on this flag; rpm, output and shaft are kept up to date without
        // it.
        if (simulationForcesActive) {
          const Vector3 fw = t.forward(), rt = t.right();
          const float half = d.bladeLength * 0.5f;
          // Same order as deg, since one index picks both the angle and the point. The points lie
          // half a bladeLength from the hub, so unequal sectors tilt the aircraft.
          const Vector3 at[4] = {p + fw * half, p - fw * half, p - rt * half, p + rt * half};
          for (int i = 0; i < 4; ++i) {
            const float sv = through(v * std::sin(deg[i] * engine::Mathf::kDeg2Rad));
            // Each sector carries a quarter, so with the cyclic centred the four add up to
            // drive_output * s.
            const Vector3 force = up * (o * 0.25f * sv * std::fabs(sv) * s);
            if (force.isFinite()) rb->addForceAtPosition(force, at[i]);
          }
        }
        // Comes after the forces because it turns the aircraft, which would move the axes and
        // points they were built from.
        gyroscopicLag(d, n);
        break;
      }
      case Type::tailrotor: {
        const float v = d.drive_rpm * d.bladeLength * 0.05235988f;
        // Neutral at c = 0.5, where the angle and the push are zero. With a yaw angle of 20, c = 0
        // gives +10 degrees and c = 1 gives -10, so the push changes sides.
        const float vn = v * std::sin(d.bladeAngleYaw * (0.5f - c) * engine::Mathf::kDeg2Rad);
        d.drive_output = bladeDragFactor(d, kdrag) * vn * std::fabs(vn);
        d.bladeWashSpeed = 0.0f;
        const Vector3 force = n.transform().right() * (d.drive_output * s);
        if (simulationForcesActive && force.isFinite()) rb->addForceAtPosition(force, p);
        break;
      }
      case Type::rotor_basic:
        // airAt differences lastPosition, so this call has to precede its update at the end of the
        // lambda.
        if (labelled) basicRotor(d, n, airAt(d, p, negWind), cyclicForward(*this, d), cyclicSide(*this, d));
        break;
      case Type::forward_rotor2:
      case Type::up_rotor2:
      case Type::right_rotor2:
        break;
      default:
        // The rpm itself serves as the force, so for these types throttleRpmConversionRatio also
        // sets the thrust.
        d.drive_output = d.drive_rpm;  // basic, turbofan
        break;
    }
    if (!std::isfinite(d.drive_output)) d.drive_output = 0.0f;

    // Rpm over 60 is turns per second: 3000 rpm over a step of 0.02 s adds one turn.
    d.drive_shaft += d.drive_rpm / 60.0f * dt;
    if (d.drive_shaft > kShaftWrap) d.drive_shaft -= kShaftWrap;
    if (isCrashed) d.drive_rpm = d.drive_shaft = 0.0f;

    if (!d.shaftOutputPivotId.empty()) {
      // The cos and sin types publish only their wave; no ".rpm" value is written for them.
      if (d.type == Type::cos) GPivot::setAnyPivot(d.shaftOutputPivotId, std::cos(d.drive_shaft));
      else if (d.type == Type::sin) GPivot::setAnyPivot(d.shaftOutputPivotId, std::sin(d.drive_shaft));
      else {
        GPivot::setAnyPivot(d.shaftOutputPivotId, d.drive_shaft);
        GPivot::setAnyPivot(rpmName, d.drive_rpm);
      }
    }
    // Rotors are left out because they have already pushed within their own cases.
    if (simulationForcesActive && isEngine(d.type) && d.drive_output != 0.0f)
      rb->addForceAtPosition(n.transform().forward() * (d.drive_output * s), p);
    d.lastPosition = p;
  };
  for (int i = 0; i < surfacedrives_count; ++i)
    if (GDrive* d = surfacedrives[static_cast<std::size_t>(i)].get())
      drive(*d, d->node(), driveRpmNames[static_cast<std::size_t>(i)], false);
  for (int i = 0; i < labeled_surfacedrives_count; ++i) {
    LabeledSurfaceDriveDesc& d = labeled_surfacedrives[static_cast<std::size_t>(i)];
    if (engine::Node* n = d.gameObject.get())
      drive(d, *n, driveRpmNames[static_cast<std::size_t>(surfacedrives_maxcount + i)], true);
  }

  // Slow blades give way to a blur disc as the drive spins up.
  for (int i = 0; i < labeled_surfacemisc_count; ++i) {
    const LabeledSurfaceMiscDesc& m = labeled_surfacemisc[static_cast<std::size_t>(i)];
    engine::Node* n = m.gameObject.get();
    engine::MeshRenderer* r = n ? n->getComponent<engine::MeshRenderer>() : nullptr;
    // A part with neither flag keeps whatever visibility it has.
    if (!r || (!m.lospeed && !m.hispeed)) continue;
    const float rpm = GPivot::getAnyPivot(miscRpmNames[static_cast<std::size_t>(i)]);
    // With a shared threshold of 300, the slow blades show at 299 and the disc at 300, never both.
    // If a part has both flags, lospeed decides.
    r->setEnabled(m.lospeed ? rpm < m.rpmThreshold : rpm >= m.rpmThreshold);
  }
}

Vector3 GAircraft::airAt(const GDriveFields& d, const Vector3& p, const Vector3& negWind) const {
  // The body's own motion there, by the surfaces' method (the propeller wash is left out: no
  // drive sets a wash factor of its own), then the ground's cushion.
  Vector3 v;
  const engine::Rigidbody* rb = rigidbody();
  if (kineticsSurfaceMethod == TSurfaceMethod::rigidbodyGetPointVelocity ||
      kineticsSurfaceMethod == TSurfaceMethod::rigidbodyGetPointVelocityWithPropwash)
    v = (rb ? rb->getPointVelocity(p) : Vector3::zero()) + negWind;
  else
    v = (p - d.lastPosition) / engine::Time::fixedDeltaTime() + negWind;
  if (distanceToGround < kineticsGroundEffectProbeMaxDistance) {
    const float h = p.y - yPositionOfGround, M = kineticsGroundEffectMaxValue;
    // With a coefficient below 1 the cushion weakens with height: at 0.5 and a coefficient
    // distance of 10, a height of 20 gives fade = 4, a quarter of the maximum value.
    const float fade = std::pow(1.0f / kineticsGroundEffectCoeficient, h / kineticsGroundEffectCoeficientDistance);
    // Lowering v.y makes the point seem to sink, so the air meets it more from below. The airplane
    // kind scales with horizontal speed, the helicopter kind with the sum gathered from the main
    // rotors.
    if (kineticsGroundEffect == TGroundEffectType::airplane) v.y -= std::sqrt(v.x * v.x + v.z * v.z) * M / fade;
    else if (kineticsGroundEffect == TGroundEffectType::helicopter) v.y -= kineticsGroundEffectForce * M / fade;
  }
  const float s = globalSimulationScale;
  // A zero scale yields still air instead of a division by zero.
  return GAircraftDropPointVelocity || !(s != 0.0f) ? Vector3::zero() : v / s;
}

void GAircraft::gyroscopicLag(GDriveFields& d, engine::Node& n) {
  // The rotor's disc resists turning: the aircraft's attitude is pulled towards the rotor's
  // previous axis by the blades' share of the mass, directly, not as a torque.
  const engine::Rigidbody* rb = rigidbody();
  const float blades = d.bladeMass * static_cast<float>(d.bladeNumber);
  const float total = blades + (rb ? rb->mass() : 0.0f);
  // The blades' share of the whole: four blades of 25 on a body of 900 give 100 / 1000 = 0.1, so a
  // tenth of the previous axis is mixed with nine tenths of the present one.
  d.rotorGyroscopicCoefficient = total > 0.0f ? blades / total : 0.0f;
  const Vector3 up = n.transform().up();
  const Vector3 target = (d.rotorGyroscopicLastUp * d.rotorGyroscopicCoefficient + up * (1.0f - d.rotorGyroscopicCoefficient));
  // Two nearly opposite axes can cancel out, and a vector that short has no direction to
  // normalize.
  if (target.isFinite() && target.sqrMagnitude() > 1e-12f) {
    const engine::Quaternion q = engine::Quaternion::FromToRotation(up, target.normalized());
    transform().setRotation(q * transform().rotation());
  }
  // Read again after the turn, so the next step starts from the axis as corrected, not from the
  // one before.
  d.rotorGyroscopicLastUp = n.transform().up();
}

// Sets the rpm at once, past the filter and the idle and max limits: a ratio of 3000 and a
// throttle of 0.5 give 1500. ProcessDrives then filters on from there.
void GAircraft::SetDrives(float throttle) {
  kThrottle_ntr_multiplier = 1.0f;
  kThrottle_ntr_time = 0.0f;
  auto set = [throttle](GDriveFields& d) {
    d.drive_shaft = 0.0f;
    d.drive_rpm = d.throttleRpmConversionRatio * throttle;
  };
  for (int i = 0; i < surfacedrives_count; ++i)
    if (GDrive* d = surfacedrives[static_cast<std::size_t>(i)].get()) set(*d);
  for (int i = 0; i < labeled_surfacedrives_count; ++i) set(labeled_surfacedrives[static_cast<std::size_t>(i)]);
}

}  // namespace kit
