// Particles are simulated in game time: emitted at their rate, moving by kind, freezing at pause.
#include <gtest/gtest.h>

#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Engine.h"

using namespace engine;

TEST(ParticleEmitter, EmitsAtItsRateUpToItsCapAndFreezesWhilePaused) {
  Engine e;
  auto* p = e.scene().createNode("fire")->addComponent<ParticleEmitter>();
  p->kind = ParticleEmitter::TKind::Fire;
  p->rate = 50;
  // Longer than the whole test runs before clear, so no particle dies and the counts depend on
  // rate and cap alone.
  p->lifetime = 10;
  for (int i = 0; i < 60; ++i) e.runFrame(1 / 60.0f);
  // 60 frames of 1/60 s at 50 a second make 50; one either way allows for rounding of the summed
  // time.
  EXPECT_NEAR(static_cast<int>(p->particles().size()), 50, 1);
  e.clock().timeScale = 0;
  std::size_t before = p->particles().size();
  Vector3 first = p->particles()[0].position;
  for (int i = 0; i < 30; ++i) e.runFrame(1 / 60.0f);
  EXPECT_EQ(p->particles().size(), before);
  EXPECT_EQ(p->particles()[0].position, first);
  e.clock().timeScale = 1;
  // Two more seconds would add 100 to the 50 there, so reaching exactly 60 shows that the cap
  // holds.
  p->maxParticles = 60;
  for (int i = 0; i < 120; ++i) e.runFrame(1 / 60.0f);
  EXPECT_EQ(p->particles().size(), 60u);
  p->emitting = false;
  p->lifetime = 0.1f;
  // Clearing with emission off must leave nothing that refills the list.
  p->clear();
  for (int i = 0; i < 30; ++i) e.runFrame(1 / 60.0f);
  EXPECT_TRUE(p->particles().empty());
}

TEST(ParticleEmitter, FireRisesSprayFallsAndColoursFadeOut) {
  Engine e;
  struct Row {
    ParticleEmitter::TKind kind;
    bool rises;
  };
  for (const Row& row : {Row{ParticleEmitter::TKind::Fire, true}, Row{ParticleEmitter::TKind::Smoke, true},
                         Row{ParticleEmitter::TKind::WaterSpray, false}, Row{ParticleEmitter::TKind::Wind, false}}) {
    auto* p = e.scene().createNode("fx")->addComponent<ParticleEmitter>();
    p->kind = row.kind;
    p->emitting = false;
    // Without starting speed, the height after half a second comes from the kind's own motion.
    // emit works even though emitting is off, which keeps the count at the one particle asked for.
    p->speed = 0;
    p->lifetime = 5;
    p->emit(1);
    for (int i = 0; i < 30; ++i) p->simulate(1 / 60.0f);
    const auto& q = p->particles().at(0);
    EXPECT_EQ(q.position.y > 0, row.rises) << static_cast<int>(row.kind);
    ParticleEmitter::Particle old = q;
    // A copy aged to 99% of its life is compared with the same particle at its real age.
    old.age = old.life * 0.99f;
    EXPECT_LT(p->colorOf(old).a, p->colorOf(q).a) << "fades with age";
  }
}
