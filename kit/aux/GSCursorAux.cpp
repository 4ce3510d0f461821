/*
 * Projects a point tied to a pivot node into the main camera's view at each physics step and moves
 * up to two screen textures there. The world point comes first, then its screen point, which
 * depends on the cursor mode; both textures are placed from that one result. For the rotatable
 * texture a second world point, offset along an up vector, is projected too, and the screen
 * direction from the first to the second gives its angle. The intermediate points are members, but
 * a normal step recomputes those it uses.
 */
#include "kit/aux/GSCursorAux.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "kit/aux/AuxMath.h"

namespace kit {

using engine::Vector3;

namespace {
constexpr float kDegrees = 180.0f / 3.14159265358979f;
}

void GSCursorAux::describe(engine::ClassBuilder<GSCursorAux>& c) {
  c.field("cursorMode", &GSCursorAux::cursorMode, {{"deltaPosition", 0}, {"deltaVelocity", 1}});
  c.field("renderBack", &GSCursorAux::renderBack);
  c.field("pivotGameobject", &GSCursorAux::pivotGameobject);
  c.field("localDeltaPosition", &GSCursorAux::localDeltaPosition);
  c.field("deltaPosition", &GSCursorAux::deltaPosition);
  c.field("deltaPositionYaw", &GSCursorAux::deltaPositionYaw);
  c.field("velocityDistance", &GSCursorAux::velocityDistance).within(-1e6, 1e6);
  c.field("velocityMin", &GSCursorAux::velocityMin).within(0.0, 1e6);
  c.field("angleCalculatorDeltaElementUpDistance", &GSCursorAux::angleCalculatorDeltaElementUpDistance).within(-1e6, 1e6);
  c.field("angleCalculatorDeltaElementForwardDistance", &GSCursorAux::angleCalculatorDeltaElementForwardDistance)
      .within(-1e6, 1e6);
  c.field("targetGUITexture", &GSCursorAux::targetGUITexture);
  c.field("targetRotatableGUITexture", &GSCursorAux::targetRotatableGUITexture);
  c.field("rotationMode", &GSCursorAux::rotationMode, {{"none", 0}, {"pivotUp", 1}, {"worldUp", 2}});
}

float GSCursorAux::angleBetween(const Vector3& a, const Vector3& b, const Vector3& up) {
  return aux::signedAngle(a.normalized(), b.normalized(), up.normalized());
}

// atan covers only the right half plane, so the left half adds 180: (1, 1) gives 45, (−1, 1) gives
// −45 + 180 = 135 and (−1, −1) gives 225. x = 0 is handled apart to avoid the division, and (0, 0)
// gives −90.
float GSCursorAux::angle2D(float x, float y) {
  if (x > 0.0f) return std::atan(y / x) * kDegrees;
  if (x < 0.0f) return std::atan(y / x) * kDegrees + 180.0f;
  return y > 0.0f ? 90.0f : -90.0f;
}

void GSCursorAux::place(engine::Node& n, Vector3 point) const {
  // A point behind the camera still has an x and y, which would show a false cursor; unless
  // renderBack is set it goes to (10, 10).
  if (!renderBack && point.z < 0.0f) {
    point.x = 10.0f;
    point.y = 10.0f;
  }
  // The projected z is a distance from the camera, so the node keeps its own local z.
  point.z = n.transform().localPosition().z;
  n.transform().setLocalPosition(point);
}

void GSCursorAux::FixedUpdate() {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  const int w = engine::Input::screenWidth(), h = engine::Input::screenHeight();
  engine::Node& p = pivotGameobject ? *pivotGameobject.get() : node();
  pivot.reset(&p);
  const engine::Transform& t = p.transform();
  if (deltaPositionYaw) {
    // Only the heading turns deltaPosition, so pitch and roll do not swing it; localDeltaPosition
    // follows the full transform.
    yawRotation = engine::Quaternion::Euler({0.0f, t.eulerAngles().y, 0.0f});
    worldPosition = t.transformPoint(localDeltaPosition) + yawRotation * deltaPosition;
  } else {
    worldPosition = t.transformPoint(localDeltaPosition) + deltaPosition;
  }

  bool stop = false;
  if (cursorMode == TCursorMode::deltaPosition) {
    screenPoint = camera->worldToViewportPoint(worldPosition, w, h);
  } else if (pivotGameobject) {
    pivotRigidbody.reset(p.getComponent<engine::Rigidbody>());
    velocity = pivotRigidbody ? pivotRigidbody->velocity() : Vector3::zero();
    // At low speed the velocity has no steady direction, and at zero none at all. It is normalized
    // below, so the marker's distance is velocityDistance at whatever speed.
    if (!pivotRigidbody || velocity.magnitude() < velocityMin) velocity = t.forward();
    screenPoint = camera->worldToViewportPoint(worldPosition + velocity.normalized() * velocityDistance, w, h);
  } else {
    screenPoint = camera->worldToViewportPoint(worldPosition + Vector3::forward(), w, h);
    // The switch-off waits until the end of the step, so the textures are still placed once.
    stop = true;
  }

  if (engine::GUITexture* g = targetGUITexture.get()) place(g->node(), screenPoint);
  if (RotatableGUITexture* r = targetRotatableGUITexture.get()) {
    engine::Node& rn = r->node();
    Vector3 sp = screenPoint;
    if (!renderBack && sp.z < 0.0f) sp.x = sp.y = 10.0f;
    sp.z = rn.transform().localPosition().z;
    Vector3 up{};
    bool probe = true;
    if (rotationMode == TRotationMode::pivotUp) {
      if (!pivotGameobject) {
        node().setActive(false);
        probe = false;
        stop = true;
      } else {
        up = t.up();
      }
    } else if (rotationMode == TRotationMode::worldUp) {
      up = Vector3::up();
    } else {
      // With no rotation the texture is moved but its angle is left as it was.
      rn.transform().setLocalPosition(sp);
      probe = false;
    }
    if (probe || (rotationMode == TRotationMode::pivotUp && !pivotGameobject)) {
      if (probe) {
        const Vector3 ahead = pivotGameobject ? pivotGameobject->transform().forward() : Vector3::zero();
        screenPoint2 = camera->worldToViewportPoint(worldPosition + up * angleCalculatorDeltaElementUpDistance +
                                                        ahead * angleCalculatorDeltaElementForwardDistance,
                                                    w, h);
      }
      screenPointD = screenPoint2 - screenPoint;
      screenPointD.z = 0.0f;
      // Turns an angle counted from the x axis into one counted from screen up: a second point
      // straight above gives 90 − 90 = 0, one to the right gives 90 − 0 = 90.
      r->angle = 90.0f - angle2D(screenPointD.x, screenPointD.y);
      rn.transform().setLocalPosition(sp);
    }
  }
  if (stop) node().setActive(false);
}

ENGINE_REGISTER_COMPONENT(GSCursorAux)

}  // namespace kit
