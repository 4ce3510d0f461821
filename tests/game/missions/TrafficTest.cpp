// The living background: movers along routes, looping props, birds by quality, lights by
// environment, and the propeller's turning rate.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/render/QualitySettings.h"
#include "engine/scene/Engine.h"
#include "game/level/PropellerSpin.h"
#include "game/missions/BirdsBehaviour.h"
#include "game/missions/PatrolRoute.h"
#include "game/missions/PropertiesScripts.h"
#include "game/missions/TurningScenery.h"

using namespace engine;
using namespace game;

namespace {

// Builds a route whose children, in the order given, are its waypoints. The points exist and
// pingPong is set before refresh(), so the route is complete when it is returned. An empty list
// gives a route without points. The scene owns the nodes, so the pointer is good only while the
// engine lives.
PatrolRoute* route(Engine& e, std::initializer_list<Vector3> points, bool pingPong) {
  Node* r = e.scene().createNode("Route");
  for (const Vector3& p : points) e.scene().createNode("P", r)->transform().setPosition(p);
  auto* pr = r->addComponent<PatrolRoute>();
  pr->pingPong = pingPong;
  pr->refresh();
  return pr;
}

}  // namespace

TEST(Traffic, MoversVisitTheWaypointsInOrderOrTurnBackWithPingPong) {
  struct Case {
    bool pingPong;
    std::vector<int> targets;
  };
  // Each expected list runs past the turning point: the loop jumps from 2 to 0, while ping-pong
  // goes back through 1 and turns again at 0.
  for (const Case& c : {Case{false, {0, 1, 2, 0, 1, 2}}, Case{true, {0, 1, 2, 1, 0, 1, 2}}}) {
    Engine e;
    PatrolRoute* r = route(e, {{0, 0, 10}, {10, 0, 10}, {10, 0, 0}}, c.pingPong);
    Node* plane = e.scene().createNode("Plane");
    Node* mover = e.scene().createNode("Pilot", plane);
    auto* m = mover->addComponent<PatrolMoveController>();
    m->patrolRoute = r;
    m->patrolPointRadius = 1.0f;
    m->angularSpeed = 1000.0f;  // turns at once: the order of targets is what is tested
    m->nextPatrolPoint = 0;
    // The list starts with the first target and grows only when the target changes, so a target
    // held for many steps is counted once.
    std::vector<int> seen{m->nextPatrolPoint};
    // The cap of 20000 steps, 200 s of movement, turns a mover that never arrives into a failed
    // comparison and not an endless loop.
    for (int i = 0; i < 20000 && seen.size() < c.targets.size(); ++i) {
      m->step(0.01f);
      if (m->nextPatrolPoint != seen.back()) seen.push_back(m->nextPatrolPoint);
    }
    EXPECT_EQ(seen, c.targets) << (c.pingPong ? "ping-pong" : "loop");
  }
}

TEST(Traffic, ARoutesPointsAreWhereTheirNodesAreAfterEveryKindOfMove) {
  Engine e;
  Node* world = e.scene().createNode("World");
  Node* holder = e.scene().createNode("Holder", world);
  PatrolRoute* r = route(e, {{0, 0, 10}, {10, 0, 10}, {10, 3, 0}}, false);
  // The route gets a parent and a grandparent only after its first refresh, so later moves of
  // either must still reach the stored positions.
  r->node().setParent(holder);
  Node* elsewhere = e.scene().createNode("Elsewhere");
  elsewhere->transform().setPosition({-7, 2, 5});
  // The moves add up: each one acts on the result of those before it, so their order matters. The
  // last one means something only because point 2 was hung under that node just before.
  const std::vector<std::pair<const char*, std::function<void()>>> moves = {
      {"as made", [] {}},
      {"the route's grandparent moved and turned", [&] {
         world->transform().setPosition({100, 5, -40});
         world->transform().setRotation(Quaternion::Euler(0, 33, 0));
       }},
      {"the route's parent scaled", [&] { holder->transform().setLocalScale({2, 1, 0.5f}); }},
      {"the route itself turned", [&] { r->transform().setLocalRotation(Quaternion::Euler(10, 0, 5)); }},
      {"one point moved", [&] { r->patrolPoints[1].node->transform().setLocalPosition({3, 4, 5}); }},
      {"one point hung under another node", [&] { r->patrolPoints[2].node->setParent(elsewhere, false); }},
      {"that node moved", [&] { elsewhere->transform().setPosition({9, 9, 9}); }},
  };
  for (const auto& [what, move] : moves) {
    SCOPED_TRACE(what);
    move();
    // Called by hand since no frames run here; this is what brings the stored positions up to date
    // with the nodes.
    r->Update();
    for (const PatrolRoute::PatrolPoint& p : r->patrolPoints) {
      const Vector3 at = p.node->transform().position();
      // Compared exactly, without a tolerance: a stored point must equal its node's world position
      // bit for bit, apart from the sign of a zero.
      EXPECT_EQ(p.position.x, at.x);
      EXPECT_EQ(p.position.y, at.y);
      EXPECT_EQ(p.position.z, at.z);
    }
  }
}

TEST(Traffic, AMoverJustPastAWaypointHeadsForTheNextOne) {
  Engine e;
  PatrolRoute* r = route(e, {{0, 0, 0}, {0, 0, 100}, {0, 0, 200}}, false);
  // At z = 110 point 1 is only 10 m away and point 2 is 90 m away, yet the answer is 2. At z = 90
  // point 1 is still ahead and is chosen.
  EXPECT_EQ(r->GetClosestPatrolPoint({0, 0, 110}), 2) << "point 1 lies behind along the route";
  EXPECT_EQ(r->GetClosestPatrolPoint({0, 0, 90}), 1);
  PatrolRoute* empty = route(e, {}, false);
  // A route without points answers 0, which is not the index of a point there.
  EXPECT_EQ(empty->GetClosestPatrolPoint({0, 0, 0}), 0);
}

TEST(Traffic, ALoopingPropReturnsToItsStartOnArrival) {
  Engine e;
  Node* n = e.scene().createNode("Crate");
  auto* p = n->addComponent<TP_PropMovementScript>();
  p->isMoving = true;
  p->targetPosition = {10, 0, 0};
  p->speed = 2.0f;
  // Start replaces a threshold of 0 with 0.15, so the prop counts as arrived a little before the
  // exact target.
  p->TrahsHold = 0.0f;
  p->Start();
  EXPECT_FLOAT_EQ(p->TrahsHold, 0.15f);
  float t = 0.0f;
  for (; t < 10.0f; t += 0.02f) {
    p->step(0.02f);
    // The first step already leaves x = 0, so an exact 0 later can only be the return to the
    // start. At 2 m/s the 9.85 m to the threshold take 4.925 s, and the first whole step beyond
    // that ends at 4.94 s.
    if (n->transform().position().x == 0.0f) break;
  }
  EXPECT_NEAR(t, 4.94f, 0.1f) << "back at the start once within 0.15 m of the target";
}

TEST(Traffic, BirdsOnlyAboveQualityTwoAndLightsOnlyForEnvironmentsOneToFour) {
  for (int q : {2, 3}) {
    Engine e;
    // Set before Start, which decides whether the birds stay enabled. The level is static and
    // outlives the engine, so it is reset after the loop.
    QualitySettings::setLevel(q);
    auto* b = e.scene().createNode("Birds")->addComponent<BirdsBehaviour>();
    b->Start();
    EXPECT_EQ(b->enabled(), q > 2) << "quality " << q;
  }
  QualitySettings::resetStatics();
  // 1 and 4 are the ends of the range and 0 and 5 lie just outside it. Inside the range light1
  // goes out; outside it both lights stay as they were, and light4 is on in all four cases.
  for (int env : {0, 1, 4, 5}) {
    Engine e;
    Node* l1 = e.scene().createNode("L1");
    Node* l4 = e.scene().createNode("L4");
    auto* m = e.scene().createNode("Lights")->addComponent<DirectionalLightersManager>();
    m->light1 = l1;
    m->light4 = l4;
    m->currentNo = env;
    m->Update();
    EXPECT_EQ(l1->activeSelf(), env < 1 || env > 4) << "environment " << env;
    EXPECT_TRUE(l4->activeSelf());
  }
}

TEST(Traffic, PropellersTurnFasterWithSpeedUpToTheirLimit) {
  PropellerSpin s;
  EXPECT_FLOAT_EQ(s.rate(0.0f), s.idleDegreesPerSecond);
  EXPECT_FLOAT_EQ(s.rate(10.0f), s.idleDegreesPerSecond + 10.0f * s.degreesPerMetre);
  EXPECT_FLOAT_EQ(s.rate(1e6f), s.maxDegreesPerSecond);
  // A NaN compares false with everything and could slip through a clamp, so the rate must fall
  // back to idle for it.
  EXPECT_FLOAT_EQ(s.rate(std::nanf("")), s.idleDegreesPerSecond);
}
