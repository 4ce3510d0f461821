/*
 * Turns the ad rotation set in the scene into the AdSequence that is run, and maps network values
 * to names for the editor fields and for text.
 */
#include "game/services/AdSequence.h"

namespace game {

ENGINE_REGISTER_COMPONENT(AdSequenceSettings)

const std::vector<std::pair<std::string, int>>& adNetworkNames() {
  static const std::vector<std::pair<std::string, int>> n = {
      {"EMPTY", -1}, {"TAMARININTERSTITIAL", 0}, {"VELMOADS", 1}, {"TAMARINREWARDEDVIDEO", 2}, {"VELMOADSREWARDEDVIDEO", 3}};
  return n;
}

// The reference binding matters: the pointer aims into the static table and stays valid, where a
// copied pair would leave it dangling. A value missing from the table gives "EMPTY".
const char* adNetworkName(AdNetwork n) {
  for (const auto& [name, value] : adNetworkNames())
    if (value == static_cast<int>(n)) return name.c_str();
  return "EMPTY";
}

void AdSequenceSettings::describe(engine::ClassBuilder<AdSequenceSettings>& c) {
  c.field("adSequence", &AdSequenceSettings::adSequence, adNetworkNames());
  c.field("failOver", &AdSequenceSettings::failOver, adNetworkNames());
  c.field("skipFirst", &AdSequenceSettings::skipFirst);
}

// count and isFirst keep their defaults, so a new sequence starts at entry 0 with no request made.
AdSequence AdSequenceSettings::sequence() const {
  AdSequence s;
  s.adSequence = adSequence;
  s.failOver = failOver;
  s.skipFirst = skipFirst;
  return s;
}

}  // namespace game
