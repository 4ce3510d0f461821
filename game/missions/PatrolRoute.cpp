/*
 * Keeps a list of waypoints in world space and steers nodes along it. PatrolRoute builds the list
 * from its children and refreshes the positions every frame, so waypoints may move.
 * PatrolMoveController picks a first target when enabled, then in each step tests for arrival,
 * turns part of the way and moves along its own forward axis, which makes its path a curve and not
 * a straight line.
 */
#include "game/missions/PatrolRoute.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"

namespace game {

using engine::Vector3;

void PatrolRoute::describe(engine::ClassBuilder<PatrolRoute>& c) {
  c.field("pingPong", &PatrolRoute::pingPong);
  c.field("WaypointsColor", &PatrolRoute::WaypointsColor);
  c.field("drawGizmos", &PatrolRoute::drawGizmos);
}

void PatrolRoute::Awake() { refresh(); }

void PatrolRoute::Update() {
  // The points hang under this node: its world matrix, brought up to date once, places each one
  // as its own position() would, without checking this node's chain again for every point.
  const engine::Matrix4x4 world = transform().localToWorldMatrix();
  for (PatrolPoint& p : patrolPoints) {
    if (!p.node) continue;
    const engine::Transform& t = p.node->transform();
    // A waypoint that has been moved under another parent falls back to its own world position.
    p.position = p.node->parent() == &node() ? world.multiplyPoint3x4(t.localPosition()) : t.position();
  }
}

// The list holds plain pointers to the children, so call this again after adding or removing any.
void PatrolRoute::refresh() {
  patrolPoints.clear();
  for (const auto& child : node().children()) patrolPoints.push_back({child.get(), child->transform().position()});
}

int PatrolRoute::GetClosestPatrolPoint(const Vector3& position) {
  if (patrolPoints.empty()) return 0;
  // Brings the positions up to date first, as this may be called before the route's own Update in
  // a frame.
  Update();
  std::size_t best = 0;
  float bestD = (patrolPoints[0].position - position).sqrMagnitude();
  for (std::size_t i = 1; i < patrolPoints.size(); ++i) {
    float d = (patrolPoints[i].position - position).sqrMagnitude();
    if (d < bestD) bestD = d, best = i;
  }
  int i = static_cast<int>(best), last = static_cast<int>(patrolPoints.size()) - 1;
  // A ping-pong route has no point after its last; a loop wraps round, so with four points index 3
  // is followed by 0.
  if (pingPong && i == last) return i;
  int j = (i + 1) % static_cast<int>(patrolPoints.size());
  Vector3 along = patrolPoints[static_cast<std::size_t>(j)].position - patrolPoints[best].position;
  Vector3 behind = patrolPoints[best].position - position;
  // With points at x = 0 and x = 10, a patroller at x = 3 is nearest to the first, but the vectors
  // are opposed (180 degrees), so it heads for the second. From x = -3 the angle is 0 and it keeps
  // the first.
  return Vector3::Angle(along, behind) > 120.0f ? j : i;
}

void PatrolRoute::Register(engine::Node* n) {
  // Null and repeated nodes are ignored, so one UnRegister is enough to remove a node.
  if (n && std::find(activePatrollers.begin(), activePatrollers.end(), n) == activePatrollers.end()) activePatrollers.push_back(n);
}

void PatrolRoute::UnRegister(engine::Node* n) { std::erase(activePatrollers, n); }

void PatrolMoveController::describe(engine::ClassBuilder<PatrolMoveController>& c) {
  c.field("patrolRoute", &PatrolMoveController::patrolRoute);
  c.field("patrolPointRadius", &PatrolMoveController::patrolPointRadius);
  c.field("moveSpeed", &PatrolMoveController::moveSpeed);
  c.field("angularSpeed", &PatrolMoveController::angularSpeed);
  c.field("yType", &PatrolMoveController::yType, {{"FREE", 0}, {"FREEZE", 1}, {"GRAVITY", 2}});
  c.field("maxClimbAngle", &PatrolMoveController::maxClimbAngle);
}

void PatrolMoveController::OnEnable() {
  if (PatrolRoute* r = patrolRoute.get()) nextPatrolPoint = r->GetClosestPatrolPoint(transform().position());
}

void PatrolMoveController::Start() {
  character_ = &node();
  if (PatrolRoute* r = patrolRoute.get()) r->Register(node().parent());
  engine::Log::info("fdf =" + node().name());
}

void PatrolMoveController::OnDestroy() {
  if (PatrolRoute* r = patrolRoute.get()) r->UnRegister(node().parent());
}

void PatrolMoveController::Update() { step(engine::Time::deltaTime()); }

void PatrolMoveController::step(float dt) {
  PatrolRoute* r = patrolRoute.get();
  if (!r || r->patrolPoints.empty()) return;
  engine::Transform& t = (character_ ? *character_ : node()).transform();
  int n = static_cast<int>(r->patrolPoints.size());
  // The index is a public field and the list can shrink in refresh, so it is brought into range
  // before use.
  nextPatrolPoint = std::clamp(nextPatrolPoint, 0, n - 1);
  Vector3 d = r->patrolPoints[static_cast<std::size_t>(nextPatrolPoint)].position - t.position();
  // Height is ignored both for arrival and for steering: a node 30 m below a waypoint still
  // reaches it.
  if (yType == YType::FREEZE) d.y = 0.0f;
  if (d.magnitude() < patrolPointRadius) {
    nextPatrolPoint += patrolDirection;
    if (nextPatrolPoint < 0) {
      nextPatrolPoint = 1;
      patrolDirection = 1;
    }
    if (nextPatrolPoint >= n) {
      // With four points a ping-pong route runs 0, 1, 2, 3, 2, 1, 0, 1.
      if (r->pingPong) {
        patrolDirection = -1;
        nextPatrolPoint = n - 2;
      } else {
        nextPatrolPoint = 0;
      }
    }
    // Needed for a single waypoint, where turning back gives n - 2 = -1.
    nextPatrolPoint = std::clamp(nextPatrolPoint, 0, n - 1);
  }
  // A direction of almost no length gives no heading to turn to. The turn covers a share of the
  // remaining angle: 0.02 s at 0.3 is 0.6 percent of it.
  if (d.sqrMagnitude() > 1e-8f)
    t.setRotation(engine::Quaternion::Slerp(t.rotation(), engine::Quaternion::LookRotation(d), dt * angularSpeed));
  t.setPosition(t.position() + t.forward() * (dt * moveSpeed));
  // A steady sink of 0.981 m/s, with no build-up of falling speed.
  if (yType == YType::GRAVITY) t.setPosition(t.position() + Vector3{0.0f, -9.81f, 0.0f} * (dt * 0.1f));
}

ENGINE_REGISTER_COMPONENT(PatrolRoute)
ENGINE_REGISTER_COMPONENT(PatrolMoveController)

}  // namespace game
