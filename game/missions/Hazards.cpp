/*
 * Shakes cameras and stages plane damage when the plane flies into trigger volumes. The volumes
 * hold no shake state: they enable or disable a shake component on a camera node, and CameraShake
 * spends its own time budget while it is enabled. Delayed steps go through invoke by method name,
 * so a damage event runs as a chain from entry to fire to clearing the text. Unset node references
 * are skipped, so a scene may leave out effects it does not need.
 */
#include "game/missions/Hazards.h"

#include <utility>

#include "engine/gui/CanvasUI.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/flow/MainMenu.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Turbulence)
ENGINE_REGISTER_COMPONENT(Shaking)
ENGINE_REGISTER_COMPONENT(damageShake)
ENGINE_REGISTER_COMPONENT(TurbulenceEnable)
ENGINE_REGISTER_COMPONENT(ShakingEnable)
ENGINE_REGISTER_COMPONENT(planeDamage)
ENGINE_REGISTER_COMPONENT(planeDamageMissionComplete)

int planeDamage::events = 0;

namespace {
void setActive(const engine::Ref<engine::Node>& n, bool on) {
  if (n) n->setActive(on);
}
bool isPlane(const engine::Collider& c) { return c.node().compareTag("Plane"); }
// Switches one kind of shake on a node and leaves its other components alone; a node without that
// component is ignored.
template <class T>
void enableOn(const engine::Ref<engine::Node>& n, bool on) {
  if (!n) return;
  if (T* s = n->getComponent<T>()) s->setEnabled(on);
}
}  // namespace

void CameraShake::Start() {
  shake = true;
  // The centre is the place under the node's parent, so a shake node can ride a moving camera.
  startPos = transform().localPosition();
  // Bounds the wrong way round would ask the random source for an empty range.
  float* lo[] = {&axisShakeMin.x, &axisShakeMin.y, &axisShakeMin.z};
  float* hi[] = {&axisShakeMax.x, &axisShakeMax.y, &axisShakeMax.z};
  // Each axis is checked by itself: x bounds of 0.2 and -0.2 become -0.2 and 0.2, while a correct
  // y pair stays as it is.
  for (int i = 0; i < 3; ++i)
    if (*lo[i] > *hi[i]) {
      engine::Log::warning(classInfo().name + " on " + node().name() + ": shake bounds reversed, swapped");
      std::swap(*lo[i], *hi[i]);
    }
  // Written as a negation so that NaN, which fails every comparison, also ends up here.
  if (!(timeOfShake > 0.0f)) {
    engine::Log::warning(classInfo().name + " on " + node().name() + ": shake length " + std::to_string(timeOfShake) +
                         " s, no shake");
    timeOfShake = 0.0f;
    shake = false;
  }
  // Stored after the correction above, so ShakeCamera never falls back to a negative or NaN
  // length.
  timeOfShakeStore = timeOfShake;
}

void CameraShake::FixedUpdate() {
  if (!shake) return;
  engine::Vector3 off{engine::Random::range(axisShakeMin.x, axisShakeMax.x),
                      engine::Random::range(axisShakeMin.y, axisShakeMax.y),
                      engine::Random::range(axisShakeMin.z, axisShakeMax.z)};
  // The offset is added to the fixed centre, not to the present position, so the random steps do
  // not add up to a drift.
  transform().setLocalPosition(startPos + off);
  timeOfShake -= engine::Time::deltaTime();
  // Steps of 0.02 s do not sum exactly: a length of whole steps must not leave a sliver behind.
  if (timeOfShake <= kSliver) {
    shake = false;
    transform().setLocalPosition(startPos);
  }
}

// Changes only the time left; a zero or negative argument restores the length stored by Start. It
// does not set shake, so a shake that has already run out stays over.
void CameraShake::ShakeCamera(float shakeTime) { timeOfShake = shakeTime > 0.0f ? shakeTime : timeOfShakeStore; }

void TurbulenceEnable::describe(engine::ClassBuilder<TurbulenceEnable>& c) {
  c.field("Camera", &TurbulenceEnable::Camera);
  c.field("CockpitCamera", &TurbulenceEnable::CockpitCamera);
  // The string must match the one passed to invoke in OnTriggerEnter, so rename both together.
  c.method("TurbulenceDisable", &TurbulenceEnable::TurbulenceDisable);
}

void TurbulenceEnable::OnTriggerEnter(engine::Collider& other) {
  if (!isPlane(other)) return;
  enableOn<Turbulence>(Camera, true);
  enableOn<Turbulence>(CockpitCamera, true);
  // The window and the shake's own budget both limit the effect: a 1 s shake ends by itself, while
  // a 4 s shake is cut off after 2.5 s with about 1.5 s left for a later entry.
  invoke("TurbulenceDisable", kSeconds);
}

void TurbulenceEnable::TurbulenceDisable() {
  enableOn<Turbulence>(Camera, false);
  enableOn<Turbulence>(CockpitCamera, false);
}

void ShakingEnable::describe(engine::ClassBuilder<ShakingEnable>& c) {
  c.field("Camera", &ShakingEnable::Camera);
  c.method("TurbulenceDisable", &ShakingEnable::TurbulenceDisable);
}

void ShakingEnable::OnTriggerEnter(engine::Collider& other) {
  if (!isPlane(other)) return;
  enableOn<Shaking>(Camera, true);
  invoke("TurbulenceDisable", kSeconds);
}

void ShakingEnable::TurbulenceDisable() { enableOn<Shaking>(Camera, false); }

void planeDamage::describe(engine::ClassBuilder<planeDamage>& c) {
  c.field("Fireparticlz", &planeDamage::Fireparticlz);
  c.field("Stromparticlz", &planeDamage::Stromparticlz);
  c.field("EmergenyLanding", &planeDamage::EmergenyLanding);
  c.field("Fire", &planeDamage::Fire);
  c.field("player", &planeDamage::player);
  c.field("EmergencyText", &planeDamage::EmergencyText);
  c.field("Camera", &planeDamage::Camera);
  c.method("TurbulenceDisable", &planeDamage::TurbulenceDisable);
  c.method("LateUpda", &planeDamage::LateUpda);
  c.method("ResetUp", &planeDamage::ResetUp);
}

void planeDamage::Start() {
  setActive(Fireparticlz, false);
  setActive(Stromparticlz, false);
  setActive(EmergenyLanding, false);
  setActive(Fire, false);
}

void planeDamage::OnTriggerEnter(engine::Collider& other) {
  if (!isPlane(other)) return;
  // The counter is static, so it carries over between scenes until resetStatics sets it to zero.
  ++events;
  engine::Log::info("plane damaged");
  setActive(Stromparticlz, true);
  // Stops Shaking before damageShake begins 0.8 s after entry. Both write the camera's local
  // position, so running together they would overwrite each other.
  invoke("TurbulenceDisable", 0.0f);
  invoke("LateUpda", kFireDelay);
}

void planeDamage::TurbulenceDisable() { enableOn<Shaking>(Camera, false); }

void planeDamage::LateUpda() {
  setActive(Fireparticlz, true);
  setActive(EmergenyLanding, true);
  setActive(Fire, true);
  enableOn<damageShake>(Camera, true);
  // The roll is added to the present attitude, so a second event tilts the player another 20
  // degrees.
  if (player) player->transform().rotate({0.0f, 0.0f, kRollDegrees});
  if (EmergencyText) EmergencyText->text = MainMenu::CurrentLevel == 0 ? kFirstLevelText : kText;
  // Counted from the fire, so the text goes 6.8 s after entry. Only the text is cleared; the fire
  // and landing nodes stay active.
  invoke("ResetUp", kTextSeconds);
}

void planeDamage::ResetUp() {
  if (EmergencyText) EmergencyText->text.clear();
}

void planeDamageMissionComplete::describe(engine::ClassBuilder<planeDamageMissionComplete>& c) {
  c.field("Camera", &planeDamageMissionComplete::Camera);
  c.method("LateUpda", &planeDamageMissionComplete::LateUpda);
}

void planeDamageMissionComplete::Start() { setActive(Camera, false); }

void planeDamageMissionComplete::OnTriggerEnter(engine::Collider& other) {
  if (!isPlane(other)) return;
  // Nothing in this class switches the camera off again once it is shown.
  setActive(Camera, true);
  invoke("LateUpda", 2.0f);
}

}  // namespace game
