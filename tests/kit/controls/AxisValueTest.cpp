// Named values as the accessories read them: the aircraft's channels and gauges by name, the
// registry for other names, and the empty name and default rules.
#include <gtest/gtest.h>

#include "tests/kit/core/KitFixture.h"

using kit::GPivot;

TEST(AxisValue, ChannelsAndGaugesByNameThenTheRegistry) {
  kittest::AircraftFixture f;
  kit::GAircraft& a = *f.aircraft;
  a.inputElevator_output = 0.1f;
  a.inputAilerons_output = 0.2f;
  a.inputRudder_output = 0.3f;
  a.inputGears_output = 0.4f;
  a.inputFlaps_output = 0.5f;
  a.inputBrakes_output = 0.6f;
  a.inputThrottle_output = 0.7f;
  a.gaugesAltimeter_output = 8.0f;
  a.gaugesVario_output = 9.0f;
  a.gaugesRpm_output = 10.0f;
  a.gaugesAirspeed_output = 11.0f;
  a.gaugesHeading_output = 12.0f;
  a.gaugesGs_output = 13.0f;
  GPivot::setAnyPivot("prop.rpm", 2400.0f);
  GPivot::setAnyPivot("elevator", 99.0f);  // a channel's name reads the channel, not the registry
  struct Row {
    const char* name;
    const char* fallback;
    float want;
  };
  const Row rows[] = {
      {"elevator", "throttle", 0.1f}, {"elevators", "throttle", 0.1f}, {"aileron", "x", 0.2f},
      {"ailerons", "x", 0.2f},        {"rudder", "x", 0.3f},           {"gears", "x", 0.4f},
      {"gearsdown", "x", 0.4f},       {"flaps", "x", 0.5f},            {"flapsdown", "x", 0.5f},
      {"brakes", "x", 0.6f},          {"engine", "x", 0.7f},           {"throttle", "x", 0.7f},
      {"altimeter", "x", 8.0f},       {"vario", "x", 9.0f},            {"rpm", "x", 10.0f},
      {"velocity", "x", 11.0f},       {"airspeed", "x", 11.0f},        {"heading", "x", 12.0f},
      {"gs", "x", 13.0f},             {"prop.rpm", "x", 2400.0f},      {"never.stored", "x", 0.0f},
      {"none", "x", 0.0f},            {"dummy", "x", 0.0f},
      {"", "throttle", 0.7f},         // empty: the default's value
      {"", "gears", 0.4f},
      {"elevator", "", 0.0f},         // no default: nothing at all
  };
  for (const Row& r : rows) EXPECT_FLOAT_EQ(GPivot::toTAxisValue(r.name, &a, r.fallback), r.want) << r.name;
  EXPECT_FLOAT_EQ(GPivot::toTAxisValue("elevator", nullptr, "x"), 99.0f) << "no aircraft: the registry";
  GPivot::resetAnyPivots();
}
