/*
 * Gives each test its own engine, builders for bodies and scenery, and a way to advance the world
 * directly. Both box builders place their node through the same helper, then add components.
 * Physics and layer settings are static and outlive an engine, so they are reset before and after
 * each test.
 */
#pragma once
// A scene with its physics world, stepped by hand at 50 Hz.
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"

namespace physics_test {

constexpr float kDt = 0.02f;

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() {
    engine::Physics::reset();
    engine::LayerMask::reset();
    // Matches step(), so tests that call runFrame(kDt) use the same step length.
    engine.clock().fixedDeltaTime = kDt;
  }
  ~PhysicsTest() override {
    engine::Physics::reset();
    engine::LayerMask::reset();
  }

  engine::Scene& scene() { return engine.scene(); }
  engine::PhysicsWorld& world() { return *engine::PhysicsWorld::of(scene()); }
  void step(int n = 1) {
    // step(100) simulates 2 s: a body at 5 m/s covers 10 m.
    for (int i = 0; i < n; ++i) world().step(kDt);
  }

  engine::Node* node(const char* name, const engine::Vector3& pos, engine::Node* parent = nullptr) {
    engine::Node* n = scene().createNode(name, parent);
    // World position, even under a parent: y = 19 below a parent at y = 20 gives local y = -1.
    n->transform().setPosition(pos);
    return n;
  }
  /// A box body of `size` and `mass` at `pos`.
  engine::Rigidbody* box(const char* name, const engine::Vector3& pos, const engine::Vector3& size = {1, 1, 1},
                         float mass = 1.0f) {
    engine::Node* n = node(name, pos);
    auto* rb = n->addComponent<engine::Rigidbody>();
    rb->setMass(mass);
    n->addComponent<engine::BoxCollider>()->setSize(size);
    return rb;
  }
  /// A static box, e.g. a floor.
  engine::BoxCollider* staticBox(const char* name, const engine::Vector3& pos, const engine::Vector3& size) {
    auto* c = node(name, pos)->addComponent<engine::BoxCollider>();
    // Full side lengths: height 1 centred at y = -0.5 puts the top at y = 0.
    c->setSize(size);
    return c;
  }

  engine::Engine engine;
};

}  // namespace physics_test
