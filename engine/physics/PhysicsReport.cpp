// The headless report's "physics" entry: steps, bodies with their poses, trigger crossings and
// ray probes of the scene.
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RayProbe.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RunReport.h"

namespace engine {
namespace {

// Gathers figures the scene's PhysicsWorld and its components already hold into one JSON object,
// through a callback registered at static initialisation. Nothing here steps the world or casts a
// ray.
nlohmann::json vec(const Vector3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }

void contribute(Engine& engine, nlohmann::json& report) {
  Scene& scene = engine.scene();
  PhysicsWorld* world = PhysicsWorld::of(scene);
  // Without a PhysicsWorld the report gets no "physics" key at all, which tells that case from a
  // world at zero steps.
  if (!world) return;
  nlohmann::json out;
  out["steps"] = world->stepCount();
  out["bodies"] = nlohmann::json::array();
  std::vector<Rigidbody*> bodies;
  scene.findAll(bodies);
  for (Rigidbody* rb : bodies)
    out["bodies"].push_back({{"node", rb->node().path()},
                             {"position", vec(rb->position())},
                             {"velocity", vec(rb->velocity())},
                             {"kinematic", rb->isKinematic()}});
  // Every trigger of the scene, so that one nothing crossed shows its zeros.
  std::map<std::string, PhysicsWorld::TriggerCount> triggers = world->triggerCounts();
  std::vector<Collider*> colliders;
  scene.findAll(colliders);
  // try_emplace leaves counts already recorded for a path alone: 2 enters and 1 exit stay so. Keys
  // are node paths, so several triggers on one node share a row.
  for (Collider* c : colliders)
    if (c->isTrigger()) triggers.try_emplace(c->node().path());
  out["triggers"] = nlohmann::json::array();
  // The map iterates sorted by path, so row order doesn't depend on the order findAll gave.
  for (const auto& [path, counts] : triggers)
    out["triggers"].push_back({{"volume", path}, {"enters", counts.enters}, {"exits", counts.exits}});
  out["collisionEnters"] = world->collisionEnterCount();
  std::vector<RayProbe*> probes;
  scene.findAll(probes);
  // Unlike "bodies" and "triggers", which may be empty arrays, "rays" is left out when the scene
  // has no probes.
  if (!probes.empty()) {
    out["rays"] = nlohmann::json::array();
    for (RayProbe* p : probes) {
      nlohmann::json r{{"node", p->node().path()}, {"hit", p->hit}, {"casts", p->casts}};
      // A miss carries none of these three keys, so readers must check "hit" first.
      if (p->hit) {
        r["distance"] = p->distance;
        r["point"] = vec(p->point);
        r["hitNode"] = p->hitNode;
      }
      out["rays"].push_back(std::move(r));
    }
  }
  report["physics"] = std::move(out);
}

// The bool exists only so that its initialiser runs the registration.
[[maybe_unused]] const bool kReport = RunReport::addContributor("physics", contribute);

}  // namespace
}  // namespace engine
