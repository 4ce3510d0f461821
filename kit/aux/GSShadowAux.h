#pragma once
// A blob shadow: a ray along the sun's direction finds the ground below the aircraft, the shadow
// is laid there, and it fades in beyond a near distance and out toward a far one (and, if asked,
// near the camera). Looks only.
#include <string>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace kit {

class GSShadowAux : public engine::Component {
  ENGINE_COMPONENT(GSShadowAux)
 public:
  std::string searchShadowLightDirectionObjectName = "Sunlight";
  std::string searchShadowContainerObjectName = "ShadowContainer";
  std::string searchShadowChildObjectName = "Shadow";
  engine::Ref<engine::Node> shadowcontainer, shadow, sunlight;
  int searchShadowProjectsOverLayerMask = -24;
  float searchShadowAlpha = 0.2f;
  float searchShadowSize = 10.0f;
  float searchShadowSizeY = 0.33f;
  float searchShadowDistanceMin = 25.0f, searchShadowDistanceMid = 125.0f, searchShadowDistanceMax = 1025.0f;  ///< m
  bool searchShadowProCompat = false;
  float searchShadowDistanceMinFromCamera = 130.0f;           ///< m
  float searchShadowDistanceMinFromCameraTransition = 15.0f;  ///< m
  engine::Vector3 shadow_scale{};
  /// The shadow material's "_Alfa" of the last step: 1 − visibility × searchShadowAlpha. The
  /// shadow's renderer shows it as its opacity, 1 − _Alfa.
  float alfa = 1.0f;
  float visibility = 0.0f;  ///< J of the last step

  static void describe(engine::ClassBuilder<GSShadowAux>& c);
  void Start() override;
  void FixedUpdate() override;

 private:
  void show(bool on);
};

}  // namespace kit
