#include "kit/aero/LiftDrag.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

// Before a loop over the lanes: they never overlap, so the compiler may vectorise it without
// checking for aliasing.
#if defined(__clang__)
#define KIT_LANE_LOOP _Pragma("clang loop vectorize(assume_safety)")
#elif defined(__GNUC__)
#define KIT_LANE_LOOP _Pragma("GCC ivdep")
#else
#define KIT_LANE_LOOP
#endif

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

void LiftDragModel::clear() {
  count_ = 0;
  surfaces_.clear();
  fields_.clear();
  transforms_.clear();
  inputs_.clear();
  watched_.clear();
  laminarRecords_ = otherExponents_ = 0;
  treeAt_ = deathsAt_ = ~0ull;
}

bool LiftDragModel::add(GSurfaceFields& s, engine::Node& node, const engine::Object& owner,
                        const LiftDragSettings& settings) {
  if (count_ >= kCapacity) return false;
  const int i = count_++;
  reserveLanes(count_);
  AeroSurface& a = surfaces_.emplace_back();
  a.alive = owner.aliveToken();
  a.line = &s.lineRenderer;
  // Two points from the start, so that drawing never grows the line during a step.
  if (engine::LineRenderer* l = a.line->get())
    if (l->positionCount() < 2) l->setPositionCount(2);
  a.name = &node.name();
  fields_.push_back(&s);
  transforms_.push_back(&node.transform());
  const unsigned char* from = watchedBytes(s);
  const auto* fields = reinterpret_cast<const unsigned char*>(&s);
  const auto* to = reinterpret_cast<const unsigned char*>(&s.surfaceDebug) + sizeof s.surfaceDebug;
  if (to - from > kWatchWords * 8 || from - fields + kWatchWords * 8 > static_cast<std::ptrdiff_t>(sizeof s)) {
    // A field added among the watched ones: kWatchWords must follow the layout.
    engine::Log::error("LiftDragModel: the watched surface settings no longer fit their copy");
    --count_;
    surfaces_.pop_back();
    fields_.pop_back();
    transforms_.pop_back();
    return false;
  }
  watched_.resize(static_cast<std::size_t>(count_) * kWatchWords, 0);
  std::memcpy(watched_.data() + static_cast<std::size_t>(i) * kWatchWords, from, kWatchWords * 8);
  live_[static_cast<std::size_t>(i)] = 1;
  deathsAt_ = ~0ull;
  gather(s, inputs_.emplace_back());
  resolvedParentShape_ = settings.globalShapeDefaultSurface;
  resolvedParentBehaviour_ = settings.globalDefaultBehaviour;
  resolve(a, inputs_.back(), settings);
  loadConstants(i);
  if (a.laminar) ++laminarRecords_;
  if (!a.quadratic) ++otherExponents_;
  treeAt_ = ~0ull;  // the new record's place in the tree is not known yet
  return true;
}

KIT_LANE_PASS void LiftDragModel::refresh(const LiftDragSettings& settings) {
  // The aircraft's defaults stand behind every "parent" and "default" face.
  const bool all = settings.globalShapeDefaultSurface != resolvedParentShape_ ||
                   settings.globalDefaultBehaviour != resolvedParentBehaviour_;
  resolvedParentShape_ = settings.globalShapeDefaultSurface;
  resolvedParentBehaviour_ = settings.globalDefaultBehaviour;
  // Owners are looked at only after something died; a dead record's fields are not touched.
  const unsigned long long deaths = engine::Object::deathCount();
  if (deaths != deathsAt_) {
    deathsAt_ = deaths;
    for (int i = 0; i < count_; ++i) live_[static_cast<std::size_t>(i)] = *surfaces_[static_cast<std::size_t>(i)].alive;
  }
  bool changed = false;
  for (int i = 0; i < count_; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (!live_[k]) continue;
    if (!watchedChanged(i) && !all) continue;
    gather(*fields_[k], inputs_[k]);
    resolve(surfaces_[k], inputs_[k], settings);
    loadConstants(i);
    changed = true;
  }
  if (!changed) return;
  laminarRecords_ = otherExponents_ = 0;
  for (const AeroSurface& a : surfaces_) {
    if (a.laminar) ++laminarRecords_;
    if (!a.quadratic) ++otherExponents_;
  }
}

bool LiftDragModel::watchedChanged(int i) {
  // Every word is compared, with no early exit, so that the loop runs as vector code; a change
  // in padding only resolves the record again to the same values.
  const unsigned char* from = watchedBytes(*fields_[static_cast<std::size_t>(i)]);
  std::uint64_t* copy = watched_.data() + static_cast<std::size_t>(i) * kWatchWords;
  std::uint64_t diff = 0;
  for (int w = 0; w < kWatchWords; ++w) {
    std::uint64_t v;
    std::memcpy(&v, from + static_cast<std::size_t>(w) * 8, 8);
    diff |= v ^ copy[w];
  }
  if (diff == 0) return false;
  std::memcpy(copy, from, kWatchWords * 8);
  return true;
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


void LiftDragModel::reserveLanes(int records) {
  if (static_cast<std::size_t>(records) <= stride_) return;
  // Whole vectors of eight, so that no pass needs a scalar tail for its alignment.
  const std::size_t stride = (std::max<std::size_t>(static_cast<std::size_t>(records), stride_ * 2) + 7) / 8 * 8;
  std::vector<float> lanes(stride * kLaneCount, 0.0f);
  for (int l = 0; l < kLaneCount; ++l)
    std::copy_n(lanes_.data() + static_cast<std::size_t>(l) * stride_, stride_,
                lanes.data() + static_cast<std::size_t>(l) * stride);
  lanes_.swap(lanes);
  stride_ = stride;
  live_.resize(stride, 0);
  direct_.resize(stride, 0);
  analysis_.resize(stride, 0);
}

void LiftDragModel::loadConstants(int i) {
  const AeroSurface& a = surfaces_[static_cast<std::size_t>(i)];
  for (int ax = 0; ax < 3; ++ax)
    for (int sg = 0; sg < 2; ++sg) {
      lane(kDragCA0 + ax * 2 + sg)[i] = a.dragCA[ax][sg];
      lane(kLiftCA0 + ax * 2 + sg)[i] = a.liftCA[ax][sg];
      lane(kTermsArea0 + ax * 2 + sg)[i] = a.terms[ax][sg] * a.area[ax];
    }
  lane(kPropWash)[i] = a.propWashFactor;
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
  FlowLimits& L = limits_;
  if (L.laminarDeg != settings.globalDefaultLaminarLimitAngle ||
      L.turbulentDeg != settings.globalDefaultTurbulentLimitAngle ||
      L.stallDeg != settings.globalDefaultStallLimitAngle) {
    L.laminarDeg = settings.globalDefaultLaminarLimitAngle;
    L.turbulentDeg = settings.globalDefaultTurbulentLimitAngle;
    L.stallDeg = settings.globalDefaultStallLimitAngle;
    L.laminar = L.laminarDeg * engine::Mathf::kDeg2Rad;
    L.turbulent = L.turbulentDeg * engine::Mathf::kDeg2Rad;
    L.stall = L.stallDeg * engine::Mathf::kDeg2Rad;
    const float rightAngle = engine::Mathf::kPi * 0.5f;
    L.tangents = L.laminar >= 0.0f && L.turbulent >= 0.0f && L.stall >= 0.0f && L.laminar < rightAngle &&
                 L.turbulent < rightAngle && L.stall < rightAngle;
    if (L.tangents) {
      L.tanLaminar = std::tan(L.laminar);
      L.tanTurbulent = std::tan(L.turbulent);
      L.tanStall = std::tan(L.stall);
    }
  }

  if (count_ > 0) {
    poses();
    wash(in, settings);
    velocities(in, settings, state);
    groundEffect(in, settings, state);
    localFlow(in);
    exponents();
    laminarAnalysis(settings);
    forces(in, settings, state);
    filters(in, settings);
    store(in, settings, state);
    if (in.globalRenderForceVectors || in.globalDebugMore) lines(in, state);
  } else {
    state.stalled_surfaces = state.laminar_surfaces = state.analysis_surfaces = state.total_surfaces = 0.0f;
    state.appliedForce = state.appliedTorque = state.totalLift = state.totalDrag = Vector3::zero();
  }
  state.stall = state.analysis_surfaces > 0.0f ? state.stalled_surfaces / state.analysis_surfaces : 0.0f;
  state.max_magnitude = std::max(0.999f * state.max_magnitude + 0.001f * state.max_magnitude_now, 0.1f);
}

KIT_LANE_PASS void LiftDragModel::poses() {
  const int n = count_;
  const unsigned long long tree = engine::Node::activityChangeCount();
  if (tree != treeAt_) {
    treeAt_ = tree;
    top_ = nullptr;
    for (int i = 0; i < n; ++i) {
      direct_[static_cast<std::size_t>(i)] = 0;
      if (!live_[static_cast<std::size_t>(i)]) continue;
      const engine::Transform* p = transforms_[static_cast<std::size_t>(i)]->parent();
      if (!p || p->parent()) continue;
      if (!top_) top_ = p;
      direct_[static_cast<std::size_t>(i)] = p == top_;
    }
  }

  float* __restrict px = lane(kPosX);
  float* __restrict py = lane(kPosY);
  float* __restrict pz = lane(kPosZ);
  float* __restrict qx = lane(kRotX);
  float* __restrict qy = lane(kRotY);
  float* __restrict qz = lane(kRotZ);
  float* __restrict qw = lane(kRotW);
  float* __restrict lx = lane(kLastX);
  float* __restrict ly = lane(kLastY);
  float* __restrict lz = lane(kLastZ);
  float* __restrict dx = lane(kKeptDragX);
  float* __restrict dy = lane(kKeptDragY);
  float* __restrict dz = lane(kKeptDragZ);
  float* __restrict kx = lane(kKeptLiftX);
  float* __restrict ky = lane(kKeptLiftY);
  float* __restrict kz = lane(kKeptLiftZ);
  for (int i = 0; i < n; ++i) {
    if (!live_[static_cast<std::size_t>(i)]) continue;
    const engine::Transform& t = *transforms_[static_cast<std::size_t>(i)];
    const GSurfaceFields& f = *fields_[static_cast<std::size_t>(i)];
    const Vector3& p = t.localPosition();
    const Quaternion& q = t.localRotation();
    px[i] = p.x, py[i] = p.y, pz[i] = p.z;
    qx[i] = q.x, qy[i] = q.y, qz[i] = q.z, qw[i] = q.w;
    lx[i] = f.lastPosition.x, ly[i] = f.lastPosition.y, lz[i] = f.lastPosition.z;
    dx[i] = f.drag.x, dy[i] = f.drag.y, dz[i] = f.drag.z;
    kx[i] = f.lift.x, ky[i] = f.lift.y, kz[i] = f.lift.z;
  }

  // Records right under the shared root: its pose applied to theirs, all at once. The
  // arithmetic is worldPose's, in the same order.
  float* __restrict rx = lane(kRightX);
  float* __restrict ry = lane(kRightY);
  float* __restrict rz = lane(kRightZ);
  float* __restrict ux = lane(kUpX);
  float* __restrict uy = lane(kUpY);
  float* __restrict uz = lane(kUpZ);
  float* __restrict fx = lane(kFwdX);
  float* __restrict fy = lane(kFwdY);
  float* __restrict fz = lane(kFwdZ);
  if (top_) {
    const Vector3& position = top_->localPosition();
    const Vector3& scale = top_->localScale();
    const Quaternion& rotation = top_->localRotation();
    const float tx = position.x, ty = position.y, tz = position.z;
    const float sx = scale.x, sy = scale.y, sz = scale.z;
    const float ax = rotation.x, ay = rotation.y, az = rotation.z, aw = rotation.w;
    KIT_LANE_LOOP
    for (int i = 0; i < n; ++i) {
      const float vx = sx * px[i], vy = sy * py[i], vz = sz * pz[i];
      const float cx = (ay * vz - az * vy) * 2.0f, cy = (az * vx - ax * vz) * 2.0f, cz = (ax * vy - ay * vx) * 2.0f;
      px[i] = vx + cx * aw + (ay * cz - az * cy) + tx;
      py[i] = vy + cy * aw + (az * cx - ax * cz) + ty;
      pz[i] = vz + cz * aw + (ax * cy - ay * cx) + tz;
      const float ox = qx[i], oy = qy[i], oz = qz[i], ow = qw[i];
      const float x = aw * ox + ax * ow + ay * oz - az * oy;
      const float y = aw * oy + ay * ow + az * ox - ax * oz;
      const float z = aw * oz + az * ow + ax * oy - ay * ox;
      const float w = aw * ow - ax * ox - ay * oy - az * oz;
      const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z;
      const float wx = w * x, wy = w * y, wz = w * z;
      rx[i] = 1.0f - 2.0f * (yy + zz), ry[i] = 2.0f * (xy + wz), rz[i] = 2.0f * (xz - wy);
      ux[i] = 2.0f * (xy - wz), uy[i] = 1.0f - 2.0f * (xx + zz), uz[i] = 2.0f * (yz + wx);
      fx[i] = 2.0f * (xz + wy), fy[i] = 2.0f * (yz - wx), fz[i] = 1.0f - 2.0f * (xx + yy);
    }
  }
  // The rest (on hinges, or elsewhere) walk their own chain.
  for (int i = 0; i < n; ++i) {
    if (!live_[static_cast<std::size_t>(i)] || direct_[static_cast<std::size_t>(i)]) continue;
    Vector3 p, right, up, forward;
    Quaternion q;
    worldPose(*transforms_[static_cast<std::size_t>(i)], p, q);
    axes(q, right, up, forward);
    px[i] = p.x, py[i] = p.y, pz[i] = p.z;
    rx[i] = right.x, ry[i] = right.y, rz[i] = right.z;
    ux[i] = up.x, uy[i] = up.y, uz[i] = up.z;
    fx[i] = forward.x, fy[i] = forward.y, fz[i] = forward.z;
  }
}

KIT_LANE_PASS void LiftDragModel::wash(const LiftDragStep& in, const LiftDragSettings& st) {
  const int n = count_;
  float* __restrict w = lane(kWash);
  std::fill_n(w, n, 0.0f);
  const float* __restrict px = lane(kPosX);
  const float* __restrict py = lane(kPosY);
  const float* __restrict pz = lane(kPosZ);
  const float s = in.globalSimulationScale;
  const float limit = st.kineticsPropwashLimit * s;
  const float share = st.kineticsPropwashMultiplier / st.kineticsPropwashLimit;
  for (int k = 0; k < in.washCount; ++k) {
    const WashSource& src = in.wash[k];
    const float ox = src.position.x, oy = src.position.y, oz = src.position.z;
    const float rx = src.right.x, ry = src.right.y, rz = src.right.z;
    const float ux = src.up.x, uy = src.up.y, uz = src.up.z;
    const float fx = src.forward.x, fy = src.forward.y, fz = src.forward.z;
    const float speed = src.bladeWashSpeed;
    KIT_LANE_LOOP
    for (int i = 0; i < n; ++i) {
      const float dx = (px[i] - ox) * s, dy = (py[i] - oy) * s, dz = (pz[i] - oz) * s;
      const float x = dx * rx + dy * ry + dz * rz;
      const float y = dx * ux + dy * uy + dz * uz;
      const float z = dx * fx + dy * fy + dz * fz;
      const float x2 = x * x;
      const float ahead = z * z * z * z * z * z, behind = 0.1f * z * z;
      const float q = y * y + x2 * x2 + (z > 0.0f ? ahead : behind);
      const float inv = std::fabs(1.0f / q);
      const float c = limit < inv ? limit : inv;
      w[i] += c * speed * share * 0.18f;
    }
  }
}

KIT_LANE_PASS void LiftDragModel::velocities(const LiftDragStep& in, const LiftDragSettings& st, const LiftDragState& state) {
  const int n = count_;
  const float* __restrict px = lane(kPosX);
  const float* __restrict py = lane(kPosY);
  const float* __restrict pz = lane(kPosZ);
  const float* __restrict lx = lane(kLastX);
  const float* __restrict ly = lane(kLastY);
  const float* __restrict lz = lane(kLastZ);
  const float* __restrict w = lane(kWash);
  const float* __restrict share = lane(kPropWash);
  float* __restrict vx = lane(kVelX);
  float* __restrict vy = lane(kVelY);
  float* __restrict vz = lane(kVelZ);
  float* __restrict ground = lane(kGround);
  const float s = in.globalSimulationScale;
  const float wx = state.neg_windspeed.x, wy = state.neg_windspeed.y, wz = state.neg_windspeed.z;
  const TSurfaceMethod method = st.kineticsSurfaceMethod;
  if (method == TSurfaceMethod::rigidbodyGetPointVelocity ||
      method == TSurfaceMethod::rigidbodyGetPointVelocityWithPropwash) {
    const float bx = in.bodyVelocity.x, by = in.bodyVelocity.y, bz = in.bodyVelocity.z;
    const float ax = in.bodyAngularVelocity.x, ay = in.bodyAngularVelocity.y, az = in.bodyAngularVelocity.z;
    const float cx = in.worldCenterOfMass.x, cy = in.worldCenterOfMass.y, cz = in.worldCenterOfMass.z;
    KIT_LANE_LOOP
    for (int i = 0; i < n; ++i) {
      const float rx = px[i] - cx, ry = py[i] - cy, rz = pz[i] - cz;
      vx[i] = bx + (ay * rz - az * ry) + wx;
      vy[i] = by + (az * rx - ax * rz) + wy;
      vz[i] = bz + (ax * ry - ay * rx) + wz;
    }
  } else {
    const float fd = st.kineticsSurfaceDeltaFilter * s, keep = 1.0f - fd, dt = in.fixedDeltaTime;
    KIT_LANE_LOOP
    for (int i = 0; i < n; ++i) {
      vx[i] = (px[i] - (lx[i] * keep + px[i] * fd)) / dt + wx;
      vy[i] = (py[i] - (ly[i] * keep + py[i] * fd)) / dt + wy;
      vz[i] = (pz[i] - (lz[i] * keep + pz[i] * fd)) / dt + wz;
    }
  }
  // Without a wash source every surface's wash is zero, which adds nothing.
  if (in.washCount > 0 && (method == TSurfaceMethod::rigidbodyGetPointVelocityWithPropwash ||
                           method == TSurfaceMethod::deltaFilteredWithPropwash)) {
    const float fx = in.aircraftForward.x, fy = in.aircraftForward.y, fz = in.aircraftForward.z;
    KIT_LANE_LOOP
    for (int i = 0; i < n; ++i) {
      const float wash = w[i] * s;
      const float k = wash * share[i];
      const float x = vx[i], y = vy[i], z = vz[i];
      const float washedX = x + fx * k, washedY = y + fy * k, washedZ = z + fz * k;
      vx[i] = wash > 0.0f ? washedX : x;
      vy[i] = wash > 0.0f ? washedY : y;
      vz[i] = wash > 0.0f ? washedZ : z;
    }
  }
  std::fill_n(ground, n, 1.0f);
}

void LiftDragModel::groundEffect(const LiftDragStep& in, const LiftDragSettings& st, const LiftDragState& state) {
  if (!(state.distanceToGround < st.kineticsGroundEffectProbeMaxDistance)) return;
  const TGroundEffectType type = st.kineticsGroundEffect;
  const bool soft = st.kineticsSurfaceMethod == TSurfaceMethod::deltaFilteredWithPropwash;
  if (type != TGroundEffectType::airplane && type != TGroundEffectType::helicopter && !soft) return;
  const float* py = lane(kPosY);
  const float* vx = lane(kVelX);
  const float* vz = lane(kVelZ);
  float* vy = lane(kVelY);
  float* ground = lane(kGround);
  const float c = st.kineticsGroundEffectCoeficient, D = st.kineticsGroundEffectCoeficientDistance;
  const float M = st.kineticsGroundEffectMaxValue;
  for (int i = 0; i < count_; ++i) {
    if (!live_[static_cast<std::size_t>(i)]) continue;
    const float h = py[i] - state.yPositionOfGround;
    switch (type) {
      case TGroundEffectType::airplane:
        vy[i] -= std::sqrt(vx[i] * vx[i] + vz[i] * vz[i]) * M * std::pow(c, h / D);
        break;
      case TGroundEffectType::helicopter:
        vy[i] -= in.kineticsGroundEffectForce * M * std::pow(c, h / D);
        break;
      case TGroundEffectType::airplanesoft:
        // c·D/h grows without bound towards the ground, so it stops at M, which a surface right
        // on the ground (h = 0) reads. Below the probed ground (a wing tip under the level of a
        // slope) the ratio turns negative and gives 1: no air is trapped under that surface.
        if (soft) {
          const float top = std::max(M, 1.0f);
          ground[i] = h > 0.0f ? engine::Mathf::Clamp(c * D / h, 1.0f, top) : h == 0.0f ? top : 1.0f;
        }
        break;
      case TGroundEffectType::airplanesoft2:
      case TGroundEffectType::helicoptersoft:
        if (soft) ground[i] = engine::Mathf::Clamp(M * std::pow(M / c, -h / D), 1.0f, std::max(M, 1.0f));
        break;
      default:
        break;
    }
  }
}

KIT_LANE_PASS void LiftDragModel::localFlow(const LiftDragStep& in) {
  const int n = count_;
  const float* __restrict vx = lane(kVelX);
  const float* __restrict vy = lane(kVelY);
  const float* __restrict vz = lane(kVelZ);
  const float* __restrict rx = lane(kRightX);
  const float* __restrict ry = lane(kRightY);
  const float* __restrict rz = lane(kRightZ);
  const float* __restrict ux = lane(kUpX);
  const float* __restrict uy = lane(kUpY);
  const float* __restrict uz = lane(kUpZ);
  const float* __restrict fx = lane(kFwdX);
  const float* __restrict fy = lane(kFwdY);
  const float* __restrict fz = lane(kFwdZ);
  float* __restrict n0 = lane(kFlow0);
  float* __restrict n1 = lane(kFlow1);
  float* __restrict n2 = lane(kFlow2);
  float* __restrict m0 = lane(kMag0);
  float* __restrict m1 = lane(kMag1);
  float* __restrict m2 = lane(kMag2);
  for (int l = kLam0; l <= kLam2; ++l) std::fill_n(lane(l), n, 1.0f);
  for (int l = kTurb0; l <= kTurb2; ++l) std::fill_n(lane(l), n, 0.0f);
  if (in.dropPointVelocity) {
    // A drop step sees no flow at all.
    for (int l : {kFlow0, kFlow1, kFlow2, kMag0, kMag1, kMag2}) std::fill_n(lane(l), n, 0.0f);
    return;
  }
  const float s = in.globalSimulationScale;
  constexpr float kMax = std::numeric_limits<float>::max();
  KIT_LANE_LOOP
  for (int i = 0; i < n; ++i) {
    // A flow that is not finite counts as none.
    const float ox = vx[i], oy = vy[i], oz = vz[i];
    const bool finite = std::fabs(ox) <= kMax && std::fabs(oy) <= kMax && std::fabs(oz) <= kMax;
    const float x = (finite ? ox : 0.0f) / s, y = (finite ? oy : 0.0f) / s, z = (finite ? oz : 0.0f) / s;
    const float a = x * rx[i] + y * ry[i] + z * rz[i];
    const float b = x * ux[i] + y * uy[i] + z * uz[i];
    const float c = x * fx[i] + y * fy[i] + z * fz[i];
    n0[i] = a;
    n1[i] = b;
    n2[i] = c;
    m0[i] = std::fabs(a);
    m1[i] = std::fabs(b);
    m2[i] = std::fabs(c);
  }
}

void LiftDragModel::exponents() {
  if (otherExponents_ == 0) return;
  for (int i = 0; i < count_; ++i) {
    const AeroSurface& a = surfaces_[static_cast<std::size_t>(i)];
    if (a.quadratic || !live_[static_cast<std::size_t>(i)]) continue;
    for (int ax = 0; ax < 3; ++ax) {
      float& m = lane(kMag0 + ax)[i];
      m = std::pow(m, a.exponent - 1.0f);  // |n|^(e-1)
    }
  }
}

void LiftDragModel::laminarAnalysis(const LiftDragSettings& st) {
  std::fill_n(analysis_.data(), count_, std::uint8_t{0});
  if (!st.globalAnalysisLaminarEnabled || laminarRecords_ == 0) return;
  const FlowLimits L = limits_;
  const LaneView at = view();
  const float exponent = st.globalAnalysisLaminarStallExponent, multiplier = st.globalAnalysisLaminarStallMultiplier;
  for (int i = 0; i < count_; ++i) {
    const AeroSurface& a = surfaces_[static_cast<std::size_t>(i)];
    if (!a.laminar || !live_[static_cast<std::size_t>(i)]) continue;
    const float u[3] = {at(kFlow0, i), at(kFlow1, i), at(kFlow2, i)};
    std::uint8_t flags = 0;
    for (int ax = 0; ax < 3; ++ax) {
      const float n = u[ax];
      const bool posLaminar = a.laminar & (1u << (ax * 2)), negLaminar = a.laminar & (1u << (ax * 2 + 1));
      // With no normal flow no face of the axis acts, but its factor still reads as fully
      // turbulent (the flow is along the face) when either face asks for the analysis.
      const bool factorWanted = (n > 0.0f && posLaminar) || (n < 0.0f && negLaminar) ||
                                (n == 0.0f && (posLaminar || negLaminar));
      if (!factorWanted) continue;
      if (n != 0.0f) flags |= static_cast<std::uint8_t>(1u << ax);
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
      at(kTurb0 + ax, i) = b;
      const float bp = (b == 0.0f || b == 1.0f) ? b : std::pow(b, exponent);
      at(kLam0 + ax, i) = engine::Mathf::Clamp01(1.0f - bp * multiplier);
      if (pastStall && std::fabs(n) > 5.0f) flags |= static_cast<std::uint8_t>(1u << (3 + ax));
    }
    analysis_[static_cast<std::size_t>(i)] = flags;
  }
}

KIT_LANE_PASS void LiftDragModel::forces(const LiftDragStep& in, const LiftDragSettings& st, const LiftDragState& state) {
  const int n = count_;
  const float* __restrict rx = lane(kRightX);
  const float* __restrict ry = lane(kRightY);
  const float* __restrict rz = lane(kRightZ);
  const float* __restrict ux = lane(kUpX);
  const float* __restrict uy = lane(kUpY);
  const float* __restrict uz = lane(kUpZ);
  const float* __restrict fx = lane(kFwdX);
  const float* __restrict fy = lane(kFwdY);
  const float* __restrict fz = lane(kFwdZ);
  const float* __restrict n0 = lane(kFlow0);
  const float* __restrict n1 = lane(kFlow1);
  const float* __restrict n2 = lane(kFlow2);
  const float* __restrict m0 = lane(kMag0);
  const float* __restrict m1 = lane(kMag1);
  const float* __restrict m2 = lane(kMag2);
  const float* __restrict k0 = lane(kLam0);
  const float* __restrict k1 = lane(kLam1);
  const float* __restrict k2 = lane(kLam2);
  const float* __restrict d0 = lane(kDragCA0);
  const float* __restrict d1 = lane(kDragCA1);
  const float* __restrict d2 = lane(kDragCA2);
  const float* __restrict d3 = lane(kDragCA3);
  const float* __restrict d4 = lane(kDragCA4);
  const float* __restrict d5 = lane(kDragCA5);
  const float* __restrict c0 = lane(kLiftCA0);
  const float* __restrict c1 = lane(kLiftCA1);
  const float* __restrict c2 = lane(kLiftCA2);
  const float* __restrict c3 = lane(kLiftCA3);
  const float* __restrict c4 = lane(kLiftCA4);
  const float* __restrict c5 = lane(kLiftCA5);
  const float* __restrict ground = lane(kGround);
  float* __restrict dx = lane(kDragX);
  float* __restrict dy = lane(kDragY);
  float* __restrict dz = lane(kDragZ);
  float* __restrict lx = lane(kLiftX);
  float* __restrict ly = lane(kLiftY);
  float* __restrict lz = lane(kLiftZ);
  float* __restrict dm = lane(kDragMag);
  float* __restrict lm = lane(kLiftMag);
  const float kdrag = state.kdrag, klift = state.klift;
  const float s = in.globalSimulationScale;
  // Without the limits nothing is longer than an infinite limit.
  const bool limited = in.simulationForcesActive && in.globalApplyForceVectors && st.kineticsFiltersEnabled;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float dragLimit = limited ? in.bodyMass * st.kineticsDragForceByMassUnitLimit / s : kInf;
  const float liftLimit = limited ? in.bodyMass * st.kineticsLiftForceByMassUnitLimit / s : kInf;
  // One axis: only the faces and terms of the flow's sign act, and their sums were settled
  // when the surface was gathered. The drag along the axis, and the lift added to `lift`.
  auto axis = [kdrag](float u, float m, float k, float dPos, float dNeg, float lPos, float lNeg, float kl,
                      float& lift) {
    const bool acts = std::fabs(u) > 0.0f;  // neither zero nor NaN
    const bool positive = u > 0.0f;
    const float cd = positive ? dPos : dNeg, cl = positive ? lPos : lNeg;
    const float drag = -u * m * cd * kdrag * k;
    const float lifted = lift + std::fabs(u) * m * cl * kl * k;
    lift = acts ? lifted : lift;
    return acts ? drag : 0.0f;
  };
  KIT_LANE_LOOP
  for (int i = 0; i < n; ++i) {
    float liftNow = 0.0f;
    const float kl = klift * ground[i];
    const float a0 = axis(n0[i], m0[i], k0[i], d0[i], d1[i], c0[i], c1[i], kl, liftNow);
    const float a1 = axis(n1[i], m1[i], k1[i], d2[i], d3[i], c2[i], c3[i], kl, liftNow);
    const float a2 = axis(n2[i], m2[i], k2[i], d4[i], d5[i], c4[i], c5[i], kl, liftNow);
    float x = rx[i] * a0 + ux[i] * a1 + fx[i] * a2;
    float y = ry[i] * a0 + uy[i] * a1 + fy[i] * a2;
    float z = rz[i] * a0 + uz[i] * a1 + fz[i] * a2;
    float ax = ux[i] * liftNow, ay = uy[i] * liftNow, az = uz[i] * liftNow;
    const float dsq = x * x + y * y + z * z, lsq = ax * ax + ay * ay + az * az;
    const float d = std::sqrt(dsq), l = std::sqrt(lsq);
    dm[i] = d;
    lm[i] = l;
    // Vector3::ClampMagnitude's arithmetic, behind the length test the stage always made.
    // Both tests in one go (no branch between them, which would keep the loop scalar).
    const bool clampDrag = (static_cast<int>(d > dragLimit) & static_cast<int>(dsq > dragLimit * dragLimit)) != 0;
    const bool clampLift = (static_cast<int>(l > liftLimit) & static_cast<int>(lsq > liftLimit * liftLimit)) != 0;
    const float cx = x / d * dragLimit, cy = y / d * dragLimit, cz = z / d * dragLimit;
    const float bx = ax / l * liftLimit, by = ay / l * liftLimit, bz = az / l * liftLimit;
    x = clampDrag ? cx : x;
    y = clampDrag ? cy : y;
    z = clampDrag ? cz : z;
    ax = clampLift ? bx : ax;
    ay = clampLift ? by : ay;
    az = clampLift ? bz : az;
    // Forces that are not finite are dropped where they are stored.
    dx[i] = x;
    dy[i] = y;
    dz[i] = z;
    lx[i] = ax;
    ly[i] = ay;
    lz[i] = az;
  }
}

KIT_LANE_PASS void LiftDragModel::filters(const LiftDragStep& in, const LiftDragSettings& st) {
  const int n = count_;
  const float* __restrict px = lane(kPosX);
  const float* __restrict py = lane(kPosY);
  const float* __restrict pz = lane(kPosZ);
  const float* __restrict n0 = lane(kFlow0);
  const float* __restrict n1 = lane(kFlow1);
  const float* __restrict n2 = lane(kFlow2);
  const float* __restrict t0 = lane(kTermsArea0);
  const float* __restrict t1 = lane(kTermsArea1);
  const float* __restrict t2 = lane(kTermsArea2);
  const float* __restrict t3 = lane(kTermsArea3);
  const float* __restrict t4 = lane(kTermsArea4);
  const float* __restrict t5 = lane(kTermsArea5);
  float* __restrict c0 = lane(kCounted0);
  float* __restrict c1 = lane(kCounted1);
  float* __restrict c2 = lane(kCounted2);
  float* __restrict dx = lane(kDragX);
  float* __restrict dy = lane(kDragY);
  float* __restrict dz = lane(kDragZ);
  float* __restrict lx = lane(kLiftX);
  float* __restrict ly = lane(kLiftY);
  float* __restrict lz = lane(kLiftZ);
  float* __restrict sdx = lane(kKeptDragX);
  float* __restrict sdy = lane(kKeptDragY);
  float* __restrict sdz = lane(kKeptDragZ);
  float* __restrict slx = lane(kKeptLiftX);
  float* __restrict sly = lane(kKeptLiftY);
  float* __restrict slz = lane(kKeptLiftZ);
  float* __restrict fx = lane(kForceX);
  float* __restrict fy = lane(kForceY);
  float* __restrict fz = lane(kForceZ);
  float* __restrict tx = lane(kTorqueX);
  float* __restrict ty = lane(kTorqueY);
  float* __restrict tz = lane(kTorqueZ);
  const float s = in.globalSimulationScale;
  const float df = st.kineticsDragFilter * s, lf = st.kineticsLiftFilter * s;
  const float dk = 1.0f - df, lk = 1.0f - lf;
  const float cx = in.worldCenterOfMass.x, cy = in.worldCenterOfMass.y, cz = in.worldCenterOfMass.z;
  constexpr float kMax = std::numeric_limits<float>::max();
  // An axis counts its area when the flow along it is neither zero nor NaN, by the flow's sign.
  auto counted = [](float u, float pos, float neg) {
    const float c = u > 0.0f ? pos : neg;
    return std::fabs(u) > 0.0f ? c : 0.0f;
  };
  // Both sides of each test in one go (no branch between them, which would keep the loop scalar).
  auto finite = [](float x, float y, float z) {
    return (static_cast<int>(std::fabs(x) <= kMax) & static_cast<int>(std::fabs(y) <= kMax) &
            static_cast<int>(std::fabs(z) <= kMax)) != 0;
  };
  KIT_LANE_LOOP
  for (int i = 0; i < n; ++i) {
    c0[i] = counted(n0[i], t0[i], t1[i]);
    c1[i] = counted(n1[i], t2[i], t3[i]);
    c2[i] = counted(n2[i], t4[i], t5[i]);
    // Forces that are not finite are dropped.
    const float ax = dx[i], ay = dy[i], az = dz[i], bx = lx[i], by = ly[i], bz = lz[i];
    const bool dragFinite = finite(ax, ay, az), liftFinite = finite(bx, by, bz);
    const float gx = dragFinite ? ax : 0.0f, gy = dragFinite ? ay : 0.0f, gz = dragFinite ? az : 0.0f;
    const float hx = liftFinite ? bx : 0.0f, hy = liftFinite ? by : 0.0f, hz = liftFinite ? bz : 0.0f;
    dx[i] = gx, dy[i] = gy, dz[i] = gz;
    lx[i] = hx, ly[i] = hy, lz[i] = hz;
    const float kdx = sdx[i] * dk + gx * df, kdy = sdy[i] * dk + gy * df, kdz = sdz[i] * dk + gz * df;
    const float klx = slx[i] * lk + hx * lf, kly = sly[i] * lk + hy * lf, klz = slz[i] * lk + hz * lf;
    sdx[i] = kdx, sdy[i] = kdy, sdz[i] = kdz;
    slx[i] = klx, sly[i] = kly, slz[i] = klz;
    const float ox = (kdx + klx) * s, oy = (kdy + kly) * s, oz = (kdz + klz) * s;
    fx[i] = ox, fy[i] = oy, fz[i] = oz;
    const float rx = px[i] - cx, ry = py[i] - cy, rz = pz[i] - cz;
    tx[i] = ry * oz - rz * oy;
    ty[i] = rz * ox - rx * oz;
    tz[i] = rx * oy - ry * ox;
  }
}

void LiftDragModel::store(const LiftDragStep& in, const LiftDragSettings& st, LiftDragState& state) {
  // The sums stay in locals while the loop writes through the surfaces' pointers, which could
  // otherwise alias them and force a reload after every store. Adding a zero share leaves a sum
  // as it was, so the counted areas need no test here.
  const LaneView at = view();
  const float* __restrict dm = lane(kDragMag);
  const float* __restrict lm = lane(kLiftMag);
  const float* __restrict c0 = lane(kCounted0);
  const float* __restrict c1 = lane(kCounted1);
  const float* __restrict c2 = lane(kCounted2);
  const float* __restrict px = lane(kPosX);
  const float* __restrict py = lane(kPosY);
  const float* __restrict pz = lane(kPosZ);
  const float* __restrict sdx = lane(kKeptDragX);
  const float* __restrict sdy = lane(kKeptDragY);
  const float* __restrict sdz = lane(kKeptDragZ);
  const float* __restrict slx = lane(kKeptLiftX);
  const float* __restrict sly = lane(kKeptLiftY);
  const float* __restrict slz = lane(kKeptLiftZ);
  const float* __restrict fx = lane(kForceX);
  const float* __restrict fy = lane(kForceY);
  const float* __restrict fz = lane(kForceZ);
  const float* __restrict tx = lane(kTorqueX);
  const float* __restrict ty = lane(kTorqueY);
  const float* __restrict tz = lane(kTorqueZ);
  const std::uint8_t* __restrict live = live_.data();
  GSurfaceFields* const* __restrict fields = fields_.data();
  const float s = in.globalSimulationScale;
  const bool applied = in.simulationForcesActive && in.globalApplyForceVectors && !in.forcesHeldOff;
  float maxNow = state.max_magnitude_now;
  float total = 0.0f, stalled = 0.0f, analysed = 0.0f, laminar = 0.0f;
  Vector3 totalLift{}, totalDrag{}, force{}, torque{};
  const bool analysis = st.globalAnalysisLaminarEnabled && laminarRecords_ > 0;
  int last = -1;
  for (int i = 0; i < count_; ++i) {
    if (!live[i]) continue;
    last = i;
    maxNow = std::max({maxNow, dm[i], lm[i]});
    total += c0[i];
    total += c1[i];
    total += c2[i];
    if (analysis)
      if (const std::uint8_t flags = analysis_[static_cast<std::size_t>(i)]; flags != 0)
        for (int ax = 0; ax < 3; ++ax) {
          const float counted = at(kCounted0 + ax, i);
          if (flags & (1u << (3 + ax))) stalled += counted;
          if (flags & (1u << ax)) {
            analysed += counted;
            laminar += counted * at(kLam0 + ax, i);
          }
        }

    const Vector3 storedDrag{sdx[i], sdy[i], sdz[i]};
    const Vector3 storedLift{slx[i], sly[i], slz[i]};
    GSurfaceFields& f = *fields[i];
    f.lastPosition = {px[i], py[i], pz[i]};
    f.drag = storedDrag;
    f.lift = storedLift;
    totalLift += storedLift * s;
    totalDrag += storedDrag * s;
    if (!applied) continue;
    force += Vector3{fx[i], fy[i], fz[i]};
    torque += Vector3{tx[i], ty[i], tz[i]};
  }
  state.max_magnitude_now = maxNow;
  state.total_surfaces = total;
  state.stalled_surfaces = stalled;
  state.analysis_surfaces = analysed;
  state.laminar_surfaces = laminar;
  state.totalLift = totalLift;
  state.totalDrag = totalDrag;
  state.appliedForce = force;
  state.appliedTorque = torque;
  if (last < 0) return;
  // The last surface's working values, for diagnostics.
  const int i = last;
  state.kineticsPropwash_internal = at(kWash, i) * s;
  state.tmp_x = at(kFlow0, i);
  state.tmp_y = at(kFlow1, i);
  state.tmp_z = at(kFlow2, i);
  state.ProcessLiftnDragOfElement_klift = at(kGround, i);
  state.ProcessLiftnDragOfElement_turbulencex = at(kTurb0, i);
  state.ProcessLiftnDragOfElement_turbulencey = at(kTurb1, i);
  state.ProcessLiftnDragOfElement_turbulencez = at(kTurb2, i);
  state.ProcessLiftnDragOfElement_kturbulencex = at(kLam0, i);
  state.ProcessLiftnDragOfElement_kturbulencey = at(kLam1, i);
  state.ProcessLiftnDragOfElement_kturbulencez = at(kLam2, i);
}

void LiftDragModel::lines(const LiftDragStep& in, const LiftDragState& state) {
  const LaneView at = view();
  const float s = in.globalSimulationScale;
  // The scale of the step's start: the stage updates max_magnitude only after this.
  const float lineScale = 3.0f / state.max_magnitude;
  for (int i = 0; i < count_; ++i) {
    if (!live_[static_cast<std::size_t>(i)]) continue;
    const AeroSurface& a = surfaces_[static_cast<std::size_t>(i)];
    const Vector3 pos{at(kPosX, i), at(kPosY, i), at(kPosZ, i)};
    const Vector3 drag{at(kDragX, i), at(kDragY, i), at(kDragZ, i)};
    const Vector3 lift{at(kLiftX, i), at(kLiftY, i), at(kLiftZ, i)};
    // Nothing draws a line that is switched off, so it is left as it was.
    if (in.globalRenderForceVectors && a.line)
      if (engine::LineRenderer* line = a.line->get(); line && line->isActiveAndEnabled()) {
        if (a.thinAxis >= 0) {
          const engine::Color c = at(kLam0 + a.thinAxis, i) < 0.9f ? kColorStall
                                  : a.thinAxis == 0                ? kColorRed
                                  : a.thinAxis == 1                ? kColorGreen
                                                                   : kColorBlue;
          line->setColors(c, c);
        }
        if (in.lineMaterial && !(line->material == *in.lineMaterial)) line->material = *in.lineMaterial;
        if (line->positionCount() != 2) line->setPositionCount(2);
        line->setWidth(0.1f * s, 0.0f);
        line->setPosition(0, pos);
        line->setPosition(1, pos + (drag + lift) * lineScale);
      }
    if (a.debug && in.globalDebugMore) debugLine(a, i, drag, lift);
  }
}

void LiftDragModel::debugLine(const AeroSurface& a, int i, const Vector3& drag, const Vector3& lift) {
  const float u[3] = {lane(kFlow0)[i], lane(kFlow1)[i], lane(kFlow2)[i]};
  const float k[3] = {lane(kLam0)[i], lane(kLam1)[i], lane(kLam2)[i]};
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

void LiftDragModel::filterAngularVelocity(const Vector3& angularVelocity, const LiftDragSettings& settings,
                                          LiftDragState& state) {
  const Vector3 target = Vector3::ClampMagnitude(angularVelocity, settings.kineticsAngularVelocityLimit);
  const float f = settings.kineticsAngularVelocityFilter;
  const Vector3 next = state.kineticsAngularVelocity_lastValue * (1.0f - f) + target * f;
  state.kineticsAngularVelocity_lastValue = next.isFinite() ? next : Vector3::zero();
}

}  // namespace kit
