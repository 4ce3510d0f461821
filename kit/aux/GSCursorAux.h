#pragma once
// A flight cursor: a point fixed to the aircraft (or a short way along its motion, a flight-path
// marker) projected into the main camera's view, with a screen texture placed there; a second,
// rotatable texture can show where the aircraft's "up" lies on the screen.
#include <cstdint>

#include "engine/gui/ScreenSpace.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "kit/aux/RotatableGUITexture.h"

namespace kit {

class GSCursorAux : public engine::Component {
  ENGINE_COMPONENT(GSCursorAux)
 public:
  enum class TCursorMode : std::int32_t { deltaPosition = 0, deltaVelocity = 1 };
  enum class TRotationMode : std::int32_t { none = 0, pivotUp = 1, worldUp = 2 };

  TCursorMode cursorMode = TCursorMode::deltaPosition;
  bool renderBack = false;  ///< also place the cursor for a point behind the camera
  engine::Ref<engine::Node> pivotGameobject;  ///< the node followed; this node when empty
  engine::Ref<engine::Rigidbody> pivotRigidbody;
  engine::Vector3 localDeltaPosition{};  ///< pivot-local
  engine::Vector3 deltaPosition{};       ///< m, world axes (turned by the heading when deltaPositionYaw)
  bool deltaPositionYaw = true;
  float velocityDistance = 1.0f;  ///< m along the motion
  float velocityMin = 0.25f;      ///< m/s: slower, the nose is used
  float angleCalculatorDeltaElementUpDistance = 100.0f;     ///< m
  float angleCalculatorDeltaElementForwardDistance = 0.0f;  ///< m
  engine::Ref<engine::GUITexture> targetGUITexture;
  engine::Ref<RotatableGUITexture> targetRotatableGUITexture;
  TRotationMode rotationMode = TRotationMode::pivotUp;
  engine::Ref<engine::Node> pivot;
  engine::Vector3 worldPosition{}, screenPoint{}, screenPoint2{}, screenPointD{}, velocity{};
  engine::Quaternion yawRotation = engine::Quaternion::identity();

  static void describe(engine::ClassBuilder<GSCursorAux>& c);

  /// The signed angle of the unit vectors (asin of the cross product's length, degrees).
  static float angleBetween(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& up);
  /// Full-circle angle of (x, y), degrees, −90 … 270.
  static float angle2D(float x, float y);

  void FixedUpdate() override;

 private:
  void place(engine::Node& n, engine::Vector3 point) const;
};

}  // namespace kit
