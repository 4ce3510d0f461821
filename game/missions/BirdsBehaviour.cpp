/*
 * Two independent components that fill a level with copies of template nodes. BirdsBehaviour makes
 * a fixed pool of inactive flocks at the start and launches them in rotation on a random timer,
 * while CloudyParticleClone does all its work in Start, placing one particle copy for each ring
 * that resolves.
 */
#include "game/missions/BirdsBehaviour.h"

#include <algorithm>
#include <sstream>

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/render/QualitySettings.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

namespace game {

void BirdsBehaviour::describe(engine::ClassBuilder<BirdsBehaviour>& c) { c.field("birdsTemplate", &BirdsBehaviour::birdsTemplate); }

void BirdsBehaviour::Start() {
  if (engine::QualitySettings::level() <= 2) {
    // Disabled before any copy is made, so low quality levels pay nothing for the flocks.
    setEnabled(false);
    return;
  }
  birdTimer = static_cast<float>(engine::Random::range(2, 5));
  if (engine::Node* t = birdsTemplate.get()) {
    for (auto& f : flocks_) {
      engine::Node* copy = node().scene().instantiate(*t);
      // Copies wait inactive until their turn in Update.
      copy->setActive(false);
      f = copy;
    }
  }
}

void BirdsBehaviour::Update() {
  if (engine::Time::time() <= birdTimer) return;
  // Without a template the slots stay empty and the turn does not advance, though the timer is
  // still set again.
  if (engine::Node* flock = flocks_[next_].get()) {
    next_ = (next_ + 1) % kFlocks;
    flown_ = std::min(flown_ + 1, kFlocks);
    // Off again from the wood: a flying copy restarts from here (its loop starts where it stands).
    flock->setActive(false);
    flock->transform().setPosition(transform().position());
    flock->transform().setRotation(transform().rotation());
    flock->setActive(true);
  }
  // Counted from now: a draw of 8 at 30 s sets the next launch for 38 s.
  birdTimer = engine::Time::time() + static_cast<float>(engine::Random::range(5, 20));
}

namespace {
std::string text(const engine::Vector3& v) {
  std::ostringstream s;
  s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return s.str();
}
}  // namespace

void CloudyParticleClone::describe(engine::ClassBuilder<CloudyParticleClone>& c) {
  c.field("windparticle", &CloudyParticleClone::windparticle);
  c.field("ring", &CloudyParticleClone::ring);
}

void CloudyParticleClone::Start() {
  bool first = true;
  for (auto& r : ring) {
    engine::Node* n = r.get();
    if (!n) continue;
    particlePos = n->transform().localPosition();
    // Only the first ring that resolves gets this labelled line; empty references before it do not
    // use it up.
    if (first) engine::Log::info("pos = " + text(particlePos));
    first = false;
    if (engine::Node* t = windparticle.get()) {
      engine::Node* p = node().scene().instantiate(*t);
      p->transform().setPosition(particlePos);
      p->transform().setRotation(engine::Quaternion::identity());
      p->setActive(true);
    }
    engine::Log::info(text(particlePos));
  }
}

ENGINE_REGISTER_COMPONENT(BirdsBehaviour)
ENGINE_REGISTER_COMPONENT(CloudyParticleClone)

}  // namespace game
