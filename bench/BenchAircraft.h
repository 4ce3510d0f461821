#pragma once
// The benchmarks' aircraft: any number of labeled surfaces spread along a fuselage.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "kit/controls/GAircraftController.h"
#include "kit/core/GAircraft.h"

namespace benchkit {

using engine::Vector3;

/// An aircraft of `surfaces` labeled surfaces: wings, tails and fins spread along a fuselage.
/// With `pivots`, that many labeled pivots (hinges reading the control schemes' commands, one a
/// gauge needle), each carrying one of the surfaces, and a control scheme beside the aircraft.
inline kit::GAircraft* buildAircraft(engine::Scene& scene, int surfaces, const Vector3& at, int pivots = 0) {
  engine::Node* root = scene.createNode("bench_aircraft");
  root->transform().setPosition(at);
  auto* rb = root->addComponent<engine::Rigidbody>();
  rb->setMass(200.0f);
  root->addComponent<engine::BoxCollider>()->setSize({1.0f, 1.0f, 6.0f});
  for (int i = 0; i < surfaces; ++i) {
    const bool fin = i % 4 == 3;
    engine::Node* parent = root;
    if (i < pivots) {
      static const char* kHinges[] = {"h_pivot_axis1:cailerons_axis1min:-20_axis1max:20_",
                                      "h_pivot_axis1:celevator_axis1min:-20_axis1max:20_",
                                      "h_pivot_up_axis1:crudder_axis1min:-20_axis1max:20_",
                                      "h_pivot_axis1:flaps_axis1max:30_axis2:ailerons_axis2max:10_",
                                      "h_pivot_fwd_axis1:altimeter_axis1mul:0.001_"};
      parent = scene.createNode(kHinges[i % 5], root);
    }
    engine::Node* n = scene.createNode(fin ? "fin_surface_" : "wing_surface_laminarflow_", parent);
    const float side = (i % 2 == 0) ? 1.0f : -1.0f;
    n->transform().setLocalPosition({side * (1.0f + static_cast<float>(i % 5)), 0.0f, 1.0f - 0.1f * static_cast<float>(i)});
    n->transform().setLocalScale(fin ? Vector3{0.05f, 1.0f, 0.8f} : Vector3{2.0f, 0.06f, 1.0f});
  }
  if (pivots > 0)
    root->addComponent<kit::GAircraftController>()->type =
        kit::GAircraftController::TAircraftControllerType::airplane_autolevel;
  auto* a = root->addComponent<kit::GAircraft>();
  a->globalDebugNodes = false;
  a->globalDebugMore = false;
  return a;
}

}  // namespace benchkit
