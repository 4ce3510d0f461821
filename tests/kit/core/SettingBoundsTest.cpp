// Numbers a file gives an aircraft that would drive it to infinity: brought into range at start,
// with a log line and a note the inspector shows; the flight stays finite.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kit/core/AssemblyReport.h"
#include "tests/kit/core/KitFixture.h"

namespace {

struct Row {
  const char* what;
  float kit::GAircraft::*field;
  float value;
  // The value the field holds after the start. A bad scale falls back to 1 from either side (-2
  // and 1e30 alike), while a filter goes to the nearer end of 0 to 1, and NaN to 1.
  float expected;
  // Only the start of the expected text, so a row may stop early, as the huge scale does after "is
  // outside".
  const char* note;
};

}  // namespace

TEST(SettingBounds, OutOfRangeSettingsAreBroughtIntoRangeWithANote) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Row rows[] = {
      {"negative scale", &kit::GAircraft::globalSimulationScale, -2.0f, 1.0f,
       "globalSimulationScale -2 is outside 0.001 to 1000 world units per metre; using 1"},
      {"huge scale", &kit::GAircraft::globalSimulationScale, 1e30f, 1.0f, "globalSimulationScale 1e+30 is outside"},
      {"drag filter above 1", &kit::GAircraft::kineticsDragFilter, 5.0f, 1.0f,
       "kineticsDragFilter 5 is outside 0 to 1; using 1"},
      {"lift filter below 0", &kit::GAircraft::kineticsLiftFilter, -0.5f, 0.0f,
       "kineticsLiftFilter -0.5 is outside 0 to 1; using 0"},
      {"angular filter not a number", &kit::GAircraft::kineticsAngularVelocityFilter, nan, 1.0f,
       "kineticsAngularVelocityFilter nan is outside 0 to 1; using 1"},
      {"speed filter", &kit::GAircraft::speed_filter, 2.0f, 1.0f, "speed_filter 2 is outside 0 to 1; using 1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Built anew for each row, so no setting carries over and exactly one note can be expected.
    kittest::AircraftFixture f;
    f.add("w_surface_", nullptr, {1, 0, 0});
    f.aircraft->*r.field = r.value;
    f.restart();
    EXPECT_EQ(f.aircraft->*r.field, r.expected);
    ASSERT_EQ(f.aircraft->settingNotes.size(), 1u);
    // With position 0, rfind tries a match at the start alone, which makes this a prefix test.
    EXPECT_EQ(f.aircraft->settingNotes[0].rfind(r.note, 0), 0u) << f.aircraft->settingNotes[0];
    EXPECT_TRUE(engine::Log::contains(std::string("GAircraft on /plane: ") + r.note));
    // The start has already replaced the bad value, so it is put back or the inspector would have
    // nothing to note.
    f.aircraft->*r.field = r.value;  // as the file gives it to the inspector
    auto report = kit::AssemblyReport::inspect(*f.root);
    bool noted = false;
    for (const auto& n : report["notes"]) noted = noted || n["note"].get<std::string>().rfind(r.note, 0) == 0;
    EXPECT_TRUE(noted) << report["notes"].dump();
  }
}

TEST(SettingBounds, AFarCentreMarkerIsIgnored) {
  kittest::AircraftFixture f;
  f.add("w_surface_", nullptr, {1, 0, 0});
  f.add("c_center_", nullptr, {1e30f, 0, 0});
  f.restart();
  EXPECT_TRUE(f.body->centerOfMass().isFinite());
  // 1e30 is itself a finite float, so the check above could pass with the marker applied; this
  // bound rules that out.
  EXPECT_LT(f.body->centerOfMass().magnitude(), 1.0f);
  ASSERT_EQ(f.aircraft->settingNotes.size(), 1u);
  EXPECT_EQ(f.aircraft->settingNotes[0], "centre marker /plane/c_center_ lies beyond 10000 m of the aircraft; ignored");
}
