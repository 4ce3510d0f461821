/*
 * Moves its node vertically by a fraction of the viewer's climb above the node's starting height,
 * leaving x and z alone.
 */
#include "kit/aux/GSAreaHeight.h"

#include "kit/aux/AuxMath.h"

namespace kit {

void GSAreaHeight::describe(engine::ClassBuilder<GSAreaHeight>& c) {
  c.field("coefHeight", &GSAreaHeight::coefHeight).within(-1e3, 1e3);
  c.field("viewer", &GSAreaHeight::viewer);
}

void GSAreaHeight::Start() {
  aux::keepNumber(coefHeight, -1e3f, 1e3f, 0.01f, "GSAreaHeight", "coefHeight");
  baseHeight = transform().position().y;
}

void GSAreaHeight::Update() {
  engine::Node* v = viewer.get();
  if (!v) return;
  position = transform().position();
  const float vh = v->transform().position().y;
  // With a base of 100 and coefHeight 0.01, a viewer at 1100 gives 110; a lower viewer gives 100.
  position.y = vh > baseHeight ? baseHeight + (vh - baseHeight) * coefHeight : baseHeight;
  transform().setPosition(position);
}

ENGINE_REGISTER_COMPONENT(GSAreaHeight)

}  // namespace kit
