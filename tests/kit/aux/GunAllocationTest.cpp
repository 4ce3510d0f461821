// A warm gun fires without allocating: once its pools hold as many projectiles and explosions as
// are ever out at once, a long burst at a wall makes nothing. This program replaces the global
// allocation functions with counting ones.
#include <gtest/gtest.h>

#include "tests/kit/aux/GunRange.h"
#include "tests/support/CountingAllocator.h"

using testsupport::allocationsDuring;

TEST(GunAllocation, ABurstOfOneHundredShotsAllocatesNothingAfterThePoolsFill) {
  kittest::GunRange r;
  r.gun->inputShotRate = 10.0f;
  r.gun->explosionLifetime = 0.45f;
  r.gun->explosionForce = 2.0f;
  r.holdTrigger(true);
  // The first second is the gun's initial cool-down, then the first twenty shots fill the pools.
  r.run(1.0f + 2.0f);
  const int shotsBefore = r.gun->shots, copiesBefore = r.gun->projectileCopies + r.gun->explosionCopies;
  ASSERT_EQ(shotsBefore, 20);
  const long long n = allocationsDuring([&] { r.run(8.0f); });
  r.holdTrigger(false);
  r.run(1.0f);
  EXPECT_EQ(n, 0) << "allocations while firing 80 more shots";
  EXPECT_EQ(r.gun->shots, 100);
  EXPECT_EQ(r.gun->hits, 100);
  EXPECT_EQ(r.gun->projectileCopies + r.gun->explosionCopies, copiesBefore) << "no copy made after the fill";
}

TEST(GunAllocation, MoreShotsThanThePoolHoldsGrowItOnlyToWhatIsOutAtOnce) {
  struct Row {
    const char* note;
    float rate, explosionLifetime;
    int explosions;  // the most that burn at once
  } rows[] = {
      {"slow fire, short blasts: one explosion reused", 2.0f, 0.3f, 1},
      {"ten a second for 0.45 s: five at once", 10.0f, 0.45f, 5},
      {"ten a second for 1.05 s: eleven at once", 10.0f, 1.05f, 11},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.note);
    kittest::GunRange r;
    r.gun->inputShotRate = row.rate;
    r.gun->explosionLifetime = row.explosionLifetime;
    r.holdTrigger(true);
    r.run(1.0f + 4.0f);
    r.holdTrigger(false);
    r.run(2.0f);
    EXPECT_EQ(r.gun->hits, r.gun->shots);
    EXPECT_NEAR(r.gun->explosionCopies, row.explosions, 1);
    EXPECT_LE(r.gun->projectileCopies, 2) << "a projectile strikes about when the next is fired";
  }
}
