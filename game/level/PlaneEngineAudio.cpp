/*
 * Start adds two looping audio sources to the node, one for the engine and one for the wind, and
 * looks up the first PlaneController in the scene. Update then rewrites their pitch and volume:
 * the engine from the controller's static speed together with its planned and forward speeds, the
 * wind from the velocity of a Rigidbody on this same node. Nothing is written back to the
 * controller, so the sound follows the flight without affecting it.
 */
#include "game/level/PlaneEngineAudio.h"

#include "engine/audio/AudioSource.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "game/level/PlaneController.h"

namespace game {

using engine::Mathf;

void PlaneEngineAudio::describe(engine::ClassBuilder<PlaneEngineAudio>& c) {
  c.asset("engineSound", &PlaneEngineAudio::engineSound, engine::AssetType::AudioClip);
  c.asset("windSound", &PlaneEngineAudio::windSound, engine::AssetType::AudioClip);
  c.field("engineMinThrottlePitch", &PlaneEngineAudio::engineMinThrottlePitch);
  c.field("engineMaxThrottlePitch", &PlaneEngineAudio::engineMaxThrottlePitch);
  c.field("engineFwdSpeedMultiplier", &PlaneEngineAudio::engineFwdSpeedMultiplier);
  c.field("windBasePitch", &PlaneEngineAudio::windBasePitch);
  c.field("windSpeedPitchFactor", &PlaneEngineAudio::windSpeedPitchFactor);
  c.field("windMaxSpeedVolume", &PlaneEngineAudio::windMaxSpeedVolume);
  // The advanced record's floats, each a designer field of its own name.
  struct Member {
    const char* name;
    float AdvancedSetttings::*member;
  };
  for (Member m : {Member{"engineMinDistance", &AdvancedSetttings::engineMinDistance},
                   Member{"engineMaxDistance", &AdvancedSetttings::engineMaxDistance},
                   Member{"engineDopplerLevel", &AdvancedSetttings::engineDopplerLevel},
                   Member{"engineMasterVolume", &AdvancedSetttings::engineMasterVolume},
                   Member{"windMinDistance", &AdvancedSetttings::windMinDistance},
                   Member{"windMaxDistance", &AdvancedSetttings::windMaxDistance},
                   Member{"windDopplerLevel", &AdvancedSetttings::windDopplerLevel},
                   Member{"windMasterVolume", &AdvancedSetttings::windMasterVolume}}) {
    // windBasePitch only supplies a float member to register with; the address set next redirects
    // the field into advanced. Without it, all eight names would lead to windBasePitch.
    engine::FieldInfo& f = c.field(m.name, &PlaneEngineAudio::windBasePitch);
    // The member pointer is captured by value because m lives only for one pass of the loop, while
    // the stored function is called later.
    f.address = [member = m.member](engine::Component& comp) -> void* {
      return &(static_cast<PlaneEngineAudio&>(comp).advanced.*member);
    };
  }
}

void PlaneEngineAudio::Start() {
  auto make = [&](const engine::AssetRef& clip, float minD, float maxD, float doppler) {
    auto* s = node().addComponent<engine::AudioSource>();
    s->playOnAwake = false;
    s->clip = clip;
    s->minDistance = minD;
    s->maxDistance = maxD;
    s->loop = true;
    s->dopplerLevel = doppler;
    s->Play();
    return s;
  };
  engineSoundSource = make(engineSound, advanced.engineMinDistance, advanced.engineMaxDistance, advanced.engineDopplerLevel);
  windSoundSource = make(windSound, advanced.windMinDistance, advanced.windMaxDistance, advanced.windDopplerLevel);
  plane = scene().findFirst<PlaneController>();
}

void PlaneEngineAudio::Update() {
  float speed = PlaneController::speed;
  PlaneController* pc = plane.get();
  float planned = pc ? pc->plannedSpeed : 0.0f;
  float forward = pc ? pc->getForwardSpeed() : 0.0f;
  // t is how far the speed has come towards the planned speed: 20 m/s with 40 planned gives 0.5,
  // and with the default master volume the engine then plays at 0.25.
  float t = Mathf::InverseLerp(0.0f, planned, speed);
  if (engine::AudioSource* e = engineSoundSource.get()) {
    // On the runway the pitch climbs with t, so t = 0.5 gives 0.7 with the defaults; off it the
    // pitch stays at the full-throttle value. Forward speed adds to either, 50 m/s raising it by
    // 0.1.
    float pitch = PlaneController::isAirField ? Mathf::Lerp(engineMinThrottlePitch, engineMaxThrottlePitch, t) : engineMaxThrottlePitch;
    e->pitch = pitch + forward * engineFwdSpeedMultiplier;
    e->volume = t * advanced.engineMasterVolume;
    if (speed <= 0.0f) e->Play();
  }
  if (engine::AudioSource* w = windSoundSource.get()) {
    auto* body = getComponent<engine::Rigidbody>();
    // With no Rigidbody on the node the wind counts as still air and keeps its base pitch.
    float m = body ? body->velocity().magnitude() : 0.0f;
    w->pitch = windBasePitch + m * windSpeedPitchFactor;
    // The test keeps a zero setting from dividing by zero; zero or less means full wind volume at
    // any speed. By default 25 m/s gives k = 0.25.
    float k = windMaxSpeedVolume > 0.0f ? Mathf::Clamp01(m / windMaxSpeedVolume) : 1.0f;
    w->volume = k * advanced.windMasterVolume;
  }
}

ENGINE_REGISTER_COMPONENT(PlaneEngineAudio)

}  // namespace game
