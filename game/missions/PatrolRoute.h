#pragma once
// Traffic along routes: a `PatrolRoute` is a node whose children are its waypoints, and a
// `PatrolMoveController` on a node of an aircraft (the aircraft is that node's parent) flies it
// from waypoint to waypoint, turning smoothly toward the next one.
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace game {

class PatrolRoute : public engine::Component {
  ENGINE_COMPONENT(PatrolRoute)

 public:
  struct PatrolPoint {
    engine::Node* node = nullptr;
    engine::Vector3 position;  ///< the node's world position, refreshed each frame
  };

  bool pingPong = false;  ///< at the end turn back instead of starting again at the first point
  engine::Color WaypointsColor = engine::Color::red();
  bool drawGizmos = true;
  std::vector<PatrolPoint> patrolPoints;
  std::vector<engine::Node*> activePatrollers;

  static void describe(engine::ClassBuilder<PatrolRoute>& c);
  void Awake() override;
  void Update() override;
  /// Reads the waypoints again from the children and their positions.
  void refresh();
  /// The waypoint to head for from `position`: the nearest one, or the one after it when the
  /// nearest lies behind along the route.
  int GetClosestPatrolPoint(const engine::Vector3& position);
  void Register(engine::Node* n);
  void UnRegister(engine::Node* n);
};

class PatrolMoveController : public engine::Component {
  ENGINE_COMPONENT(PatrolMoveController)

 public:
  enum class YType { FREE = 0, FREEZE = 1, GRAVITY = 2 };

  engine::Ref<PatrolRoute> patrolRoute;
  float patrolPointRadius = 0.5f;  ///< m
  float moveSpeed = 10.0f;         ///< m/s
  float angularSpeed = 0.3f;       ///< share of the turn per second
  YType yType = YType::FREEZE;
  float maxClimbAngle = 45.0f;     ///< degrees; not applied
  int nextPatrolPoint = 0;
  int patrolDirection = 1;

  static void describe(engine::ClassBuilder<PatrolMoveController>& c);
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  /// One frame of `dt` seconds along the route.
  void step(float dt);

 private:
  engine::Node* character_ = nullptr;
};

}  // namespace game
