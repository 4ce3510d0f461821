/*
 * Places, scales and fades a shadow node where a ray along the light's direction meets the ground.
 * Start looks up the light, the container and the shadow by name and fixes the scale. Each physics
 * step then casts the ray, moves the container to the hit, copies this node's turn to the shadow
 * and derives a visibility from the hit distance and, optionally, the camera distance. That
 * visibility decides both whether the renderer is on and how opaque it is.
 */
#include "kit/aux/GSShadowAux.h"

#include <algorithm>

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "kit/aux/AuxMath.h"

namespace kit {

using engine::Vector3;

void GSShadowAux::describe(engine::ClassBuilder<GSShadowAux>& c) {
  c.field("searchShadowLightDirectionObjectName", &GSShadowAux::searchShadowLightDirectionObjectName);
  c.field("searchShadowContainerObjectName", &GSShadowAux::searchShadowContainerObjectName);
  c.field("searchShadowChildObjectName", &GSShadowAux::searchShadowChildObjectName);
  c.field("searchShadowProjectsOverLayerMask", &GSShadowAux::searchShadowProjectsOverLayerMask);
  c.field("searchShadowAlpha", &GSShadowAux::searchShadowAlpha).within(0.0, 1.0);
  c.field("searchShadowSize", &GSShadowAux::searchShadowSize).within(0.0, 1e5);
  c.field("searchShadowSizeY", &GSShadowAux::searchShadowSizeY).within(0.0, 1e5);
  c.field("searchShadowDistanceMin", &GSShadowAux::searchShadowDistanceMin).within(0.0, 1e9);
  c.field("searchShadowDistanceMid", &GSShadowAux::searchShadowDistanceMid).within(0.0, 1e9);
  c.field("searchShadowDistanceMax", &GSShadowAux::searchShadowDistanceMax).within(0.0, 1e9);
  c.field("searchShadowProCompat", &GSShadowAux::searchShadowProCompat);
  c.field("searchShadowDistanceMinFromCamera", &GSShadowAux::searchShadowDistanceMinFromCamera).within(0.0, 1e9);
  c.field("searchShadowDistanceMinFromCameraTransition", &GSShadowAux::searchShadowDistanceMinFromCameraTransition)
      .within(0.0, 1e9);
}

void GSShadowAux::Start() {
  constexpr const char* k = "GSShadowAux";
  aux::keepNumber(searchShadowSize, 0.0f, 1e5f, 10.0f, k, "searchShadowSize");
  aux::keepNumber(searchShadowSizeY, 0.0f, 1e5f, 0.33f, k, "searchShadowSizeY");
  aux::keepNumber(searchShadowDistanceMin, 0.0f, 1e9f, 25.0f, k, "searchShadowDistanceMin");
  aux::keepNumber(searchShadowDistanceMid, 0.0f, 1e9f, 125.0f, k, "searchShadowDistanceMid");
  aux::keepNumber(searchShadowDistanceMax, 0.0f, 1e9f, 1025.0f, k, "searchShadowDistanceMax");
  // The sun is anywhere in the scene; the container and the shadow belong to this aircraft.
  sunlight.reset(scene().findNode(searchShadowLightDirectionObjectName, true));
  // A container under this node wins over one of the same name elsewhere in the scene. The shadow
  // is then sought below the container, or below this node if there is no container.
  shadowcontainer.reset(node().findDescendant(searchShadowContainerObjectName));
  if (!shadowcontainer) shadowcontainer.reset(scene().findNode(searchShadowContainerObjectName, true));
  engine::Node* from = shadowcontainer ? shadowcontainer.get() : &node();
  shadow.reset(from->findDescendant(searchShadowChildObjectName));
  // Worked out once, so later changes to the size fields do not reach the shadow. The defaults
  // give 10 by 3.3 by 10.
  shadow_scale = {searchShadowSize, searchShadowSize * searchShadowSizeY, searchShadowSize};
}

// Switches the renderer alone, so the node stays active and can still be moved while hidden. A
// missing shadow or renderer is passed over.
void GSShadowAux::show(bool on) {
  if (engine::Node* s = shadow.get())
    if (auto* r = s->getComponent<engine::MeshRenderer>()) r->setEnabled(on);
}

void GSShadowAux::FixedUpdate() {
  // With one of the three nodes missing the step does nothing, and visibility keeps its last
  // value.
  if (!shadowcontainer || !shadow || !sunlight) return;
  const Vector3 d = sunlight->transform().forward();
  // The ray begins some way along the light's direction, so colliders lying wholly nearer than
  // that, such as parts of the aircraft, are not taken for the ground.
  const Vector3 start = transform().position() + d * searchShadowDistanceMin;
  engine::RaycastHit hit;
  if (!engine::Physics::raycast(start, d, hit, 1e9f, searchShadowProjectsOverLayerMask)) {
    visibility = 0.0f;
    show(false);
    return;
  }
  shadow->transform().setLocalEulerAngles(transform().localEulerAngles());
  shadowcontainer->transform().setLocalScale(shadow_scale);
  // Stopping 0.1 short of the hit, back toward the light, keeps the shadow from coinciding with
  // the surface it lies on.
  shadowcontainer->transform().setPosition(hit.point - d * 0.1f);
  const float h = hit.distance;
  float j;
  // Visibility climbs to 1 at the middle distance and falls to 0 at the far one. With the
  // defaults, h = 75 gives 50 / 100 = 0.5, h = 125 gives 1 and h = 575 gives 450 / 900 = 0.5.
  // Below 25 the result is negative, which hides the shadow further down.
  if (h < searchShadowDistanceMid)
    j = (h - searchShadowDistanceMin) / std::max(1e-6f, searchShadowDistanceMid - searchShadowDistanceMin);
  else if (h < searchShadowDistanceMax)
    j = (searchShadowDistanceMax - h) / std::max(1e-6f, searchShadowDistanceMax - searchShadowDistanceMid);
  else
    j = 0.0f;
  if (searchShadowProCompat)
    if (engine::Camera* cam = engine::Camera::main()) {
      const float c = (shadowcontainer->transform().position() - cam->transform().position()).magnitude();
      float k;
      // With the defaults, 130 m from the camera gives 0, 137.5 m gives 0.5 and 145 m gives 1. A
      // transition of 0 never reaches the division, since the first two cases then cover both
      // sides of the limit.
      if (c < searchShadowDistanceMinFromCamera) k = 0.0f;
      else if (c >= searchShadowDistanceMinFromCamera + searchShadowDistanceMinFromCameraTransition) k = 1.0f;
      else k = (c - searchShadowDistanceMinFromCamera) / searchShadowDistanceMinFromCameraTransition;
      // Taking the smaller value lets the camera distance dim the shadow but never brighten it.
      j = std::min(j, k);
    }
  visibility = j;
  if (j > 0.0f) {
    show(true);
    // The opacity comes out as j × searchShadowAlpha: a j of 0.5 with the default 0.2 gives an
    // alfa of 0.9 and an opacity of 0.1.
    alfa = 1.0f - j * searchShadowAlpha;
    if (auto* r = shadow->getComponent<engine::MeshRenderer>()) r->color.a = 1.0f - alfa;
  } else {
    show(false);
  }
}

ENGINE_REGISTER_COMPONENT(GSShadowAux)

}  // namespace kit
