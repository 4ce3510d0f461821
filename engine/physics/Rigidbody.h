#pragma once
// A rigid body on its node. The body's frame is the node's world position and rotation (no scale);
// moving the node moves the body, and a kinematic body follows its node. The colliders on this
// node and on child nodes without a body of their own make up its shape.
#include <cstddef>
#include <memory>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;
struct BodyState;

enum class ForceMode {
  Force,           ///< N, over the step
  Acceleration,    ///< m/s², over the step, mass ignored
  Impulse,         ///< N·s, at once
  VelocityChange,  ///< m/s, at once, mass ignored
};

class Rigidbody : public Component {
  ENGINE_COMPONENT(Rigidbody)
 public:
  Rigidbody();
  ~Rigidbody() override;

  static void describe(ClassBuilder<Rigidbody>& c);

  /// kg, > 0.
  float mass() const { return mass_; }
  void setMass(float kg);
  /// 1/s: each step the velocity is divided by (1 + drag · step).
  float drag() const { return drag_; }
  void setDrag(float perSecond);
  /// 1/s, as drag for the angular velocity.
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float perSecond);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);
  /// A kinematic body is moved only by its node; switching keeps the pose and stops the body.
  bool isKinematic() const { return isKinematic_; }
  void setIsKinematic(bool on);
  /// rad/s; the angular velocity is clamped to this length every step.
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void setMaxAngularVelocity(float radPerSecond);

  /// m/s, world.
  Vector3 velocity() const;
  void setVelocity(const Vector3& v);
  /// rad/s, world.
  Vector3 angularVelocity() const;
  void setAngularVelocity(const Vector3& w);

  /// m, in the body's frame; by default the volume-weighted centre of the colliders.
  Vector3 centerOfMass() const;
  void setCenterOfMass(const Vector3& local);
  /// Back to the centre of the colliders.
  void resetCenterOfMass();
  /// kg·m², diagonal, about the centre of mass along the body's axes; by default from the
  /// colliders and the mass.
  Vector3 inertiaTensor() const;
  void setInertiaTensor(const Vector3& diagonal);
  void resetInertiaTensor();
  /// m, world.
  Vector3 worldCenterOfMass() const;

  /// The body's pose: its node's world position and rotation.
  Vector3 position() const;
  Quaternion rotation() const;
  /// Moves the node; a kinematic body gets the velocity of the move in the next step.
  void movePosition(const Vector3& p);
  void moveRotation(const Quaternion& q);

  void addForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void addRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
  /// World torque (N·m for Force); VelocityChange and Acceleration ignore the inertia.
  void addTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void addRelativeTorque(const Vector3& localTorque, ForceMode mode = ForceMode::Force);
  /// A world force at a world point: the force and the torque (point − centre of mass) × force.
  void addForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
  /// m/s of the body at a world point: velocity + angularVelocity × (point − centre of mass).
  Vector3 getPointVelocity(const Vector3& worldPoint) const;
  Vector3 getRelativePointVelocity(const Vector3& localPoint) const;

  /// Force (N) and torque (N·m) of the Force and Acceleration modes gathered for the next step.
  Vector3 pendingForce() const { return force_; }
  Vector3 pendingTorque() const { return torque_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// The world's private state; null while not in a world.
  BodyState* state() const { return state_.get(); }
  /// Where the state that velocity(), angularVelocity() and the mass properties read lies, for
  /// a caller that fetches it into cache ahead of a step: the world's record of the body, the
  /// link in it to the simulated body, and that body's two velocities. Null while not in a
  /// world. Never read through these.
  struct StateMemory {
    const void* record = nullptr;
    std::size_t recordBytes = 0;
    const void* bodyLink = nullptr;
    const void* velocity = nullptr;
    const void* angularVelocity = nullptr;
  };
  StateMemory stateMemory() const;

 private:
  friend class PhysicsWorld;
  /// World inertia tensor times a vector (rad/s² or rad/s to N·m or N·m·s).
  Vector3 worldInertiaTimes(const Vector3& v) const;

  // Designer fields.
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  float maxAngularVelocity_ = 50.0f;

  // Kept while not in a world, handed to the body when it joins one.
  Vector3 velocity_;
  Vector3 angularVelocity_;
  Vector3 centerOfMass_;
  bool centerOfMassSet_ = false;
  Vector3 inertiaTensor_{0.1f, 0.1f, 0.1f};
  bool inertiaTensorSet_ = false;
  Vector3 force_;            // N, world, for the next step
  Vector3 torque_;           // N·m
  Vector3 impulse_;          // N·s
  Vector3 angularImpulse_;   // N·m·s

  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<BodyState> state_;
};

}  // namespace engine
