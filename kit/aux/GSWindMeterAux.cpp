/*
 * Poses three descendant nodes from the wind at this node's position. Start finds them by name;
 * each Update smooths the negated wind, turns its strength into a swing angle and derives the
 * scaler's stretch, the node's tilt and the pivot's heading from these. Until all three nodes are
 * found only the clock advances.
 */
#include "kit/aux/GSWindMeterAux.h"

#include <cmath>

#include "engine/time/Time.h"
#include "kit/aero/GWindBasic.h"
#include "kit/aux/AuxMath.h"

namespace kit {

using engine::Vector3;

void GSWindMeterAux::describe(engine::ClassBuilder<GSWindMeterAux>& c) {
  c.field("searchPivotObjectName", &GSWindMeterAux::searchPivotObjectName);
  c.field("searchScalerObjectName", &GSWindMeterAux::searchScalerObjectName);
  c.field("searchNodeObjectName", &GSWindMeterAux::searchNodeObjectName);
  c.field("pangle1", &GSWindMeterAux::pangle1).within(0.0, 1e3);
  c.field("pangle2", &GSWindMeterAux::pangle2).within(0.0, 1e3);
  c.field("pangle3", &GSWindMeterAux::pangle3).within(0.0, 1e3);
  c.field("vangle", &GSWindMeterAux::vangle).within(-1e6, 1e6);
  c.field("vscale", &GSWindMeterAux::vscale).within(-1e6, 1e6);
  c.field("globalSimulationScale", &GSWindMeterAux::globalSimulationScale).within(0.001, 1000.0);
}

void GSWindMeterAux::Start() {
  aux::keepNumber(globalSimulationScale, 0.001f, 1000.0f, 1.0f, "GSWindMeterAux", "globalSimulationScale");
  auto find = [this](const std::string& name) { return node().findDescendant(name); };
  pivot.reset(find(searchPivotObjectName));
  scaler.reset(find(searchScalerObjectName));
  node_.reset(find(searchNodeObjectName));
}

void GSWindMeterAux::Update() {
  t += engine::Time::fixedDeltaTime();
  if (!pivot || !scaler || !node_) return;
  const Vector3 w = GWindBasic::windAt(transform().position());
  // Each update closes 1 % of the gap to the present wind at the default filter, so about 63 % of
  // a sudden change has arrived after 100 updates.
  neg_windspeed_filtered =
      neg_windspeed_filtered * (1.0f - neg_windspeed_filter) + (-w / globalSimulationScale) * neg_windspeed_filter;
  const float s = neg_windspeed_filtered.magnitude();
  // In still air the exponent runs to minus infinity and each factor to 0: the sock hangs.
  auto factor = [s](float base) { return s > 0.0f ? std::pow(base, -10.0f / s) : 0.0f; };
  // A larger base needs more wind to take effect, so the faster flutter joins in later. At a
  // strength of 10 the default bases give factors of about 0.77, 0.43 and 0.30.
  vangle = factor(pangle1) * (10.0f * std::sin(2.0f * t) + 80.0f) + factor(pangle2) * 6.0f * std::sin(10.0f * t) +
           factor(pangle3) * 3.0f * std::sin(100.0f * t);
  const float rad = vangle * 3.14159265358979f / 180.0f;
  // A swing of 0 degrees gives no stretch and a tilt of 50 degrees; 90 degrees gives full stretch
  // and a tilt of -5.
  scaler_localScale = {1.0f, 1.0f, std::sin(rad) + vscale};
  scaler->transform().setLocalScale(scaler_localScale);
  node_localEulerAngles = {std::cos(rad) * 55.0f - 5.0f, 0.0f, 0.0f};
  node_->transform().setLocalEulerAngles(node_localEulerAngles);
  // The second negation restores the wind's own direction. A zero vector has no direction to look
  // along, hence the fixed heading.
  pivot_rotation = neg_windspeed_filtered.sqrMagnitude() > 0.0f
                       ? engine::Quaternion::LookRotation(-neg_windspeed_filtered, Vector3::up())
                       : engine::Quaternion::Euler({0.0f, 90.0f, 0.0f});
  pivot->transform().setRotation(pivot_rotation);
}

ENGINE_REGISTER_COMPONENT(GSWindMeterAux)

}  // namespace kit
