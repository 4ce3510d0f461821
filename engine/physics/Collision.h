#pragma once
// What a collision callback learns about the other side of a contact.
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

class Node;
class Collider;
class Rigidbody;

struct ContactPoint {
  Vector3 point;                    ///< world, m
  Vector3 normal;                   ///< world, unit, pointing from the other collider towards this one
  float separation = 0.0f;          ///< m, negative when penetrating
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  Node* node = nullptr;             ///< the other collider's node
  Collider* collider = nullptr;     ///< the other collider
  Rigidbody* rigidbody = nullptr;   ///< the other collider's body, null if static
  /// m/s: the other side's velocity minus this side's, sampled before the step that made the contact.
  Vector3 relativeVelocity;
  /// World contact points of this step; empty for an exit.
  std::vector<ContactPoint> contacts;
};

}  // namespace engine
