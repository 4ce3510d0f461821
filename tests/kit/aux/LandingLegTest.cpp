// Ray-cast landing legs and the rotor strike detector: the push-off and the friction against
// their closed forms, the start switches, an aircraft resting on legs on a slope, and strikes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"
#include "kit/aux/GSLandingGearAux.h"
#include "kit/aux/GSRotorBreakAux.h"
#include "kit/controls/GPivot.h"
#include "kit/core/GAircraft.h"
#include "tests/support/VectorAsserts.h"

using engine::Vector3;
using kit::GSLandingGearAux;

namespace {

// A 10 kg weightless body with an aircraft on it, to which each test attaches legs or a rotor
// detector as child nodes. Without gravity the body stays at the origin unless something pushes
// it, so forces can be compared with hand-worked values. The pivot registry and aircraft statics
// are global and are reset on both sides of a test; the log is cleared so that a search finds only
// this test's messages.
struct Legs : ::testing::Test {
  engine::Engine engine;
  engine::Node* plane = nullptr;
  engine::Rigidbody* body = nullptr;
  kit::GAircraft* aircraft = nullptr;

  Legs() {
    engine::Log::setEcho(false);
    engine::Log::clear();
    kit::GAircraft::resetStatics();
    kit::GPivot::resetAnyPivots();
    engine.clock().fixedDeltaTime = 0.02f;
    plane = engine.scene().createNode("plane");
    body = plane->addComponent<engine::Rigidbody>();
    body->setMass(10.0f);
    body->setUseGravity(false);
    aircraft = plane->addComponent<kit::GAircraft>();
    aircraft->globalDebugNodes = false;
  }
  ~Legs() override {
    kit::GAircraft::resetStatics();
    kit::GPivot::resetAnyPivots();
  }
  // Settings must be made on the returned leg before the next runFrame, since that frame starts it
  // and resolves its activation, scaling and number checks.
  GSLandingGearAux* leg(Vector3 at, GSLandingGearAux::ActivationCondition when = GSLandingGearAux::ActivationCondition::always) {
    engine::Node* n = engine.scene().createNode("Leg", plane);
    n->transform().setLocalPosition(at);
    auto* g = n->addComponent<GSLandingGearAux>();
    g->activationCondition = when;
    return g;
  }
  engine::Node* ground(float top, float slopeDegrees = 0.0f) {
    engine::Node* g = engine.scene().createNode("Ground");
    g->transform().setRotation(engine::Quaternion::Euler({slopeDegrees, 0.0f, 0.0f}));
    // The box is 10 m thick, so its centre lies 5 m below the surface along the tilted normal. The
    // top face then passes through (0, top, 0) at any slope, which is why the rotation is set
    // first.
    g->transform().setPosition(g->transform().rotation() * Vector3{0.0f, -5.0f, 0.0f} + Vector3{0.0f, top, 0.0f});
    g->addComponent<engine::BoxCollider>()->setSize({200.0f, 10.0f, 200.0f});
    return g;
  }
};

}  // namespace

TEST_F(Legs, ThePushOffGrowsWithTheCompression) {
  // By default the ray starts 1/3 m below the leg and is 1/3 m long, so the push is 3 × mass × (1
  // - 3h). At h = 0.3 that is 30 × 0.1 = 3 N.
  struct Row {
    float h;      // m from the ray's start to the ground
    float force;  // N, for the 10 kg body
  } rows[] = {
      {0.0001f, 3.0f * 10.0f * (1.0f - 0.0003f)},  // ground at the ray's start: full push
      {1.0f / 6.0f, 1.5f * 10.0f},                  // half way
      {0.3f, 3.0f * 10.0f * (1.0f - 0.9f)},
      {0.5f, 0.0f},                                 // beyond the ray: nothing
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.h);
    engine::Engine& e = engine;
    GSLandingGearAux* g = leg({});
    engine::Node* gr = ground(-1.0f / 3.0f - r.h);
    // A zero-length frame starts the leg without advancing time, so the single FixedUpdate called
    // by hand produces the force under test.
    e.runFrame(0.0f);  // starts
    g->FixedUpdate();
    EXPECT_NEAR(g->lastForce.y, r.force, 1e-3f);
    EXPECT_NEAR(g->lastForce.x, 0.0f, 1e-5f);
    engine.scene().destroy(&g->node());
    engine.scene().destroy(gr);
    // Destruction is carried out here, before the next row, so its ray cannot meet this row's
    // ground.
    engine.scene().flushDestroyed();
  }
}

TEST_F(Legs, FrictionActsAlongTheAxleCappedOnOneSideOnly) {
  GSLandingGearAux* g = leg({});
  ground(-1.0f / 3.0f - 1.0f / 6.0f);  // half compressed
  engine.runFrame(0.0f);
  // Sideways friction is -v × 10 kg with v limited to 1 m/s on the positive side only: 2 m/s gives
  // -10 N, while -2 m/s gives the full 20 N.
  struct Row {
    Vector3 velocity;
    Vector3 friction;  // N, beside the push-off
  } rows[] = {
      {{0.5f, 0, 0}, {-5.0f, 0, 0}},   // Vs × m
      {{2.0f, 0, 0}, {-10.0f, 0, 0}},  // capped at 1 m/s along +axle
      {{-2.0f, 0, 0}, {20.0f, 0, 0}},  // not capped the other way
      {{0, 0, 3.0f}, {0, 0, 0}},       // rolling: no friction by default
  };
  for (const Row& r : rows) {
    g->velocity = r.velocity;
    g->lastTime = engine::Time::fixedTime();  // no new sample: the filter keeps the velocity
    g->lastPosition = g->transform().position();
    g->FixedUpdate();
    // Half compression pushes with 3 × 10 × 0.5 = 15 N; taking that off leaves the friction alone.
    testsupport::expectNear(g->lastForce - Vector3{0, 15.0f, 0}, r.friction, 1e-3f);
  }
  // Equal minimum and maximum leave a single multiplier, so the expected force does not depend on
  // how one is chosen between them. The position sample from the loop still holds because the leg
  // has not moved.
  g->forwardFrictionMinMultiplier = g->forwardFrictionMaxMultiplier = 2.0f;
  g->velocity = {0, 0, 3.0f};
  g->lastTime = engine::Time::fixedTime();
  g->FixedUpdate();
  EXPECT_NEAR(g->lastForce.z, -2.0f * 1.0f * 10.0f, 1e-3f) << "rolling friction, capped at 1 m/s";
}

TEST_F(Legs, OnlyAlwaysLetsALegWorkAndItSwitchesOffWhatItReplaces) {
  engine::Node* wheel = engine.scene().createNode("Wheel", plane);
  GSLandingGearAux* byDefault = leg({}, GSLandingGearAux::ActivationCondition::ifVelmo5);
  GSLandingGearAux* never = leg({}, GSLandingGearAux::ActivationCondition::never);
  GSLandingGearAux* works = leg({1, 0, 0});
  // The excluded wheel is what the leg stands in for: it must go inactive once the leg works,
  // while the marker is moved to the leg's position plus the delta, (1, 0, 0) + (0, -0.5, 0).
  works->activationExclude.reset(wheel);
  engine::Node* marker = engine.scene().createNode("Marker");
  works->activationPlaceHere.reset(marker);
  works->activationPlaceHereDelta = {0, -0.5f, 0};
  engine.runFrame(0.02f);
  EXPECT_FALSE(byDefault->node().activeSelf());
  EXPECT_FALSE(never->node().activeSelf());
  EXPECT_TRUE(works->node().activeSelf());
  EXPECT_FALSE(wheel->activeSelf());
  EXPECT_EQ(works->parentRigidbody.get(), body);
  EXPECT_EQ(works->parentGAircraft.get(), aircraft);
  testsupport::expectNear(marker->transform().position(), {1, -0.5f, 0});
}

TEST_F(Legs, DistancesScaleWithTheLegsSizeAndBadNumbersAreRefused) {
  GSLandingGearAux* g = leg({});
  // Scale and the bad number are set before the first frame, when both are handled: the 1/3 and
  // 2/3 m distances double, and the NaN falls back to 3 with a log entry.
  g->node().transform().setLocalScale({2, 2, 2});
  g->separatorMaxForce = std::nanf("");
  engine.runFrame(0.0f);
  EXPECT_NEAR(g->projectorBaseDistance, 2.0f / 3.0f, 1e-5f);
  EXPECT_NEAR(g->projectorMaxDistance, 4.0f / 3.0f, 1e-5f);
  EXPECT_FLOAT_EQ(g->separatorMaxForce, 3.0f);
  EXPECT_TRUE(engine::Log::contains("GSLandingGearAux: separatorMaxForce"));
}

TEST_F(Legs, AnAircraftOnFourLegsComesToRestOnASlope) {
  // A 100 kg box on four damped legs, dropped a little above a 10 degree slope; the legs'
  // rolling friction holds it from sliding down.
  body->setMass(100.0f);
  body->setUseGravity(true);
  body->setAngularDrag(0.5f);
  plane->addComponent<engine::BoxCollider>()->setSize({2.0f, 0.4f, 3.0f});
  GSLandingGearAux* legs[4];
  // The corners of the box's underside, so the legs reach below the belly and carry the load
  // before the box itself can touch.
  const Vector3 corners[4] = {{-1, -0.2f, 1.5f}, {1, -0.2f, 1.5f}, {-1, -0.2f, -1.5f}, {1, -0.2f, -1.5f}};
  for (int i = 0; i < 4; ++i) {
    legs[i] = leg(corners[i]);
    legs[i]->projectorBaseDistance = 0.3f;
    legs[i]->projectorMaxDistance = 1.0f;
    // Four legs at full push give 4 × 6 × 100 = 2400 N against a weight of about 981 N, so they
    // should settle near 0.4 compression, well inside the limits checked below.
    legs[i]->separatorMaxForce = 6.0f;
    legs[i]->separatorDamping = 2.5f;
    legs[i]->forwardFrictionMinMultiplier = legs[i]->forwardFrictionMaxMultiplier = 40.0f;
    legs[i]->sidewaysFrictionMinMultiplier = legs[i]->sidewaysFrictionMaxMultiplier = 40.0f;
  }
  ground(0.0f, -10.0f);  // rising toward +Z
  plane->transform().setPosition({0.0f, 1.2f, 0.0f});
  // Twelve seconds to settle, then two more in which it may creep less than 5 cm. A low speed at
  // one instant would not rule out a slow slide.
  for (int i = 0; i < 600; ++i) engine.runFrame(0.02f);
  const Vector3 rest = plane->transform().position();
  for (int i = 0; i < 100; ++i) engine.runFrame(0.02f);
  EXPECT_LT((plane->transform().position() - rest).magnitude(), 0.05f) << "it stays where it came to rest";
  EXPECT_LT(body->velocity().magnitude(), 0.05f);
  for (GSLandingGearAux* g : legs) {
    EXPECT_GT(g->compression, 0.1f) << "every leg carries";
    EXPECT_LT(g->compression, 0.95f) << "none bottoms out";
  }
  // The legs are alike, so it rests along the slope: nose up by the slope's angle, wings level.
  Vector3 e = plane->transform().eulerAngles();
  // Maps angles above 180 to negative ones, so a nose-up pitch reported as 350 compares as -10.
  auto wrap = [](float a) { return a > 180.0f ? a - 360.0f : a; };
  EXPECT_NEAR(wrap(e.x), -10.0f, 1.5f);
  EXPECT_NEAR(wrap(e.z), 0.0f, 0.5f);
  // The belly never touched the slope.
  EXPECT_GT(aircraft->node().transform().position().y, 0.2f);
}

TEST_F(Legs, ARotorStrikeCrashesOnlyAtSpeedAndAfterTheGrace) {
  engine::Node* det = engine.scene().createNode("RotorBreak", plane);
  det->transform().setLocalPosition({0, 2, 0});
  auto* rb = det->addComponent<kit::GSRotorBreakAux>();
  engine::Node* rock = engine.scene().createNode("Rock");
  engine.runFrame(0.02f);
  EXPECT_EQ(rb->parentGAircraft.get(), aircraft);
  engine::Collision hit;
  hit.node = rock;
  // The crash threshold includes 200 rpm, and a strike during the grace period is ignored even at
  // that speed.
  struct Row {
    float rpm;
    bool grace;
    bool crashes;
  } rows[] = {{199.0f, false, false}, {200.0f, true, false}, {200.0f, false, true}, {5000.0f, false, true}};
  for (const Row& r : rows) {
    // Cleared for each row, otherwise a crash from an earlier row would still show in a later one
    // that expects none.
    aircraft->isCrashed = false;
    kit::GPivot::setAnyPivot("drive1.rpm", r.rpm);
    // The grace period runs on real time, not simulated time; one second ahead outlasts the direct
    // call below, and -1 is already past.
    aircraft->ignoreCrashUntil = r.grace ? engine::Time::realtimeSinceStartup() + 1.0f : -1.0f;
    rb->OnCollisionEnter(hit);
    EXPECT_EQ(aircraft->isCrashed, r.crashes) << r.rpm << (r.grace ? " in the grace" : "");
  }
  EXPECT_TRUE(engine::Log::contains("Crash detected! (D) between \"Rock\" and \"\""));
  aircraft->isCrashed = false;
  // The last row left 5000 rpm and no grace, so only the collision's belonging to the aircraft's
  // own body can prevent a crash here.
  hit.rigidbody = body;  // its own aircraft
  rb->OnCollisionEnter(hit);
  EXPECT_FALSE(aircraft->isCrashed);
}

TEST_F(Legs, TheDetectorIsHeldInPlaceAndABlockDroppedOnItCrashesTheAircraft) {
  engine::Node* det = engine.scene().createNode("RotorBreak", plane);
  det->transform().setLocalPosition({0, 3, 0});
  // The detector has its own body, separate from the aircraft's, so a hit can push it away from
  // its mounting; gravity is off so that it does not sink by itself.
  auto* detBody = det->addComponent<engine::Rigidbody>();
  detBody->setUseGravity(false);
  det->addComponent<engine::BoxCollider>()->setSize({3.0f, 0.2f, 3.0f});
  auto* rb = det->addComponent<kit::GSRotorBreakAux>();
  engine::Node* block = engine.scene().createNode("Block");
  block->transform().setPosition({0, 6, 0});
  block->addComponent<engine::Rigidbody>()->setMass(5.0f);
  block->addComponent<engine::BoxCollider>();
  kit::GPivot::setAnyPivot("drive1.rpm", 300.0f);
  // Even the full 3 m between the centres takes about 0.78 s to fall, or 39 frames, so 75 leave
  // ample room. Stopping at the crash means the position below is checked right after the strike,
  // while the detector may still be displaced.
  for (int i = 0; i < 75 && !aircraft->isCrashed; ++i) engine.runFrame(0.02f);
  EXPECT_TRUE(aircraft->isCrashed);
  EXPECT_EQ(rb->name1, "Block");
  // The block has a rigidbody and gives its name twice; the Rock collision of the previous test
  // carried none, and its second name was logged empty.
  EXPECT_EQ(rb->name2, "Block");
  // Pushed by the block within a step, put back in the next.
  testsupport::expectNear(det->transform().localPosition(), {0, 3, 0}, 0.2f);
}
