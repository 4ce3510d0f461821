#pragma once
// The blast where a projectile struck: it starts at its full size, shrinks to nothing over its
// lifetime while it drifts, then sleeps on its gun's list until the gun places it again.
#include "engine/audio/AudioSource.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace kit {

class GSGunAux;

class GSExplosionAux : public engine::Component {
  ENGINE_COMPONENT(GSExplosionAux)
 public:
  bool debugEnabled = false;
  bool alive = false;    ///< burning
  bool isActive = true;  ///< node shown
  engine::Ref<GSGunAux> controller;
  engine::Ref<GSExplosionAux> nextSleeped;
  float totalLifeTime = 0.0f;  ///< s, at wake-up
  float lifeTime = -1.0f;      ///< s left
  engine::Ref<engine::AudioSource> explosionSound;
  bool ownSound = true;  ///< take the node's own audio source when explosionSound is empty
  float size = 1.0f;     ///< scale at the start of its life
  engine::Vector3 speed{};                ///< m/s, drift
  engine::Vector3 scale{1.0f, 1.0f, 1.0f};  ///< last scale written

  static void describe(engine::ClassBuilder<GSExplosionAux>& c);

  bool explosionWakeUp(GSGunAux* controller, float lifeTime, bool debugEnabled);
  bool explosionSleep(GSExplosionAux* nextSleeped);
  GSExplosionAux* explosionNextSleeped() const { return nextSleeped.get(); }

  void FixedUpdate() override;

 private:
  void hide();
};

}  // namespace kit
