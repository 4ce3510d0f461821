#pragma once
// Marks the node that holds an aircraft's centre of mass; the label `_center_` does the same.
#include "engine/scene/Component.h"

namespace kit {

class GCenter : public engine::Component {
  ENGINE_COMPONENT(GCenter)
};

/// The marker under its second name.
class GSurfaceCenter : public GCenter {
  ENGINE_COMPONENT(GSurfaceCenter)
 public:
  using BaseComponent = GCenter;
};

}  // namespace kit
