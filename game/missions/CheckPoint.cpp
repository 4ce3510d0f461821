/*
 * Advances a level's checkpoint chain when the plane enters, using the index and list held by
 * GameManager. A pass counts the target, moves the index, activates the node it now names and
 * destroys this one. The virtual lastPassed decides how the chain ends.
 */
#include "game/missions/CheckPoint.h"

#include <algorithm>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/physics/Collider.h"
#include "game/level/GameManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(CheckPoint)
ENGINE_REGISTER_COMPONENT(CheckPointsMissions)

void CheckPoint::describe(engine::ClassBuilder<CheckPoint>& c) {
  c.asset("ringPassedSound", &CheckPoint::ringPassedSound, engine::AssetType::AudioClip);
  c.field("otherAudioSource", &CheckPoint::otherAudioSource);
}

void CheckPoint::OnTriggerEnter(engine::Collider& other) {
  // Destroyed nodes still deliver the contacts of their last step; a pass counts once.
  if (isDestroying() || !other.node().compareTag("Plane")) return;
  if (otherAudioSource) otherAudioSource->PlayOneShot(ringPassedSound);
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  const int n = static_cast<int>(gm->checkPoint.size());
  ++gm->targetsPassed;
  // With three checkpoints the index goes 0, 1, 2 and stays at 2 on the last pass; an empty list
  // leaves it at 0.
  if (gm->checkpointIndex < n - 1) {
    ++gm->checkpointIndex;
  } else {
    gm->checkpointIndex = std::max(n - 1, 0);
    lastPassed();
  }
  // After the last pass the index can still name this node, which is about to be destroyed.
  if (gm->checkpointIndex >= 0 && gm->checkpointIndex < n)
    if (const auto& next = gm->checkPoint[static_cast<std::size_t>(gm->checkpointIndex)]; next && next.get() != &node())
      next->setActive(true);
  scene().destroy(&node());
  engine::Log::info(std::to_string(gm->checkpointIndex));
}

void CheckPoint::lastPassed() {
  if (GameManager* gm = GameManager::Instance()) gm->LandingPoint();
}

void CheckPointsMissions::lastPassed() {
  if (GameManager* gm = GameManager::Instance()) gm->Completed();
}

}  // namespace game
