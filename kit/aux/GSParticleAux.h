#pragma once
// An exhaust emitter whose rate follows the aircraft's throttle: 100 particles a second at full.
#include "engine/scene/Component.h"

namespace kit {

class GSParticleAux : public engine::Component {
  ENGINE_COMPONENT(GSParticleAux)
 public:
  engine::Ref<engine::Component> gAircraft;  ///< the GAircraft, found at start

  static void describe(engine::ClassBuilder<GSParticleAux>& c);
  void Start() override;
  void Update() override;
};

}  // namespace kit
