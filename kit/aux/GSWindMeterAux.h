#pragma once
// A windsock: its pivot turns downwind, its scaler stretches and its node lifts with the wind's
// strength, and it flutters in a strong wind. Looks only; it reads the wind, it makes none.
#include <string>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace kit {

class GSWindMeterAux : public engine::Component {
  ENGINE_COMPONENT(GSWindMeterAux)
 public:
  std::string searchPivotObjectName = "WindMeterPivot";
  std::string searchScalerObjectName = "WindMeterScaler";
  std::string searchNodeObjectName = "WindMeterNode";
  engine::Ref<engine::Node> pivot, scaler, node_;
  float pangle1 = 1.3f, pangle2 = 2.3f, pangle3 = 3.3f;  ///< bases of the swing terms' strength curves
  float vangle = 30.0f;  ///< degrees, the swing
  float vscale = 0.0f;   ///< added to the stretch
  float globalSimulationScale = 1.0f;
  float t = 0.0f;  ///< s
  engine::Vector3 neg_windspeed_filtered{};
  float neg_windspeed_filter = 0.01f;
  engine::Vector3 scaler_localScale{}, node_localEulerAngles{};
  engine::Quaternion pivot_rotation = engine::Quaternion::identity();

  static void describe(engine::ClassBuilder<GSWindMeterAux>& c);
  void Start() override;
  void Update() override;
};

}  // namespace kit
