#pragma once
// The kit inspector's design checks: mistakes that assemble without a word and show only in the
// air. Left and right surfaces that are not mirror images, a control surface on no channel, a
// centre of mass behind the neutral point, pivot limits that cannot be reached, a wing with no
// aileron, a rotor whose torque nothing counters.
#include <iosfwd>

#include <nlohmann/json.hpp>

namespace kit {

class GAircraft;

class DesignChecks {
 public:
  /// One entry per finding: the node's path, the check's name and why it matters. `aircraft`
  /// is assembled; the neutral-point check holds it in the wind tunnel, which moves its pivots
  /// to the rest of its channels, as the first physics step would.
  static nlohmann::ordered_json check(GAircraft& aircraft);
  /// The findings as lines for people.
  static void printText(const nlohmann::ordered_json& findings, std::ostream& out);
};

}  // namespace kit
