// The flight cursor and the cosmetic accessories: screen angles and rectangles, the cursor's
// placement, the windsock in still air, the blob shadow's fade, the camera-led emitter, the
// throttle-driven emitter and the height-following scenery.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gui/ScreenSpace.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Engine.h"
#include "kit/aero/GWindBasic.h"
#include "kit/aux/GSAreaHeight.h"
#include "kit/aux/GSCameraParticleAux.h"
#include "kit/aux/GSParticleAux.h"
#include "kit/aux/GSCursorAux.h"
#include "kit/aux/GSShadowAux.h"
#include "kit/aux/GSWindMeterAux.h"
#include "kit/aux/RotatableGUITexture.h"
#include "kit/core/GAircraft.h"
#include "tests/support/VectorAsserts.h"

using engine::Vector3;
using kit::GSCursorAux;

namespace {

// Runs the cursor and the cosmetic accessories in a small scene and checks the poses, angles and
// rates they produce. The fixture gives each test a fresh engine with a main camera; a test adds
// its nodes, moves them, runs frames of 0.02 s and reads the result from the component or from the
// node it drives. Input, wind and aircraft state is static and outlives an engine, so it is reset
// before each test. The angle and texture tests call their methods directly and run no frame.
struct Instruments : ::testing::Test {
  engine::Engine engine;
  engine::Node* camera = nullptr;
  Instruments() {
    engine::Log::setEcho(false);
    engine::Input::reset();
    kit::GWindBasic::reset();
    kit::GAircraft::resetStatics();
    engine.clock().fixedDeltaTime = 0.02f;
    camera = engine.scene().createNode("Camera");
    camera->setTag("MainCamera");
    // The camera is left at the origin looking along +Z, so a point on the Z axis ahead of it
    // lands at mid-screen, (0.5, 0.5).
    camera->addComponent<engine::Camera>();
  }
  ~Instruments() override {
    engine::Input::reset();
    kit::GWindBasic::reset();
  }
  engine::Scene& scene() { return engine.scene(); }
};

}  // namespace

// The angles run from −90 up to 270 degrees, not from −180 to 180. Left of the origin they are 180
// plus the arctangent of y / x, so (−1, −1) gives 180 + 45 = 225. The zero vector has no direction
// and reads as −90, the same as straight down.
TEST_F(Instruments, ScreenAnglesCoverTheFullCircle) {
  struct Row {
    float x, y, degrees;
  } rows[] = {{1, 0, 0}, {1, 1, 45}, {0, 1, 90}, {-1, 0, 180}, {-1, -1, 225}, {0, -1, -90}, {0, 0, -90}, {1, -1, -45}};
  for (const Row& r : rows) EXPECT_NEAR(GSCursorAux::angle2D(r.x, r.y), r.degrees, 1e-3f) << r.x << ", " << r.y;
  // None of the three vectors has unit length, so this also shows that length does not affect the
  // angle. Turning right about the up axis is positive.
  EXPECT_NEAR(GSCursorAux::angleBetween({0, 0, 2}, {3, 0, 3}, {0, 5, 0}), 45.0f, 1e-3f);
  EXPECT_NEAR(GSCursorAux::angleBetween({0, 0, 2}, {-3, 0, 3}, {0, 5, 0}), -45.0f, 1e-3f);
}

TEST_F(Instruments, ARotatableTextureSitsAtItsAnchor) {
  engine::Input::setScreenSize(1280, 720);
  engine::Node* n = scene().createNode("Bank");
  n->transform().setLocalPosition({0.5f, 0.5f, 0.0f});
  auto* t = n->addComponent<kit::RotatableGUITexture>();
  t->refresh();
  EXPECT_FLOAT_EQ(t->rect.x, 640.0f);
  // The rectangle's lower edge rests on the anchor: 0.5 × 720 = 360, less the height of 128, is
  // 232. The pivot is its centre, 640 + 64 = 704 and 232 + 64 = 296.
  EXPECT_FLOAT_EQ(t->rect.y, 232.0f);
  EXPECT_FLOAT_EQ(t->rect.width, 128.0f);
  EXPECT_FLOAT_EQ(t->pivot.x, 704.0f);
  EXPECT_FLOAT_EQ(t->pivot.y, 296.0f);
  // A non-zero angle gives the draw a rotation to undo, without which the check of the restored
  // matrix would prove little.
  t->angle = 30.0f;
  t->OnGUI();
  EXPECT_FLOAT_EQ(t->internalcolor.r, 1.0f) << "drawn at twice its colour";
  EXPECT_FLOAT_EQ(engine::GUI::matrix.a, 1.0f) << "the GUI's matrix is restored";
}

TEST_F(Instruments, TheCursorFollowsThePointAndHidesWhatIsBehind) {
  engine::Node* plane = scene().createNode("Plane");
  plane->transform().setPosition({0, 0, 20});
  engine::Node* mark = scene().createNode("Mark");
  mark->transform().setLocalPosition({0, 0, 3});  // its depth
  auto* tex = mark->addComponent<engine::GUITexture>();
  auto* cursor = plane->addComponent<GSCursorAux>();
  cursor->targetGUITexture.reset(tex);
  cursor->localDeltaPosition = {0, 0, 10};
  engine.runFrame(0.02f);
  // The point is 20 + 10 = 30 m ahead on the camera's axis. The cursor writes x and y and keeps
  // the mark's own z of 3.
  testsupport::expectNear(mark->transform().localPosition(), {0.5f, 0.5f, 3.0f}, 1e-4f);
  plane->transform().setPosition({0, 0, -40});  // behind the camera
  engine.runFrame(0.02f);
  // Viewport coordinates on the screen run from 0 to 1, so (10, 10) parks the mark far outside it.
  // With renderBack set, the point is projected even from behind.
  testsupport::expectNear(mark->transform().localPosition(), {10.0f, 10.0f, 3.0f});
  cursor->renderBack = true;
  engine.runFrame(0.02f);
  EXPECT_LT(mark->transform().localPosition().x, 2.0f);
}

TEST_F(Instruments, AFlightPathMarkerAtRestLiesAlongTheNose) {
  engine::Node* plane = scene().createNode("Plane");
  plane->transform().setPosition({0, 0, 20});
  plane->transform().setRotation(engine::Quaternion::Euler({0, 30, 0}));
  plane->addComponent<engine::Rigidbody>()->setUseGravity(false);
  engine::Node* mark = scene().createNode("Mark");
  auto* tex = mark->addComponent<engine::GUITexture>();
  // The cursor has its own node here, apart from the aircraft, because losing its pivot switches
  // off the node it sits on.
  engine::Node* holder = scene().createNode("Cursor");
  auto* cursor = holder->addComponent<GSCursorAux>();
  cursor->cursorMode = GSCursorAux::TCursorMode::deltaVelocity;
  cursor->pivotGameobject.reset(plane);
  cursor->targetGUITexture.reset(tex);
  cursor->velocityDistance = 5.0f;
  engine.runFrame(0.02f);
  // A body at rest has no direction of travel, so the nose's direction stands in for it.
  testsupport::expectNear(cursor->velocity, plane->transform().forward(), 1e-4f);
  EXPECT_GT(mark->transform().localPosition().x, 0.5f) << "the nose points right of the camera's axis";
  // Without a pivot the cursor stops for good.
  cursor->pivotGameobject.reset();
  engine.runFrame(0.02f);
  EXPECT_FALSE(holder->activeSelf());
}

TEST_F(Instruments, TheBankMarkerShowsTheAircraftsUp) {
  engine::Node* plane = scene().createNode("Plane");
  plane->transform().setPosition({0, 0, 50});
  engine::Node* bank = scene().createNode("Bank");
  auto* r = bank->addComponent<kit::RotatableGUITexture>();
  auto* cursor = plane->addComponent<GSCursorAux>();
  cursor->pivotGameobject.reset(plane);
  cursor->targetRotatableGUITexture.reset(r);
  cursor->angleCalculatorDeltaElementUpDistance = 10.0f;
  // The probe is measured in viewport units, which an 800 x 480 screen squeezes sideways.
  for (float roll : {0.0f, 20.0f, -45.0f}) {
    plane->transform().setRotation(engine::Quaternion::Euler({0, 0, roll}));
    engine.runFrame(0.02f);
    // Sideways distances shrink by 480 / 800 = 0.6, which changes the angle. A roll of −45 degrees
    // gives atan(0.6), about +31 degrees, and a roll of 20 gives about −12.3.
    const float expected = -std::atan(std::tan(roll * 3.14159265f / 180.0f) * 480.0f / 800.0f) * 180.0f / 3.14159265f;
    EXPECT_NEAR(r->angle, expected, 0.5f) << "roll " << roll;
  }
  // The aircraft still has the loop's last roll of −45 degrees, so an angle of 0 shows that this
  // mode ignores it.
  cursor->rotationMode = GSCursorAux::TRotationMode::worldUp;
  engine.runFrame(0.02f);
  EXPECT_NEAR(r->angle, 0.0f, 0.5f);
}

TEST_F(Instruments, AWindsockInStillAirHangs) {
  engine::Node* sock = scene().createNode("Windsock");
  // The test hands none of these nodes to the meter, which has to find them below its own node, so
  // their names and nesting matter.
  engine::Node* pivot = scene().createNode("WindMeterPivot", sock);
  engine::Node* scaler = scene().createNode("WindMeterScaler", pivot);
  engine::Node* tilt = scene().createNode("WindMeterNode", scaler);
  auto* w = sock->addComponent<kit::GSWindMeterAux>();
  w->vscale = 0.25f;
  engine.runFrame(0.02f);
  EXPECT_FLOAT_EQ(w->vangle, 0.0f);
  EXPECT_FLOAT_EQ(scaler->transform().localScale().z, 0.25f);
  EXPECT_NEAR(tilt->transform().localEulerAngles().x, 50.0f, 1e-3f);
  testsupport::expectNear(pivot->transform().eulerAngles(), {0, 90, 0}, 1e-3f);

  engine::Node* zone = scene().createNode("Wind");
  auto* z = zone->addComponent<kit::GWindBasic>();
  z->biasSpeed = z->gust1Speed = z->gust2Speed = 15.0f;  // along +Z
  // 1000 frames are 20 s, time for the sock to lift and swing round from its still-air heading of
  // 90 degrees.
  for (int i = 0; i < 1000; ++i) engine.runFrame(0.02f);
  EXPECT_GT(w->vangle, 40.0f) << "a strong wind lifts it";
  EXPECT_NEAR(pivot->transform().forward().z, 1.0f, 1e-3f) << "it points downwind";
}

TEST_F(Instruments, TheBlobShadowFadesWithTheDistanceToTheGround) {
  engine::Node* sun = scene().createNode("Sunlight");
  // With the light vertical the shadow falls directly below the aircraft, so its x and z stay at
  // 0.
  sun->transform().setRotation(engine::Quaternion::Euler({90, 0, 0}));  // straight down
  engine::Node* ground = scene().createNode("Ground");
  ground->setLayer(8);
  ground->transform().setPosition({0, -5, 0});
  ground->addComponent<engine::BoxCollider>()->setSize({1000, 10, 1000});
  engine::Node* plane = scene().createNode("Plane");
  engine::Node* container = scene().createNode("ShadowContainer", plane);
  engine::Node* blob = scene().createNode("Shadow", container);
  auto* r = blob->addComponent<engine::MeshRenderer>();
  auto* s = plane->addComponent<kit::GSShadowAux>();
  // The ground's top is at y = 0, so the ray's length d is the height less 25. Close in, the rows
  // fit (d − 25) / 100: a height of 100 gives d = 75 and 0.5. Far out they fit (1075 − d) / 1000:
  // a height of 600 gives d = 575 and again 0.5. At 0 or below the blob is hidden.
  struct Row {
    float height;  // of the aircraft; the ray starts 25 m below it
    float j;
    bool shown;
  } rows[] = {{100.0f, 0.5f, true}, {45.0f, -0.05f, false}, {150.0f, 1.0f, true}, {600.0f, 0.5f, true}, {1100.0f, 0.0f, false}};
  for (const Row& row : rows) {
    plane->transform().setPosition({0, row.height, 0});
    engine.runFrame(0.02f);
    EXPECT_NEAR(s->visibility, row.j, 1e-3f) << row.height;
    EXPECT_EQ(r->enabled(), row.shown) << row.height;
    if (row.shown) testsupport::expectNear(container->transform().position(), {0, 0.1f, 0}, 1e-3f);
  }
  // The last row left the shadow hidden, so the aircraft returns to a height where it shows before
  // its opacity and scale are read.
  plane->transform().setPosition({0, 100, 0});
  engine.runFrame(0.02f);
  EXPECT_NEAR(s->alfa, 0.9f, 1e-4f);
  testsupport::expectNear(container->transform().localScale(), {10.0f, 3.3f, 10.0f}, 1e-4f);
  s->searchShadowProCompat = true;
  camera->transform().setPosition({0, 137.6f, 0});  // 137.5 m above the shadow
  engine.runFrame(0.02f);
  EXPECT_NEAR(s->visibility, 0.5f, 1e-2f);
}

TEST_F(Instruments, TheCameraEmitterLeadsTheCameraUnderItsCeiling) {
  engine::Node* rain = scene().createNode("Rain");
  auto* p = rain->addComponent<kit::GSCameraParticleAux>();
  engine.runFrame(0.02f);
  // The lead is filtered, so it takes many equal steps to settle on the true motion per step.
  for (int i = 0; i < 200; ++i) {
    camera->transform().setPosition({static_cast<float>(i) * 0.5f, 3000.0f, 0.0f});
    engine.runFrame(0.02f);
  }
  // Steady motion of 0.5 m a step: the filtered lead is 0.5 m, 30 steps ahead is 15 m.
  EXPECT_NEAR(rain->transform().position().x, 99.5f + 15.0f, 0.1f);
  // The remembered height is held at 2500 while the camera stays at 3000, and that gap of 500 m
  // feeds the upward lead checked next.
  EXPECT_NEAR(p->followCameraLastPosition.y, 2500.0f, 1e-3f);
  EXPECT_GT(rain->transform().position().y, 2500.0f) << "the lead grows with the camera's height above the ceiling";
}

TEST_F(Instruments, ExhaustFollowsTheThrottleAndSceneryTheViewer) {
  engine::Node* plane = scene().createNode("Plane");
  plane->addComponent<engine::Rigidbody>()->setUseGravity(false);
  auto* a = plane->addComponent<kit::GAircraft>();
  a->globalDebugNodes = false;
  engine::Node* pipe = scene().createNode("Exhaust", plane);
  auto* emitter = pipe->addComponent<engine::ParticleEmitter>();
  pipe->addComponent<kit::GSParticleAux>();
  engine.runFrame(0.02f);
  for (float t : {0.5f, 1.0f, 0.0f}) {
    a->inputThrottle_output = t;
    // Called by hand so that no frame of the aircraft comes between setting the throttle and
    // reading the rate. Half throttle gives 0.5 × 100 = 50.
    pipe->getComponent<kit::GSParticleAux>()->Update();
    EXPECT_FLOAT_EQ(emitter->rate, t * 100.0f);
  }

  engine::Node* clouds = scene().createNode("Clouds");
  clouds->transform().setPosition({5, 200, 7});
  auto* h = clouds->addComponent<kit::GSAreaHeight>();
  h->viewer.reset(plane);
  // This frame runs with the viewer at height 0, before the climb, while the clouds are at their
  // own height of 200.
  engine.runFrame(0.02f);
  plane->transform().setPosition({0, 1200, 0});
  engine.runFrame(0.02f);
  testsupport::expectNear(clouds->transform().position(), {5, 210, 7}, 1e-3f);
  plane->transform().setPosition({0, 50, 0});
  engine.runFrame(0.02f);
  // The lift is added to the starting height and does not build up: 10 m with the viewer at 1200,
  // none at 50, so the clouds come back to exactly 200.
  EXPECT_FLOAT_EQ(clouds->transform().position().y, 200.0f);
}
