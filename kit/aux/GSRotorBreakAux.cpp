/*
 * Turns a collision on this node into a crash of the aircraft it belongs to, provided a watched
 * named value is high enough at that moment. Start records the resting place, finds the aircraft
 * when none is set and builds the value's name; the two physics callbacks rely on all three.
 */
#include "kit/aux/GSRotorBreakAux.h"

#include "engine/log/Log.h"
#include "engine/physics/Collision.h"
#include "engine/time/Time.h"
#include "kit/aux/AuxMath.h"
#include "kit/controls/GPivot.h"
#include "kit/core/GAircraft.h"

namespace kit {

void GSRotorBreakAux::describe(engine::ClassBuilder<GSRotorBreakAux>& c) {
  c.field("parentGAircraft", &GSRotorBreakAux::parentGAircraft);
  c.field("checkPivotId", &GSRotorBreakAux::checkPivotId);
  c.field("checkRpmThreshold", &GSRotorBreakAux::checkRpmThreshold).within(-1e9, 1e9);
}

void GSRotorBreakAux::Start() {
  aux::keepNumber(checkRpmThreshold, -1e9f, 1e9f, 200.0f, "GSRotorBreakAux", "checkRpmThreshold");
  startLocalPosition = transform().localPosition();
  if (!parentGAircraft) parentGAircraft.reset(aux::findUp<GAircraft>(&node()));
  rpmName_ = checkPivotId + ".rpm";
}

// Rewriting the position and zeroing the velocity on each physics step keeps contacts and gravity
// from carrying the body off its mount.
void GSRotorBreakAux::FixedUpdate() {
  transform().setLocalPosition(startLocalPosition);
  if (engine::Rigidbody* rb = getComponent<engine::Rigidbody>()) rb->setVelocity(engine::Vector3::zero());
}

void GSRotorBreakAux::OnCollisionEnter(const engine::Collision& c) {
  GAircraft* a = parentGAircraft.get();
  if (!a) return;
  // The detector sits inside its own aircraft: touching that is no strike.
  if (c.rigidbody && c.rigidbody == a->rigidbody()) return;
  if (engine::Time::realtimeSinceStartup() <= a->ignoreCrashUntil) return;
  // A value equal to the threshold still counts: at 200, a reading of 199.9 returns and 200
  // crashes.
  if (GPivot::getAnyPivot(rpmName_) < checkRpmThreshold) return;
  a->isCrashed = true;
  // Striking something without a rigid body leaves name2 empty.
  name1 = c.node ? c.node->name() : std::string();
  name2 = c.rigidbody ? c.rigidbody->node().name() : std::string();
  engine::Log::info("Crash detected! (D) between \"" + name1 + "\" and \"" + name2 + "\"");
}

ENGINE_REGISTER_COMPONENT(GSRotorBreakAux)

}  // namespace kit
