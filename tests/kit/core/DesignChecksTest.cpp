// The inspector's design checks, each on a small aircraft with one mistake: a wing pair, two
// ailerons and a tail, which on its own gives no finding.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KitFixture.h"
#include "kit/core/DesignChecks.h"

namespace {

using engine::Vector3;

// Describes a small aircraft as plain values, builds it in a fresh fixture and runs the design
// checks on the assembled result. Each case starts from the default values, which must give no
// finding, and changes only what it is about. The nodes are added first, then the optional hook
// adds its own, and the restart comes before the checks because they need an assembled aircraft.
// Findings come back as JSON and are picked out by check name, node path and a fragment of the
// note.
struct Plane {
  std::string wingL = "WingL_surface_", wingR = "WingR_surface_";
  // Mirrors the left wing that findings() places at x = -2 with the same size, so changing either
  // value here breaks the symmetry.
  Vector3 wingRAt{2.0f, 0.0f, 0.0f}, wingRSize{4.0f, 0.1f, 1.0f};
  std::string aileronL = "AileronL_pivot_axis1:ailerons_axis1min:-15_axis1max:15_";
  // Minimum and maximum are swapped against the left side: where the channel turns one aileron to
  // -15 degrees it turns the other to 15, so they deflect in opposite directions.
  std::string aileronR = "AileronR_pivot_axis1:ailerons_axis1min:15_axis1max:-15_";
  bool ailerons = true, rightWing = true;
  float cg = -0.3f;
  // Left empty by default; findings() tests it first, since calling an empty std::function throws.
  std::function<void(kittest::AircraftFixture&)> extra;
};

nlohmann::ordered_json findings(const Plane& p) {
  kittest::AircraftFixture f;
  f.add(p.wingL, nullptr, {-2.0f, 0.0f, 0.0f}, {4.0f, 0.1f, 1.0f});
  if (p.rightWing) f.add(p.wingR, nullptr, p.wingRAt, p.wingRSize);
  if (p.ailerons) {
    engine::Node* l = f.add(p.aileronL, nullptr, {-3.0f, 0.0f, -0.5f});
    // The panel hangs under the pivot and so turns with it, unlike the flap in the table below,
    // which is added with no pivot above it.
    f.add("AileronLPanel_surface_", l, {0.0f, 0.0f, -0.1f}, {2.0f, 0.05f, 0.2f});
    engine::Node* r = f.add(p.aileronR, nullptr, {3.0f, 0.0f, -0.5f});
    f.add("AileronRPanel_surface_", r, {0.0f, 0.0f, -0.1f}, {2.0f, 0.05f, 0.2f});
  }
  f.add("Tail_surface_shapez:plane_", nullptr, {0.0f, 0.3f, -4.0f}, {3.0f, 0.06f, 0.8f});
  f.add("CG_center_", nullptr, {0.0f, 0.0f, p.cg});
  if (p.extra) p.extra(f);
  // Has to follow the last add, the hook's included, so that the aircraft under check has all its
  // nodes.
  f.restart();
  // ASSERT_TRUE would not compile here: it returns without a value, and this function returns
  // JSON.
  EXPECT_TRUE(f.aircraft->assembled());
  return kit::DesignChecks::check(*f.aircraft);
}

TEST(DesignChecks, ASoundSmallAircraftHasNoFinding) {
  const auto found = findings(Plane{});
  EXPECT_TRUE(found.empty()) << found.dump(2);
}

TEST(DesignChecks, EachMistakeIsNamedAtItsNodeWithWhyItMatters) {
  struct Row {
    const char* what;
    std::function<void(Plane&)> change;
    const char* check;
    const char* path;  ///< end of the node path
    const char* note;  ///< part of the note
  };
  // A mirror finding is expected at the left wing even where the right one was changed. The limit
  // rows play against a travel of -15 to 15: a maximum of 30 is out of reach, while a minimum of
  // 20 lies beyond all of it and pins the pivot.
  const Row rows[] = {
      {"a bigger right wing", [](Plane& p) { p.wingRSize = {4.5f, 0.1f, 1.0f}; }, "mirror", "WingL_surface_",
       "size (4 × 0.1 × 1 m against 4.5 × 0.1 × 1)"},
      {"a right wing further out", [](Plane& p) { p.wingRAt = {2.2f, 0.0f, 0.0f}; }, "mirror", "WingL_surface_",
       "position"},
      {"a right wing with other lift",
       [](Plane& p) { p.wingR = "WingR_surface_shapez:custom_coefficientYLiftWhenZNegativeFlow:0.3_"; }, "mirror",
       "WingL_surface_", "parameters: lift coefficients"},
      {"no right wing", [](Plane& p) { p.rightWing = false; }, "mirror", "WingL_surface_",
       "no surface at the mirror image"},
      {"an aileron on no channel", [](Plane& p) { p.aileronL = "AileronL_pivot_"; }, "control", "AileronL_pivot_",
       "follows no channel"},
      {"a flap no pivot moves",
       [](Plane& p) { p.extra = [](kittest::AircraftFixture& f) { f.add("Flap_surface_", nullptr, {0, 0, -0.6f}, {1, 0.05f, 0.3f}); }; },
       "control", "Flap_surface_", "no pivot moves it"},
      {"the centre of mass behind the neutral point", [](Plane& p) { p.cg = -3.0f; }, "stability", "plane",
       "unstable in pitch"},
      {"a limit beyond the travel",
       [](Plane& p) { p.aileronL = "AileronL_pivot_axis1:ailerons_axis1min:-15_axis1max:15_limitmax:30_"; }, "limits",
       "limitmax:30_", "limitMax 30 can never be reached (its channels turn it from -15 to 15 degrees)"},
      {"limits the wrong way round",
       [](Plane& p) { p.aileronL = "AileronL_pivot_axis1:ailerons_axis1min:-15_axis1max:15_limitmin:10_limitmax:5_"; },
       "limits", "limitmax:5_", "limitMin 10 is above limitMax 5"},
      {"limits that pin the pivot",
       [](Plane& p) { p.aileronL = "AileronL_pivot_axis1:ailerons_axis1min:-15_axis1max:15_limitmin:20_"; }, "limits",
       "limitmin:20_", "beyond the whole travel"},
      {"a wing with no aileron", [](Plane& p) { p.ailerons = false; }, "aileron", "plane",
       "no pivot follows the ailerons channel"},
      {"a lone rotor",
       [](Plane& p) { p.extra = [](kittest::AircraftFixture& f) { f.add("Rotor_drive_type:rotor_", nullptr, {0, 1, 0}); }; },
       "torque", "Rotor_drive_type:rotor_", "nothing counters its torque"},
  };
  for (const Row& row : rows) {
    Plane p;
    row.change(p);
    const auto found = findings(p);
    bool hit = false;
    for (const auto& f : found) {
      const std::string path = f["path"], note = f["note"];
      // The length is tested before the subtraction, which is unsigned: for a path shorter than
      // the expected ending it would wrap round and compare() would throw.
      if (f["check"] == row.check && path.size() >= std::string(row.path).size() &&
          path.compare(path.size() - std::string(row.path).size(), std::string::npos, row.path) == 0 &&
          note.find(row.note) != std::string::npos)
        hit = true;
    }
    // One matching finding is enough; a change may bring others with it, and the dump shows them
    // when the match fails.
    EXPECT_TRUE(hit) << row.what << ":\n" << found.dump(2);
  }
}

TEST(DesignChecks, RotorsThatCounterEachOtherPassAndHoldTheAttitude) {
  for (const char* second : {"Tail_drive_type:tailrotor_", "Rotor2_drive_type:rotor_"}) {
    Plane p;
    p.cg = -3.0f;  // behind the neutral point: the rotor, not the tail, keeps a rotorcraft level
    p.extra = [second](kittest::AircraftFixture& f) {
      f.add("Rotor_drive_type:rotor_", nullptr, {0, 1, 0});
      f.add(second, nullptr, {0, 1, -4});
    };
    // Only the torque and stability checks must stay silent here; findings of other kinds do not
    // fail the test.
    for (const auto& f : findings(p)) {
      EXPECT_NE(f["check"], "torque") << second << ": " << f.dump();
      EXPECT_NE(f["check"], "stability") << second << ": " << f.dump();
    }
  }
}

}  // namespace
