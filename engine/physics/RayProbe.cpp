/*
 * Each FixedUpdate casts one ray through the scene's physics world and overwrites the stored
 * result; with no world it returns early and the previous result and count stay.
 */
#include "engine/physics/RayProbe.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(RayProbe)

void RayProbe::describe(ClassBuilder<RayProbe>& c) {
  c.field("direction", &RayProbe::direction);
  c.field("maxDistance", &RayProbe::maxDistance);
  c.field("layerMask", &RayProbe::layerMask);
  c.field("includeTriggers", &RayProbe::includeTriggers);
}

void RayProbe::FixedUpdate() {
  PhysicsWorld* world = PhysicsWorld::of(scene());
  if (!world) return;
  RaycastHit h;
  ++casts;
  hit = world->raycast(transform().position(), transform().transformDirection(direction), h, maxDistance, layerMask,
                       includeTriggers);
  // A miss resets all three, so no distance, point or path is left over from an earlier hit.
  distance = hit ? h.distance : 0.0f;
  point = hit ? h.point : Vector3{};
  hitNode = hit ? h.node->path() : std::string();
}

}  // namespace engine
