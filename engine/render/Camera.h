#pragma once
// A perspective camera on a node. The view comes from the enabled camera with the highest depth
// (the most recently enabled one among equals), so switching camera nodes on and off switches
// the view; `main()` is the camera tagged "MainCamera" if one is enabled, else the view camera.
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/scene/Component.h"

namespace engine {

class Camera : public Component {
  ENGINE_COMPONENT(Camera)

 public:
  float fieldOfView = 60.0f;     ///< degrees, vertical
  float nearClipPlane = 0.3f;    ///< m
  float farClipPlane = 1000.0f;  ///< m
  float depth = 0.0f;            ///< higher draws the view
  Color backgroundColor{0.45f, 0.65f, 0.9f, 1.0f};  ///< sky colour behind everything

  static void describe(ClassBuilder<Camera>& c);

  /// World to view (left-handed, +Z ahead), without the node's scale.
  Matrix4x4 worldToCameraMatrix() const;
  /// View to clip for a viewport of `aspect` (width / height), with sane clip planes.
  Matrix4x4 projectionMatrix(float aspect) const;
  /// World point to screen pixels (origin bottom-left, y up) and the distance ahead (negative:
  /// behind the camera), for a screen of `width` by `height` pixels.
  Vector3 worldToScreenPoint(const Vector3& p, int width, int height) const;
  /// The same in viewport units: x and y 0..1 from the bottom-left corner, z the distance ahead.
  Vector3 worldToViewportPoint(const Vector3& p, int width, int height) const;
  /// The ray from the camera through a screen pixel (origin bottom-left): its start (the
  /// camera's position) and unit direction, world.
  void screenPointToRay(Vector2 pixel, int width, int height, Vector3& origin, Vector3& direction) const;

  static Camera* main();
  /// The camera whose view is drawn; null when none is enabled.
  static Camera* current();
  static const std::vector<Camera*>& allCameras();

  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;

 private:
  unsigned long long enableOrder_ = 0;
};

}  // namespace engine
