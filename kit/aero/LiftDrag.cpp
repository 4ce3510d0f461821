#include "kit/aero/LiftDrag.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

namespace kit {

using engine::Quaternion;
using engine::Vector3;

namespace {

// The twelve lift terms: the face that must be on, the flow axis (which also picks the area
// and the laminar factor) and the flow sign that makes the term act.
struct LiftRow {
  std::uint8_t face, axis;
  bool positive;
};
constexpr LiftRow kLiftRows[12] = {
    {kXPos, 1, true}, {kXNeg, 1, false}, {kXPos, 2, true}, {kXNeg, 2, false},
    {kYPos, 0, true}, {kYNeg, 0, false}, {kYPos, 2, true}, {kYNeg, 2, false},
    {kZPos, 0, true}, {kZNeg, 0, false}, {kZPos, 1, true}, {kZNeg, 1, false},
};

// Inline rotation helpers: the loop runs them for every surface of every aircraft.
inline Quaternion mul(const Quaternion& a, const Quaternion& o) {
  return {a.w * o.x + a.x * o.w + a.y * o.z - a.z * o.y, a.w * o.y + a.y * o.w + a.z * o.x - a.x * o.z,
          a.w * o.z + a.z * o.w + a.x * o.y - a.y * o.x, a.w * o.w - a.x * o.x - a.y * o.y - a.z * o.z};
}
inline Vector3 rotate(const Quaternion& q, const Vector3& v) {
  const Vector3 u{q.x, q.y, q.z};
  const Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * q.w + Vector3::Cross(u, t);
}
/// The columns of the rotation matrix: the node's right, up and forward.
inline void axes(const Quaternion& q, Vector3& right, Vector3& up, Vector3& forward) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  right = {1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy)};
  up = {2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx)};
  forward = {2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy)};
}

}  // namespace

void LiftDragModel::worldPose(const engine::Transform& t, Vector3& position, Quaternion& rotation) {
  position = t.localPosition();
  rotation = t.localRotation();
  for (const engine::Transform* p = t.parent(); p; p = p->parent()) {
    position = rotate(p->localRotation(), Vector3::Scale(p->localScale(), position)) + p->localPosition();
    rotation = mul(p->localRotation(), rotation);
  }
}

void LiftDragModel::gather(const GSurfaceFields& s, SurfaceInputs& f) {
  std::memset(&f, 0, sizeof f);
  auto shape = [](auto v) { return static_cast<TSurfaceShapeType>(static_cast<std::int32_t>(v)); };
  auto behaviour = [](auto v) { return static_cast<TSurfaceBehaviourType>(static_cast<std::int32_t>(v)); };
  const TSurfaceShapeType shapes[6] = {shape(s.shapeXPositive), shape(s.shapeXNegative), shape(s.shapeYPositive),
                                       shape(s.shapeYNegative), shape(s.shapeZPositive), shape(s.shapeZNegative)};
  const TSurfaceBehaviourType behaviours[6] = {
      behaviour(s.behaviourXPositive), behaviour(s.behaviourXNegative), behaviour(s.behaviourYPositive),
      behaviour(s.behaviourYNegative), behaviour(s.behaviourZPositive), behaviour(s.behaviourZNegative)};
  const float drag[6] = {s.coefficientXDragWhenXPositiveFlow, s.coefficientXDragWhenXNegativeFlow,
                         s.coefficientYDragWhenYPositiveFlow, s.coefficientYDragWhenYNegativeFlow,
                         s.coefficientZDragWhenZPositiveFlow, s.coefficientZDragWhenZNegativeFlow};
  const float lift[12] = {s.coefficientXLiftWhenYPositiveFlow, s.coefficientXLiftWhenYNegativeFlow,
                          s.coefficientXLiftWhenZPositiveFlow, s.coefficientXLiftWhenZNegativeFlow,
                          s.coefficientYLiftWhenXPositiveFlow, s.coefficientYLiftWhenXNegativeFlow,
                          s.coefficientYLiftWhenZPositiveFlow, s.coefficientYLiftWhenZNegativeFlow,
                          s.coefficientZLiftWhenXPositiveFlow, s.coefficientZLiftWhenXNegativeFlow,
                          s.coefficientZLiftWhenYPositiveFlow, s.coefficientZLiftWhenYNegativeFlow};
  const bool on[6] = {s.surfaceEnableXPositive, s.surfaceEnableXNegative, s.surfaceEnableYPositive,
                      s.surfaceEnableYNegative, s.surfaceEnableZPositive, s.surfaceEnableZNegative};
  for (int i = 0; i < 6; ++i) {
    f.shape[i] = shapes[i];
    f.behaviour[i] = behaviours[i];
    f.customDrag[i] = drag[i];
    f.on[i] = on[i];
  }
  for (int i = 0; i < 12; ++i) f.customLift[i] = lift[i];
  f.scale[0] = s.cachedXScale;
  f.scale[1] = s.cachedYScale;
  f.scale[2] = s.cachedZScale;
  f.area[0] = s.cachedXSurface;
  f.area[1] = s.cachedYSurface;
  f.area[2] = s.cachedZSurface;
  f.exponent = s.coefficientExponent;
  f.propWashFactor = s.propWashFactor;
  f.thin = s.surfaceEnableThin;
  f.positive = s.surfaceEnablePositive;
  f.negative = s.surfaceEnableNegative;
  f.debug = s.surfaceDebug;
}

bool LiftDragModel::add(GSurfaceFields& s, engine::Node& node, const engine::Object& owner,
                        const LiftDragSettings& settings) {
  if (count_ >= kCapacity) return false;
  const std::size_t i = static_cast<std::size_t>(count_++);
  AeroSurface& a = surfaces_[i];
  a = AeroSurface{};
  a.alive = owner.aliveToken();
  a.transform = &node.transform();
  a.lastPosition = &s.lastPosition;
  a.drag = &s.drag;
  a.lift = &s.lift;
  a.line = &s.lineRenderer;
  // Two points from the start, so that drawing never grows the line during a step.
  if (engine::LineRenderer* l = a.line->get())
    if (l->positionCount() < 2) l->setPositionCount(2);
  a.name = &node.name();
  sources_[i] = &s;
  gather(s, inputs_[i]);
  resolvedParentShape_ = settings.globalShapeDefaultSurface;
  resolvedParentBehaviour_ = settings.globalDefaultBehaviour;
  resolve(a, inputs_[i], settings);
  return true;
}

void LiftDragModel::refresh(const LiftDragSettings& settings) {
  // The aircraft's defaults stand behind every "parent" and "default" face.
  const bool all = settings.globalShapeDefaultSurface != resolvedParentShape_ ||
                   settings.globalDefaultBehaviour != resolvedParentBehaviour_;
  resolvedParentShape_ = settings.globalShapeDefaultSurface;
  resolvedParentBehaviour_ = settings.globalDefaultBehaviour;
  SurfaceInputs now;
  for (int i = 0; i < count_; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (!*surfaces_[k].alive) continue;
    gather(*sources_[k], now);
    if (!all && std::memcmp(&now, &inputs_[k], sizeof now) == 0) continue;
    std::memcpy(&inputs_[k], &now, sizeof now);
    resolve(surfaces_[k], now, settings);
  }
}

void LiftDragModel::resolve(AeroSurface& a, const SurfaceInputs& f, const LiftDragSettings& settings) {
  a.debug = f.debug;
  a.exponent = f.exponent;
  a.quadratic = f.exponent == 2.0f;
  a.propWashFactor = f.propWashFactor;
  a.laminar = 0;
  a.thinAxis = -1;
  for (int ax = 0; ax < 3; ++ax)
    for (int sg = 0; sg < 2; ++sg) a.dragCA[ax][sg] = a.liftCA[ax][sg] = a.terms[ax][sg] = 0.0f;
  for (int i = 0; i < 3; ++i) a.area[i] = f.area[i];

  const TSurfaceShapeType parent = settings.globalShapeDefaultSurface;
  for (int face = 0; face < 6; ++face) {
    a.dragCoefficient[face] = SurfaceShapes::dragFromTSurfaceShapeTypeV(f.shape[face], parent, f.customDrag[face], 1.0f);
    const TSurfaceBehaviourType b = SurfaceShapes::behaviourFromTSurfaceBehaviourType(
        f.behaviour[face], settings.globalDefaultBehaviour, TSurfaceBehaviourType::default_behaviour);
    if (SurfaceShapes::laminarFromTSurfaceBehaviourType(b)) a.laminar |= static_cast<std::uint8_t>(1u << face);
  }

  // Lift coefficients in field order: which face's shape and which table column decide each.
  struct LiftSource {
    std::uint8_t face;
    bool vertical;
    float def;
  };
  static constexpr LiftSource kFieldSources[12] = {
      {kYPos, false, 0.0f}, {kYNeg, false, 0.0f}, {kZPos, false, 0.0f}, {kZNeg, false, 0.0f},
      {kXPos, true, 0.0f},  {kXNeg, true, 0.0f},  {kZPos, true, 0.0f},  {kZNeg, true, 0.1f},
      {kXPos, false, 0.0f}, {kXNeg, false, 0.0f}, {kYPos, false, 0.0f}, {kYNeg, false, 0.0f},
  };
  float byField[12];
  for (int i = 0; i < 12; ++i) {
    const LiftSource& src = kFieldSources[i];
    byField[i] = src.vertical
                     ? SurfaceShapes::liftFromTSurfaceShapeTypeV(f.shape[src.face], parent, f.customLift[i], src.def)
                     : SurfaceShapes::liftFromTSurfaceShapeTypeH(f.shape[src.face], parent, f.customLift[i], src.def);
  }
  // Each table row reads the field of the opposite flow sign: row r takes field r ^ 1.
  for (int r = 0; r < 12; ++r) a.liftCoefficient[r] = byField[r ^ 1];

  // Switched-on faces depend only on the switches and the box, so they are settled here.
  std::uint8_t on = 0;
  for (int face = 0; face < 6; ++face)
    if (f.on[face]) on |= static_cast<std::uint8_t>(1u << face);
  if (f.thin) {
    const float x = f.scale[0], y = f.scale[1], z = f.scale[2];
    int thin = -1;
    if (x < y && x < z) thin = 0;
    else if (y < x && y < z) thin = 1;
    else if (z < x && z < y) thin = 2;
    a.thinAxis = static_cast<std::int8_t>(thin);
    if (thin >= 0) {
      if (f.positive) on |= static_cast<std::uint8_t>(1u << (thin * 2));
      if (f.negative) on |= static_cast<std::uint8_t>(1u << (thin * 2 + 1));
    }
  } else {
    if (f.positive) on |= (1u << kXPos) | (1u << kYPos) | (1u << kZPos);
    if (f.negative) on |= (1u << kXNeg) | (1u << kYNeg) | (1u << kZNeg);
  }
  a.faceOn = on;

  for (int face = 0; face < 6; ++face) {
    if (!(on & (1u << face))) continue;
    const int ax = face >> 1, sign = face & 1;
    a.dragCA[ax][sign] += a.dragCoefficient[face] * a.area[ax];
    a.terms[ax][sign] += 1.0f;
  }
  for (int r = 0; r < 12; ++r) {
    const LiftRow& row = kLiftRows[r];
    if (!(on & (1u << row.face))) continue;
    const int sign = row.positive ? 0 : 1;
    a.liftCA[row.axis][sign] += a.liftCoefficient[r] * a.area[row.axis];
    a.terms[row.axis][sign] += 1.0f;
  }
}


void LiftDragModel::step(const LiftDragStep& in, const LiftDragSettings& settings, LiftDragState& state) {
  refresh(settings);
  state.neg_windspeed = -in.wind - in.vibration;
  state.airdensity = 1.196f * std::pow(0.00055f, (in.height + in.aircraftPosition.y) / 60000.0f);
  state.kdrag = 0.5f * state.airdensity * settings.globalDragMultiplier;
  state.klift = 0.5f * state.airdensity * settings.globalLiftMultiplier;
  if (in.groundHit) {
    state.distanceToGround = in.groundDistance;
    state.yPositionOfGround = in.groundY;
  } else {
    state.distanceToGround = 1000000000.0f;
  }
  state.stalled_surfaces = state.laminar_surfaces = state.analysis_surfaces = state.total_surfaces = 0.0f;
  state.appliedForce = state.appliedTorque = state.totalLift = state.totalDrag = Vector3::zero();

  limits_.laminar = settings.globalDefaultLaminarLimitAngle * engine::Mathf::kDeg2Rad;
  limits_.turbulent = settings.globalDefaultTurbulentLimitAngle * engine::Mathf::kDeg2Rad;
  limits_.stall = settings.globalDefaultStallLimitAngle * engine::Mathf::kDeg2Rad;
  const float rightAngle = engine::Mathf::kPi * 0.5f;
  limits_.tangents = limits_.laminar >= 0.0f && limits_.turbulent >= 0.0f && limits_.stall >= 0.0f &&
                     limits_.laminar < rightAngle && limits_.turbulent < rightAngle && limits_.stall < rightAngle;
  if (limits_.tangents) {
    limits_.tanLaminar = std::tan(limits_.laminar);
    limits_.tanTurbulent = std::tan(limits_.turbulent);
    limits_.tanStall = std::tan(limits_.stall);
  }

  for (int i = 0; i < count_; ++i) {
    const AeroSurface& a = surfaces_[static_cast<std::size_t>(i)];
    if (!*a.alive) continue;
    Quaternion rot;
    worldPose(*a.transform, positions_[static_cast<std::size_t>(i)], rot);
    ProcessLiftnDragOfElement(a, in, settings, state, positions_[static_cast<std::size_t>(i)], rot);
  }
  for (int i = 0; i < count_; ++i)
    if (*surfaces_[static_cast<std::size_t>(i)].alive)
      ProcessLiftnDragOfElement2ndPass(surfaces_[static_cast<std::size_t>(i)], in, state,
                                     positions_[static_cast<std::size_t>(i)]);
  state.stall = state.analysis_surfaces > 0.0f ? state.stalled_surfaces / state.analysis_surfaces : 0.0f;
  state.max_magnitude = std::max(0.999f * state.max_magnitude + 0.001f * state.max_magnitude_now, 0.1f);
}

void LiftDragModel::ProcessLiftnDragOfElement2ndPass(const AeroSurface& a, const LiftDragStep& in,
                                                     LiftDragState& state, const Vector3& pos) {
  const float s = in.globalSimulationScale;
  state.totalLift += *a.lift * s;
  state.totalDrag += *a.drag * s;
  if (!in.simulationForcesActive || !in.globalApplyForceVectors || in.forcesHeldOff) return;
  const Vector3 f = (*a.drag + *a.lift) * s;
  state.appliedForce += f;
  state.appliedTorque += Vector3::Cross(pos - in.worldCenterOfMass, f);
}

void LiftDragModel::ProcessLiftnDragOfElement(const AeroSurface& a, const LiftDragStep& in, const LiftDragSettings& st,
                                              LiftDragState& state, const Vector3& pos, const Quaternion& rot) const {
  const float s = in.globalSimulationScale;
  const float e = a.exponent;
  float kliftGround = 1.0f;
  if (in.dropPointVelocity) *a.lastPosition = pos;

  Vector3 right, up, forward;
  axes(rot, right, up, forward);

  // Propeller wash at this surface.
  float w = 0.0f;
  for (int i = 0; i < in.washCount; ++i) {
    const WashSource& src = in.wash[i];
    const Vector3 d = (pos - src.position) * s;
    const float x = Vector3::Dot(d, src.right), y = Vector3::Dot(d, src.up), z = Vector3::Dot(d, src.forward);
    const float x2 = x * x;
    const float q = y * y + x2 * x2 + (z > 0.0f ? z * z * z * z * z * z : 0.1f * z * z);
    const float c = std::min(std::fabs(1.0f / q), st.kineticsPropwashLimit * s);
    w += c * src.bladeWashSpeed * (st.kineticsPropwashMultiplier / st.kineticsPropwashLimit) * 0.18f;
  }
  state.kineticsPropwash_internal = w * s;

  const float fd = st.kineticsSurfaceDeltaFilter * s;
  const Vector3 last = *a.lastPosition * (1.0f - fd) + pos * fd;

  Vector3 v;
  const TSurfaceMethod method = st.kineticsSurfaceMethod;
  if (method == TSurfaceMethod::rigidbodyGetPointVelocity ||
      method == TSurfaceMethod::rigidbodyGetPointVelocityWithPropwash) {
    v = in.bodyVelocity + Vector3::Cross(in.bodyAngularVelocity, pos - in.worldCenterOfMass) + state.neg_windspeed;
  } else {
    v = (pos - last) / in.fixedDeltaTime + state.neg_windspeed;
  }
  if ((method == TSurfaceMethod::rigidbodyGetPointVelocityWithPropwash ||
       method == TSurfaceMethod::deltaFilteredWithPropwash) &&
      state.kineticsPropwash_internal > 0.0f)
    v += in.aircraftForward * (state.kineticsPropwash_internal * a.propWashFactor);

  // Ground effect.
  if (state.distanceToGround < st.kineticsGroundEffectProbeMaxDistance) {
    const float h = pos.y - state.yPositionOfGround;
    const float c = st.kineticsGroundEffectCoeficient, D = st.kineticsGroundEffectCoeficientDistance;
    const float M = st.kineticsGroundEffectMaxValue;
    const bool soft = method == TSurfaceMethod::deltaFilteredWithPropwash;
    switch (st.kineticsGroundEffect) {
      case TGroundEffectType::airplane:
        v.y -= std::sqrt(v.x * v.x + v.z * v.z) * M * std::pow(c, h / D);
        break;
      case TGroundEffectType::helicopter:
        v.y -= in.kineticsGroundEffectForce * M * std::pow(c, h / D);
        break;
      case TGroundEffectType::airplanesoft:
        // c·D/h grows without bound towards the ground, so it stops at M, which a surface right
        // on the ground (h = 0) reads. Below the probed ground (a wing tip under the level of a
        // slope) the ratio turns negative and gives 1: no air is trapped under that surface.
        if (soft) {
          const float top = std::max(M, 1.0f);
          kliftGround = h > 0.0f ? engine::Mathf::Clamp(c * D / h, 1.0f, top) : h == 0.0f ? top : 1.0f;
        }
        break;
      case TGroundEffectType::airplanesoft2:
      case TGroundEffectType::helicoptersoft:
        if (soft) kliftGround = engine::Mathf::Clamp(M * std::pow(M / c, -h / D), 1.0f, std::max(M, 1.0f));
        break;
      default:
        break;
    }
  }
  if (!v.isFinite()) v = Vector3::zero();

  v = in.dropPointVelocity ? Vector3::zero() : v / s;
  const float u[3] = {Vector3::Dot(v, right), Vector3::Dot(v, up), Vector3::Dot(v, forward)};
  state.tmp_x = u[0];
  state.tmp_y = u[1];
  state.tmp_z = u[2];
  state.ProcessLiftnDragOfElement_klift = kliftGround;

  // Laminar analysis per axis. The flow angle is compared through its tangent; the angle itself
  // is needed only between the laminar and the turbulent limits.
  float k[3] = {1.0f, 1.0f, 1.0f}, turbulence[3] = {0.0f, 0.0f, 0.0f};
  bool analysed[3] = {false, false, false}, stalled[3] = {false, false, false};
  if (st.globalAnalysisLaminarEnabled && a.laminar) {
    const FlowLimits& L = limits_;
    for (int ax = 0; ax < 3; ++ax) {
      const float n = u[ax];
      const bool posLaminar = a.laminar & (1u << (ax * 2)), negLaminar = a.laminar & (1u << (ax * 2 + 1));
      // With no normal flow no face of the axis acts, but its factor still reads as fully
      // turbulent (the flow is along the face) when either face asks for the analysis.
      const bool factorWanted = (n > 0.0f && posLaminar) || (n < 0.0f && negLaminar) ||
                                (n == 0.0f && (posLaminar || negLaminar));
      if (!factorWanted) continue;
      analysed[ax] = n != 0.0f;
      const float t = std::sqrt(u[(ax + 1) % 3] * u[(ax + 1) % 3] + u[(ax + 2) % 3] * u[(ax + 2) % 3]);
      float b;
      bool pastStall;
      if (n == 0.0f) {
        // θ = 90°
        const float theta = engine::Mathf::kPi * 0.5f;
        b = theta < L.laminar ? 0.0f
            : theta > L.turbulent ? 1.0f
            : L.turbulent > L.laminar ? (theta - L.laminar) / (L.turbulent - L.laminar) : 1.0f;
        pastStall = engine::Mathf::kPi * 0.5f > L.stall;
      } else if (L.tangents) {
        const float r = std::fabs(t / n);  // tan θ
        if (r < L.tanLaminar) b = 0.0f;
        else if (r > L.tanTurbulent) b = 1.0f;
        else b = L.turbulent > L.laminar ? (std::atan(r) - L.laminar) / (L.turbulent - L.laminar) : 1.0f;
        pastStall = r > L.tanStall;
      } else {
        const float theta = std::atan(std::fabs(t / n));
        if (theta < L.laminar) b = 0.0f;
        else if (theta > L.turbulent) b = 1.0f;
        else b = L.turbulent > L.laminar ? (theta - L.laminar) / (L.turbulent - L.laminar) : 1.0f;
        pastStall = theta > L.stall;
      }
      b = engine::Mathf::Clamp01(b);
      turbulence[ax] = b;
      const float bp = (b == 0.0f || b == 1.0f) ? b : std::pow(b, st.globalAnalysisLaminarStallExponent);
      k[ax] = engine::Mathf::Clamp01(1.0f - bp * st.globalAnalysisLaminarStallMultiplier);
      stalled[ax] = pastStall && std::fabs(n) > 5.0f;
    }
  }
  state.ProcessLiftnDragOfElement_turbulencex = turbulence[0];
  state.ProcessLiftnDragOfElement_turbulencey = turbulence[1];
  state.ProcessLiftnDragOfElement_turbulencez = turbulence[2];
  state.ProcessLiftnDragOfElement_kturbulencex = k[0];
  state.ProcessLiftnDragOfElement_kturbulencey = k[1];
  state.ProcessLiftnDragOfElement_kturbulencez = k[2];

  // Drag and lift, per axis: only the faces and terms of the flow's sign on that axis act, and
  // their sums were settled when the surface was gathered.
  float dragLocal[3] = {0.0f, 0.0f, 0.0f};
  float liftNow = 0.0f;
  const float kl = state.klift * kliftGround;
  for (int ax = 0; ax < 3; ++ax) {
    const float n = u[ax];
    if (n == 0.0f || !(n == n)) continue;
    const int sign = n > 0.0f ? 0 : 1;
    const float an = std::fabs(n);
    const float mag = a.quadratic ? an : std::pow(an, e - 1.0f);  // |n|^(e-1)
    dragLocal[ax] = -n * mag * a.dragCA[ax][sign] * state.kdrag * k[ax];
    liftNow += an * mag * a.liftCA[ax][sign] * kl * k[ax];
    const float counted = a.terms[ax][sign] * a.area[ax];
    state.total_surfaces += counted;
    if (stalled[ax]) state.stalled_surfaces += counted;
    if (analysed[ax]) {
      state.analysis_surfaces += counted;
      state.laminar_surfaces += counted * k[ax];
    }
  }
  const Vector3 dragNow = right * dragLocal[0] + up * dragLocal[1] + forward * dragLocal[2];

  Vector3 drag = dragNow;
  Vector3 lift = up * liftNow;

  state.max_magnitude_now = std::max({state.max_magnitude_now, drag.magnitude(), lift.magnitude()});

  if (in.simulationForcesActive && in.globalApplyForceVectors && st.kineticsFiltersEnabled) {
    const float dragLimit = in.bodyMass * st.kineticsDragForceByMassUnitLimit / s;
    const float liftLimit = in.bodyMass * st.kineticsLiftForceByMassUnitLimit / s;
    if (drag.magnitude() > dragLimit) drag = Vector3::ClampMagnitude(drag, dragLimit);
    if (lift.magnitude() > liftLimit) lift = Vector3::ClampMagnitude(lift, liftLimit);
  }
  if (!drag.isFinite()) drag = Vector3::zero();
  if (!lift.isFinite()) lift = Vector3::zero();

  if (in.globalRenderForceVectors)
    if (engine::LineRenderer* line = a.line ? a.line->get() : nullptr) {
      if (a.thinAxis >= 0) {
        const engine::Color c = k[a.thinAxis] < 0.9f ? kColorStall
                                : a.thinAxis == 0    ? kColorRed
                                : a.thinAxis == 1    ? kColorGreen
                                                     : kColorBlue;
        line->setColors(c, c);
      }
      if (in.lineMaterial && !(line->material == *in.lineMaterial)) line->material = *in.lineMaterial;
      if (line->positionCount() != 2) line->setPositionCount(2);
      line->setWidth(0.1f * s, 0.0f);
      line->setPosition(0, pos);
      line->setPosition(1, pos + (drag + lift) * (3.0f / state.max_magnitude));
    }

  *a.lastPosition = pos;
  const float df = st.kineticsDragFilter * s, lf = st.kineticsLiftFilter * s;
  *a.drag = *a.drag * (1.0f - df) + drag * df;
  *a.lift = *a.lift * (1.0f - lf) + lift * lf;

  if (a.debug && in.globalDebugMore) {
    std::uint32_t flags = 0;  // one bit per face-and-flow test
    for (int face = 0; face < 6; ++face) {
      const float n = u[face >> 1];
      if ((a.faceOn & (1u << face)) && ((face & 1) == 0 ? n > 0.0f : n < 0.0f)) flags |= 1u << face;
    }
    for (int r = 0; r < 12; ++r) {
      const LiftRow& row = kLiftRows[r];
      const float n = u[row.axis];
      if ((a.faceOn & (1u << row.face)) && (row.positive ? n > 0.0f : n < 0.0f)) flags |= 1u << (6 + r);
    }
    char f[20];
    int j = 0;
    for (int b = 0; b < 18; ++b) {
      f[j++] = (flags & (1u << b)) ? '1' : '0';
      if (b == 5) f[j++] = '-';
    }
    f[j] = '\0';
    char line[512];
    std::snprintf(line, sizeof line,
                  "surf name(%s) flags(%s) speed(%g, %g, %g) turbulence(%g, %g, %g) drag-n-lift(%g, %g, %g) "
                  "shape-lift(%g, %g, %g)",
                  a.name ? a.name->c_str() : "", f, u[0], u[1], u[2], k[0], k[1], k[2], drag.x, drag.y, drag.z,
                  lift.x, lift.y, lift.z);
    engine::Log::info(line);
  }
}

void LiftDragModel::filterAngularVelocity(const Vector3& angularVelocity, const LiftDragSettings& settings,
                                          LiftDragState& state) {
  const Vector3 target = Vector3::ClampMagnitude(angularVelocity, settings.kineticsAngularVelocityLimit);
  const float f = settings.kineticsAngularVelocityFilter;
  const Vector3 next = state.kineticsAngularVelocity_lastValue * (1.0f - f) + target * f;
  state.kineticsAngularVelocity_lastValue = next.isFinite() ? next : Vector3::zero();
}

}  // namespace kit
