// The kit inspector names every silent mistake of a node tree: tokens nothing read, with the
// reason, and values that fell back to a default.
#include <gtest/gtest.h>

#include <string>

#include "kit/aero/GSurface.h"
#include "kit/core/AssemblyReport.h"
#include "tests/kit/core/KitFixture.h"

namespace {
using json = nlohmann::ordered_json;

// Builds small node trees whose names carry labels and keys, runs the inspector over them and
// searches the resulting JSON for the expected entries. A test first adds its nodes through the
// aircraft fixture, then inspects, which replaces the report; both lookups read only that latest
// report, so an inspection has to come before them. Entries are matched by exact node path plus a
// token or a fragment of text, which leaves the wording around the fragment free to change. Names
// that must stay silent are checked as well as those that must be reported.
struct Inspector : ::testing::Test, kittest::AircraftFixture {
  json report;
  void inspect() { report = kit::AssemblyReport::inspect(*root); }

  // The reason given for `token` of the node at `path`, or "" when the token was read.
  std::string reasonFor(const std::string& path, const std::string& token) const {
    for (const auto& u : report["unread"])
      if (u["path"] == path && u["token"] == token) return u["reason"].get<std::string>();
    // An empty result also comes back for a path or token that does not exist, so a check against
    // "" needs both spelled exactly as they stand in the tree.
    return "";
  }
  // An empty fragment is found at the start of every string, so noted(path, "") asks whether the
  // node has any note at all.
  bool noted(const std::string& path, const std::string& fragment) const {
    for (const auto& n : report["notes"])
      if (n["path"] == path && n["note"].get<std::string>().find(fragment) != std::string::npos) return true;
    return false;
  }
};
}  // namespace

TEST_F(Inspector, EveryUnreadTokenComesWithItsReason) {
  struct Case {
    const char* name;
    const char* token;
    const char* reason;  // a fragment of the reason
  };
  // Neighbouring tokens share an underscore: in d_surface_exponent:3_exponent:4_ the one that
  // closes _exponent:3_ also opens _exponent:4_. Tokens are looked up in the case the name was
  // written in.
  const Case cases[] = {
      {"a_Surface_", "_Surface_", "case-sensitive: write _surface_"},
      {"_id:wing_surface_", "_id:wing_", "very start of the name"},
      {"b_surface_id:wing", "_id:wing", "no closing underscore"},
      {"c_pivot", "_pivot", "no closing underscore: not a label"},
      {"d_surface_exponent:3_exponent:4_", "_exponent:4_", "appears earlier"},
      {"e_surface_lfit:3_", "_lfit:3_", "none of this node's parts reads this key"},
      {"f_surface_axis1:elevator_", "_axis1:elevator_", "none of this node's parts reads this key"},
      {"g_exponent:3_", "_exponent:3_", "no part of the aircraft"},
      {"h_enginelospeed_camera_", "_camera_", "only the first marker label"},
      {"i_pivot_nolift_", "_nolift_", "not one that this node's kind of part reads"},
      {"j_wing_surface_", "_wing_", "not a kit label"},
      {"l_surface_ exponent:3_", "_ exponent:3_", "a blank in the key"},
  };
  for (const Case& c : cases) add(c.name);
  engine::Node* comp = add("k_surface_hide_exponent:3_");
  // The node has both a label and the component, and the component wins: all three tokens of the
  // name stay unread, the key for a different reason than the two labels.
  comp->addComponent<kit::GSurface>();
  engine::Node* off = add("off_surface_");
  add("under_pivot_", off);
  // Only the parent is switched off; the child under it is still expected to be reported as
  // inactive.
  off->setActive(false);
  engine::Node* deep = root;
  // Each node becomes the parent of the next, so deep ends at n12, twelve levels below the root
  // and one past the eleven that the reason names.
  for (int depth = 1; depth <= 12; ++depth) deep = add("n" + std::to_string(depth), deep);
  deep->setName("n12_surface_");
  // Every path expected below starts with this new name, so the renaming has to come before the
  // inspection that records the paths.
  root->setName("plane_surface_");
  inspect();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A token that is not listed gives "", in which no fragment is found, so this one check fails
    // for a missing entry as well as for a wrong reason.
    EXPECT_NE(reasonFor(std::string("/plane_surface_/") + c.name, c.token).find(c.reason), std::string::npos)
        << report["unread"].dump(1);
  }
  const std::string compPath = "/plane_surface_/k_surface_hide_exponent:3_";
  EXPECT_NE(reasonFor(compPath, "_surface_").find("GSurface component wins"), std::string::npos);
  EXPECT_NE(reasonFor(compPath, "_hide_").find("GSurface component wins"), std::string::npos);
  EXPECT_NE(reasonFor(compPath, "_exponent:3_").find("takes its settings from its fields"), std::string::npos);
  EXPECT_NE(reasonFor("/plane_surface_/off_surface_/under_pivot_", "_pivot_").find("is inactive"), std::string::npos);
  EXPECT_NE(reasonFor(deep->path(), "_surface_").find("more than eleven levels"), std::string::npos);
  EXPECT_NE(reasonFor("/plane_surface_", "_surface_").find("aircraft's own node"), std::string::npos);
  // What was read is not listed.
  EXPECT_EQ(reasonFor("/plane_surface_/d_surface_exponent:3_exponent:4_", "_exponent:3_"), "");
  EXPECT_EQ(reasonFor("/plane_surface_/h_enginelospeed_camera_", "_enginelospeed_"), "");
}

TEST_F(Inspector, ValuesThatFellBackAreNoted) {
  struct Case {
    const char* name;
    const char* note;  // a fragment of the note
  };
  // Fragments follow the case the note prints, which differs by key: coefficientXDrag comes back
  // in lower case, powerControlBy keeps its capitals.
  const Case cases[] = {
      {"a_surface_exponent:x_", "_exponent:x_: not a number"},
      {"b_surface_coefficientXDrag:1,5_", "_coefficientxdrag:1,5_: not a number"},
      {"c_surface_surfaceEnable:yes_", "_surfaceenable:yes_: not a boolean"},
      {"d_surface_shape:long_", "shape \"long\" names no shape"},
      {"e_engine_preset:jet_", "_preset:jet_: not a known preset"},
      {"f_engine_type:jet_", "_type:jet_: not a known name, read as basic"},
      {"g_engine_powerControlBy:stick_", "_powerControlBy:stick_: not a known name"},
      {"h_trail_mode:smoke_", "_mode:smoke_: not a known name, read as standard"},
      {"i_trail_material:nosuch_", "material \"nosuch\" is neither a shader nor a material"},
      {"j_trail_surfaceId:nowhere_", "surfaceId \"nowhere\" names no surface"},
      {"k_center_", "centre marker overridden: the later /plane/l_center_"},
      {"p_pivot_axis1:elevatr_", "channel 1 reads the value \"elevatr\", which no drive"},
      {"q_engine_powerControlByPivot:rotr_", "powerControlBy reads the value \"rotr\""},
      {"t_surface_exponent:+-1_", "_exponent:+-1_: not a number"},
  };
  for (const Case& c : cases) add(c.name);
  // Added after k_center_ on purpose: the later marker overrides the earlier one, so the note
  // belongs to k_center_ and this node must have none.
  add("l_center_");
  // Names that are fine raise no note.
  add("m_surface_surfaceEnable:false_shape:naca2412_exponent:1.5_");
  add("n_engine_preset:AttackHelicopter_type:basicrotor_powerControlBy:default_");
  add("o_trail_mode:throttle_");
  add("r_engine_pivotId:prop_");  // publishes what the pivots below read
  add("s_pivot_axis1:prop_axis2:celevator_axis3:Elevators_");
  inspect();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(noted(std::string("/plane/") + c.name, c.note)) << report["notes"].dump(1);
  }
  for (const char* fine : {"m_surface_surfaceEnable:false_shape:naca2412_exponent:1.5_",
                           "n_engine_preset:AttackHelicopter_type:basicrotor_powerControlBy:default_",
                           "o_trail_mode:throttle_", "l_center_", "r_engine_pivotId:prop_",
                           "s_pivot_axis1:prop_axis2:celevator_axis3:Elevators_"})
    EXPECT_FALSE(noted(std::string("/plane/") + fine, "")) << fine;
  // A key read for several fields is noted once.
  int drag = 0;
  // The comparison counts as 1 or 0, so drag ends up as the number of notes on this node, whatever
  // they say.
  for (const auto& n : report["notes"]) drag += n["path"] == "/plane/b_surface_coefficientXDrag:1,5_";
  EXPECT_EQ(drag, 1);
}

TEST_F(Inspector, DroppedPartsAndTheRootComponents) {
  // Indices 0 to 100 make 101 drives for a list of 100: d0 to d99 fill it and d100 is the one too
  // many.
  for (int i = 0; i < 101; ++i) add("d" + std::to_string(i) + "_engine_");
  // Gives labeled_surfaces an entry 0, whose size is looked at below.
  add("s_surface_exponent:2_");
  aircraft->globalSimulationScale = 0.0f;
  inspect();
  EXPECT_EQ(report["lists"]["labeled_surfacedrives"]["count"], 100);
  EXPECT_TRUE(noted("/plane/d100_engine_", "labeled_surfacedrives is full (100 entries): this drive is dropped"));
  // Together with the check on d100 this pins the limit from both sides: the hundredth drive is
  // still kept without a note.
  EXPECT_FALSE(noted("/plane/d99_engine_", "full"));
  // A scale of 0 would make every part infinite: brought back to 1, and noted.
  EXPECT_TRUE(noted("/plane", "globalSimulationScale 0 is outside 0.001 to 1000 world units per metre; using 1"));
  EXPECT_TRUE(report["lists"]["labeled_surfaces"]["parts"][0]["size"][0].is_number());

  // An aircraft without its rigid body is inspected all the same, and the report says so.
  engine::Node* bare = scene.createNode("bare");
  bare->addComponent<kit::GAircraft>();
  scene.createNode("w_surface_", bare);
  // Calls the inspector directly because inspect() is tied to the fixture's root; assigning to
  // report lets noted() search the new tree.
  report = kit::AssemblyReport::inspect(*bare);
  EXPECT_TRUE(report["assembled"].get<bool>());
  EXPECT_TRUE(noted("/bare", "GAircraft needs to be attached to a RigidBody!"));
  engine::Node* none = scene.createNode("none");
  report = kit::AssemblyReport::inspect(*none);
  EXPECT_TRUE(noted("/none", "no GAircraft"));
}

TEST_F(Inspector, TheInertiaTensorIsTheShapedOne) {
  add("w_surface_", nullptr, {-2, 0, 0});
  add("v_surface_", nullptr, {2, 0, 1});
  aircraft->kineticsInertiaTensor = {2, 3, 4};
  aircraft->kineticsInertiaTensorScale = {2, 2, 2};
  inspect();
  // The expected values are the tensor times its scale, axis by axis: 2 × 2 = 4, 3 × 2 = 6 and 4 ×
  // 2 = 8. The two surfaces have no part in them.
  const auto& t = report["inertiaTensor"];
  EXPECT_FLOAT_EQ(t[0].get<float>(), 4.0f);
  EXPECT_FLOAT_EQ(t[1].get<float>(), 6.0f);
  EXPECT_FLOAT_EQ(t[2].get<float>(), 8.0f);
}

TEST_F(Inspector, TheCameraRigsSoundNodesAreNotReportedButTheirMisspellingsAre) {
  add("Low_soundmin_PivotScale:2_pitchBase:0.6_");
  add("Stall_soundstall_");
  add("Crash_soundcrash_pitchBase:2_");  // the crash sound reads no keys
  add("High_soundmx_");
  inspect();
  EXPECT_EQ(reasonFor("/plane/Low_soundmin_PivotScale:2_pitchBase:0.6_", "_soundmin_"), "");
  EXPECT_EQ(reasonFor("/plane/Low_soundmin_PivotScale:2_pitchBase:0.6_", "_PivotScale:2_"), "") << "keys without regard to case";
  EXPECT_EQ(reasonFor("/plane/Stall_soundstall_", "_soundstall_"), "");
  // Accepts any reason, as long as the key is listed; the next check also pins the wording.
  EXPECT_NE(reasonFor("/plane/Crash_soundcrash_pitchBase:2_", "_pitchBase:2_"), "");
  EXPECT_NE(reasonFor("/plane/High_soundmx_", "_soundmx_").find("not a kit label"), std::string::npos);
}
