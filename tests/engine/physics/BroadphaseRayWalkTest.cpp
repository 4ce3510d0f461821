// The world's ray walk over the broadphase's trees hands over the same proxies in the same order
// as Bullet's own btDbvtBroadphase::rayTest, for boxes in both of its sets and rays of every kind.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/physics/internal/BroadphaseRayWalk.h"

namespace {

// Set up as the world's ray sets it up: inverse direction (a zero component gives Bullet's large
// number), signs, and the length along the unit direction.
struct Recorder : btBroadphaseRayCallback {
  Recorder(const btVector3& from, const btVector3& to) {
    const btVector3 d = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = d[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / d[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
    }
    m_lambda_max = d.dot(to - from);
  }
  std::vector<const btBroadphaseProxy*> seen;
  bool process(const btBroadphaseProxy* proxy) override {
    seen.push_back(proxy);
    return true;
  }
};

struct Ray {
  const char* name;
  btVector3 from, to;
};

}  // namespace

TEST(BroadphaseRayWalk, HandsOverTheProxiesBulletsOwnWalkDoesInTheSameOrder) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcherObject(&config);
  btDispatcher* dispatcher = &dispatcherObject;
  btDbvtBroadphase broadphase;
  std::vector<btBroadphaseProxy*> proxies;
  auto add = [&](btVector3 lo, btVector3 hi) {
    proxies.push_back(broadphase.createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, dispatcher));
  };
  // A wide ground, a flat plate, boxes touching at a face, one on the ray's start, and a scatter.
  add({-10000, -2, -10000}, {10000, 0, 10000});
  add({-50, 5, -50}, {50, 5, 50});
  add({0, 0, 0}, {10, 10, 10});
  add({10, 0, 0}, {20, 10, 10});
  add({-1, 40, -1}, {1, 42, 1});
  std::mt19937 random(19);
  std::uniform_real_distribution<float> at(-300.0f, 300.0f), size(0.5f, 60.0f);
  for (int i = 0; i < 120; ++i) {
    const btVector3 c(at(random), at(random) * 0.2f + 50.0f, at(random));
    const btVector3 h(size(random), size(random), size(random));
    add(c - h, c + h);
  }
  // Bullet moves boxes nobody moved into its still set over a few passes; some are moved after.
  for (int pass = 0; pass < 4; ++pass) broadphase.calculateOverlappingPairs(dispatcher);
  for (std::size_t i = 10; i < proxies.size(); i += 7) {
    btVector3 lo, hi;
    broadphase.getAabb(proxies[i], lo, hi);
    broadphase.setAabb(proxies[i], lo + btVector3(3, 0, -2), hi + btVector3(3, 0, -2), dispatcher);
  }
  ASSERT_GT(broadphase.m_sets[0].m_leaves, 0);
  ASSERT_GT(broadphase.m_sets[1].m_leaves, 0);

  const Ray rays[] = {
      {"straight down from high up, 100 km", {3, 200, 4}, {3, -99800, 4}},
      {"straight down onto a face the ray runs along", {10, 30, 5}, {10, -70, 5}},
      {"straight down along an edge", {0, 30, 0}, {0, -70, 0}},
      {"straight down from inside a box", {5, 5, 5}, {5, -1000, 5}},
      {"straight up", {-20, -1, 30}, {-20, 500, 30}},
      {"along x through the touching pair", {-100, 5, 5}, {100, 5, 5}},
      {"along z at a box's top face height", {15, 10, -100}, {15, 10, 100}},
      {"a slanted ray through the scatter", {-300, 120, -250}, {300, 10, 280}},
      {"a short ray ending inside a box", {-30, 60, 0}, {-29, 59, 0.5f}},
      {"a ray that misses everything", {0, 5000, 0}, {1000, 5000, 1}},
  };
  for (const Ray& r : rays) {
    SCOPED_TRACE(r.name);
    Recorder bullet(r.from, r.to), ours(r.from, r.to);
    broadphase.rayTest(r.from, r.to, bullet);
    engine::physics_detail::walkRay(broadphase, r.from, ours);
    EXPECT_EQ(ours.seen, bullet.seen);
  }
  // The table means something: most rays meet several boxes, one meets none.
  Recorder down(rays[0].from, rays[0].to);
  broadphase.rayTest(rays[0].from, rays[0].to, down);
  EXPECT_GE(down.seen.size(), 2u);

  for (btBroadphaseProxy* p : proxies) broadphase.destroyProxy(p, dispatcher);
}
