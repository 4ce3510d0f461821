/*
 * Keeps a process-wide list of enabled cameras and turns world points into pixels and pixels into
 * rays. OnEnable and OnDisable maintain the list that current() and main() search. The point and
 * ray conversions share projectionMatrix, so they agree on field of view and aspect.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>


namespace engine {
namespace {
std::vector<Camera*>& enabledCameras() {
  static std::vector<Camera*> list;
  return list;
}
// Incremented before use, so 0 stays the mark of a camera that was never enabled.
unsigned long long gEnableCounter = 0;
}  // namespace

void Camera::describe(ClassBuilder<Camera>& c) {
  c.field("fieldOfView", &Camera::fieldOfView);
  c.field("nearClipPlane", &Camera::nearClipPlane);
  c.field("farClipPlane", &Camera::farClipPlane);
  c.field("depth", &Camera::depth);
  c.field("backgroundColor", &Camera::backgroundColor);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  Matrix4x4 world = Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one());
  return world.inverse();
}

Matrix4x4 Camera::projectionMatrix(float aspect) const {
  float fov = std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 1.0f, 179.0f) : 60.0f;
  // Unusable planes are replaced here while the fields keep their values: near 0.3 with far 0.2
  // gives far 300.
  float n = std::isfinite(nearClipPlane) && nearClipPlane > 0.001f ? nearClipPlane : 0.01f;
  float f = std::isfinite(farClipPlane) && farClipPlane > n * 1.001f ? farClipPlane : n * 1000.0f;
  // The negated comparison also catches NaN.
  if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
  return Matrix4x4::Perspective(fov, aspect, n, f);
}

Vector3 Camera::worldToScreenPoint(const Vector3& p, int width, int height) const {
  Vector3 v = worldToCameraMatrix().multiplyPoint3x4(p);
  Matrix4x4 proj = projectionMatrix(static_cast<float>(width) / static_cast<float>(std::max(1, height)));
  float w = v.z;
  float cx = proj.m[0][0] * v.x, cy = proj.m[1][1] * v.y;
  // A point in the camera's own plane would divide by zero. Behind the camera w stays negative, so
  // x and y come out mirrored and callers must check z.
  if (std::fabs(w) < 1e-6f) w = 1e-6f;
  return {(cx / w * 0.5f + 0.5f) * static_cast<float>(width), (cy / w * 0.5f + 0.5f) * static_cast<float>(height), v.z};
}

Vector3 Camera::worldToViewportPoint(const Vector3& p, int width, int height) const {
  const Vector3 s = worldToScreenPoint(p, width, height);
  return {s.x / static_cast<float>(std::max(1, width)), s.y / static_cast<float>(std::max(1, height)), s.z};
}

void Camera::screenPointToRay(Vector2 pixel, int width, int height, Vector3& origin, Vector3& direction) const {
  const Matrix4x4 proj = projectionMatrix(static_cast<float>(width) / static_cast<float>(std::max(1, height)));
  const float nx = pixel.x / static_cast<float>(std::max(1, width)) * 2.0f - 1.0f;
  const float ny = pixel.y / static_cast<float>(std::max(1, height)) * 2.0f - 1.0f;
  // Undoes worldToScreenPoint at distance 1: pixel 600 of 800 gives nx 0.5, then division by the
  // projection scale.
  const Vector3 view{nx / proj.m[0][0], ny / proj.m[1][1], 1.0f};
  origin = transform().position();
  direction = (transform().rotation() * view).normalized();
}

Camera* Camera::current() {
  Camera* best = nullptr;
  for (Camera* c : enabledCameras()) {
    if (!c->isActiveAndEnabled()) continue;
    if (!best || c->depth > best->depth || (c->depth == best->depth && c->enableOrder_ > best->enableOrder_)) best = c;
  }
  return best;
}

Camera* Camera::main() {
  for (Camera* c : enabledCameras())
    if (c->isActiveAndEnabled() && c->node().compareTag("MainCamera")) return c;
  return current();
}

// This is the live list, so enabling or disabling a camera while iterating over it invalidates the
// iteration.
const std::vector<Camera*>& Camera::allCameras() { return enabledCameras(); }

void Camera::OnEnable() {
  enableOrder_ = ++gEnableCounter;
  auto& list = enabledCameras();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Camera::OnDisable() { std::erase(enabledCameras(), this); }

// The list holds raw pointers, so a camera destroyed while still listed must leave it here.
Camera::~Camera() { std::erase(enabledCameras(), this); }

ENGINE_REGISTER_COMPONENT(Camera)

}  // namespace engine
