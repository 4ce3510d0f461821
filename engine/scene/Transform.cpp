/*
 * Setters write the local pose and then call touch(), which raises the version and, where
 * something at or below the node is watched, hands out change stamps. Readers work the other way:
 * world() climbs to the root and rebuilds a matrix only where its cached keys no longer match.
 * Setters that take world values convert them into the parent's frame and end in the same kind of
 * local write. Drawing has its own path, which blends the pose kept by keepStartPose() with the
 * current one, so that call has to come before the write.
 */
#include "engine/scene/Transform.h"

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace engine {

Transform* Transform::parent() const { return node_->parent() ? &node_->parent()->transform() : nullptr; }

void Transform::watch(int delta) {
  for (Transform* t = this; t; t = t->parent()) t->watchedBelow_ += delta;
}

// touch() reaches fixed watchers only while watchedBelow_ is above 0 too, so a node counted here
// needs a watch() count as well.
void Transform::watchFixed(int delta) {
  fixedWatchers_ += delta;
  moveFixedBelow(delta);
}

void Transform::moveFixedBelow(int delta) {
  for (Transform* t = this; t; t = t->parent()) t->fixedBelow_ += delta;
}

// Takes the newest stamp on the path to the root: own 7, parent 12, root 3 gives 12.
unsigned long long Transform::watchedMoveStamp() const {
  unsigned long long stamp = ownStamp_;
  for (const Transform* t = parent(); t; t = t->parent()) stamp = std::max(stamp, t->ownStamp_);
  return stamp;
}

void Transform::tellFixedMoved() {
  if (fixedWatchers_ > 0)
    if (ScenePhysics* physics = node_->scene().physics()) physics->fixedMoved(*node_);
  // Branches without fixed watchers are skipped, so the cost follows the watched paths and not the
  // whole subtree.
  for (const auto& child : node_->children())
    if (child->transform().fixedBelow_ > 0) child->transform().tellFixedMoved();
}

void Transform::stampAbove(unsigned long long stamp) {
  for (Transform* t = parent(); t; t = t->parent()) t->changedBelow_ = stamp;
}

void Transform::setLocalPosition(const Vector3& p) {
  // A non-finite value is dropped whole: the old pose, the version and the stamps stay.
  if (!p.isFinite()) return;
  keepStartPose();
  localPosition_ = p;
  touch();
}
void Transform::setLocalRotation(const Quaternion& q) {
  if (!q.isFinite()) return;
  keepStartPose();
  localRotation_ = q.normalized();
  touch();
}
void Transform::setLocalScale(const Vector3& s) {
  if (!s.isFinite()) return;
  keepStartPose();
  localScale_ = s;
  touch();
  touchScale();
}

const Matrix4x4& Transform::world() const {
  const Transform* p = parent();
  unsigned long long parentStamp = 0;
  if (p) {
    p->world();  // brought up to date first: its stamp says whether ours still holds
    parentStamp = p->worldStamp_;
  }
  // Comparing the parent's stamp catches a move anywhere above. If the grandparent moves, the
  // parent's rebuild takes a new stamp, say 9, while this node still remembers 5, so it rebuilds
  // too. The parent pointer is compared as well, since re-parenting swaps it.
  if (worldStamp_ != 0 && worldVersion_ == version_ && worldParent_ == p && worldParentStamp_ == parentStamp)
    return world_;
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  world_ = p ? p->world_ * local : local;
  worldVersion_ = version_;
  worldParent_ = p;
  worldParentStamp_ = parentStamp;
  // Adding 1 keeps 0 free for a matrix not yet worked out.
  worldStamp_ = worldStamps_.fetch_add(1, std::memory_order_relaxed) + 1;
  return world_;
}

const Matrix4x4& Transform::worldInverse() const {
  const Matrix4x4& w = world();
  if (inverseStamp_ != worldStamp_) {
    worldInverse_ = w.inverse();
    inverseStamp_ = worldStamp_;
  }
  return worldInverse_;
}

bool Transform::localDrawMatrix(float alpha, Matrix4x4& out) const {
  const unsigned long long f = frame();
  if (placedIn_ == f) return false;
  // No change this frame means the start pose was not refreshed and may be frames old, so the
  // current pose is used.
  if (changedIn_ != f) {
    out = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return true;
  }
  // Faster than this cannot be swept faithfully (a spinning propeller): shown as it is.
  if (std::fabs(Quaternion::Dot(startRotation_, localRotation_)) < 0.92388f) return false;  // cos(45 deg): a 90 deg turn
  // Nothing flies 100 m in a frame (5 km/s): a jump nobody marked, shown where it lands.
  if ((localPosition_ - startPosition_).sqrMagnitude() > 100.0f * 100.0f) return false;
  out = Matrix4x4::TRS(Vector3::LerpUnclamped(startPosition_, localPosition_, alpha),
                       Quaternion::Slerp(startRotation_, localRotation_, alpha),
                       Vector3::LerpUnclamped(startScale_, localScale_, alpha));
  return true;
}

Matrix4x4 Transform::drawMatrix(float alpha) const {
  // Written as a negation so that NaN also lands here.
  if (!(alpha < 1.0f)) return world();
  // Most of a scene stood still in the last frame: its kept world matrix is the one to draw.
  const unsigned long long f = frame();
  bool moved = false;
  for (const Transform* t = this; t; t = t->parent()) {
    if (t->placedIn_ == f) return world();
    moved = moved || t->changedIn_ == f;
  }
  if (!moved) return world();
  alpha = std::max(alpha, 0.0f);
  Matrix4x4 m;
  if (!localDrawMatrix(alpha, m)) return world();
  for (const Transform* p = parent(); p; p = p->parent()) {
    Matrix4x4 local;
    // One ancestor that can't be blended sends the node to its current world pose, rather than
    // mixing blended and unblended links.
    if (!p->localDrawMatrix(alpha, local)) return world();
    m = local * m;
  }
  return m;
}

Vector3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(const Vector3& pos) {
  const Transform* p = parent();
  // A root parent at (10, 0, 0), unturned and unscaled, turns a world position of (12, 0, 0) into
  // a local one of (2, 0, 0).
  setLocalPosition(p ? p->inverseTransformPoint(pos) : pos);
}

Quaternion Transform::rotation() const {
  const Transform* p = parent();
  return p ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(const Quaternion& q) {
  const Transform* p = parent();
  setLocalRotation(p ? Quaternion::Inverse(p->rotation()) * q : q);
}

void Transform::setPositionAndRotation(const Vector3& p, const Quaternion& q) {
  // One change, not two: a body's pose pulled from the physics each step stamps its watched
  // parts once. The local values are setPosition's and setRotation's.
  const Transform* parentT = parent();
  const Vector3 local = parentT ? parentT->inverseTransformPoint(p) : p;
  const Quaternion localRot = parentT ? Quaternion::Inverse(parentT->rotation()) * q : q;
  // Each half is judged by itself: a bad rotation still lets a good position through.
  const bool position = local.isFinite(), rotation = localRot.isFinite();
  if (!position && !rotation) return;
  keepStartPose();
  if (position) localPosition_ = local;
  if (rotation) localRotation_ = localRot.normalized();
  touch();
}

Vector3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? Vector3::Scale(p->lossyScale(), localScale_) : localScale_;
}

Vector3 Transform::transformPoint(const Vector3& pt) const { return world().multiplyPoint3x4(pt); }
Vector3 Transform::inverseTransformPoint(const Vector3& pt) const { return worldInverse().multiplyPoint3x4(pt); }
Vector3 Transform::transformVector(const Vector3& v) const { return world().multiplyVector(v); }
Vector3 Transform::inverseTransformVector(const Vector3& v) const { return worldInverse().multiplyVector(v); }

void Transform::translate(const Vector3& d, bool worldSpace) {
  setPosition(position() + (worldSpace ? d : transformDirection(d)));
}

void Transform::rotate(const Vector3& eulerDeg, bool worldSpace) {
  Quaternion q = Quaternion::Euler(eulerDeg);
  if (worldSpace)
    setRotation(q * rotation());
  else
    setLocalRotation(localRotation_ * q);
}

void Transform::rotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::lookAt(const Vector3& target, const Vector3& up) {
  Vector3 d = target - position();
  // A target at the node's own position gives no direction, so the rotation stays.
  if (d.sqrMagnitude() > 0.0f) setRotation(Quaternion::LookRotation(d, up));
}

}  // namespace engine
