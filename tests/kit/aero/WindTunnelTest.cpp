// The wind tunnel reads the kit's own forces: a flat plate against its closed-form lift and
// drag, a symmetric aircraft without side force, the neutral point of a wing and a tail against
// the textbook estimate, and the sample glider's figures against a flight.
#include <gtest/gtest.h>

#include <cmath>

#include "../core/KitFixture.h"
#include "engine/input/InputScript.h"
#include "engine/math/Mathf.h"
#include "kit/aero/FlightRun.h"
#include "kit/aero/WindTunnel.h"

namespace {

using engine::Vector3;

std::filesystem::path glider() { return std::filesystem::path(AIRBORNE_SOURCE_DIR) / "content/aircraft/Glider.json"; }

TEST(WindTunnel, AFlatPlateGivesItsClosedFormLiftAndDrag) {
  kittest::AircraftFixture f;
  // A 2 m × 1 m plate, thin in Y: its Y faces meet the flow (drag coefficient 1 of the default
  // shape) and its default lift coefficient 0.1 acts on the face across Z.
  f.add("Plate_surface_", nullptr, {}, {2.0f, 0.05f, 1.0f});
  f.restart();
  ASSERT_TRUE(f.aircraft->assembled());
  const float V = 30.0f;
  kit::WindTunnel tunnel(*f.aircraft, V);
  ASSERT_FLOAT_EQ(tunnel.reference().area, 2.0f);
  ASSERT_FLOAT_EQ(tunnel.reference().chord, 1.0f);
  ASSERT_FLOAT_EQ(tunnel.reference().span, 2.0f);

  const float rho = f.aircraft->airdensity;
  const float k = 0.5f * rho * 10.0f;  // kdrag and klift with the default multipliers
  const float areaY = 2.0f * 1.0f, areaZ = 2.0f * 0.05f, S = 2.0f;
  for (float alpha : {-10.0f, 0.0f, 5.0f, 20.0f, 45.0f}) {
    const float a = alpha * engine::Mathf::kDeg2Rad;
    const float sa = std::sin(a), ca = std::cos(a);
    // Everything acts along the plate's normal: face drag from the normal flow, shape lift from the flow along it.
    const float normal = k * V * V * (1.0f * areaY * sa * std::fabs(sa) + 0.1f * areaZ * ca * ca);
    const float q = 0.5f * rho * V * V;
    const kit::TunnelPoint p = tunnel.measure(alpha, 0.0f);
    EXPECT_NEAR(p.lift, normal * ca, 1e-3f * std::fabs(normal) + 1e-3f) << alpha;
    EXPECT_NEAR(p.drag, normal * sa, 1e-3f * std::fabs(normal) + 1e-3f) << alpha;
    EXPECT_NEAR(p.CL, normal * ca / (q * S), 1e-4f) << alpha;
    EXPECT_NEAR(p.CD, normal * sa / (q * S), 1e-4f) << alpha;
    EXPECT_NEAR(p.side, 0.0f, 1e-3f) << alpha;
    EXPECT_NEAR(p.Cm, 0.0f, 1e-5f) << "the plate's force acts at the centre of mass, " << alpha;
  }
}

TEST(WindTunnel, ASymmetricAircraftHasNoSideForceWithoutSideslip) {
  kit::TunnelOptions o;
  o.file = glider();
  o.alpha = {-5.0f, 15.0f, 5.0f};
  o.beta = {-10.0f, 10.0f, 10.0f};
  kit::TunnelResult r;
  std::string error;
  engine::Log::setEcho(false);
  ASSERT_TRUE(kit::WindTunnel::run(o, r, error)) << error;
  ASSERT_EQ(r.points.size(), 15u);
  for (const kit::TunnelPoint& p : r.points) {
    if (p.beta != 0.0f) continue;
    EXPECT_NEAR(p.CY, 0.0f, 1e-5f) << p.alpha;
    EXPECT_NEAR(p.Cl, 0.0f, 1e-5f) << p.alpha;
    EXPECT_NEAR(p.Cn, 0.0f, 1e-5f) << p.alpha;
  }
  // Sideslip either way mirrors: the fin pushes against it and turns the nose into the flow.
  for (std::size_t i = 0; i < 5; ++i) {
    const kit::TunnelPoint& left = r.points[i];
    const kit::TunnelPoint& right = r.points[10 + i];
    ASSERT_EQ(left.alpha, right.alpha);
    EXPECT_NEAR(left.CY, -right.CY, 1e-5f);
    EXPECT_NEAR(left.Cn, -right.Cn, 1e-5f);
    EXPECT_LT(right.CY, 0.0f) << "flow from the right pushes left, alpha " << right.alpha;
    EXPECT_GT(right.Cn, 0.0f) << "and yaws the nose right, into it";
  }
}

// A wing and a tail plate; the centre of mass at `cg` along the forward axis.
struct WingAndTail {
  kittest::AircraftFixture f;
  explicit WingAndTail(float cg) {
    f.add("Wing_surface_", nullptr, {0.0f, 0.0f, 0.0f}, {8.0f, 0.1f, 1.0f});
    f.add("Tail_surface_shapez:plane_", nullptr, {0.0f, 0.0f, -4.0f}, {3.0f, 0.06f, 0.8f});
    f.add("CG_center_", nullptr, {0.0f, 0.0f, cg});
    f.restart();
  }
};

TEST(WindTunnel, TheNeutralPointOfAWingAndATailIsTheTextbookOne) {
  // Textbook: h_n = (h_w a_w S_w + h_t a_t S_t (1 - de/da)) / (a_w S_w + a_t S_t). The kit's
  // plates make the same normal force per square metre whatever their aspect ratio (a_t = a_w),
  // and nothing in it makes downwash (de/da = 0): the area-weighted centre of the two.
  const float Sw = 8.0f, St = 3.0f * 0.8f, zw = 0.0f, zt = -4.0f;
  const float textbook = (zw * Sw + zt * St) / (Sw + St);
  struct Row {
    float cg;
    bool stable;
  } rows[] = {
      {-0.5f, true},   // ahead of the neutral point
      {-1.5f, false},  // behind it: unstable in pitch
  };
  for (const Row& row : rows) {
    WingAndTail a(row.cg);
    ASSERT_TRUE(a.f.aircraft->assembled());
    kit::WindTunnel tunnel(*a.f.aircraft, 25.0f);
    EXPECT_FLOAT_EQ(tunnel.reference().area, Sw) << "the tail makes no shape lift: not part of the wing";
    std::vector<kit::TunnelPoint> sweep;
    tunnel.sweep({-5.0f, 15.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, sweep);
    const kit::TunnelFigures fig = tunnel.figures(sweep);
    ASSERT_TRUE(fig.hasNeutralPoint) << row.cg;
    EXPECT_NEAR(fig.neutralPoint, textbook, 0.1f * std::fabs(textbook)) << row.cg;
    EXPECT_NEAR(fig.staticMargin, (row.cg - fig.neutralPoint) / tunnel.reference().chord, 1e-4f);
    EXPECT_EQ(fig.staticMargin > 0.0f, row.stable) << row.cg;
  }
}

TEST(WindTunnel, TheGliderFliesTheGlideItsTrimPredicts) {
  kit::TunnelOptions o;
  o.file = glider();
  kit::TunnelResult r;
  std::string error;
  engine::Log::setEcho(false);
  ASSERT_TRUE(kit::WindTunnel::run(o, r, error)) << error;
  const kit::TunnelFigures& fig = r.figures;
  ASSERT_TRUE(fig.trimmed);
  ASSERT_TRUE(fig.hasNeutralPoint);
  EXPECT_GT(fig.staticMargin, 0.0f) << "the sample glider is stable in pitch";
  EXPECT_GT(fig.trimLD, 5.0f);

  // Flown with no input from the tunnel's glide speed, it glides at the tunnel's ratio.
  kit::FlightOptions fly;
  fly.file = o.file;
  fly.seconds = 120.0;
  fly.speed = fig.trimSpeed;
  fly.altitude = 100.0f;
  fly.stopAtTouchdown = true;
  kit::FlightResult flight;
  ASSERT_TRUE(kit::FlightRun::run(fly, flight, error)) << error;
  ASSERT_TRUE(flight.touchedDown);
  const float ratio = flight.touchdownPosition.z / (fly.altitude - flight.touchdownPosition.y);
  EXPECT_NEAR(ratio, fig.trimLD, 0.1f * fig.trimLD) << "flown " << ratio << ", tunnel " << fig.trimLD;
  double speed = 0.0;
  for (const kit::FlightRow& row : flight.rows) speed += row.speed;
  speed /= static_cast<double>(flight.rows.size());
  EXPECT_NEAR(speed, fig.trimSpeed, 0.1 * fig.trimSpeed);
}

TEST(WindTunnel, TheGliderFliesItsBestGlideWithTheElevatorHeldThere) {
  kit::TunnelOptions o;
  o.file = glider();
  kit::TunnelResult r;
  std::string error;
  engine::Log::setEcho(false);
  ASSERT_TRUE(kit::WindTunnel::run(o, r, error)) << error;
  const kit::TunnelFigures& fig = r.figures;
  ASSERT_TRUE(fig.glide);
  EXPECT_GT(fig.bestGlideRatio, fig.trimLD) << "the elevator finds a better glide than its rest";

  // The glider's elevator follows the "Vertical" axis inverted: channel = 0.5 - axis / 2.
  engine::InputScript hold;
  const nlohmann::json script = {
      {"events", {{{"frame", 0}, {"axis", {{"Vertical", 1.0f - 2.0f * fig.bestGlideElevator}}}}}}};
  ASSERT_TRUE(engine::InputScript::parse(script, "hold.json", hold, error)) << error;
  kit::FlightOptions fly;
  fly.file = o.file;
  fly.seconds = 200.0;
  fly.speed = fig.bestGlideSpeed;
  fly.altitude = 100.0f;
  fly.stopAtTouchdown = true;
  fly.input = &hold;
  kit::FlightResult flight;
  ASSERT_TRUE(kit::FlightRun::run(fly, flight, error)) << error;
  ASSERT_TRUE(flight.touchedDown);
  const float ratio = flight.touchdownPosition.z / (fly.altitude - flight.touchdownPosition.y);
  EXPECT_NEAR(ratio, fig.bestGlideRatio, 0.1f * fig.bestGlideRatio)
      << "flown " << ratio << ", tunnel " << fig.bestGlideRatio << " at elevator " << fig.bestGlideElevator;
}

TEST(WindTunnel, HeldControlsMoveTheirSurfaces) {
  kit::TunnelOptions o;
  o.file = glider();
  o.alpha = {4.0f, 4.0f, 1.0f};
  kit::TunnelResult neutral, up;
  std::string error;
  engine::Log::setEcho(false);
  ASSERT_TRUE(kit::WindTunnel::run(o, neutral, error)) << error;
  o.controls = {{"elevator", 0.8f}};
  ASSERT_TRUE(kit::WindTunnel::run(o, up, error)) << error;
  ASSERT_EQ(neutral.points.size(), 1u);
  EXPECT_GT(up.points[0].Cm, neutral.points[0].Cm + 0.01f) << "elevator up pitches the nose up";
  EXPECT_TRUE(up.reference.hasElevator);
  ASSERT_TRUE(up.figures.levelTrimmed);
  EXPECT_GT(up.figures.levelElevator, 0.0f);
  EXPECT_LT(up.figures.levelElevator, 1.0f);
}

TEST(WindTunnel, BadOptionsAreRefused) {
  struct Row {
    const char* what;
    kit::TunnelOptions o;
    const char* message;
  };
  auto with = [](auto change) {
    kit::TunnelOptions o;
    o.file = glider();
    change(o);
    return o;
  };
  const Row rows[] = {
      {"no speed", with([](kit::TunnelOptions& o) { o.speed = 0.0f; }), "speed"},
      {"a downward sweep", with([](kit::TunnelOptions& o) { o.alpha = {10.0f, -10.0f, 1.0f}; }), "alpha"},
      {"a zero step", with([](kit::TunnelOptions& o) { o.beta = {-5.0f, 5.0f, 0.0f}; }), "beta"},
      {"beyond 90 degrees", with([](kit::TunnelOptions& o) { o.alpha = {0.0f, 120.0f, 1.0f}; }), "alpha"},
      {"an unknown channel", with([](kit::TunnelOptions& o) { o.controls = {{"elevatr", 0.5f}}; }), "elevatr"},
      {"a channel beyond 1", with([](kit::TunnelOptions& o) { o.controls = {{"flaps", 2.0f}}; }), "0 … 1"},
      {"no such file", with([](kit::TunnelOptions& o) { o.file = "/nonexistent/plane.json"; }), "plane.json"},
      {"a folder", with([](kit::TunnelOptions& o) { o.file = AIRBORNE_SOURCE_DIR; }), "a folder, not an aircraft file"},
  };
  for (const Row& row : rows) {
    kit::TunnelResult r;
    std::string error;
    EXPECT_FALSE(kit::WindTunnel::run(row.o, r, error)) << row.what;
    EXPECT_NE(error.find(row.message), std::string::npos) << row.what << ": " << error;
  }
}

}  // namespace
