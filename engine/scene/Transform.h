#pragma once
// Local pose of a node relative to its parent; world values are derived on demand.
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <atomic>

namespace engine {

class Node;

class Transform {
  friend class Node;

 public:
  explicit Transform(Node& owner) : node_(&owner), placedIn_(frame()) {}

  Node& node() const { return *node_; }
  Transform* parent() const;

  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  void setLocalPosition(const Vector3& p);
  void setLocalRotation(const Quaternion& q);
  void setLocalScale(const Vector3& s);
  /// Degrees, each in [0, 360).
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(const Vector3& deg) { setLocalRotation(Quaternion::Euler(deg)); }

  Vector3 position() const;
  void setPosition(const Vector3& p);
  Quaternion rotation() const;
  void setRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(const Vector3& deg) { setRotation(Quaternion::Euler(deg)); }
  /// Product of the scales up the hierarchy (exact without rotated non-uniform parents).
  Vector3 lossyScale() const;
  void setPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 forward() const { return rotation() * Vector3::forward(); }

  Matrix4x4 localToWorldMatrix() const { return world(); }
  Matrix4x4 worldToLocalMatrix() const { return worldInverse(); }
  Vector3 transformPoint(const Vector3& p) const;
  Vector3 inverseTransformPoint(const Vector3& p) const;
  /// Rotation only.
  Vector3 transformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 inverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
  /// Rotation and scale.
  Vector3 transformVector(const Vector3& v) const;
  Vector3 inverseTransformVector(const Vector3& v) const;

  void translate(const Vector3& delta, bool worldSpace = false);
  void rotate(const Vector3& eulerDeg, bool worldSpace = false);
  void rotateAround(const Vector3& point, const Vector3& axis, float degrees);
  void lookAt(const Vector3& target, const Vector3& up = Vector3::up());

  /// Bumped on every change of this transform or an ancestor's re-parenting, for caches.
  unsigned long long version() const { return version_; }
  /// Counts a watcher (a physics member) on this node: a change of this transform or of an
  /// ancestor's then bumps watchedChangeCount(). `delta` is +1 or −1, in pairs.
  void watch(int delta);
  /// Bumped on every change of a transform that has a watcher at or below it: a cheap "did
  /// anything that matters move" check for world caches, blind to cameras, gauges and moving
  /// parts without colliders. Only ever compared for equality, so it needs no reset.
  static unsigned long long watchedChangeCount() { return watchedChanges_.load(std::memory_order_relaxed); }
  /// The same for changes of scale (and re-parenting, which changes the scale in the world).
  static unsigned long long watchedScaleChangeCount() { return watchedScaleChanges_.load(std::memory_order_relaxed); }
  /// On a watched node: watchedChangeCount() when this node's pose in the world last changed
  /// (its own change or an ancestor's). A world compares it with what it saw instead of working
  /// out every member's pose on each refresh. Read from the chain (stamps only grow), so that a
  /// moving body does not write into each of its watched parts on every step.
  unsigned long long watchedMoveStamp() const;
  /// watchedChangeCount() when a node strictly below this one last changed its own pose while a
  /// watcher was at or below it: a body learns that its parts stand still in its frame from one
  /// value, without visiting them.
  unsigned long long watchedChangeBelow() const { return changedBelow_; }
  /// Counts a watcher that stands still unless its node moves (static scenery, triggers): the
  /// scene's physics hears of each move of such a node (ScenePhysics::fixedMoved), so it need
  /// not look at the others.
  void watchFixed(int delta);

  // Drawing between game frames. A window shows more frames than the game runs; it draws each
  // node between its poses at the end of the last two game frames. Only drawing reads this.
  /// Starts a game frame: the pose a transform has now is the one it is drawn from.
  static void beginFrame() { frame_.fetch_add(1, std::memory_order_relaxed); }
  /// Placed, not moved (a reset, a jump, a switch of view): drawn where it is after this frame,
  /// with everything below it.
  void markPlaced() { placedIn_ = frame(); }
  /// The world matrix to draw with, `alpha` (0..1) of the way from the end of the previous game
  /// frame to now: positions and scales lerped, rotations slerped, each node's local pose in turn.
  /// A node placed in the last frame (made, switched on, re-parented, marked), turned more than a
  /// quarter turn or moved more than 100 m in it is drawn where it is; so is everything at
  /// `alpha` 1 or more.
  Matrix4x4 drawMatrix(float alpha) const;

 private:
  static unsigned long long frame() { return frame_.load(std::memory_order_relaxed); }
  /// Keeps the pose the frame started with, before the frame's first change.
  void keepStartPose() {
    const unsigned long long f = frame();
    if (changedIn_ == f) return;
    changedIn_ = f;
    startPosition_ = localPosition_;
    startRotation_ = localRotation_;
    startScale_ = localScale_;
  }
  /// This node's local matrix `alpha` of the way through the last frame; false when it must be
  /// drawn where it is.
  bool localDrawMatrix(float alpha, Matrix4x4& out) const;
  void touch() {
    ++version_;
    if (watchedBelow_ > 0) {
      const unsigned long long stamp = watchedChanges_.fetch_add(1, std::memory_order_relaxed) + 1;
      ownStamp_ = stamp;
      stampAbove(stamp);
      if (fixedBelow_ > 0) tellFixedMoved();
    }
  }
  /// Tells the ancestors that something watched below them moved in their frame.
  void stampAbove(unsigned long long stamp);
  /// Tells the scene's physics of every node at or below this one with a fixed watcher.
  void tellFixedMoved();
  /// Counts fixed watchers joining (or, negative, leaving) this node's subtree.
  void moveFixedBelow(int delta);
  void touchScale() {
    if (watchedBelow_ > 0) watchedScaleChanges_.fetch_add(1, std::memory_order_relaxed);
  }
  /// localToWorldMatrix, kept until this transform, its parent or the parent's own world
  /// matrix changes: a world position read many times a frame costs a few compares, not a
  /// matrix product per ancestor. The same arithmetic as working it out afresh.
  const Matrix4x4& world() const;
  const Matrix4x4& worldInverse() const;
  // Hot first: what a walk up the chain reads (the node, just behind Node::parent_, and the
  // local pose), then the world cache's keys and the matrices, then what only drawing reads.
  Node* node_;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  unsigned long long version_ = 0;
  int watchedBelow_ = 0;  // watchers on this node and below
  int fixedWatchers_ = 0;  // on this node only
  int fixedBelow_ = 0;     // fixed watchers on this node and below
  unsigned long long ownStamp_ = 0;  // watchedChangeCount() at this node's own last watched change
  unsigned long long changedBelow_ = 0;
  mutable unsigned long long worldStamp_ = 0;         // unique per working out; 0: none yet
  mutable unsigned long long worldVersion_ = 0;       // version_ it was worked out at
  mutable const Transform* worldParent_ = nullptr;    // and the parent then
  mutable unsigned long long worldParentStamp_ = 0;   // and the parent's world stamp then
  mutable unsigned long long inverseStamp_ = 0;       // world stamp worldInverse_ belongs to
  mutable Matrix4x4 world_;
  mutable Matrix4x4 worldInverse_;
  static inline std::atomic<unsigned long long> worldStamps_{0};
  static inline std::atomic<unsigned long long> watchedChanges_{0};
  static inline std::atomic<unsigned long long> watchedScaleChanges_{0};
  static inline std::atomic<unsigned long long> frame_{1};
  unsigned long long placedIn_ = 0;
  unsigned long long changedIn_ = 0;
  Vector3 startPosition_{};
  Quaternion startRotation_{};
  Vector3 startScale_{1, 1, 1};
};

}  // namespace engine
