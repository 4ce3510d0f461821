/*
 * Runs one reusable blast. explosionWakeUp starts the countdown and shows the node, and
 * FixedUpdate shrinks and moves it until the time is used up. It then reports to its gun, which
 * links it into the free list through explosionSleep; without a gun it destroys itself.
 */
#include "kit/aux/GSExplosionAux.h"

#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "kit/aux/GSGunAux.h"

namespace kit {

void GSExplosionAux::describe(engine::ClassBuilder<GSExplosionAux>& c) {
  c.field("debugEnabled", &GSExplosionAux::debugEnabled);
  c.field("explosionSound", &GSExplosionAux::explosionSound);
  c.field("ownSound", &GSExplosionAux::ownSound);
  c.field("size", &GSExplosionAux::size).within(0.0, 1e6);
  c.field("speed", &GSExplosionAux::speed);
}

bool GSExplosionAux::explosionWakeUp(GSGunAux* gun, float life, bool debug) {
  // A burning blast refuses a new start, so a caller must take one that has died or clear alive
  // first.
  if (alive) return false;
  if (ownSound && !explosionSound) explosionSound.reset(getComponent<engine::AudioSource>());
  alive = true;
  debugEnabled = debug;
  totalLifeTime = lifeTime = life;
  controller.reset(gun);
  isActive = true;
  node().setActive(true);
  if (engine::AudioSource* s = explosionSound.get()) s->Play();
  return true;
}

bool GSExplosionAux::explosionSleep(GSExplosionAux* next) {
  nextSleeped.reset(next);
  return true;
}

void GSExplosionAux::hide() {
  isActive = false;
  node().setActive(false);
}

void GSExplosionAux::FixedUpdate() {
  if (!alive) {
    // isActive starts as true, so a blast that was never woken hides itself at its first step.
    if (isActive) hide();
    return;
  }
  if (lifeTime < 0.0f) return;
  const float dt = engine::Time::fixedDeltaTime();
  lifeTime -= dt;
  // The last step overshoots below zero; the node is hidden then, at no size rather than inverted.
  const float s = totalLifeTime > 0.0f && lifeTime > 0.0f ? lifeTime * size / totalLifeTime : 0.0f;
  scale = {s, s, s};
  transform().setLocalScale(scale);
  transform().setPosition(transform().position() + speed * dt);
  if (lifeTime < 0.0f) {
    alive = false;
    if (debugEnabled) engine::Log::info("GSExplosionAux: explosion timeout");
    if (GSGunAux* gun = controller.get()) {
      gun->OnExplosionDied(this);
      hide();
    } else {
      controller.reset();
      nextSleeped.reset();
      scene().destroy(this);
    }
  }
}

ENGINE_REGISTER_COMPONENT(GSExplosionAux)

}  // namespace kit
