// The sample aircraft in content/aircraft load, assemble and leave no name token unread.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/log/Log.h"
#include "kit/core/GAircraft.h"
#include "kit/core/AssemblyReport.h"

namespace {
std::filesystem::path aircraftFile(const char* name) {
  return std::filesystem::path(AIRBORNE_SOURCE_DIR) / "content" / "aircraft" / name;
}

nlohmann::ordered_json inspect(const char* name) {
  kit::GAircraft::resetStatics();
  engine::Log::setEcho(false);
  nlohmann::ordered_json report;
  std::string error;
  EXPECT_TRUE(kit::AssemblyReport::inspectFile(aircraftFile(name), report, error)) << error;
  kit::GAircraft::resetStatics();
  return report;
}

int count(const nlohmann::ordered_json& r, const char* list) { return r["lists"][list]["count"].get<int>(); }
}  // namespace

TEST(SampleAircraft, TheTrainerAssemblesEveryLabel) {
  auto r = inspect("Trainer.json");
  ASSERT_TRUE(r.value("assembled", false));
  EXPECT_TRUE(r["added"].empty());
  EXPECT_EQ(r["unread"].size(), 0u) << r["unread"].dump(1);
  EXPECT_TRUE(r["notes"].empty()) << r["notes"].dump(1);
  EXPECT_EQ(count(r, "labeled_surfaces"), 11);
  EXPECT_EQ(count(r, "labeled_surfacepivots"), 7);  // flaps, ailerons, elevator, rudder, propeller
  EXPECT_EQ(count(r, "labeled_surfacedrives"), 1);
  EXPECT_EQ(count(r, "labeled_surfacetrails"), 2);
  EXPECT_EQ(count(r, "labeled_surfacemisc"), 5);  // two engine-speed visuals, three cameras
  EXPECT_EQ(r["lists"]["labeled_surfacedrives"]["parts"][0]["fields"]["type"], "propeller");
}

TEST(SampleAircraft, TheGliderHasAPlausibleGeometry) {
  auto r = inspect("Glider.json");
  ASSERT_TRUE(r.value("assembled", false));
  EXPECT_EQ(r["unread"].size(), 0u) << r["unread"].dump(1);
  EXPECT_TRUE(r["notes"].empty()) << r["notes"].dump(1);
  EXPECT_EQ(count(r, "labeled_surfacedrives"), 0);
  EXPECT_NEAR(r["mass"].get<double>(), 300.0, 1e-3);
  // The wing panels: span about 15 m, chord about 1 m. The kit's lift acts at each surface's
  // centre whatever the angle of attack, so the glider balances with its centre of mass a little
  // behind the wing's centre, ahead of the neutral point that the tail moves back.
  double span = 0.0, leadingEdge = 0.0, chord = 0.0;
  for (const auto& p : r["lists"]["labeled_surfaces"]["parts"]) {
    const std::string path = p["path"];
    if (path.find("/Wing") == std::string::npos) continue;
    span += p["size"][0].get<double>();
    chord = p["size"][2].get<double>() + 0.2;  // the control surfaces behind the main panel
  }
  leadingEdge = 0.5;
  span += 0.8;  // the fuselage between the panels
  EXPECT_NEAR(span, 15.0, 0.5);
  EXPECT_NEAR(chord, 1.0, 0.05);
  const double wingCentre = leadingEdge - 0.4;
  const double cg = r["centerOfMass"][2].get<double>();
  EXPECT_LT(cg, wingCentre);
  EXPECT_GT(cg, wingCentre - chord / 2.0);
}

TEST(SampleAircraft, StrayTokensAndComponentsShowInTheReport) {
  kit::GAircraft::resetStatics();
  engine::Log::setEcho(false);
  nlohmann::ordered_json report;
  std::string error;
  const auto file = std::filesystem::temp_directory_path() / "kit_inspect_fixture.json";
  {
    std::FILE* f = std::fopen(file.string().c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(R"({"root": {"name": "X", "children": [
      {"name": "a_Surface_"},
      {"name": "b_surface_id:x_min:3_wing_"},
      {"name": "c_surface_hide_", "components": [{"class": "GSurface", "id": "comp"}]},
      {"name": "d_engine_force:2_force:4_"}]}})", f);
    std::fclose(f);
  }
  ASSERT_TRUE(kit::AssemblyReport::inspectFile(file, report, error)) << error;
  std::filesystem::remove(file);
  kit::GAircraft::resetStatics();
  EXPECT_EQ(report["added"].size(), 2u);  // a rigid body and the aircraft component
  const auto& unread = report["unread"];
  std::string tokens;
  for (const auto& u : unread) tokens += u["token"].get<std::string>() + " ";
  // A wrong case, a key the surface does not know, a word, labels a component overrides (its
  // `_hide_` too), and a repeated key (only the first is read).
  EXPECT_EQ(tokens, "_Surface_ _min:3_ _wing_ _surface_ _hide_ _force:4_ ");
  EXPECT_EQ(unread[0]["path"], "/X/a_Surface_");
  EXPECT_EQ(unread[0]["kind"], "label");
  EXPECT_EQ(report["lists"]["surfaces"]["count"], 1);
  EXPECT_EQ(report["lists"]["surfaces"]["parts"][0]["fields"]["id"], "comp");
  EXPECT_EQ(report["lists"]["labeled_surfacedrives"]["parts"][0]["fields"]["throttleMax"], 2.0);
}

TEST(SampleAircraft, BadFilesGiveAMessage) {
  nlohmann::ordered_json report;
  std::string error;
  EXPECT_FALSE(kit::AssemblyReport::inspectFile("/no/such/aircraft.json", report, error));
  EXPECT_NE(error.find("no such file"), std::string::npos);
}

TEST(SampleAircraft, AScenePicksItsFirstAircraft) {
  kit::GAircraft::resetStatics();
  engine::Log::setEcho(false);
  const auto file = std::filesystem::temp_directory_path() / "kit_inspect_scene.json";
  {
    std::FILE* f = std::fopen(file.string().c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(R"({"nodes": [{"name": "Ground"},
      {"name": "Plane", "components": [{"class": "Rigidbody"}, {"class": "GSurfaceManager"}],
       "children": [{"name": "w_surface_"}]}]})", f);
    std::fclose(f);
  }
  nlohmann::ordered_json report;
  std::string error;
  ASSERT_TRUE(kit::AssemblyReport::inspectFile(file, report, error)) << error;
  std::filesystem::remove(file);
  kit::GAircraft::resetStatics();
  EXPECT_EQ(report["aircraft"], "/Plane");
  EXPECT_TRUE(report["added"].empty());
  EXPECT_EQ(report["lists"]["labeled_surfaces"]["count"], 1);
}

TEST(SampleAircraft, TheHelicopterAndTheJetAssembleEveryLabel) {
  struct Row {
    const char* file;
    const char* driveType;
    int drives;
  };
  for (const Row& row : {Row{"Helicopter.json", "rotor", 2}, Row{"Jet.json", "turbofan", 1}}) {
    SCOPED_TRACE(row.file);
    auto r = inspect(row.file);
    ASSERT_TRUE(r.value("assembled", false));
    EXPECT_EQ(r["unread"].size(), 0u) << r["unread"].dump(1);
    EXPECT_TRUE(r["notes"].empty()) << r["notes"].dump(1);
    EXPECT_EQ(count(r, "labeled_surfacedrives"), row.drives);
    EXPECT_EQ(r["lists"]["labeled_surfacedrives"]["parts"][0]["fields"]["type"], row.driveType);
  }
}
