#pragma once
// A bare aircraft for the kit's tests: a scene with a root node carrying a rigid body and a
// GAircraft, children made by name, and a restart that runs the start sequence.
#include <string>

#include "engine/log/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "kit/controls/GPivot.h"
#include "kit/core/GAircraft.h"

namespace kittest {

struct AircraftFixture {
  engine::Scene scene{"kit"};
  engine::Node* root = nullptr;
  engine::Rigidbody* body = nullptr;
  kit::GAircraft* aircraft = nullptr;

  AircraftFixture() {
    kit::GAircraft::resetStatics();
    kit::GPivot::resetAnyPivots();
    engine::Log::clear();
    engine::Log::setEcho(false);
    engine::Time::clock().reset();
    root = scene.createNode("plane");
    body = root->addComponent<engine::Rigidbody>();
    aircraft = root->addComponent<kit::GAircraft>();
  }
  ~AircraftFixture() { kit::GAircraft::resetStatics(); }

  engine::Node* add(const std::string& name, engine::Node* parent = nullptr,
                    engine::Vector3 position = {}, engine::Vector3 scale = {1, 1, 1}) {
    engine::Node* n = scene.createNode(name, parent ? parent : root);
    n->transform().setLocalPosition(position);
    n->transform().setLocalScale(scale);
    return n;
  }
  void restart() { aircraft->Restart(); }
};

}  // namespace kittest
