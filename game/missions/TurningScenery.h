#pragma once
// Scenery that moves by itself: a prop that slides and turns toward a target and jumps back to
// its start in a loop (`TP_PropMovementScript`), things that turn about their own axis by a
// fixed step a frame (`TP_RotatingScript`), tanks that turn about the vertical (`RotateTanks`)
// and wheels that spin about their own x axis (`RotateWheels`).
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace game {

class TP_PropMovementScript : public engine::Component {
  ENGINE_COMPONENT(TP_PropMovementScript)

 public:
  bool isMoving = false;
  engine::Vector3 targetPosition;
  float speed = 0.0f;  ///< m/s
  bool isRotating = false;
  engine::Vector3 targetRotation;  ///< angles, degrees
  float speedRotation = 0.0f;      ///< radians a second, as the turn toward the target takes it
  float TrahsHold = 0.15f;         ///< arrival tolerance on each axis, at least 0.15
  engine::Vector3 startPosition, startRotation;

  static void describe(engine::ClassBuilder<TP_PropMovementScript>& c);
  void Start() override;
  void Update() override;
  void step(float dt);
};

class TP_RotatingScript : public engine::Component {
  ENGINE_COMPONENT(TP_RotatingScript)

 public:
  float xRotation = 0.0f, yRotation = 0.0f, zRotation = 0.0f;  ///< the axis
  float SpeedRotation = 5.0f;                                  ///< degrees a frame

  static void describe(engine::ClassBuilder<TP_RotatingScript>& c);
  void Update() override;
};

class RotateTanks : public engine::Component {
  ENGINE_COMPONENT(RotateTanks)

 public:
  float speed = 0.0f;  ///< degrees a second

  static void describe(engine::ClassBuilder<RotateTanks>& c);
  void Update() override;
};

class RotateWheels : public engine::Component {
  ENGINE_COMPONENT(RotateWheels)

 public:
  static constexpr float kDegreesPerSecond = 600.0f;
  static void describe(engine::ClassBuilder<RotateWheels>&) {}
  void Update() override;
};

}  // namespace game
