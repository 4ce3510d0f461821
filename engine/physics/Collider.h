#pragma once
// Base of the colliders. A collider on a node with a body (or below one) is part of that body's
// shape; a collider with no body is static. A trigger reports overlaps and stops nothing.
#include <memory>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct ColliderState;

/// A collider's geometry in its node's frame, before the node's scale.
struct ShapeDesc {
  enum class Kind { None, Box, Sphere, Capsule, HeightField, Mesh };
  Kind kind = Kind::None;
  Vector3 center;                  ///< m, node frame
  Vector3 halfExtents;             ///< Box, m
  float radius = 0.0f;             ///< Sphere and Capsule, m
  float height = 0.0f;             ///< Capsule, m, end to end
  int axis = 1;                    ///< Capsule: 0 x, 1 y, 2 z
  // HeightField: samplesX × samplesZ heights (row by row along z), each times size.y, over
  // size.x × size.z centred on the node's origin.
  int samplesX = 0, samplesZ = 0;
  Vector3 size;
  const std::vector<float>* heights = nullptr;
  // Mesh: vertices and index triples.
  const std::vector<Vector3>* vertices = nullptr;
  const std::vector<int>* triangles = nullptr;
};

class Collider : public Component {
  ENGINE_COMPONENT(Collider)
 public:
  Collider();
  ~Collider() override;

  static void describe(ClassBuilder<Collider>& c);

  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool on);
  /// m, node frame (scaled with the node).
  const Vector3& center() const { return center_; }
  void setCenter(const Vector3& c);
  /// Friction coefficient, ≥ 0.
  float friction() const { return friction_; }
  void setFriction(float f);
  /// 0 (no bounce) to 1.
  float bounciness() const { return bounciness_; }
  void setBounciness(float b);

  /// The body this collider belongs to: the nearest enabled Rigidbody on its node or above.
  Rigidbody* attachedRigidbody() const;
  /// The geometry; the world rebuilds its shape after `shapeChanged()`.
  virtual ShapeDesc shapeDesc() const = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  ColliderState* state() const { return state_.get(); }

 protected:
  /// Call after a change of the geometry.
  void shapeChanged();

 private:
  friend class PhysicsWorld;
  bool isTrigger_ = false;
  Vector3 center_;
  float friction_ = 0.6f;
  float bounciness_ = 0.0f;

  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<ColliderState> state_;
};

}  // namespace engine
