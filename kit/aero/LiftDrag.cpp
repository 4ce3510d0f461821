/*
 * Computes the lift and drag of an aircraft's surfaces block by block and adds them up to one
 * force and one torque. add() registers a surface and settles what its settings alone decide into
 * constant lanes; each step() first refreshes the records whose settings changed, then works out
 * the values shared by the step and runs stepBlock over the blocks. There the passes hand their
 * results on through one scratch block, from poses and velocities to forces, filters and sums. The
 * filtered forces and positions go back into the surface's own fields, where the next step picks
 * them up.
 */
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
#include "kit/core/StepPrefetch.h"

namespace kit {

using engine::Quaternion;
using engine::Vector3;

namespace {

#if defined(__GNUC__) || defined(__clang__)
// Left undefined for other compilers, which #if reads as 0, so store() then takes its plain loop
// over kSumLanes. Both routes have to add the same twelve values in the same order.
#define KIT_ROW_SUMS 1
/// Eight floats as one vector (an AVX register where there is one, else two SSE ones), read
/// straight from a block's lane: lanes are 32-byte aligned, and the type may alias floats.
typedef float Row8 __attribute__((vector_size(32), may_alias));

/// r[q][j] becomes r[j][q].
inline void transpose8(Row8 r[8]) {
  // Indices 0 to 7 pick from the first operand, 8 to 15 from the second. The first round pairs
  // neighbouring rows, the second makes groups of four and the third joins the halves. Followed
  // through, the value at r[2][5] goes to t2[6], then to u1[6] and ends at r[5][2]. The rows are
  // all read into the t values before the first r is overwritten, which is what lets the transpose
  // work in place.
  const Row8 t0 = __builtin_shufflevector(r[0], r[1], 0, 8, 1, 9, 4, 12, 5, 13);
  const Row8 t1 = __builtin_shufflevector(r[0], r[1], 2, 10, 3, 11, 6, 14, 7, 15);
  const Row8 t2 = __builtin_shufflevector(r[2], r[3], 0, 8, 1, 9, 4, 12, 5, 13);
  const Row8 t3 = __builtin_shufflevector(r[2], r[3], 2, 10, 3, 11, 6, 14, 7, 15);
  const Row8 t4 = __builtin_shufflevector(r[4], r[5], 0, 8, 1, 9, 4, 12, 5, 13);
  const Row8 t5 = __builtin_shufflevector(r[4], r[5], 2, 10, 3, 11, 6, 14, 7, 15);
  const Row8 t6 = __builtin_shufflevector(r[6], r[7], 0, 8, 1, 9, 4, 12, 5, 13);
  const Row8 t7 = __builtin_shufflevector(r[6], r[7], 2, 10, 3, 11, 6, 14, 7, 15);
  const Row8 u0 = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
  const Row8 u1 = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
  const Row8 u2 = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
  const Row8 u3 = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
  const Row8 u4 = __builtin_shufflevector(t4, t6, 0, 1, 8, 9, 4, 5, 12, 13);
  const Row8 u5 = __builtin_shufflevector(t4, t6, 2, 3, 10, 11, 6, 7, 14, 15);
  const Row8 u6 = __builtin_shufflevector(t5, t7, 0, 1, 8, 9, 4, 5, 12, 13);
  const Row8 u7 = __builtin_shufflevector(t5, t7, 2, 3, 10, 11, 6, 7, 14, 15);
  r[0] = __builtin_shufflevector(u0, u4, 0, 1, 2, 3, 8, 9, 10, 11);
  r[4] = __builtin_shufflevector(u0, u4, 4, 5, 6, 7, 12, 13, 14, 15);
  r[1] = __builtin_shufflevector(u1, u5, 0, 1, 2, 3, 8, 9, 10, 11);
  r[5] = __builtin_shufflevector(u1, u5, 4, 5, 6, 7, 12, 13, 14, 15);
  r[2] = __builtin_shufflevector(u2, u6, 0, 1, 2, 3, 8, 9, 10, 11);
  r[6] = __builtin_shufflevector(u2, u6, 4, 5, 6, 7, 12, 13, 14, 15);
  r[3] = __builtin_shufflevector(u3, u7, 0, 1, 2, 3, 8, 9, 10, 11);
  r[7] = __builtin_shufflevector(u3, u7, 4, 5, 6, 7, 12, 13, 14, 15);
}
#endif

// The twelve lift terms: the face that must be on, the flow axis (which also picks the area
// and the laminar factor) and the flow sign that makes the term act.
struct LiftRow {
  // `face` belongs to the axis the lift term is named for, while `axis` is the one the flow runs
  // along: {kXPos, 1, true} acts when the X-positive face is on and the flow along Y is positive.
  // Whatever its face, a term ends up pushing along the surface's up axis, since forces() adds
  // them all into one lift value.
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
  // The product a · o turns by o first and by a second, so a parent's rotation has to be the left
  // operand.
  return {a.w * o.x + a.x * o.w + a.y * o.z - a.z * o.y, a.w * o.y + a.y * o.w + a.z * o.x - a.x * o.z,
          a.w * o.z + a.z * o.w + a.x * o.y - a.y * o.x, a.w * o.w - a.x * o.x - a.y * o.y - a.z * o.z};
}
inline Vector3 rotate(const Quaternion& q, const Vector3& v) {
  // Works out v + 2w(u × v) + 2u × (u × v), which is a pure rotation only for a quaternion of
  // length 1; nothing here normalises it.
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
  // Climbs from the node to its root; at each parent the position so far is scaled, then turned,
  // then shifted. A child at (1, 0, 0) under an unrotated parent of scale 2 at (5, 0, 0) comes out
  // at (7, 0, 0). Blocks::poses repeats this arithmetic for records right under the shared root,
  // so a change here has to be made there as well, or surfaces on hinges and fixed ones would
  // follow different rules.
  position = t.localPosition();
  rotation = t.localRotation();
  for (const engine::Transform* p = t.parent(); p; p = p->parent()) {
    position = rotate(p->localRotation(), Vector3::Scale(p->localScale(), position)) + p->localPosition();
    rotation = mul(p->localRotation(), rotation);
  }
}

void LiftDragModel::addStepLines(StepPrefetch& p) const {
  auto array = [&p](const auto& v, std::size_t n) { p.add(v.data(), n * sizeof(v[0])); };
  const std::size_t records = static_cast<std::size_t>(count_);
  // Rounds up to whole blocks: with blocks of 8, nine records make (9 + 7) / 8 = 2. The constants
  // and locals are counted in whole blocks because the vector passes read the last block to its
  // end, even when only part of it holds records; the other arrays are counted by record or by
  // block.
  const std::size_t blocks = (records + kBlock - 1) / kBlock;
  p.add(this, sizeof *this);
  array(constants_, blocks * kBlock * kConstantCount);
  array(locals_, blocks * kBlock * kLocalCount);
  array(localVersions_, records);
  array(live_, records);
  array(direct_, records);
  array(walkers_, blocks);
  array(fields_, records);
  array(transforms_, records);
  array(watched_, records * kWatchWords);
  for (std::size_t i = 0; i < records; ++i) {
    // The length runs from the start of the fields to the end of the window that watchedChanged()
    // compares.
    p.add(fields_[i], static_cast<std::size_t>(watchedBytes(*fields_[i]) - reinterpret_cast<const unsigned char*>(fields_[i])) +
                          kWatchWords * 8);
    for (const engine::Transform* t = transforms_[i]; t; t = t->parent()) {
      const auto* b = reinterpret_cast<const unsigned char*>(t);
      p.add(b - sizeof(void*), sizeof(void*) + 128);
    }
  }
}

void LiftDragModel::gather(const GSurfaceFields& s, SurfaceInputs& f) {
  std::memset(&f, 0, sizeof f);
  auto shape = [](auto v) { return static_cast<TSurfaceShapeType>(static_cast<std::int32_t>(v)); };
  auto behaviour = [](auto v) { return static_cast<TSurfaceBehaviourType>(static_cast<std::int32_t>(v)); };
  // The face arrays run X+, X−, Y+, Y−, Z+, Z−, so that face >> 1 is the axis and face & 1 the
  // sign, with 1 for negative. The lift array goes by lift axis, then flow axis, then flow sign,
  // and kFieldSources in resolve() follows the same order. Reordering one list without the others
  // compiles and quietly mixes up the coefficients.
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
  // The block arrays keep their size, so a model that is filled again needs no new memory until it
  // outgrows them. Their live flags therefore have to be zeroed here, and the two marks of ~0
  // below make the next step read the owners and the tree afresh.
  std::fill(live_.begin(), live_.end(), std::uint8_t{0});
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
  // Comes before anything is stored, because the live flag, the local version and the constants
  // are written by index and not appended.
  reserveRecords(count_);
  AeroSurface& a = surfaces_.emplace_back();
  // The record keeps pointers into `s` and the node instead of copies, so both have to stay at
  // their address as long as the owner lives. The token is how refresh() learns that the owner is
  // gone and its fields must be left alone.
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
    // The first test above catches watched fields that reach past the copy, the second a copy that
    // would read past the end of the struct. The count and the three lists go back together
    // because one record number indexes them all; watched_ and inputs_ have not grown yet at this
    // point.
    --count_;
    surfaces_.pop_back();
    fields_.pop_back();
    transforms_.pop_back();
    return false;
  }
  watched_.resize(static_cast<std::size_t>(count_) * kWatchWords, 0);
  std::memcpy(watched_.data() + static_cast<std::size_t>(i) * kWatchWords, from, kWatchWords * 8);
  live_[static_cast<std::size_t>(i)] = 1;
  localVersions_[static_cast<std::size_t>(i)] = ~0ull;  // gathered at the first step
  // Makes the next refresh() read the alive tokens even if the death count has not moved since the
  // last one, so an owner that dies between this call and the step is noticed.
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

// Brings the records up to date before the step uses them. Gathering and resolving happen only
// where something changed, so an ordinary step costs one comparison per live record and leaves at
// the early return. A record whose settings change takes effect in this same step, as its
// constants are loaded again here.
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
    // watchedChanged() stands first because it also renews the stored copy. Behind a true `all` it
    // would be skipped, and the outdated copy would make the next step resolve the same record a
    // second time.
    if (!watchedChanged(i) && !all) continue;
    gather(*fields_[k], inputs_[k]);
    resolve(surfaces_[k], inputs_[k], settings);
    loadConstants(i);
    changed = true;
  }
  if (!changed) return;
  // Counted again over the whole list, dead records included. That does no harm: the two counts
  // only decide whether the exponent and laminar work runs at all, and that work tests live_ for
  // itself.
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
  // XOR leaves bits set where a word differs and OR collects them, so diff stays 0 only if every
  // word matches. Comparing bits rather than floats means that a setting which is NaN does not
  // look changed at every step, while a switch from 0 to −0 does count as a change.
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

// Settles everything that does not depend on the flow. For each axis and each sign of flow it adds
// up coefficient times area over the faces and lift terms that would act, so forces() needs only
// one drag and one lift factor per axis and no test of faces. The sums are cleared first because
// the same record is resolved again whenever a setting changes.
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
    // The aircraft's default answers for a face set to parent_behaviour, while a face on
    // default_behaviour stays as it is and is not analysed. With laminar_analysis as the
    // aircraft's default, surfaces left at their initial parent_behaviour therefore get all six
    // bits of `laminar`.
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
  // Field 7, the Y lift for negative Z flow, asks the vertical table with the shape of the
  // Z-negative face and falls back to 0.1. The swap below hands it to row 6, which acts when the
  // flow along Z is positive. The signs differ because the flow in this model is the surface's
  // velocity through the air, the reverse of the stream that the field names describe.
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
    // Only a strictly smallest side counts as thin. A box of 10 × 0.2 × 2 gives axis 1, so
    // `positive` sets bit 2 and `negative` bit 3. A box of 1 × 1 × 5 has a tie and stays at −1,
    // which leaves just the faces that were switched on one by one.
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
    // The drag of a face uses the area of its own axis: a Y-positive face with coefficient 1.2 and
    // area 20 adds 24 to dragCA[1][0].
    a.dragCA[ax][sign] += a.dragCoefficient[face] * a.area[ax];
    a.terms[ax][sign] += 1.0f;
  }
  // A lift term takes the area of the axis the flow runs along, not of the face that enables it.
  // `terms` counts every acting term, not every face: with all six faces on, each axis and sign
  // collects one drag term and two lift terms, so it reads 3, and the axis later counts three
  // times its area in total_surfaces.
  for (int r = 0; r < 12; ++r) {
    const LiftRow& row = kLiftRows[r];
    if (!(on & (1u << row.face))) continue;
    const int sign = row.positive ? 0 : 1;
    a.liftCA[row.axis][sign] += a.liftCoefficient[r] * a.area[row.axis];
    a.terms[row.axis][sign] += 1.0f;
  }
}


void LiftDragModel::reserveRecords(int records) {
  // Grows by doubling: with blocks of 8 and two blocks in place, record 17 asks for 3 and gets
  // max(3, 4) = 4. Each block's lanes lie together and blocks follow one another, so resizing
  // leaves the records already loaded in their places. The new slots are filled with zeros, which
  // gives the vector passes defined values in the unused part of a block.
  const int blocks = (records + kBlock - 1) / kBlock;
  if (blocks <= blocks_) return;
  blocks_ = std::max(blocks, blocks_ * 2);
  const std::size_t slots = static_cast<std::size_t>(blocks_) * kBlock;
  constants_.resize(slots * kConstantCount, 0.0f);
  locals_.resize(slots * kLocalCount, 0.0f);
  localVersions_.resize(slots, 0);
  live_.resize(slots, 0);
  direct_.resize(slots, 0);
  walkers_.resize(static_cast<std::size_t>(blocks_), 1);
}

void LiftDragModel::loadConstants(int i) {
  const AeroSurface& a = surfaces_[static_cast<std::size_t>(i)];
  // Inside a block the lanes follow one another, each holding one value for every record of the
  // block. With blocks of 8, record 10 is slot 2 of block 1, and its value of lane L lies at c[L ·
  // 8 + 2]. The passes read only these lanes and not the sums in AeroSurface, so a resolve()
  // without this call after it has no effect on the forces.
  float* c = constants_.data() + static_cast<std::size_t>(i / kBlock) * kConstantCount * kBlock;
  const int j = i % kBlock;
  for (int ax = 0; ax < 3; ++ax)
    for (int sg = 0; sg < 2; ++sg) {
      c[(kDragCA0 + ax * 2 + sg) * kBlock + j] = a.dragCA[ax][sg];
      c[(kLiftCA0 + ax * 2 + sg) * kBlock + j] = a.liftCA[ax][sg];
      c[(kTermsArea0 + ax * 2 + sg) * kBlock + j] = a.terms[ax][sg] * a.area[ax];
    }
  c[kPropWash * kBlock + j] = a.propWashFactor;
}

/// What the blocks of one step add up, in record order.
struct LiftDragModel::Sums {
  float maxNow = 0.0f;
  float total = 0.0f, stalled = 0.0f, analysed = 0.0f, laminar = 0.0f;
  // The force, torque, lift and drag sums, in the order of kSumLanes.
  alignas(32) float vectors[16] = {};
  bool any = false;  ///< some record was alive
  // The last live record's working values, for diagnostics.
  float wash = 0.0f, ground = 1.0f;
  float flow[3] = {}, turbulence[3] = {}, laminarFactor[3] = {};
};

void LiftDragModel::step(const LiftDragStep& in, const LiftDragSettings& settings, LiftDragState& state) {
  refresh(settings);
  // Adding this to a surface's velocity gives its velocity through the air, which is the flow that
  // the later passes work with.
  state.neg_windspeed = -in.wind - in.vibration;
  // At a summed height of 0 the power is 1 and the density 1.196. At 30000 the exponent is 0.5,
  // giving 1.196 · 0.02345, about 0.028, and at 60000 about 0.00066. A negative height gives a
  // negative exponent and so a density above 1.196.
  state.airdensity = 1.196f * std::pow(0.00055f, (in.height + in.aircraftPosition.y) / 60000.0f);
  state.kdrag = 0.5f * state.airdensity * settings.globalDragMultiplier;
  state.klift = 0.5f * state.airdensity * settings.globalLiftMultiplier;
  if (in.groundHit) {
    state.distanceToGround = in.groundDistance;
    state.yPositionOfGround = in.groundY;
  } else {
    // Without a hit the distance is put so far out that the range test in groundEffect() fails for
    // any ordinary probe range. yPositionOfGround keeps its last value, which that test then keeps
    // out of use.
    state.distanceToGround = 1000000000.0f;
  }
  FlowLimits& L = limits_;
  if (L.laminarDeg != settings.globalDefaultLaminarLimitAngle ||
      L.turbulentDeg != settings.globalDefaultTurbulentLimitAngle ||
      L.stallDeg != settings.globalDefaultStallLimitAngle) {
    L.laminarDeg = settings.globalDefaultLaminarLimitAngle;
    L.turbulentDeg = settings.globalDefaultTurbulentLimitAngle;
    L.stallDeg = settings.globalDefaultStallLimitAngle;
    // The angles are converted only when one of the three settings in degrees has changed, as
    // tangents are costly and the limits rarely move. `tangents` is set only if all three lie from
    // 0 up to, but not including, 90°: there the tangent is finite and grows with the angle, so
    // comparing tangents orders two angles correctly. Outside that range laminarAnalysis()
    // compares the angles themselves.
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
    // Has to come after refresh(), as it skips records by live_, and before the blocks, whose pose
    // pass reads top_, direct_ and walkers_.
    findTop();
    Sums sums;
    // Starts from what the state already holds, so max_magnitude_now can only rise during this
    // call.
    sums.maxNow = state.max_magnitude_now;
    for (int b = 0; b * kBlock < count_; ++b) stepBlock(b, in, settings, state, sums);
    state.max_magnitude_now = sums.maxNow;
    state.total_surfaces = sums.total;
    state.stalled_surfaces = sums.stalled;
    state.analysis_surfaces = sums.analysed;
    state.laminar_surfaces = sums.laminar;
    const float* v = sums.vectors;
    state.appliedForce = {v[0], v[1], v[2]};
    state.appliedTorque = {v[3], v[4], v[5]};
    state.totalLift = {v[6], v[7], v[8]};
    state.totalDrag = {v[9], v[10], v[11]};
    // With no live record the diagnostic values keep what an earlier step left in them.
    if (sums.any) {
      state.kineticsPropwash_internal = sums.wash;
      state.tmp_x = sums.flow[0];
      state.tmp_y = sums.flow[1];
      state.tmp_z = sums.flow[2];
      state.ProcessLiftnDragOfElement_klift = sums.ground;
      state.ProcessLiftnDragOfElement_turbulencex = sums.turbulence[0];
      state.ProcessLiftnDragOfElement_turbulencey = sums.turbulence[1];
      state.ProcessLiftnDragOfElement_turbulencez = sums.turbulence[2];
      state.ProcessLiftnDragOfElement_kturbulencex = sums.laminarFactor[0];
      state.ProcessLiftnDragOfElement_kturbulencey = sums.laminarFactor[1];
      state.ProcessLiftnDragOfElement_kturbulencez = sums.laminarFactor[2];
    }
  } else {
    state.stalled_surfaces = state.laminar_surfaces = state.analysis_surfaces = state.total_surfaces = 0.0f;
    state.appliedForce = state.appliedTorque = state.totalLift = state.totalDrag = Vector3::zero();
  }
  // The share of analysed area that is past the stall angle: 4 stalled out of 16 analysed gives
  // 0.25. With nothing analysed it is 0 instead of a division by zero.
  state.stall = state.analysis_surfaces > 0.0f ? state.stalled_surfaces / state.analysis_surfaces : 0.0f;
  // A slow average of the longest force: 100 followed by a step with 200 gives 99.9 + 0.2 = 100.1.
  // The floor of 0.1 keeps the divisor in lines() away from zero.
  state.max_magnitude = std::max(0.999f * state.max_magnitude + 0.001f * state.max_magnitude_now, 0.1f);
}

void LiftDragModel::findTop() {
  const unsigned long long tree = engine::Node::activityChangeCount();
  if (tree == treeAt_) return;
  treeAt_ = tree;
  top_ = nullptr;
  // The first live record whose parent is a root decides which root is shared. A root's local pose
  // is its world pose, so for the records under it one multiplication replaces the climb. A
  // surface on a hinge has a grandparent and one under another root has a different parent, so
  // both keep direct_ at 0 and walk their own chain.
  for (int i = 0; i < count_; ++i) {
    direct_[static_cast<std::size_t>(i)] = 0;
    if (!live_[static_cast<std::size_t>(i)]) continue;
    const engine::Transform* p = transforms_[static_cast<std::size_t>(i)]->parent();
    if (!p || p->parent()) continue;
    if (!top_) top_ = p;
    direct_[static_cast<std::size_t>(i)] = p == top_;
  }
  // One flag per block lets poses() skip its second loop where every record is direct. A dead
  // record also raises the flag, which costs only the loop, as poses() tests live_ again.
  for (int b = 0; b * kBlock < count_; ++b) {
    std::uint8_t walk = 0;
    for (int i = b * kBlock; i < std::min(count_, (b + 1) * kBlock); ++i) walk |= !direct_[static_cast<std::size_t>(i)];
    walkers_[static_cast<std::size_t>(b)] = walk;
  }
}

// The passes of one block. Each is built into the block step (so for its target), and works on
// the thread's scratch block `w` (lane l of record j at w[l * kBlock + j]) and the block's
// constants `c`. The vector passes run over the whole block: what they compute for a record
// that is gone or past the last is never stored.
#if defined(__GNUC__) || defined(__clang__)
#define KIT_BLOCK_PASS __attribute__((always_inline)) static inline
#else
#define KIT_BLOCK_PASS static inline
#endif

struct LiftDragModel::Blocks {
  static constexpr int B = kBlock;
  // The alignment is what allows store() to read whole lanes as Row8. Lane indices are multiplied
  // by kBlock throughout, and the Row8 route in store() also depends on kBlock being eight.
  struct alignas(32) Work {
    float w[kLaneCount * kBlock];
    std::uint8_t analysis[kBlock];  ///< bit per axis analysed, bit 3 + axis stalled
  };
  static Work& work() {
    // One scratch block per thread, so models stepped on different threads do not overwrite each
    // other. It is not cleared between blocks and still holds the last block's numbers, so every
    // lane has to be written before a later pass reads it. That is why passes fill in neutral
    // values, such as wash 0 or ground factor 1, before they may leave early.
    static thread_local Work scratch;
    return scratch;
  }

  KIT_BLOCK_PASS void poses(LiftDragModel& m, float* __restrict w, int base, int n) {
    const engine::Transform* const* transforms = m.transforms_.data() + base;
    GSurfaceFields* const* fields = m.fields_.data() + base;
    const std::uint8_t* live = m.live_.data() + base;
    float* __restrict local = m.locals_.data() + static_cast<std::size_t>(base) * kLocalCount;
    unsigned long long* versions = m.localVersions_.data() + base;
    for (int j = 0; j < n; ++j) {
      if (!live[j]) continue;
      const GSurfaceFields& f = *fields[j];
      // The stored state of the last step comes in here: the position for the velocity by
      // differences, drag and lift as the memory of the force filters.
      w[kLastX * B + j] = f.lastPosition.x, w[kLastY * B + j] = f.lastPosition.y, w[kLastZ * B + j] = f.lastPosition.z;
      w[kKeptDragX * B + j] = f.drag.x, w[kKeptDragY * B + j] = f.drag.y, w[kKeptDragZ * B + j] = f.drag.z;
      w[kKeptLiftX * B + j] = f.lift.x, w[kKeptLiftY * B + j] = f.lift.y, w[kKeptLiftZ * B + j] = f.lift.z;
      const engine::Transform& t = *transforms[j];
      // Only a transform whose version moved is copied into the local lanes again. add() sets the
      // stored version to ~0, so the first step finds a difference and fills the lanes.
      if (t.version() == versions[j]) continue;
      versions[j] = t.version();
      const Vector3& p = t.localPosition();
      const Quaternion& q = t.localRotation();
      local[kLocalPosX * B + j] = p.x, local[kLocalPosY * B + j] = p.y, local[kLocalPosZ * B + j] = p.z;
      local[kLocalRotX * B + j] = q.x, local[kLocalRotY * B + j] = q.y, local[kLocalRotZ * B + j] = q.z,
      local[kLocalRotW * B + j] = q.w;
    }

    // Records right under the shared root: its pose applied to theirs, all at once. The
    // arithmetic is worldPose's, in the same order.
    if (const engine::Transform* top = m.top_) {
      const Vector3& position = top->localPosition();
      const Vector3& scale = top->localScale();
      const Quaternion& rotation = top->localRotation();
      const float tx = position.x, ty = position.y, tz = position.z;
      const float sx = scale.x, sy = scale.y, sz = scale.z;
      const float ax = rotation.x, ay = rotation.y, az = rotation.z, aw = rotation.w;
      // Runs over every slot, including hinged surfaces and empty ones, because leaving some out
      // would need a branch. For the hinged ones the result is wrong for a moment and is replaced
      // by the loop below, so that loop has to stay behind this one.
      for (int j = 0; j < B; ++j) {
        const float vx = sx * local[kLocalPosX * B + j], vy = sy * local[kLocalPosY * B + j],
                    vz = sz * local[kLocalPosZ * B + j];
        const float cx = (ay * vz - az * vy) * 2.0f, cy = (az * vx - ax * vz) * 2.0f, cz = (ax * vy - ay * vx) * 2.0f;
        w[kPosX * B + j] = vx + cx * aw + (ay * cz - az * cy) + tx;
        w[kPosY * B + j] = vy + cy * aw + (az * cx - ax * cz) + ty;
        w[kPosZ * B + j] = vz + cz * aw + (ax * cy - ay * cx) + tz;
        const float ox = local[kLocalRotX * B + j], oy = local[kLocalRotY * B + j], oz = local[kLocalRotZ * B + j],
                    ow = local[kLocalRotW * B + j];
        const float x = aw * ox + ax * ow + ay * oz - az * oy;
        const float y = aw * oy + ay * ow + az * ox - ax * oz;
        const float z = aw * oz + az * ow + ax * oy - ay * ox;
        const float qw = aw * ow - ax * ox - ay * oy - az * oz;
        const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z;
        const float wx = qw * x, wy = qw * y, wz = qw * z;
        w[kRightX * B + j] = 1.0f - 2.0f * (yy + zz), w[kRightY * B + j] = 2.0f * (xy + wz),
        w[kRightZ * B + j] = 2.0f * (xz - wy);
        w[kUpX * B + j] = 2.0f * (xy - wz), w[kUpY * B + j] = 1.0f - 2.0f * (xx + zz), w[kUpZ * B + j] = 2.0f * (yz + wx);
        w[kFwdX * B + j] = 2.0f * (xz + wy), w[kFwdY * B + j] = 2.0f * (yz - wx),
        w[kFwdZ * B + j] = 1.0f - 2.0f * (xx + yy);
      }
    }
    // The rest (on hinges, or elsewhere) walk their own chain.
    if (!m.walkers_[static_cast<std::size_t>(base / B)]) return;
    const std::uint8_t* direct = m.direct_.data() + base;
    for (int j = 0; j < n; ++j) {
      if (!live[j] || direct[j]) continue;
      Vector3 p, right, up, forward;
      Quaternion q;
      worldPose(*transforms[j], p, q);
      axes(q, right, up, forward);
      w[kPosX * B + j] = p.x, w[kPosY * B + j] = p.y, w[kPosZ * B + j] = p.z;
      w[kRightX * B + j] = right.x, w[kRightY * B + j] = right.y, w[kRightZ * B + j] = right.z;
      w[kUpX * B + j] = up.x, w[kUpY * B + j] = up.y, w[kUpZ * B + j] = up.z;
      w[kFwdX * B + j] = forward.x, w[kFwdY * B + j] = forward.y, w[kFwdZ * B + j] = forward.z;
    }
  }

  KIT_BLOCK_PASS void wash(float* __restrict w, const LiftDragStep& in, const LiftDragSettings& st) {
    float* W = w + kWash * B;
    // Cleared even without a wash source, since store() reports this lane in any case and the loop
    // below only adds to it.
    for (int j = 0; j < B; ++j) W[j] = 0.0f;
    const float s = in.globalSimulationScale;
    const float limit = st.kineticsPropwashLimit * s;
    // Dividing by the limit here and capping at the limit below cancel out: inside the capped zone
    // a source adds kineticsPropwashMultiplier · s · speed · 0.18, whatever the limit is. What the
    // limit changes is the size of that zone, as a higher one is reached only closer to the
    // source.
    const float share = st.kineticsPropwashMultiplier / st.kineticsPropwashLimit;
    for (int k = 0; k < in.washCount; ++k) {
      const WashSource& src = in.wash[k];
      const float ox = src.position.x, oy = src.position.y, oz = src.position.z;
      const float rx = src.right.x, ry = src.right.y, rz = src.right.z;
      const float ux = src.up.x, uy = src.up.y, uz = src.up.z;
      const float fx = src.forward.x, fy = src.forward.y, fz = src.forward.z;
      const float speed = src.bladeWashSpeed;
      for (int j = 0; j < B; ++j) {
        const float dx = (w[kPosX * B + j] - ox) * s, dy = (w[kPosY * B + j] - oy) * s, dz = (w[kPosZ * B + j] - oz) * s;
        const float x = dx * rx + dy * ry + dz * rz;
        const float y = dx * ux + dy * uy + dz * uz;
        const float z = dx * fx + dy * fy + dz * fz;
        // The divisor grows with the distance from the source in its own frame, far faster for
        // positive z than for negative. On the axis z = 2 gives 2^6 = 64 and a reciprocal of about
        // 0.016, while z = −2 gives 0.1 · 4 = 0.4 and 2.5. Right at the source q is 0 and the
        // reciprocal infinite, which the comparison with the limit cuts down to a finite value.
        const float x2 = x * x;
        const float ahead = z * z * z * z * z * z, behind = 0.1f * z * z;
        const float q = y * y + x2 * x2 + (z > 0.0f ? ahead : behind);
        const float inv = std::fabs(1.0f / q);
        const float c = limit < inv ? limit : inv;
        W[j] += c * speed * share * 0.18f;
      }
    }
  }

  KIT_BLOCK_PASS void velocities(float* __restrict w, const float* __restrict c, const LiftDragStep& in,
                                 const LiftDragSettings& st, const LiftDragState& state) {
    const float s = in.globalSimulationScale;
    const float wx = state.neg_windspeed.x, wy = state.neg_windspeed.y, wz = state.neg_windspeed.z;
    const TSurfaceMethod method = st.kineticsSurfaceMethod;
    if (method == TSurfaceMethod::rigidbodyGetPointVelocity ||
        method == TSurfaceMethod::rigidbodyGetPointVelocityWithPropwash) {
      const float bx = in.bodyVelocity.x, by = in.bodyVelocity.y, bz = in.bodyVelocity.z;
      const float ax = in.bodyAngularVelocity.x, ay = in.bodyAngularVelocity.y, az = in.bodyAngularVelocity.z;
      const float cx = in.worldCenterOfMass.x, cy = in.worldCenterOfMass.y, cz = in.worldCenterOfMass.z;
      for (int j = 0; j < B; ++j) {
        // The velocity of a point on a rigid body: the body's own plus ω × r, with r taken from
        // the centre of mass. Turning at (0, 0, 1), a surface at r = (4, 0, 0) gains 4 along Y.
        const float rx = w[kPosX * B + j] - cx, ry = w[kPosY * B + j] - cy, rz = w[kPosZ * B + j] - cz;
        w[kVelX * B + j] = bx + (ay * rz - az * ry) + wx;
        w[kVelY * B + j] = by + (az * rx - ax * rz) + wy;
        w[kVelZ * B + j] = bz + (ax * ry - ay * rx) + wz;
      }
    } else {
      const float fd = st.kineticsSurfaceDeltaFilter * s, keep = 1.0f - fd, dt = in.fixedDeltaTime;
      for (int j = 0; j < B; ++j) {
        const float px = w[kPosX * B + j], py = w[kPosY * B + j], pz = w[kPosZ * B + j];
        // The terms reduce to (p − last) · (1 − fd) / dt, so the filter shortens the step's
        // displacement rather than averaging over several steps. With fd = 0.5, a move of 1 in
        // 0.02 s gives 25 instead of 50. It relies on store() having written lastPosition in the
        // step before.
        w[kVelX * B + j] = (px - (w[kLastX * B + j] * keep + px * fd)) / dt + wx;
        w[kVelY * B + j] = (py - (w[kLastY * B + j] * keep + py * fd)) / dt + wy;
        w[kVelZ * B + j] = (pz - (w[kLastZ * B + j] * keep + pz * fd)) / dt + wz;
      }
    }
    // Without a wash source every surface's wash is zero, which adds nothing.
    if (in.washCount > 0 && (method == TSurfaceMethod::rigidbodyGetPointVelocityWithPropwash ||
                             method == TSurfaceMethod::deltaFilteredWithPropwash)) {
      const float fx = in.aircraftForward.x, fy = in.aircraftForward.y, fz = in.aircraftForward.z;
      for (int j = 0; j < B; ++j) {
        // The lane keeps its unscaled value, because store() multiplies it by s once more for the
        // diagnostics. The surface's propWashFactor acts here, on the added velocity, and the push
        // goes along the aircraft's forward axis, not the source's. A wash that is zero, negative
        // or NaN leaves the velocity untouched.
        const float wash = w[kWash * B + j] * s;
        const float k = wash * c[kPropWash * B + j];
        const float x = w[kVelX * B + j], y = w[kVelY * B + j], z = w[kVelZ * B + j];
        const float washedX = x + fx * k, washedY = y + fy * k, washedZ = z + fz * k;
        w[kVelX * B + j] = wash > 0.0f ? washedX : x;
        w[kVelY * B + j] = wash > 0.0f ? washedY : y;
        w[kVelZ * B + j] = wash > 0.0f ? washedZ : z;
      }
    }
    // Neutral for the lift, and needed in each step: groundEffect() returns early in most
    // configurations and writes this lane only for its soft types.
    for (int j = 0; j < B; ++j) w[kGround * B + j] = 1.0f;
  }

  KIT_BLOCK_PASS void groundEffect(const LiftDragModel& m, float* __restrict w, int base, int n,
                                   const LiftDragStep& in, const LiftDragSettings& st, const LiftDragState& state) {
    // Written as a negated test so that a distance or range that is NaN also means no ground
    // effect. The airplane and helicopter types bend the vertical velocity and work with any
    // surface method; the soft types scale the lift instead and work only with
    // deltaFilteredWithPropwash, so without that method they leave below.
    if (!(state.distanceToGround < st.kineticsGroundEffectProbeMaxDistance)) return;
    const TGroundEffectType type = st.kineticsGroundEffect;
    const bool soft = st.kineticsSurfaceMethod == TSurfaceMethod::deltaFilteredWithPropwash;
    if (type != TGroundEffectType::airplane && type != TGroundEffectType::helicopter && !soft) return;
    const float c = st.kineticsGroundEffectCoeficient, D = st.kineticsGroundEffectCoeficientDistance;
    const float M = st.kineticsGroundEffectMaxValue;
    const std::uint8_t* live = m.live_.data() + base;
    for (int j = 0; j < n; ++j) {
      if (!live[j]) continue;
      const float h = w[kPosY * B + j] - state.yPositionOfGround;
      float& vy = w[kVelY * B + j];
      float& ground = w[kGround * B + j];
      switch (type) {
        case TGroundEffectType::airplane: {
          const float vx = w[kVelX * B + j], vz = w[kVelZ * B + j];
          // Lowering the vertical velocity makes the surface seem to sink through the air, which
          // its drag answers with an upward push. With c below 1 the effect fades with height: at
          // 50 horizontal speed, M = 0.2, c = 0.5 and D = 10 it takes off 10 on the ground, 5 at h
          // = 10 and 2.5 at h = 20.
          vy -= std::sqrt(vx * vx + vz * vz) * M * std::pow(c, h / D);
          break;
        }
        case TGroundEffectType::helicopter:
          vy -= in.kineticsGroundEffectForce * M * std::pow(c, h / D);
          break;
        case TGroundEffectType::airplanesoft:
          // c·D/h grows without bound towards the ground, so it stops at M, which a surface right
          // on the ground (h = 0) reads. Below the probed ground (a wing tip under the level of a
          // slope) the ratio turns negative and gives 1: no air is trapped under that surface.
          if (soft) {
            const float top = std::max(M, 1.0f);
            // With c = 1.5, D = 10 and M = 2, a height of 10 gives 1.5, a height of 5 would give 3
            // and stops at 2, and a height of 20 gives 0.75 and is raised to 1, so lift is not
            // reduced.
            ground = h > 0.0f ? engine::Mathf::Clamp(c * D / h, 1.0f, top) : h == 0.0f ? top : 1.0f;
          }
          break;
        case TGroundEffectType::airplanesoft2:
        case TGroundEffectType::helicoptersoft:
          // Falls from M on the ground through c at the height D. With M = 2, c = 1.5 and D = 10
          // the factor is 2 at h = 0, 1.5 at 10 and 1.125 at 20; at 30 the formula gives 0.84,
          // which the clamp raises to 1. Below the ground the power grows, and the upper bound
          // holds it at M.
          if (soft) ground = engine::Mathf::Clamp(M * std::pow(M / c, -h / D), 1.0f, std::max(M, 1.0f));
          break;
        default:
          break;
      }
    }
  }

  KIT_BLOCK_PASS void localFlow(float* __restrict w, const LiftDragStep& in) {
    // Each of these loops fills three lanes in one run, which works only while the indices of the
    // three axes follow one another. The neutral factors come before the drop test because
    // forces() and store() read them in a drop step too.
    for (int j = 0; j < 3 * B; ++j) w[kLam0 * B + j] = 1.0f;
    for (int j = 0; j < 3 * B; ++j) w[kTurb0 * B + j] = 0.0f;
    if (in.dropPointVelocity) {
      // A drop step sees no flow at all.
      for (int j = 0; j < 3 * B; ++j) w[kFlow0 * B + j] = 0.0f;
      for (int j = 0; j < 3 * B; ++j) w[kMag0 * B + j] = 0.0f;
      return;
    }
    const float s = in.globalSimulationScale;
    constexpr float kMax = std::numeric_limits<float>::max();
    for (int j = 0; j < B; ++j) {
      // A flow that is not finite counts as none.
      const float ox = w[kVelX * B + j], oy = w[kVelY * B + j], oz = w[kVelZ * B + j];
      const bool finite = std::fabs(ox) <= kMax && std::fabs(oy) <= kMax && std::fabs(oz) <= kMax;
      const float x = (finite ? ox : 0.0f) / s, y = (finite ? oy : 0.0f) / s, z = (finite ? oz : 0.0f) / s;
      // Three dot products with the node's axes give the flow along its right, up and forward. The
      // division by s above takes the simulation scale out first, so the same speed gives the same
      // flow at any scale. The lanes from kMag0 on hold |n|, which is already the right factor for
      // an exponent of 2.
      const float a = x * w[kRightX * B + j] + y * w[kRightY * B + j] + z * w[kRightZ * B + j];
      const float b = x * w[kUpX * B + j] + y * w[kUpY * B + j] + z * w[kUpZ * B + j];
      const float cc = x * w[kFwdX * B + j] + y * w[kFwdY * B + j] + z * w[kFwdZ * B + j];
      w[kFlow0 * B + j] = a;
      w[kFlow1 * B + j] = b;
      w[kFlow2 * B + j] = cc;
      w[kMag0 * B + j] = std::fabs(a);
      w[kMag1 * B + j] = std::fabs(b);
      w[kMag2 * B + j] = std::fabs(cc);
    }
  }

  KIT_BLOCK_PASS void exponents(const LiftDragModel& m, float* __restrict w, int base, int n) {
    for (int j = 0; j < n; ++j) {
      const AeroSurface& a = m.surfaces_[static_cast<std::size_t>(base + j)];
      if (a.quadratic || !m.live_[static_cast<std::size_t>(base + j)]) continue;
      for (int ax = 0; ax < 3; ++ax) {
        float& v = w[(kMag0 + ax) * B + j];
        // forces() multiplies this by the signed flow, so the product has the size |n|^e and keeps
        // the direction. For n = −4 and e = 3 the lane becomes 16 and the product −64; with e = 2
        // it would stay 4 and give −16. Quadratic surfaces skip the pass, as |n|^1 is what they
        // already have.
        v = std::pow(v, a.exponent - 1.0f);  // |n|^(e-1)
      }
    }
  }

  KIT_BLOCK_PASS void laminarAnalysis(const LiftDragModel& m, Work& work, int base, int n, const LiftDragSettings& st) {
    for (int j = 0; j < B; ++j) work.analysis[j] = 0;
    if (!st.globalAnalysisLaminarEnabled || m.laminarRecords_ == 0) return;
    float* w = work.w;
    const FlowLimits L = m.limits_;
    const float exponent = st.globalAnalysisLaminarStallExponent, multiplier = st.globalAnalysisLaminarStallMultiplier;
    for (int j = 0; j < n; ++j) {
      const AeroSurface& a = m.surfaces_[static_cast<std::size_t>(base + j)];
      if (!a.laminar || !m.live_[static_cast<std::size_t>(base + j)]) continue;
      const float u[3] = {w[kFlow0 * B + j], w[kFlow1 * B + j], w[kFlow2 * B + j]};
      std::uint8_t flags = 0;
      for (int ax = 0; ax < 3; ++ax) {
        const float nn = u[ax];
        // Each face has its own bit in `laminar`, so an axis may be analysed for flow from one
        // side and left at the neutral factor 1 for the other.
        const bool posLaminar = a.laminar & (1u << (ax * 2)), negLaminar = a.laminar & (1u << (ax * 2 + 1));
        // With no normal flow no face of the axis acts, but its factor still reads as fully
        // turbulent (the flow is along the face) when either face asks for the analysis.
        const bool factorWanted = (nn > 0.0f && posLaminar) || (nn < 0.0f && negLaminar) ||
                                  (nn == 0.0f && (posLaminar || negLaminar));
        if (!factorWanted) continue;
        if (nn != 0.0f) flags |= static_cast<std::uint8_t>(1u << ax);
        // The length of the other two flow components, that is the flow along the face; for axis 2
        // the indices wrap round to 0 and 1. Divided by the normal flow it gives the tangent of
        // the angle between flow and normal: t = 4 and nn = 3 give 1.33, or about 53°.
        const float t = std::sqrt(u[(ax + 1) % 3] * u[(ax + 1) % 3] + u[(ax + 2) % 3] * u[(ax + 2) % 3]);
        float b;
        bool pastStall;
        if (nn == 0.0f) {
          // θ = 90°
          const float theta = engine::Mathf::kPi * 0.5f;
          b = theta < L.laminar ? 0.0f
              : theta > L.turbulent ? 1.0f
              : L.turbulent > L.laminar ? (theta - L.laminar) / (L.turbulent - L.laminar) : 1.0f;
          pastStall = engine::Mathf::kPi * 0.5f > L.stall;
        } else if (L.tangents) {
          // Compares tangents against the limits prepared in step(), so the arc tangent is needed
          // only for flows on the ramp between the laminar and the turbulent angle. Both branches
          // have to give the same b for the same flow.
          const float r = std::fabs(t / nn);  // tan θ
          if (r < L.tanLaminar) b = 0.0f;
          else if (r > L.tanTurbulent) b = 1.0f;
          else b = L.turbulent > L.laminar ? (std::atan(r) - L.laminar) / (L.turbulent - L.laminar) : 1.0f;
          pastStall = r > L.tanStall;
        } else {
          const float theta = std::atan(std::fabs(t / nn));
          if (theta < L.laminar) b = 0.0f;
          else if (theta > L.turbulent) b = 1.0f;
          else b = L.turbulent > L.laminar ? (theta - L.laminar) / (L.turbulent - L.laminar) : 1.0f;
          pastStall = theta > L.stall;
        }
        b = engine::Mathf::Clamp01(b);
        w[(kTurb0 + ax) * B + j] = b;
        // With limits of 15° and 25°, a flow at 20° has b = 0.5; an exponent of 2 makes that 0.25,
        // and a multiplier of 0.8 gives the factor 1 − 0.2 = 0.8. The power is skipped for 0 and
        // 1, the ends of the ramp. The factor later scales both the drag and the lift of this
        // axis.
        const float bp = (b == 0.0f || b == 1.0f) ? b : std::pow(b, exponent);
        w[(kLam0 + ax) * B + j] = engine::Mathf::Clamp01(1.0f - bp * multiplier);
        // The angle alone does not make a stall: the flow along the normal must also be faster
        // than 5, in unscaled speed. At nn = 0 this flag can therefore not be set, whatever
        // pastStall says.
        if (pastStall && std::fabs(nn) > 5.0f) flags |= static_cast<std::uint8_t>(1u << (3 + ax));
      }
      work.analysis[j] = flags;
    }
  }

  KIT_BLOCK_PASS void forces(float* __restrict w, const float* __restrict c, const LiftDragStep& in,
                             const LiftDragSettings& st, const LiftDragState& state) {
    const float kdrag = state.kdrag, klift = state.klift;
    const float s = in.globalSimulationScale;
    // Without the limits nothing is longer than an infinite limit.
    const bool limited = in.simulationForcesActive && in.globalApplyForceVectors && st.kineticsFiltersEnabled;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The limit grows with the body's mass: a mass of 1000 with 30 per unit gives 30000 at scale
    // 1. It is divided by s because the forces of this pass are still without the factor s, which
    // filters() puts on.
    const float dragLimit = limited ? in.bodyMass * st.kineticsDragForceByMassUnitLimit / s : kInf;
    const float liftLimit = limited ? in.bodyMass * st.kineticsLiftForceByMassUnitLimit / s : kInf;
    // One axis: only the faces and terms of the flow's sign act, and their sums were settled
    // when the surface was gathered. The drag along the axis, and the lift added to `lift`.
    auto axis = [kdrag](float u, float m, float k, float dPos, float dNeg, float lPos, float lNeg, float kl,
                        float& lift) {
      const bool acts = std::fabs(u) > 0.0f;  // neither zero nor NaN
      const bool positive = u > 0.0f;
      const float cd = positive ? dPos : dNeg, cl = positive ? lPos : lNeg;
      // `m` is |n|^(e − 1), so u · m carries the whole power of the speed, and the minus sign
      // turns the drag against the surface's motion through the air. Lift uses |u| instead, as its
      // direction comes from the sign of the coefficient and not from that of the flow. An axis
      // without flow leaves `lift` as it was and returns 0.
      const float drag = -u * m * cd * kdrag * k;
      const float lifted = lift + std::fabs(u) * m * cl * kl * k;
      lift = acts ? lifted : lift;
      return acts ? drag : 0.0f;
    };
    int clamps = 0;
    for (int j = 0; j < B; ++j) {
      float liftNow = 0.0f;
      // The ground factor enters the lift only; drag keeps the plain kdrag.
      const float kl = klift * w[kGround * B + j];
      const float a0 = axis(w[kFlow0 * B + j], w[kMag0 * B + j], w[kLam0 * B + j], c[kDragCA0 * B + j],
                            c[kDragCA1 * B + j], c[kLiftCA0 * B + j], c[kLiftCA1 * B + j], kl, liftNow);
      const float a1 = axis(w[kFlow1 * B + j], w[kMag1 * B + j], w[kLam1 * B + j], c[kDragCA2 * B + j],
                            c[kDragCA3 * B + j], c[kLiftCA2 * B + j], c[kLiftCA3 * B + j], kl, liftNow);
      const float a2 = axis(w[kFlow2 * B + j], w[kMag2 * B + j], w[kLam2 * B + j], c[kDragCA4 * B + j],
                            c[kDragCA5 * B + j], c[kLiftCA4 * B + j], c[kLiftCA5 * B + j], kl, liftNow);
      const float rx = w[kRightX * B + j], ry = w[kRightY * B + j], rz = w[kRightZ * B + j];
      const float ux = w[kUpX * B + j], uy = w[kUpY * B + j], uz = w[kUpZ * B + j];
      const float fx = w[kFwdX * B + j], fy = w[kFwdY * B + j], fz = w[kFwdZ * B + j];
      // The three drag values run along the node's axes, so the axes turn them back into one world
      // vector. The lift of all three axes is a single number and acts along up alone.
      float x = rx * a0 + ux * a1 + fx * a2;
      float y = ry * a0 + uy * a1 + fy * a2;
      float z = rz * a0 + uz * a1 + fz * a2;
      float ax = ux * liftNow, ay = uy * liftNow, az = uz * liftNow;
      const float dsq = x * x + y * y + z * z, lsq = ax * ax + ay * ay + az * az;
      const float d = std::sqrt(dsq), l = std::sqrt(lsq);
      // These lengths are taken before the limit and before non-finite forces are dropped, so
      // max_magnitude_now follows the raw forces and not the ones finally applied.
      w[kDragMag * B + j] = d;
      w[kLiftMag * B + j] = l;
      // Forces that are not finite are dropped where they are stored.
      w[kDragX * B + j] = x;
      w[kDragY * B + j] = y;
      w[kDragZ * B + j] = z;
      w[kLiftX * B + j] = ax;
      w[kLiftY * B + j] = ay;
      w[kLiftZ * B + j] = az;
      // Both tests of each limit in one go (no branch between them, which would keep the loop scalar).
      clamps |= static_cast<int>(d > dragLimit) & static_cast<int>(dsq > dragLimit * dragLimit);
      clamps |= static_cast<int>(l > liftLimit) & static_cast<int>(lsq > liftLimit * liftLimit);
    }
    // A force past its limit is rare: its divisions are left out of the loop above.
    if (clamps) limit(w, dragLimit, liftLimit);
  }

  /// Vector3::ClampMagnitude's arithmetic, behind the length test the stage always made.
  static void limit(float* w, float dragLimit, float liftLimit) {
    auto clamp = [w](int lx, int ly, int lz, int j, float limit) {
      float& x = w[lx * B + j];
      float& y = w[ly * B + j];
      float& z = w[lz * B + j];
      const float sq = x * x + y * y + z * z, d = std::sqrt(sq);
      // Shortens the vector and keeps its direction: (3, 4, 0) has length 5 and becomes (1.5, 2,
      // 0) for a limit of 2.5. The test is negated so that a NaN length returns here and the
      // vector reaches filters() unchanged, where it is dropped. Vectors within the limit are left
      // as they are, since one long force anywhere in the block sends every slot through this
      // loop.
      if (!(d > limit && sq > limit * limit)) return;
      const float cx = x / d * limit, cy = y / d * limit, cz = z / d * limit;
      x = cx, y = cy, z = cz;
    };
    for (int j = 0; j < B; ++j) {
      clamp(kDragX, kDragY, kDragZ, j, dragLimit);
      clamp(kLiftX, kLiftY, kLiftZ, j, liftLimit);
    }
  }

  KIT_BLOCK_PASS void filters(float* __restrict w, const float* __restrict c, const LiftDragStep& in,
                              const LiftDragSettings& st) {
    const float s = in.globalSimulationScale;
    // Each filter keeps 1 − f of the stored force and takes f of the new one. With f = 0.25, a
    // stored 8 and a new 16 give 6 + 4 = 10. The scale belongs to the filter strength, so at half
    // the scale the same setting follows changes half as fast. Non-finite forces become zero
    // before they are mixed in, because a NaN in the stored force would carry over into every
    // later step.
    const float df = st.kineticsDragFilter * s, lf = st.kineticsLiftFilter * s;
    const float dk = 1.0f - df, lk = 1.0f - lf;
    const float cx = in.worldCenterOfMass.x, cy = in.worldCenterOfMass.y, cz = in.worldCenterOfMass.z;
    constexpr float kMax = std::numeric_limits<float>::max();
    // An axis counts its area when the flow along it is neither zero nor NaN, by the flow's sign.
    auto counted = [](float u, float pos, float neg) {
      const float v = u > 0.0f ? pos : neg;
      return std::fabs(u) > 0.0f ? v : 0.0f;
    };
    // Both sides of each test in one go (no branch between them, which would keep the loop scalar).
    auto finite = [](float x, float y, float z) {
      return (static_cast<int>(std::fabs(x) <= kMax) & static_cast<int>(std::fabs(y) <= kMax) &
              static_cast<int>(std::fabs(z) <= kMax)) != 0;
    };
    for (int j = 0; j < B; ++j) {
      // The area was already multiplied by the number of acting terms in loadConstants(),
      // separately for each flow sign, so choosing one of the two is all that is left.
      w[kCounted0 * B + j] = counted(w[kFlow0 * B + j], c[kTermsArea0 * B + j], c[kTermsArea1 * B + j]);
      w[kCounted1 * B + j] = counted(w[kFlow1 * B + j], c[kTermsArea2 * B + j], c[kTermsArea3 * B + j]);
      w[kCounted2 * B + j] = counted(w[kFlow2 * B + j], c[kTermsArea4 * B + j], c[kTermsArea5 * B + j]);
      // Forces that are not finite are dropped.
      const float ax = w[kDragX * B + j], ay = w[kDragY * B + j], az = w[kDragZ * B + j];
      const float bx = w[kLiftX * B + j], by = w[kLiftY * B + j], bz = w[kLiftZ * B + j];
      const bool dragFinite = finite(ax, ay, az), liftFinite = finite(bx, by, bz);
      const float gx = dragFinite ? ax : 0.0f, gy = dragFinite ? ay : 0.0f, gz = dragFinite ? az : 0.0f;
      const float hx = liftFinite ? bx : 0.0f, hy = liftFinite ? by : 0.0f, hz = liftFinite ? bz : 0.0f;
      w[kDragX * B + j] = gx, w[kDragY * B + j] = gy, w[kDragZ * B + j] = gz;
      w[kLiftX * B + j] = hx, w[kLiftY * B + j] = hy, w[kLiftZ * B + j] = hz;
      const float kdx = w[kKeptDragX * B + j] * dk + gx * df, kdy = w[kKeptDragY * B + j] * dk + gy * df,
                  kdz = w[kKeptDragZ * B + j] * dk + gz * df;
      const float klx = w[kKeptLiftX * B + j] * lk + hx * lf, kly = w[kKeptLiftY * B + j] * lk + hy * lf,
                  klz = w[kKeptLiftZ * B + j] * lk + hz * lf;
      w[kKeptDragX * B + j] = kdx, w[kKeptDragY * B + j] = kdy, w[kKeptDragZ * B + j] = kdz;
      w[kKeptLiftX * B + j] = klx, w[kKeptLiftY * B + j] = kly, w[kKeptLiftZ * B + j] = klz;
      const float ox = (kdx + klx) * s, oy = (kdy + kly) * s, oz = (kdz + klz) * s;
      w[kForceX * B + j] = ox, w[kForceY * B + j] = oy, w[kForceZ * B + j] = oz;
      const float rx = w[kPosX * B + j] - cx, ry = w[kPosY * B + j] - cy, rz = w[kPosZ * B + j] - cz;
      // The cross product r × F about the centre of mass, built from the filtered and scaled
      // force, so that force and torque describe the same push.
      w[kTorqueX * B + j] = ry * oz - rz * oy;
      w[kTorqueY * B + j] = rz * ox - rx * oz;
      w[kTorqueZ * B + j] = rx * oy - ry * ox;
    }
  }

  /// The lanes of the twelve vector sums: force, torque, then lift and drag times the scale.
  static constexpr int kSumLanes[12] = {kForceX,    kForceY,    kForceZ,    kTorqueX,   kTorqueY,   kTorqueZ,
                                        kKeptLiftX, kKeptLiftY, kKeptLiftZ, kKeptDragX, kKeptDragY, kKeptDragZ};

  /// In record order, each sum on its own (so each rounds as one loop over the surfaces would):
  /// the vector sums, the counted areas, the longest force; then the stored forces and last
  /// position written back.
  KIT_BLOCK_PASS void store(const LiftDragModel& m, const Work& work, int base, int n, const LiftDragStep& in,
                            const LiftDragSettings& st, Sums& sums) {
    const float* w = work.w;
    const std::uint8_t* live = m.live_.data() + base;
    const float s = in.globalSimulationScale;
    // Forces held off or not yet active are not summed: a zero added to a sum that starts at +0
    // leaves it as it was, so their lanes add zeros.
    const bool applied = in.simulationForcesActive && in.globalApplyForceVectors && !in.forcesHeldOff;
#if KIT_ROW_SUMS
    {
      // A record's twelve values as one row of two vectors, added to the sums record by record.
      // Whole vectors only, read and written in place: a lane copied in halves and read back
      // whole would wait for the copy at every lane.
      const Row8* lane = reinterpret_cast<const Row8*>(w);
      const Row8 zero{};
      // Each lane holds one quantity for eight records. After the transpose a[j] holds force,
      // torque and the first two lift components of record j, and b[j] the third lift component
      // and the drag. Together they match the order in which step() unpacks `vectors`. Only force
      // and torque turn to zero while forces are held off; lift and drag are still summed, and the
      // filters go on working.
      Row8 a[8] = {applied ? lane[kForceX] : zero, applied ? lane[kForceY] : zero, applied ? lane[kForceZ] : zero,
                   applied ? lane[kTorqueX] : zero, applied ? lane[kTorqueY] : zero, applied ? lane[kTorqueZ] : zero,
                   lane[kKeptLiftX] * s, lane[kKeptLiftY] * s};
      Row8 b[8] = {lane[kKeptLiftZ] * s, lane[kKeptDragX] * s, lane[kKeptDragY] * s, lane[kKeptDragZ] * s,
                   zero, zero, zero, zero};
      transpose8(a);
      transpose8(b);
      Row8* kept = reinterpret_cast<Row8*>(sums.vectors);
      Row8 sumA = kept[0], sumB = kept[1];
      // The loop stops at n and passes over dead records, because the vector passes have also
      // computed numbers for those slots. This test is what keeps them out of the sums.
      for (int j = 0; j < n; ++j) {
        if (!live[j]) continue;
        sumA += a[j];
        sumB += b[j];
      }
      kept[0] = sumA;
      kept[1] = sumB;
    }
#else
    for (int j = 0; j < n; ++j) {
      if (!live[j]) continue;
      for (int k = 0; k < 12; ++k) {
        const float v = w[kSumLanes[k] * B + j];
        sums.vectors[k] += k < 6 ? (applied ? v : 0.0f) : v * s;
      }
    }
#endif
    // Adding a zero share leaves a sum as it was, so the counted areas need no test here.
    float maxNow = sums.maxNow, total = sums.total;
    int last = -1;
    for (int j = 0; j < n; ++j) {
      if (!live[j]) continue;
      last = j;
      maxNow = std::max({maxNow, w[kDragMag * B + j], w[kLiftMag * B + j]});
      total += w[kCounted0 * B + j];
      total += w[kCounted1 * B + j];
      total += w[kCounted2 * B + j];
    }
    sums.maxNow = maxNow;
    sums.total = total;
    // The condition has to match the one in laminarAnalysis(). Analysed area is counted in full,
    // laminar area weighted by the factor: an area of 10 with a factor of 0.8 adds 10 to the one
    // and 8 to the other.
    if (st.globalAnalysisLaminarEnabled && m.laminarRecords_ > 0) {
      float stalled = sums.stalled, analysed = sums.analysed, laminar = sums.laminar;
      for (int j = 0; j < n; ++j) {
        const std::uint8_t flags = work.analysis[j];
        if (!live[j] || flags == 0) continue;
        for (int ax = 0; ax < 3; ++ax) {
          const float counted = w[(kCounted0 + ax) * B + j];
          if (flags & (1u << (3 + ax))) stalled += counted;
          if (flags & (1u << ax)) {
            analysed += counted;
            laminar += counted * w[(kLam0 + ax) * B + j];
          }
        }
      }
      sums.stalled = stalled, sums.analysed = analysed, sums.laminar = laminar;
    }
    GSurfaceFields* const* fields = m.fields_.data() + base;
    for (int j = 0; j < n; ++j) {
      if (!live[j]) continue;
      GSurfaceFields& f = *fields[j];
      // The filtered forces without the scale are stored, since the next step mixes its own
      // unscaled forces into them. The position is written under every surface method, so a switch
      // to the method by differences starts from last step's position and not from an old one.
      f.lastPosition = {w[kPosX * B + j], w[kPosY * B + j], w[kPosZ * B + j]};
      f.drag = {w[kKeptDragX * B + j], w[kKeptDragY * B + j], w[kKeptDragZ * B + j]};
      f.lift = {w[kKeptLiftX * B + j], w[kKeptLiftY * B + j], w[kKeptLiftZ * B + j]};
    }
    // A block without live records leaves the diagnostics of an earlier block in place, so they
    // come from the last live record of the whole model.
    if (last < 0) return;
    const int j = last;
    sums.any = true;
    sums.wash = w[kWash * B + j] * s;
    sums.ground = w[kGround * B + j];
    for (int ax = 0; ax < 3; ++ax) {
      sums.flow[ax] = w[(kFlow0 + ax) * B + j];
      sums.turbulence[ax] = w[(kTurb0 + ax) * B + j];
      sums.laminarFactor[ax] = w[(kLam0 + ax) * B + j];
    }
  }
};

KIT_LANE_PASS void LiftDragModel::stepBlock(int b, const LiftDragStep& in, const LiftDragSettings& st,
                                            const LiftDragState& state, Sums& sums) {
  // The order matters. wash() needs the positions, and velocities() needs the wash and resets the
  // ground factor, so it has to run before groundEffect(), which also alters the velocity that
  // localFlow() then projects. exponents() rewrites the magnitudes that localFlow() made and
  // forces() uses. filters() takes the limited forces, and store() takes what filters() kept. The
  // lines come last and show forces from which non-finite values are already gone.
  Blocks::Work& work = Blocks::work();
  float* const w = work.w;
  const float* const c = constants_.data() + static_cast<std::size_t>(b) * kConstantCount * kBlock;
  const int base = b * kBlock;
  const int n = std::min(kBlock, count_ - base);
  Blocks::poses(*this, w, base, n);
  Blocks::wash(w, in, st);
  Blocks::velocities(w, c, in, st, state);
  Blocks::groundEffect(*this, w, base, n, in, st, state);
  Blocks::localFlow(w, in);
  if (otherExponents_ > 0) Blocks::exponents(*this, w, base, n);
  Blocks::laminarAnalysis(*this, work, base, n, st);
  Blocks::forces(w, c, in, st, state);
  Blocks::filters(w, c, in, st);
  Blocks::store(*this, work, base, n, in, st, sums);
  if (in.globalRenderForceVectors || in.globalDebugMore) lines(w, base, n, in, state);
}

void LiftDragModel::lines(const float* w, int base, int n, const LiftDragStep& in, const LiftDragState& state) {
  constexpr int B = kBlock;
  const float s = in.globalSimulationScale;
  // The scale of the step's start: the stage updates max_magnitude only after this.
  const float lineScale = 3.0f / state.max_magnitude;
  for (int j = 0; j < n; ++j) {
    if (!live_[static_cast<std::size_t>(base + j)]) continue;
    const AeroSurface& a = surfaces_[static_cast<std::size_t>(base + j)];
    const Vector3 pos{w[kPosX * B + j], w[kPosY * B + j], w[kPosZ * B + j]};
    const Vector3 drag{w[kDragX * B + j], w[kDragY * B + j], w[kDragZ * B + j]};
    const Vector3 lift{w[kLiftX * B + j], w[kLiftY * B + j], w[kLiftZ * B + j]};
    // Nothing draws a line that is switched off, so it is left as it was.
    if (in.globalRenderForceVectors && a.line)
      if (engine::LineRenderer* line = a.line->get(); line && line->isActiveAndEnabled()) {
        if (a.thinAxis >= 0) {
          // A laminar factor below 0.9 on the thin axis takes precedence over the axis colour. A
          // surface without a thin axis keeps whatever colours its line already has.
          const engine::Color c = w[(kLam0 + a.thinAxis) * B + j] < 0.9f ? kColorStall
                                  : a.thinAxis == 0                       ? kColorRed
                                  : a.thinAxis == 1                       ? kColorGreen
                                                                          : kColorBlue;
          line->setColors(c, c);
        }
        if (in.lineMaterial && !(line->material == *in.lineMaterial)) line->material = *in.lineMaterial;
        if (line->positionCount() != 2) line->setPositionCount(2);
        line->setWidth(0.1f * s, 0.0f);
        line->setPosition(0, pos);
        // Shows this step's force after the limit but before the filters, so the line can jump
        // where the applied force moves smoothly.
        line->setPosition(1, pos + (drag + lift) * lineScale);
      }
    if (a.debug && in.globalDebugMore) debugLine(a, w, j, drag, lift);
  }
}

void LiftDragModel::debugLine(const AeroSurface& a, const float* w, int j, const Vector3& drag, const Vector3& lift) {
  constexpr int B = kBlock;
  const float u[3] = {w[kFlow0 * B + j], w[kFlow1 * B + j], w[kFlow2 * B + j]};
  const float k[3] = {w[kLam0 * B + j], w[kLam1 * B + j], w[kLam2 * B + j]};
  // Bits 0 to 5 stand for the faces whose drag acts, bits 6 to 17 for the rows of kLiftRows. For a
  // surface with only its two Y faces on and a flow of (0, −1, 50), the Y-negative face sets bit 3
  // and row 6 sets bit 12, which prints as 000100-000000100000. The tests repeat the rules by
  // which resolve() and forces() let a term act and have to change with them.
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
  // Exactly enough for 18 digits, the dash after the sixth and the closing zero; another flag
  // needs a larger buffer.
  char f[20];
  int at = 0;
  for (int b = 0; b < 18; ++b) {
    f[at++] = (flags & (1u << b)) ? '1' : '0';
    if (b == 5) f[at++] = '-';
  }
  f[at] = '\0';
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
  // The limit is applied before the filter, so one wild reading can move the result by no more
  // than f times the limit from its share of the old value. With f = 0.25, a steady 4 after rest
  // gives 1, then 1.75. A result that is not finite starts again from zero, as each value builds
  // on the last and a NaN would otherwise stay for good.
  const Vector3 target = Vector3::ClampMagnitude(angularVelocity, settings.kineticsAngularVelocityLimit);
  const float f = settings.kineticsAngularVelocityFilter;
  const Vector3 next = state.kineticsAngularVelocity_lastValue * (1.0f - f) + target * f;
  state.kineticsAngularVelocity_lastValue = next.isFinite() ? next : Vector3::zero();
}

}  // namespace kit
