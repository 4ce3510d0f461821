#pragma once
// Scene-wide physics queries and settings, on the running engine's current scene.
#include <limits>

#include "engine/math/Vector3.h"

namespace engine {

class Node;
class Collider;
class Rigidbody;

struct RaycastHit {
  Vector3 point;                 ///< world, m
  Vector3 normal;                ///< world, unit, of the surface hit
  float distance = 0.0f;         ///< m from the ray's origin
  Node* node = nullptr;          ///< the collider's node
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  ///< the collider's body, null if static
};

class Physics {
 public:
  static constexpr int kAllLayers = ~0;
  /// Every layer but "Ignore Raycast".
  static constexpr int kDefaultRaycastLayers = ~(1 << 2);
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  /// The closest hit along the ray within `maxDistance` on a collider whose node's layer is in
  /// `layerMask`; triggers only if asked. False when nothing is hit or the arguments are bad.
  static bool raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                      bool includeTriggers = false);
  static bool raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers, bool includeTriggers = false);

  /// m/s², for every world; (0, −9.81, 0) by default.
  static Vector3 gravity();
  static void setGravity(const Vector3& g);

  /// Whether colliders on layers a and b pass through each other (and report no contacts).
  static void ignoreLayerCollision(int a, int b, bool ignore = true);
  static bool getIgnoreLayerCollision(int a, int b);
  /// Changes with every change of the layer matrix, so worlds know to sort their pairs again.
  static unsigned long layerMatrixVersion();

  /// Gravity back to the default and every layer pair colliding.
  static void reset();
};

}  // namespace engine
