/*
 * Forwards ray casts to the current scene's world and keeps the settings shared by every world:
 * gravity and the layer matrix. The settings live outside any world, so they outlast a scene until
 * reset is called. Worlds notice a changed matrix by comparing layerMatrixVersion.
 */
#include "engine/physics/Physics.h"

#include <array>
#include <cstdint>

#include "engine/log/Log.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"

namespace engine {
namespace {

constexpr Vector3 kDefaultGravity{0.0f, -9.81f, 0.0f};

struct Settings {
  Vector3 gravity = kDefaultGravity;
  std::array<std::uint32_t, LayerMask::kLayerCount> ignore{};  // bit b of row a: a and b pass through
};

// Kept apart from Settings so that reset moves it forward instead of back to 0, where a world
// could mistake the new matrix for one it has already seen.
unsigned long gMatrixVersion = 0;

Settings& settings() {
  static Settings s;
  return s;
}

PhysicsWorld* currentWorld() {
  Engine* e = Engine::find();
  return e ? PhysicsWorld::of(e->scene()) : nullptr;
}

}  // namespace

bool Physics::raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, bool includeTriggers) {
  PhysicsWorld* w = currentWorld();
  // Without an engine or a world the cast is a plain miss and hit is left untouched.
  return w && w->raycast(origin, direction, hit, maxDistance, layerMask, includeTriggers);
}

bool Physics::raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      bool includeTriggers) {
  RaycastHit hit;
  return raycast(origin, direction, hit, maxDistance, layerMask, includeTriggers);
}

Vector3 Physics::gravity() { return settings().gravity; }

void Physics::setGravity(const Vector3& g) {
  if (!g.isFinite()) {
    Log::warning("Physics.gravity: not a finite value, ignored");
    return;
  }
  settings().gravity = g;
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= LayerMask::kLayerCount || b < 0 || b >= LayerMask::kLayerCount) {
    Log::warning("Physics.ignoreLayerCollision: layers are 0..31");
    return;
  }
  auto& m = settings().ignore;
  // Goes up even if the pair already had this setting, which costs a needless re-sort at worst.
  ++gMatrixVersion;
  const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
  if (ignore) {
    // Both rows are written to keep the matrix symmetric, so a lookup may name the layers in
    // either order. For layers 8 and 9, row 8 gets bit 9 and row 9 gets bit 8.
    m[ua] |= 1u << b;
    m[ub] |= 1u << a;
  } else {
    m[ua] &= ~(1u << b);
    m[ub] &= ~(1u << a);
  }
}

bool Physics::getIgnoreLayerCollision(int a, int b) {
  if (a < 0 || a >= LayerMask::kLayerCount || b < 0 || b >= LayerMask::kLayerCount) return false;
  return (settings().ignore[static_cast<std::size_t>(a)] >> b) & 1u;
}

unsigned long Physics::layerMatrixVersion() { return gMatrixVersion; }

void Physics::reset() {
  settings() = Settings{};
  ++gMatrixVersion;
}

}  // namespace engine
