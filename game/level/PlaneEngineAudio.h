#pragma once
// An optional sound for the plane: an engine loop whose pitch and volume follow the arcade
// controller's speed, and a wind loop whose pitch and volume follow the plane's real velocity.
#include "engine/scene/Component.h"

namespace engine {
class AudioSource;
}

namespace game {

class PlaneController;

class PlaneEngineAudio : public engine::Component {
  ENGINE_COMPONENT(PlaneEngineAudio)

 public:
  /// Distance and volume settings (designer fields under the same names).
  struct AdvancedSetttings {
    float engineMinDistance = 50.0f;   ///< m
    float engineMaxDistance = 1000.0f; ///< m
    float engineDopplerLevel = 1.0f;
    float engineMasterVolume = 0.5f;
    float windMinDistance = 10.0f;     ///< m
    float windMaxDistance = 100.0f;    ///< m
    float windDopplerLevel = 1.0f;
    float windMasterVolume = 0.5f;
  };

  engine::AssetRef engineSound, windSound;
  float engineMinThrottlePitch = 0.4f;
  float engineMaxThrottlePitch = 1.0f;
  float engineFwdSpeedMultiplier = 0.002f;  ///< pitch per m/s of forward speed
  float windBasePitch = 0.2f;
  float windSpeedPitchFactor = 0.004f;      ///< pitch per m/s
  float windMaxSpeedVolume = 100.0f;        ///< m/s for full wind volume
  AdvancedSetttings advanced;
  engine::Ref<engine::AudioSource> engineSoundSource, windSoundSource;  ///< made at start
  engine::Ref<PlaneController> plane;                                   ///< found at start

  static void describe(engine::ClassBuilder<PlaneEngineAudio>& c);

  void Start() override;
  void Update() override;
};

}  // namespace game
