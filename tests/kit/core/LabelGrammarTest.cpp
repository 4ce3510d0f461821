// The node-name label grammar: labels, parameters and their silent defaults.
#include <gtest/gtest.h>

#include <string>

#include "engine/log/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "kit/core/GAircraft.h"

using kit::GAircraft;

namespace {
struct GrammarFixture : ::testing::Test {
  engine::Scene scene{"grammar"};
  GAircraft* aircraft = nullptr;
  void SetUp() override {
    GAircraft::resetStatics();
    engine::Log::clear();
    engine::Log::setEcho(false);
    aircraft = scene.createNode("plane")->addComponent<GAircraft>();
    GAircraft::singleton.reset(aircraft);
  }
  void TearDown() override { GAircraft::resetStatics(); }
};
}  // namespace

TEST_F(GrammarFixture, EdgeCasesOfTheKeyedLayer) {
  enum Kind { Text, Number, Boolean };
  struct Case {
    const char* name;
    const char* key;
    Kind kind;
    const char* defaultText;  // also the default of numbers (parsed) and booleans ("true")
    const char* expected;     // text, number as text, "true"/"false"
  };
  const Case cases[] = {
      {"_id:wing_x", "id", Text, "dflt", "dflt"},              // a key at the very start is never read
      {"abc_id:wing", "id", Text, "dflt", "dflt"},             // no closing underscore
      {"abc_id:_", "id", Text, "dflt", ""},                    // empty value counts as found
      {"abc_id:_", "id", Number, "7", "0"},
      {"abc_id:_", "id", Boolean, "true", "false"},
      {"abc_exponent:x_", "exponent", Number, "2", "0"},       // unparsable: 0, not the default
      {"abc_flag:yes_", "flag", Boolean, "true", "false"},     // unrecognised boolean text
      {"abc_flag:Enabled_", "flag", Boolean, "false", "true"},
      {"abc_flag:1_", "flag", Boolean, "false", "true"},
      {"abc_ID:Wing_", "id", Text, "", "wing"},               // keys ignore case, texts come back lower-cased
      {"abc_shapex:foo_", "shape", Text, "dflt", "dflt"},      // the colon must follow the key
      {"abc_force:3_dryforce:4_", "force", Number, "0", "3"},
      {"abc_force:3_dryforce:4_", "dryforce", Number, "0", "4"},
      {"abc_min:1_min:2_", "min", Number, "0", "1"},           // only the first occurrence is read
      {"p_axis1min:-20_axis1max:20_", "axis1max", Number, "0", "20"},
      {"p_x:1.5e2_", "x", Number, "0", "150"},
      {"p_x: 2.5 _", "x", Number, "0", "2.5"},
      {"p_x:1,5_", "x", Number, "9", "0"},                     // a fixed "." decimal separator
      {"p_x:inf_", "x", Number, "9", "0"},                     // non-finite numbers are refused
      {"p_x:+4_", "x", Number, "0", "4"},
      {"p_x:+-1_", "x", Number, "9", "0"},                     // one sign only
      {"p_x:-+1_", "x", Number, "9", "0"},
      {"p_x:++1_", "x", Number, "9", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.key);
    switch (c.kind) {
      case Text:
        EXPECT_EQ(GAircraft::ReplaceStringIgnoreCase(c.name, c.key, c.defaultText), c.expected);
        break;
      case Number:
        EXPECT_FLOAT_EQ(GAircraft::ReplaceFloatIgnoreCase(c.name, c.key, std::stof(c.defaultText)),
                        std::stof(c.expected));
        break;
      case Boolean:
        EXPECT_EQ(aircraft->ReplaceBoolIgnoreCase(c.name, c.key, std::string(c.defaultText) == "true"),
                  std::string(c.expected) == "true");
        break;
    }
  }
}

TEST_F(GrammarFixture, LabelsAreExactAndFlagsCountPresenceOnly) {
  EXPECT_FALSE(GAircraft::hasLabel("x_Surface_", "_surface_"));
  EXPECT_TRUE(GAircraft::hasLabel("_surface_x", "_surface_"));
  EXPECT_TRUE(aircraft->ReplaceIsSetIgnoreCase("rotor_powerControlByPivot:rotor_", "powercontrolbypivot"));
  EXPECT_FALSE(aircraft->ReplaceIsSetIgnoreCase("rotor_powerControlByPivot_", "powerControlByPivot"));

  // The exact layer keeps the name's case; a present key with an unrecognised boolean is found.
  std::string id;
  EXPECT_TRUE(GAircraft::FindString("wing_id:LeftTip_", "_id:", "_", id));
  EXPECT_EQ(id, "LeftTip");
  bool b = true;
  EXPECT_TRUE(GAircraft::FindBool("w_on:maybe_", "_on:", "_", b));
  EXPECT_FALSE(b);
  float f = 5.0f;
  EXPECT_FALSE(GAircraft::FindFloat("w_on:maybe_", "_x:", "_", f));
  EXPECT_EQ(f, 0.0f);
}

TEST_F(GrammarFixture, DiagnosticLinesAndTheSharedSwitch) {
  GAircraft::ReplaceFloatIgnoreCase("Wing_exponent:x_", "exponent", 2.0f);
  EXPECT_TRUE(engine::Log::contains("    Wing_exponent:x_ exponent is [0]"));
  GAircraft::ReplaceStringIgnoreCase("Wing_ID:Tip_", "id", "");
  EXPECT_TRUE(engine::Log::contains("    Wing_ID:Tip_ id is [tip]"));
  aircraft->ReplaceBoolIgnoreCase("Wing_powered:1_", "powered", false);
  EXPECT_TRUE(engine::Log::contains("    Wing_powered:1_ powered is [true]"));
  GAircraft::ReplaceFloatIgnoreCase("Wing_mass:-0.5_", "mass", 0.0f);
  EXPECT_TRUE(engine::Log::contains("    Wing_mass:-0.5_ mass is [-0.5]"));

  // Numbers and texts log through the shared instance, booleans through the assembling aircraft.
  GAircraft* other = scene.createNode("other")->addComponent<GAircraft>();
  aircraft->globalDebugNodes = false;
  engine::Log::clear();
  GAircraft::ReplaceFloatIgnoreCase("a_k:1_", "k", 0.0f);
  GAircraft::ReplaceStringIgnoreCase("a_t:x_", "t", "");
  EXPECT_EQ(engine::Log::count(), 0u);
  other->ReplaceBoolIgnoreCase("a_b:true_", "b", false);
  EXPECT_EQ(engine::Log::count(), 1u);
  EXPECT_FALSE(aircraft->log("quiet"));
  EXPECT_TRUE(other->log("loud"));

  // No shared instance: nothing is logged, the value still comes back.
  GAircraft::singleton.reset();
  engine::Log::clear();
  EXPECT_FLOAT_EQ(GAircraft::ReplaceFloatIgnoreCase("a_k:3_", "k", 0.0f), 3.0f);
  EXPECT_EQ(engine::Log::count(), 0u);
}

TEST(NameTokens, LabelAndParameterLookalikes) {
  auto tokens = kit::labelLikeTokens("elevatorL_pivot_axis1:elevator_axis1min:-20_x_-3_");
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(tokens[0].text, "_pivot_");
  EXPECT_FALSE(tokens[0].parameter);
  EXPECT_EQ(tokens[1].text, "_axis1:elevator_");
  EXPECT_TRUE(tokens[1].parameter);
  EXPECT_EQ(tokens[2].start, 30);
  EXPECT_EQ(tokens[3].text, "_x_");  // "_-3_" is not label-like
  EXPECT_TRUE(kit::labelLikeTokens("plain name").empty());
}

TEST(NameTokens, UnclosedAndOddlyWrittenTokens) {
  struct Case {
    const char* name;
    const char* last;  // the last token found, "" for none
    bool parameter, unclosed;
  };
  const Case cases[] = {
      {"w_surface_id:wing", "_id:wing", true, true},    // the closing underscore is missing
      {"c_pivot", "_pivot", false, true},               // a part label missing it
      {"c_PIVOT", "_PIVOT", false, true},
      {"Wing_L", "", false, false},                     // an ordinary last word is no token
      {"s_surface_ id:x_", "_ id:x_", true, false},     // a blank in the key: never read, so shown
      {"s_:x_", "", false, false},                      // no key at all
      {"s_surface_", "_surface_", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto tokens = kit::labelLikeTokens(c.name);
    if (*c.last == '\0') {
      EXPECT_TRUE(tokens.empty());
      continue;
    }
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.back().text, c.last);
    EXPECT_EQ(tokens.back().parameter, c.parameter);
    EXPECT_EQ(tokens.back().unclosed, c.unclosed);
  }
}
