/*
 * Brings the plane to a stop at the end of a level. The trigger records that the plane came in;
 * Update waits until the mission is complete and the plane is on the airfield, then disables the
 * plane's controller and levels the plane a little. From then on FixedUpdate brakes it, and done_
 * closes the sequence.
 */
#include "game/missions/endLevel.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "game/level/GameLogic.h"
#include "game/level/GameManager.h"
#include "game/level/PlaneController.h"

namespace game {

ENGINE_REGISTER_COMPONENT(endLevel)

void endLevel::describe(engine::ClassBuilder<endLevel>& c) { c.field("brakeRate", &endLevel::brakeRate); }

void endLevel::OnTriggerEnter(engine::Collider& other) {
  if (engine::Node* gc = scene().findNode("GameControl", true)) gameLogic = gc->getComponent<GameLogic>();
  plane = scene().findNode("plane", true);
  const engine::Node* p = other.node().parent();
  // Accepts the plane's node or a direct child of a node named "plane", as its colliders may sit
  // one level down.
  if (&other.node() == plane.get() || (p && p->name() == "plane")) entered_ = true;
}

void endLevel::Update() {
  if (done_ || !entered_ || !plane || PlaneController::dead) return;
  if (!flag) {
    GameManager* gm = GameManager::Instance();
    // entered_ stays set, so these conditions may also come true after the plane has entered.
    if (!(gm && gm->isComplete() && PlaneController::isAirField)) return;
    flag = true;
    firstFrame_ = true;
    engine::Log::info("setFlag");
    // The controller would roll the plane on at its gear's ground speed.
    if (auto* pc = plane->getComponent<PlaneController>()) {
      pc->plannedHeight = pc->latestplannedHeight = 0.0f;
      pc->setEnabled(false);
    }
  }
  engine::Transform& t = plane->transform();
  if (firstFrame_) {
    firstFrame_ = false;
    engine::Vector3 at = t.position();
    // Closes a part of the height gap equal to the frame time, once: 0.02 s removes 2 percent of
    // it.
    at.y += (PlaneController::initPlanePosY - at.y) * std::clamp(engine::Time::deltaTime(), 0.0f, 1.0f);
    t.setPosition(at);
    engine::Quaternion q = t.localRotation();
    q.x = 0.0f;
    // Zeroing x leaves the quaternion shorter than unit length, so it is normalized before use.
    t.setLocalRotation(q.normalized());
    engine::Log::info("speed down");
  }
}

void endLevel::FixedUpdate() {
  if (!flag || !plane) return;
  auto* body = plane->getComponent<engine::Rigidbody>();
  PlaneController::speed = std::max(0.0f, PlaneController::speed - brakeRate * engine::Time::deltaTime());
  engine::Vector3 ahead = plane->transform().forward();
  // Flattened so that a raised or lowered nose does not add vertical speed.
  ahead.y = 0.0f;
  ahead = ahead.normalized();
  if (PlaneController::speed <= 1.0f) {
    PlaneController::speed = 0.0f;
    if (body) {
      body->setVelocity(engine::Vector3::zero());
      body->setAngularVelocity(engine::Vector3::zero());
    }
    engine::Log::info("End");
    flag = false;
    // entered_ is still true, so without done_ the next Update would start the braking again.
    done_ = true;
    return;
  }
  if (body) {
    engine::Vector3 v = ahead * PlaneController::speed;
    // Falling speed is kept so the plane can settle, while upward speed is cut to 0.
    v.y = std::min(body->velocity().y, 0.0f);
    body->setVelocity(v);
  }
}

}  // namespace game
