/*
 * Moves the target along a chain of rings. A trigger volume finds its ring's sign and calls
 * pass(), which clears the flag on that ring, counts the pass and sets the flag on the next ring.
 * The sign's Update then notices that its own flag has dropped and makes the indicator
 * transparent.
 */
#include "game/missions/RingChain.h"

#include "game/level/GameManager.h"

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"

namespace game {

ENGINE_REGISTER_COMPONENT(RingSign)
ENGINE_REGISTER_COMPONENT(RingData)
ENGINE_REGISTER_COMPONENT(RingCollision)
ENGINE_REGISTER_COMPONENT(RingDisable)

void RingSign::describe(engine::ClassBuilder<RingSign>& c) {
  c.field("indicator", &RingSign::indicator);
  c.field("signing", &RingSign::signing);
  c.field("showOnPass", &RingSign::showOnPass);
  c.field("hideOnPass", &RingSign::hideOnPass);
}

void RingSign::Update() {
  // signEnabled_ remembers that an earlier frame saw this ring as target, so the fade below runs
  // once when signing drops, not on every idle frame.
  if (!signEnabled_) {
    if (signing) signEnabled_ = true;
    return;
  }
  if (signing) return;
  signEnabled_ = false;
  if (!indicator) return;
  if (auto* r = indicator->getComponent<engine::MeshRenderer>()) r->color.a = 0.0f;
}

bool RingSign::pass() {
  if (!signing) return false;
  // Cleared before anything else, so a second collider of the same plane gets false and is not
  // counted again.
  signing = false;
  if (GameManager* gm = GameManager::Instance()) ++gm->targetsPassed;
  if (auto* data = getComponent<RingData>(); data && data->nextRing)
    if (auto* next = data->nextRing->getComponent<RingSign>()) next->signing = true;
  if (showOnPass) showOnPass->setActive(true);
  if (hideOnPass) hideOnPass->setActive(false);
  return true;
}

void RingData::describe(engine::ClassBuilder<RingData>& c) { c.field("nextRing", &RingData::nextRing); }

void RingCollision::describe(engine::ClassBuilder<RingCollision>& c) { c.field("ring", &RingCollision::ring); }

void RingCollision::OnTriggerEnter(engine::Collider&) {
  // No ring named: the ring this volume is part of (a ring prefab's gate under its chain node).
  RingSign* sign = ring ? ring->getComponent<RingSign>() : node().getComponentInParent<RingSign>();
  if (sign) sign->pass();
}

void RingDisable::describe(engine::ClassBuilder<RingDisable>& c) { c.method("Disable", &RingDisable::Disable); }

void RingDisable::OnTriggerEnter(engine::Collider& other) {
  if (other.node().compareTag("Plane")) invoke("Disable", 1.0f);
}

void RingDisable::Disable() { node().setActive(false); }

}  // namespace game
