// GPivot::toTAxisValue: named values as the accessories read them, channels and gauges first.
#include "kit/controls/GPivot.h"
#include "kit/core/GAircraft.h"

namespace kit {

// Resolves a name in a fixed order, and the order matters. An empty default gives 0 even when s
// names a real channel, while an empty s takes the default.
float GPivot::toTAxisValue(std::string_view s, const GAircraft* sm, std::string_view default_axis) {
  if (default_axis.empty()) return 0.0f;
  if (s.empty()) s = default_axis;
  if (s == "none" || s == "dummy") return 0.0f;
  // Without an aircraft even names such as "rudder" are looked up as pivots.
  if (!sm) return getAnyPivot(s);
  const GAircraft& a = *sm;
  if (s == "elevator" || s == "elevators") return a.inputElevator_output;
  if (s == "aileron" || s == "ailerons") return a.inputAilerons_output;
  if (s == "rudder") return a.inputRudder_output;
  if (s == "gears" || s == "gearsdown") return a.inputGears_output;
  if (s == "flaps" || s == "flapsdown") return a.inputFlaps_output;
  if (s == "brakes") return a.inputBrakes_output;
  if (s == "engine" || s == "throttle") return a.inputThrottle_output;
  if (s == "altimeter") return a.gaugesAltimeter_output;
  if (s == "vario") return a.gaugesVario_output;
  if (s == "rpm") return a.gaugesRpm_output;
  if (s == "velocity" || s == "airspeed") return a.gaugesAirspeed_output;
  if (s == "heading") return a.gaugesHeading_output;
  if (s == "gs") return a.gaugesGs_output;
  // Names must match exactly to reach the aircraft's outputs: "rpm" reads the gauge, while
  // "drive1.rpm" falls through to the pivot lookup.
  return getAnyPivot(s);
}

}  // namespace kit
