#pragma once
// A firing range for the gun's tests: a real engine with physics, a main camera looking down
// +Z, an aircraft at rest with a gun on its nose, hidden projectile and explosion templates, and
// a wall ahead. The pointer sits in the middle of the screen, so the gun aims straight ahead.
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "kit/aero/GWindBasic.h"
#include "kit/aux/GSExplosionAux.h"
#include "kit/aux/GSGunAux.h"
#include "kit/aux/GSProjectileAux.h"
#include "kit/core/GAircraft.h"

namespace kittest {

struct GunRange {
  static constexpr float kDt = 0.02f;
  engine::Engine engine;
  engine::Node* plane = nullptr;
  engine::Rigidbody* body = nullptr;
  kit::GAircraft* aircraft = nullptr;
  engine::Node* gunNode = nullptr;
  kit::GSGunAux* gun = nullptr;
  kit::GSProjectileAux* bullet = nullptr;
  kit::GSExplosionAux* blast = nullptr;
  engine::Node* wall = nullptr;

  explicit GunRange(float wallDistance = 100.0f) {
    engine::Log::setEcho(false);
    engine::Log::clear();
    engine::Input::reset();
    kit::GWindBasic::reset();
    kit::GAircraft::resetStatics();
    engine.clock().fixedDeltaTime = kDt;
    engine::Scene& s = engine.scene();
    engine::Node* cam = s.createNode("Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0.0f, 2.0f, -10.0f});
    cam->addComponent<engine::Camera>();

    plane = s.createNode("plane");
    body = plane->addComponent<engine::Rigidbody>();
    body->setMass(1000.0f);
    body->setUseGravity(false);
    aircraft = plane->addComponent<kit::GAircraft>();
    aircraft->globalDebugNodes = false;
    gunNode = s.createNode("Gun", plane);
    gunNode->transform().setLocalPosition({0.0f, 0.0f, 2.0f});
    gun = gunNode->addComponent<kit::GSGunAux>();

    engine::Node* b = s.createNode("Bullet");
    bullet = b->addComponent<kit::GSProjectileAux>();
    bullet->useGravity = false;
    b->setActive(false);
    engine::Node* e = s.createNode("Blast");
    blast = e->addComponent<kit::GSExplosionAux>();
    e->setActive(false);
    gun->projectileClass.reset(bullet);
    gun->explosionClass.reset(blast);

    if (wallDistance > 0.0f) {
      wall = s.createNode("Wall");
      wall->setLayer(engine::LayerMask::kAirField);
      wall->transform().setPosition({0.0f, 0.0f, wallDistance});
      wall->addComponent<engine::BoxCollider>()->setSize({400.0f, 400.0f, 2.0f});
    }
    engine::Input::setMousePosition({400.0f, 240.0f});
  }
  ~GunRange() {
    engine::Input::reset();
    kit::GWindBasic::reset();
    kit::GAircraft::resetStatics();
  }

  void holdTrigger(bool on) { engine::Input::setAxisSource("Fire1", on ? 1.0f : 0.0f); }
  void run(float seconds) {
    const int steps = static_cast<int>(seconds / kDt + 0.5f);
    for (int i = 0; i < steps; ++i) engine.runFrame(kDt);
  }
  /// Explosions now burning, and copies made of each template.
  int burning() const {
    int n = 0;
    for (const engine::Component* c : const_cast<engine::Engine&>(engine).scene().allComponents())
      if (auto* x = dynamic_cast<const kit::GSExplosionAux*>(c); x && x->alive) ++n;
    return n;
  }
};

}  // namespace kittest
