/*
 * Ties each field of Kinds to its name in a scene file and registers the component classes, so
 * that a file can ask for them by "class". The error tests expect these same names in their
 * messages.
 */
#include "tests/engine/content/ContentTestComponents.h"

namespace content_test {

void Kinds::describe(engine::ClassBuilder<Kinds>& c) {
  // Shared by mode and modes. Messages list the values in this order, "one of Idle, Cruise, Dive",
  // so a new enumerator needs an entry here.
  std::vector<std::pair<std::string, int>> modeNames = {
      {"Idle", static_cast<int>(TMode::Idle)}, {"Cruise", static_cast<int>(TMode::Cruise)}, {"Dive", static_cast<int>(TMode::Dive)}};
  c.field("speed", &Kinds::speed);
  c.field("count", &Kinds::count);
  c.field("armed", &Kinds::armed);
  c.field("label", &Kinds::label);
  c.field("offset", &Kinds::offset);
  c.field("tint", &Kinds::tint);
  c.field("mode", &Kinds::mode, modeNames);
  c.field("buddy", &Kinds::buddy);
  c.field("target", &Kinds::target);
  c.asset("clip", &Kinds::clip, engine::AssetType::AudioClip);
  c.field("weights", &Kinds::weights);
  c.field("steps", &Kinds::steps);
  c.field("words", &Kinds::words);
  c.field("points", &Kinds::points);
  c.field("colours", &Kinds::colours);
  c.field("modes", &Kinds::modes, modeNames);
  c.field("nodes", &Kinds::nodes);
  c.field("targets", &Kinds::targets);
  c.asset("textures", &Kinds::textures, engine::AssetType::Texture);
}

ENGINE_REGISTER_COMPONENT(Target)
ENGINE_REGISTER_COMPONENT(SpecialTarget)
ENGINE_REGISTER_COMPONENT(Kinds)

}  // namespace content_test
