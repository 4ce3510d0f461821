// The shipped mode scenes' living background, run headless: the traffic flies its route, birds
// take off from the woods and fly away, and every ring of the level played gets its wind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/ParticleEmitter.h"
#include "game/missions/BirdsBehaviour.h"
#include "game/missions/PatrolRoute.h"
#include "game/missions/RingChain.h"
#include "game/missions/TurningScenery.h"
#include "tests/game/level/MissionRun.h"

using namespace game;
using namespace game::testing;
using engine::Vector3;

namespace {

Vector3 centre(const PatrolRoute& r) {
  Vector3 c;
  for (const auto& p : r.patrolPoints) c += p.position;
  return c / static_cast<float>(r.patrolPoints.size());
}

}  // namespace

TEST(SceneryLife, TrafficBirdsAndWindInEveryMode) {
  struct Row {
    const char* scene;
    int level;
    int rings;
  } rows[] = {{"Mission", 1, 5}, {"AirShow", 0, 6}, {"Mountain", 1, 3}, {"TestFligh", 0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene);
    MissionRun run(row.level, R"({"events": []})", {}, row.scene);
    engine::Node* route = run.scene().findByPath("/Scenery/Route");
    engine::Node* birds = run.scene().findByPath("/Scenery/Birds");
    ASSERT_NE(route, nullptr);
    ASSERT_NE(birds, nullptr);
    std::vector<engine::Node*> pilots{run.scene().findByPath("/Scenery/Traffic0/Pilot"),
                                      run.scene().findByPath("/Scenery/Traffic1/Pilot")};
    std::vector<Vector3> from;
    for (engine::Node* p : pilots) {
      ASSERT_NE(p, nullptr);
      from.push_back(p->transform().position());
    }
    // Where the rings of the level stand before anything moves them (some swing to and fro).
    std::vector<RingData*> ringsAll;
    run.scene().findAll(ringsAll, true);
    std::vector<Vector3> rings;
    for (RingData* ring : ringsAll)
      if (ring->node().parent() && ring->node().parent()->activeInHierarchy()) rings.push_back(ring->node().transform().localPosition());
    run.runTo(20.0);

    const PatrolRoute& r = *route->getComponent<PatrolRoute>();
    ASSERT_EQ(r.patrolPoints.size(), 12u);
    const Vector3 mid = centre(r);
    const float radius = Vector3::Distance(mid, r.patrolPoints[0].position);
    EXPECT_EQ(r.activePatrollers.size(), 2u);
    for (std::size_t i = 0; i < pilots.size(); ++i) {
      const Vector3 at = pilots[i]->transform().position();
      EXPECT_GT(Vector3::Distance(at, from[i]), 400.0f) << "traffic " << i << " flies";
      EXPECT_NEAR(at.y, from[i].y, 0.5f) << "at its height";
      // Around the route, not off into the distance (the route is an ellipse: its radius varies).
      const float out = Vector3::Distance(Vector3(at.x, mid.y, at.z), mid);
      EXPECT_GT(out, 0.4f * radius) << "traffic " << i;
      EXPECT_LT(out, 1.6f * radius) << "traffic " << i;
    }

    // Birds: copies of the flock, off and climbing away from the wood.
    std::vector<TP_PropMovementScript*> flocks;
    run.scene().findAll(flocks);
    ASSERT_FALSE(flocks.empty()) << "no flock took off in 20 s";
    std::vector<TP_PropMovementScript*> made;
    run.scene().findAll(made, true);
    EXPECT_EQ(made.size(), BirdsBehaviour::kFlocks + 1u) << "the copies and the template, however long the flight";
    for (TP_PropMovementScript* f : flocks) {
      EXPECT_GT(f->transform().position().y, birds->transform().position().y + 5.0f) << f->node().path();
    }

    // Wind: one puff at each ring of the level played, none for the other levels' rings.
    std::vector<engine::ParticleEmitter*> emitters;
    run.scene().findAll(emitters);
    int wind = 0;
    for (engine::ParticleEmitter* e : emitters) {
      if (e->kind != engine::ParticleEmitter::TKind::Wind) continue;
      ++wind;
      bool atRing = false;
      for (const Vector3& ring : rings)
        if (Vector3::Distance(ring, e->transform().position()) < 0.01f) atRing = true;
      EXPECT_TRUE(atRing) << e->node().path();
    }
    EXPECT_EQ(wind, row.rings);
  }
}
