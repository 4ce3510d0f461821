/*
 * Runs small scripted events when something enters a trigger volume, mostly by switching
 * referenced nodes on and off. Effects that last a while are ended by a delayed invoke on the same
 * component, so its node has to survive until that call. Unset references are skipped.
 */
#include "game/missions/MissionTriggers.h"

#include "engine/gui/CanvasUI.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/physics/Collider.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LandingInstruction)
ENGINE_REGISTER_COMPONENT(MissionsPre)
ENGINE_REGISTER_COMPONENT(mission13las)
ENGINE_REGISTER_COMPONENT(MapDisable)

namespace {
void setActive(const engine::Ref<engine::Node>& n, bool on) {
  if (n) n->setActive(on);
}
bool isPlane(const engine::Collider& c) { return c.node().compareTag("Plane"); }
}  // namespace

void LandingInstruction::describe(engine::ClassBuilder<LandingInstruction>& c) {
  c.field("InstructionPanel", &LandingInstruction::InstructionPanel);
  c.field("Instruction", &LandingInstruction::Instruction);
  c.field("Hinttext", &LandingInstruction::Hinttext);
  c.method("HidePanel", &LandingInstruction::HidePanel);
}

void LandingInstruction::OnTriggerEnter(engine::Collider& other) {
  if (!isPlane(other)) return;
  setActive(InstructionPanel, true);
  if (Instruction) Instruction->text = Hinttext;
  // The name must match the method registered in describe.
  invoke("HidePanel", 4.0f);
}

void LandingInstruction::HidePanel() { setActive(InstructionPanel, false); }

void MissionsPre::describe(engine::ClassBuilder<MissionsPre>& c) {
  c.field("FinalCam", &MissionsPre::FinalCam);
  c.field("Parcle", &MissionsPre::Parcle);
  c.field("NextPoint", &MissionsPre::NextPoint);
  c.method("LateUpda", &MissionsPre::LateUpda);
}

void MissionsPre::Start() {
  setActive(FinalCam, false);
  setActive(Parcle, false);
}

void MissionsPre::OnTriggerEnter(engine::Collider& other) {
  if (!isPlane(other)) return;
  setActive(FinalCam, true);
  setActive(Parcle, true);
  // The node is kept for these 2.2 s because LateUpda still has to hide the cut-scene and show the
  // next point.
  invoke("LateUpda", 2.2f);
}

void MissionsPre::LateUpda() {
  // Two entries within the delay can queue this call twice; the second must not act on a node
  // already being destroyed.
  if (isDestroying()) return;
  setActive(FinalCam, false);
  setActive(Parcle, false);
  setActive(NextPoint, true);
  scene().destroy(&node());
}

void mission13las::describe(engine::ClassBuilder<mission13las>& c) { c.field("last", &mission13las::last); }

void mission13las::Start() { setActive(last, false); }

// Any collider reveals the node here, as the plane tag is not tested.
void mission13las::OnTriggerEnter(engine::Collider&) {
  engine::Log::info("Plane detected!");
  setActive(last, true);
}

void MapDisable::OnTriggerEnter(engine::Collider& other) {
  if (isPlane(other)) scene().destroy(&node());
}

}  // namespace game
