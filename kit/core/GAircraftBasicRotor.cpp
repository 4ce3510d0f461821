// Pipeline stage, part of the drives: the arcade helicopter rotor `rotor_basic`. Lift from the
// throttle at four points about the hub (the cyclic tips them for pitch and roll), a tail force
// for yaw, self-levelling, lift lost with speed and climb, a shake when flying too fast, damping
// of vertical motion through the disc and strong damping of the body's rotation.
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "kit/core/GAircraft.h"

namespace kit {

using engine::Vector3;

namespace {
float clampTo(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

/// new = value × filter + (1 − filter) × previous; a result that is not a number becomes 0.
float filtered(float& stored, float value, float filter) {
  stored = value * filter + (1.0f - filter) * stored;
  if (!std::isfinite(stored)) stored = 0.0f;
  return stored;
}

/// How much an overspeed effect has grown at forward airspeed |z|.
float overspeed(float z, float exponent, float offsetSpeed, float atSpeed, float lo, float hi) {
  const float grown = std::fabs(std::pow(exponent, std::fmax(0.0f, std::fabs(z) + offsetSpeed) / atSpeed) - 1.0f);
  return std::fmax(lo, std::fmin(hi, grown));
}
}  // namespace

void GAircraft::basicRotor(GDriveFields& d, engine::Node& n, const Vector3& tmp_v, float u, float w) {
  engine::Rigidbody* rb = rigidbody();
  if (!rb) return;
  const float dt = engine::Time::fixedDeltaTime();

  // 1. The engine spools up after the first frames and down when switched off.
  float& pf = d.poweredFactor;
  if (simulationFirstFrames_complete && d.powered) pf += d.poweredFactorFilter * (1.0f - pf);
  else pf *= 1.0f - d.poweredFactorFilter;

  // 2. Lift factor near the ground.
  float klift = 1.0f;
  if (kineticsGroundEffect == TGroundEffectType::helicoptersoft &&
      distanceToGround < kineticsGroundEffectProbeMaxDistance) {
    const float M = kineticsGroundEffectMaxValue, k = kineticsGroundEffectCoeficient,
                dd = kineticsGroundEffectCoeficientDistance;
    const float h = n.transform().position().y - yPositionOfGround;
    klift = clampTo(M * std::pow(M / k, -h / dd), 1.0f, M);
  }
  ProcessLiftnDragOfElement_klift = klift;

  // 3. The air in the rotor's own axes.
  const engine::Transform& t = n.transform();
  const Vector3 p = t.position(), up = t.up(), fwd = t.forward(), right = t.right();
  const float tx = Vector3::Dot(tmp_v, right), ty = Vector3::Dot(tmp_v, up), tz = Vector3::Dot(tmp_v, fwd);
  const float txz = std::sqrt(tz * tz + tx * tx);

  // 4. Translational lift: 0 in still air (the exponent is minus infinity), towards 1 with speed.
  const float P = std::pow(d.basicRotorVelocityFactor, -d.basicRotorProjectedVelocityFactor / txz);
  const float T = P * d.basicRotorProjectedVelocityMultiplier / 6.0f;

  // 5. Vertical damping through the disc.
  const float L = d.bladeLength;
  float D = pf * d.dumperForceMultiplier * -engine::Mathf::kPi * L * L * kdrag * ty * std::fabs(ty);
  if (tmp_v.y < 0.0f) D *= klift;

  // 6.–7. Mass, gravity, attitude and the vibrators of this step.
  const float m = rb->mass();
  const float g = engine::Physics::gravity().magnitude();
  const float e_u = up.y, e_f = fwd.y, e_r = right.y;
  const float vR = vibration(d.overspeedRollFactorVibratorId, dt);
  const float vY = vibration(d.overspeedYawFactorVibratorId, dt);
  const float vP = vibration(d.overspeedPitchFactorVibratorId, dt);

  // 8.–10. Overspeed along the rotor's forward axis.
  for (float* at : {&d.overspeedPitchFactorAtSpeed, &d.overspeedRollFactorAtSpeed, &d.overspeedYawFactorAtSpeed})
    if (!(*at > 0.1f)) *at = 0.1f;
  float& Z = overspeed_tmp_z_filtered;
  Z = Z * (1.0f - overspeed_tmp_z_filter) + overspeed_tmp_z_filter * tz;
  if (GAircraftDropPointVelocity || !std::isfinite(Z)) Z = 0.0f;
  const float oPitch = overspeed(Z, d.overspeedPitchFactorExponent, d.overspeedPitchFactorOffsetSpeed,
                                 d.overspeedPitchFactorAtSpeed, d.overspeedPitchFactorMin, d.overspeedPitchFactorMax);
  const float oYaw = overspeed(Z, d.overspeedYawFactorExponent, d.overspeedYawFactorOffsetSpeed,
                               d.overspeedYawFactorAtSpeed, d.overspeedYawFactorMin, d.overspeedYawFactorMax);
  const float oRoll = overspeed(Z, d.overspeedRollFactorExponent, d.overspeedRollFactorOffsetSpeed,
                                d.overspeedRollFactorAtSpeed, d.overspeedRollFactorMin, d.overspeedRollFactorMax);

  // 11. Lift lost with in-plane and vertical airspeed (more when the throttle pushes the same way).
  const float b = d.throttleBiasOffset, thr = inputThrottle_output;
  const bool same = (ty > 0.0f && b + thr > 0.0f) || (ty < 0.0f && b + thr < 0.0f);
  const float A = std::pow(d.climbReductionWithSpeed, std::fabs(txz) / d.climbReductionWithSpeedAtSpeed);
  const float vertical = std::fabs(ty) / d.climbReductionWithVerticalSpeedAtSpeed;
  const float B = std::pow(d.climbReductionWithVerticalSpeed, same ? vertical : -vertical);
  const float CR = std::fmin(0.005f, A * B);

  // 12.–13. Roll: self-levelling, the side cyclic, overspeed, and the roll rate held back.
  const float r = transform().inverseTransformDirection(rb->angularVelocity()).z;
  const float a = std::fmin(0.1f, A);
  const float pM = std::fmin(0.1f, d.pitchReductionWithMassFactor), rM = std::fmin(0.1f, d.rollReductionWithMassFactor);
  const float S = std::pow(d.rollReductionWithSpeed, std::pow(std::fabs(txz), d.rollReductionWithSpeedSmooth) /
                                                         std::pow(d.rollReductionWithSpeedAtSpeed, d.rollReductionWithSpeedSmooth));
  const float rollSign = d.overspeedRollFactor < 0.0f ? -1.0f : 1.0f;
  float Q = m * e_r * rM * S + (w - 0.5f) * 100.0f * 1.9f * a * 20.0f +
            pf * e_u * e_u * e_u * m * (d.overspeedRollFactorVibration * vR + d.overspeedRollFactorMultiplier) *
                (oRoll + d.overspeedRollFactorOffsetValue) * rollSign;
  const float q = std::pow(d.rollReductionWithRollSpeed + 1.0f,
                           std::pow(std::fabs(r), d.rollReductionWithRollSpeedSmooth) /
                               std::pow(d.rollReductionWithRollSpeedAtSpeed, d.rollReductionWithRollSpeedSmooth));
  if (r <= 0.0f && Q > 0.0f) Q -= m * (q - 1.0f);
  if (r > 0.0f && Q < 0.0f) Q += m * (q - 1.0f);
  Q = clampTo(Q, -0.1f * m, 0.1f * m);

  // 14. The five force terms, filtered.
  const float C = filtered(engine_force_common_filtered, d.throttleBiasMultiplier * m * g * (b + thr) * CR, d.commonFilter);
  const float Pt = filtered(engine_force_pitch_filtered,
                            m * (d.overspeedPitchFactorVibration * vP + d.overspeedPitchFactorMultiplier) *
                                    (oPitch + d.overspeedPitchFactorOffsetValue) +
                                (u - 0.5f) * 20.0f * 55.5f * a * 20.0f - e_f * m * pM,
                            d.pitchFilter);
  const float Rl = filtered(engine_force_roll_filtered, Q, d.rollFilter);
  const float Y = filtered(engine_force_yaw_filtered,
                           pf * m * (d.overspeedYawFactorVibration * vY + d.overspeedYawFactorMultiplier) *
                                   (oYaw + d.overspeedYawFactorOffsetValue) +
                               d.yawForceMultiplier * (inputRudder_output - 0.5f),
                           d.yawFilter);
  const float Dp = filtered(engine_force_dumper_filtered, D, d.dumperFilter);

  // 15.–16. The common lift shared between the points, and each point's force.
  const float f = d.throttleForwardRearOffset, l = d.throttleLeftRightOffset;
  const float cFront = f > 0.0f ? (1.0f + f) * C : C, cRear = f < 0.0f ? (1.0f - f) * C : C;
  const float cLeft = l < 0.0f ? (1.0f + l) * C : C, cRight = l < 0.0f ? (1.0f - l) * C : C;
  const float F_front = clampTo(Dp + pf * (T + d.basicRotorProjectedVelocityForwardOffset) * (Pt + cFront), -100.0f * m, 100.0f * m);
  const float F_rear = clampTo(Dp + pf * (T + d.basicRotorProjectedVelocityRearOffset) * (cRear - Pt), -100.0f * m, 100.0f * m);
  const float F_left = clampTo(Dp + pf * (T + d.basicRotorProjectedVelocityLeftOffset) * (Rl + cLeft), -150.0f * m, 150.0f * m);
  const float F_right = clampTo(Dp + pf * (T + d.basicRotorProjectedVelocityRightOffset) * (cRight - Rl), -150.0f * m, 150.0f * m);

  // 17. Forces, scaled by the air's density but not by the simulation scale.
  if (simulationForcesActive) {
    const float rho = std::pow(airdensity / d.basicRotorAirdensityBias, d.basicRotorAirdensityExp);
    const float e = d.basicRotorBladeForcePoint * L;
    const Vector3 forces[4] = {up * (rho * F_front), up * (rho * F_rear), up * (rho * F_left), up * (rho * F_right)};
    const Vector3 at[4] = {p + fwd * e, p - fwd * e, p - right * e, p + right * e};
    for (int i = 0; i < 4; ++i)
      if (forces[i].isFinite()) rb->addForceAtPosition(forces[i], at[i]);
    const Vector3 tail = right * (-rho * Y);
    if (tail.isFinite()) rb->addForceAtPosition(tail, t.transformPoint(d.basicRotorTailOffset));
  }

  // 18. The body's rotation is damped hard on every step, less with translational lift.
  const Vector3 spin = rb->angularVelocity() * ((100.0f - P * d.basicRotorProjectedVelocityMultiplier) / 105.0f);
  if (spin.isFinite()) rb->setAngularVelocity(spin);

  // 19. Overspeed shake, straight into the velocity.
  const float yawShake = oYaw + d.overspeedYawFactorOffsetValue, pitchShake = oPitch + d.overspeedPitchFactorOffsetValue;
  if (std::fabs(yawShake) > 0.1f || std::fabs(pitchShake) > 0.1f) {
    const engine::Transform& body = transform();
    const Vector3 kick = body.right() * (yawShake * d.overspeedYawFactorVibration * vY) +
                         body.up() * (pitchShake * d.overspeedPitchFactorVibration * vP);
    if (kick.isFinite()) rb->setVelocity(rb->velocity() + kick);
  }

  // 20. Rpm from the power factor and the climb; the output stays as it was.
  const float atSum = d.overspeedYawFactorAtSpeed + d.overspeedRollFactorAtSpeed + d.overspeedPitchFactorAtSpeed;
  d.drive_rpm = pf * d.theoreticalTargetRpms * (1.0f + d.basicRotorVariationMultiplier * ty / atSum);
}

}  // namespace kit
