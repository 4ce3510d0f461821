// The camera rig on a small aircraft in a real engine scene: where each camera mode puts the
// camera for the aircraft's pose, the terrain clearance, the sky's colours and painting, the
// sound law and its sparse pitch writes, the readout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "kit/aero/GWindBasic.h"
#include "kit/aux/GSCameraAux.h"
#include "kit/controls/GPivot.h"
#include "kit/core/GAircraft.h"
#include "tests/support/VectorAsserts.h"

using engine::Input;
using engine::Vector3;
using kit::GAircraft;
using kit::GSCameraAux;

namespace {

// Checks the camera rig by building a small aircraft and a camera in a real scene, starting the
// rig with one frame of zero time, then calling its steps directly with a chosen time step. Key
// presses are imitated by setting the rig's toggle flags, while the pointer and wheel go through
// the static Input. Nodes that the rig finds by name, such as camera markers, sound nodes and
// screen texts, are created before that first frame. Two tests need no scene: one calls the static
// sound law, the other the fog formula of RenderSettings.
void expectNear(const Vector3& got, const Vector3& want, float tol, const char* what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

// Shared scene for the rig tests: a camera, and an aircraft body without gravity carrying one
// wing. The rig component is not added here, so a test can first add children or set the pose that
// the rig reads when it starts.
struct Rig : ::testing::Test {
  engine::Engine engine;
  engine::Scene& scene = engine.scene();
  engine::Camera* cam = nullptr;
  engine::Node* root = nullptr;
  engine::Rigidbody* body = nullptr;
  GAircraft* aircraft = nullptr;
  GSCameraAux* rig = nullptr;

  Rig() {
    // Aircraft, pivots, wind, audio and input keep static state that outlives an engine, so it is
    // cleared before the scene is built. Otherwise a result could depend on which test ran before.
    GAircraft::resetStatics();
    kit::GPivot::resetAnyPivots();
    kit::GWindBasic::reset();
    engine::AudioSource::resetGlobals();
    engine::Log::setEcho(false);
    Input::reset();
    Input::setScreenSize(800, 480);
    Input::setMousePosition({400.0f, 240.0f});  // the pointer in the middle
    cam = scene.createNode("Main Camera")->addComponent<engine::Camera>();
    root = scene.createNode("plane");
    body = root->addComponent<engine::Rigidbody>();
    body->setUseGravity(false);
    aircraft = root->addComponent<GAircraft>();
    scene.createNode("Wing_surface_", root)->transform().setLocalScale({6.0f, 0.1f, 1.0f});
  }
  ~Rig() override {
    GAircraft::resetStatics();
    Input::reset();
  }
  engine::Node* child(const std::string& name, Vector3 local = {}) {
    engine::Node* n = scene.createNode(name, root);
    n->transform().setLocalPosition(local);
    return n;
  }
  /// The rig starts with the aircraft (one frame without time: no camera step yet).
  void start(bool external = false) {
    rig = root->addComponent<GSCameraAux>();
    // The camera has to be attached before the frame below, since that frame starts the rig.
    rig->attachToCamera.reset(cam);
    rig->cameraExternalEnabled = external;
    engine.runFrame(0.0f);
  }
  // Moves the transform without running a frame, so the next ProcessCamera sees exactly this pose
  // and no physics step comes between.
  void pose(Vector3 position, Vector3 euler) {
    root->transform().setPosition(position);
    root->transform().setRotation(engine::Quaternion::Euler(euler));
  }
  Vector3 camPos() const { return cam->transform().position(); }
  Vector3 camForward() const { return cam->transform().forward(); }
};

}  // namespace

TEST_F(Rig, InternalCameraWithoutMarkersSitsAtTheOwnPointAndLooksAhead) {
  start();
  pose({10.0f, 50.0f, -20.0f}, {10.0f, 90.0f, 0.0f});
  rig->ProcessCamera(0.02f);
  // The point is given in the aircraft's own axes, 0.4 up and 0.4 back, so it has to turn with the
  // pitch and heading set above.
  expectNear(camPos(), root->transform().transformPoint({0.0f, 0.4f, -0.4f}), 1e-4f, "the own point");
  expectNear(camForward(), root->transform().forward(), 1e-4f, "looking ahead");
  EXPECT_FLOAT_EQ(cam->fieldOfView, 60.0f);
  EXPECT_NEAR(cam->nearClipPlane, 0.175f, 1e-6f);
  EXPECT_FALSE(rig->cameraOnFixedUpdate) << "the internal camera follows the frames";
  // Stands for a key press; ProcessCamera consumes it.
  rig->inputExternalCameraKeyForToggled = true;
  rig->ProcessCamera(0.02f);
  EXPECT_TRUE(rig->cameraExternalEnabled) << "no markers: the first press goes outside";
}

TEST_F(Rig, CameraMarkersCycleInNameOrderWithACoolDown) {
  // The names carry the marker tags and also set the order: CamA becomes position 0 and CamB
  // position 1. The second is of the fixed kind, which ignores the pointer.
  child("CamA_camera_", {0.0f, 3.0f, -12.0f});
  child("CamB_fixedcamera_", {0.0f, 1.1f, 1.0f});
  start();
  pose({0.0f, 100.0f, 0.0f}, {0.0f, 45.0f, 0.0f});
  rig->ProcessCamera(0.02f);
  expectNear(camPos(), root->transform().transformPoint({0.0f, 3.0f, -12.0f}), 1e-3f, "marker 0");
  EXPECT_EQ(rig->countCameraPositions, 2);

  // The pointer looks around from a marker that may turn ...
  Input::setMousePosition({600.0f, 240.0f});
  rig->ProcessCamera(0.02f);
  // The pointer is 200 px right of the middle on an 800 px screen, so mx is 0.25 and the yaw comes
  // to 1.1475 rad, about 66 degrees, added to the heading of 45.
  const float yaw = 0.25f * 3.4f * 1.35f;  // mx × gain × internal gain, radians
  expectNear(camForward(), engine::Quaternion::Euler({0.0f, 45.0f, 0.0f}) * Vector3{std::sin(yaw), 0.0f, std::cos(yaw)},
             1e-3f, "free look");

  rig->inputExternalCameraKeyForToggled = true;
  rig->ProcessCamera(0.02f);
  EXPECT_EQ(rig->currentCameraPosition, 1);
  expectNear(camPos(), root->transform().transformPoint({0.0f, 1.1f, 1.0f}), 1e-3f, "marker 1");
  // ... a fixed one does not.
  expectNear(camForward(), root->transform().forward(), 1e-4f, "the fixed marker looks ahead");

  rig->inputExternalCameraKeyForToggled = true;  // pressed again at once: waits out the cool-down
  // Fifty steps of 0.02 s make one second, and the press is still waiting; the call after the loop
  // is the one that acts on it. A press during the cool-down is thus delayed, not lost.
  for (int i = 0; i < 50; ++i) rig->ProcessCamera(0.02f);
  EXPECT_FALSE(rig->cameraExternalEnabled);
  EXPECT_TRUE(rig->inputExternalCameraKeyForToggled) << "the press is kept";
  rig->ProcessCamera(0.02f);
  EXPECT_TRUE(rig->cameraExternalEnabled);
  // Going outside also rewinds the marker index, so the next press returns to marker 0. The full
  // cycle is marker 0, marker 1, external, marker 0.
  EXPECT_EQ(rig->currentCameraPosition, 0);
  // Uses up the cool-down started by the last switch, so that the next press acts in a single
  // call.
  for (int i = 0; i < 51; ++i) rig->ProcessCamera(0.02f);
  rig->inputExternalCameraKeyForToggled = true;
  rig->ProcessCamera(0.02f);
  EXPECT_FALSE(rig->cameraExternalEnabled) << "back to internal 0";
}

TEST_F(Rig, ExternalCameraChasesFortyBehindAndTwentyAboveAlongTheHeading) {
  struct Row {
    const char* what;
    Vector3 euler;
  };
  const Row rows[] = {
      {"level, heading north", {0.0f, 0.0f, 0.0f}},
      {"heading east, nose up 20", {-20.0f, 90.0f, 0.0f}},
      {"banked 60, heading south-west", {0.0f, 225.0f, 60.0f}},
  };
  start(true);
  rig->cameraExternalFilter = 1.0f;  // no smoothing: the camera stands where it is aimed
  for (const Row& r : rows) {
    pose({5.0f, 300.0f, 7.0f}, r.euler);
    rig->ProcessCamera(0.02f);
    const Vector3 F = root->transform().forward();
    // The 40 m follow the forward vector's horizontal part without normalising it. With the nose
    // up 20 degrees, F.x is 0.94, so the camera stands 37.6 m behind instead of 40. The height
    // stays at 300 + 20, whatever the pitch or bank.
    expectNear(camPos(), Vector3{5.0f - 40.0f * F.x, 320.0f, 7.0f - 40.0f * F.z}, 1e-3f, r.what);
    expectNear(camForward(), (Vector3{5.0f, 300.0f, 7.0f} - camPos()).normalized(), 1e-4f, r.what);
    // With the world's up as reference, the camera's up tilts by its downward look angle and by
    // nothing else. In level flight that angle is atan(20 / 40), about 26.6 degrees, giving 0.894;
    // the banked row would come out lower if the roll leaked in.
    EXPECT_NEAR(cam->transform().up().y, std::cos(std::atan2(20.0f, 40.0f * std::hypot(F.x, F.z))), 1e-3f)
        << r.what << ": the world's up";
  }
  EXPECT_FLOAT_EQ(cam->fieldOfView, 80.0f);
  EXPECT_NEAR(cam->nearClipPlane, 2.0f, 1e-6f);
  EXPECT_NEAR(cam->farClipPlane, 8000.0f, 1e-3f);
  EXPECT_TRUE(rig->cameraOnFixedUpdate);

  // The wheel zooms within its bounds.
  Input::setAxisSource(engine::kMouseWheelAxis, -1.0f);
  // Far more steps than the zoom range needs, so the distance has come to rest at its end stop
  // before it is read.
  for (int i = 0; i < 500; ++i) rig->ProcessCamera(0.02f);
  EXPECT_FLOAT_EQ(rig->cameraExternalDistance, 101.0f);
  Input::setAxisSource(engine::kMouseWheelAxis, 1.0f);
  for (int i = 0; i < 500; ++i) rig->ProcessCamera(0.02f);
  EXPECT_FLOAT_EQ(rig->cameraExternalDistance, 0.4f);
}

TEST_F(Rig, InternalZoomStepsBySensitivityAndStopsPastTheBound) {
  start();
  rig->cameraInternalFov = 20.0f;
  Input::setAxisSource(engine::kMouseWheelAxis, 1.0f);
  // Each step takes 4.2525 degrees: 20, then 15.7475, then 11.495. A third would give 7.2425 but
  // is refused, and the value is left where the second step put it.
  const float expected[] = {15.7475f, 11.495f, 11.495f};
  for (float e : expected) {
    rig->ProcessCamera(0.02f);
    EXPECT_NEAR(rig->cameraInternalFov, e, 1e-4f);
  }
  EXPECT_NEAR(cam->fieldOfView, 11.495f, 1e-4f);
}

TEST_F(Rig, FlyByWaitsWhereTheAircraftWillBeInFourSeconds) {
  start(true);
  pose({0.0f, 200.0f, 0.0f}, {});
  // Gives the prediction something to work on: 50 m/s for 4 s is 200 m. No physics frame follows,
  // so the body itself does not move the aircraft.
  body->setVelocity({0.0f, 0.0f, 50.0f});
  for (int i = 0; i < 200; ++i) rig->ProcessCamera(0.02f);  // settled behind
  expectNear(camPos(), Vector3{0.0f, 220.0f, -40.0f}, 0.01f, "behind before the key");
  rig->inputFixedPositionCameraKeyForToggled = true;
  rig->ProcessCamera(0.02f);
  // Chase offset and prediction add up: 200 m ahead less the 40 m behind gives z 160, and 20 m
  // above the aircraft gives y 220. This field is the aim and jumps at once; the camera's
  // transform follows it smoothly, which is why camPos is checked only after more steps.
  expectNear(rig->cameraposition, Vector3{0.0f, 220.0f, 160.0f}, 0.01f, "200 m along the flight path");
  EXPECT_FLOAT_EQ(cam->fieldOfView, 20.0f);
  for (int i = 0; i < 100; ++i) {
    // The last pose leaves the aircraft at z 99, the point that the look direction is compared
    // with at the end. An aim recomputed from the moving aircraft would have drifted by as much.
    pose({0.0f, 200.0f, static_cast<float>(i)}, {});  // the aircraft flies on; the point stays
    rig->ProcessCamera(0.02f);
  }
  expectNear(rig->cameraposition, Vector3{0.0f, 220.0f, 160.0f}, 0.01f, "the point stays");
  expectNear(camPos(), Vector3{0.0f, 220.0f, 160.0f}, 0.01f, "the camera glided there");
  for (int i = 0; i < 100; ++i) rig->ProcessCamera(0.02f);  // the smoothed look catches up
  expectNear(camForward(), (Vector3{0.0f, 200.0f, 99.0f} - camPos()).normalized(), 1e-3f, "watching the aircraft");
}

TEST_F(Rig, TheExternalCameraStaysAboveTheTerrainAndTheLowestHeight) {
  // A hill 30 m high under where the chase camera would be.
  engine::Node* hill = scene.createNode("Hill");
  hill->setLayer(engine::LayerMask::kAirField);
  hill->transform().setPosition({0.0f, 15.0f, -40.0f});
  // Centred at y 15 and z -40, the box spans heights 0 to 30 and z from -60 to -20, right under
  // the chase point at z -40.
  hill->addComponent<engine::BoxCollider>()->setSize({100.0f, 30.0f, 40.0f});
  start(true);
  rig->cameraExternalFilter = 1.0f;
  pose({0.0f, 2.0f, 0.0f}, {});
  rig->ProcessCamera(0.02f);
  // Aimed at y 22: lifted to the hill's top plus the clearance shrunk by 1 / (13 × 0.1 + 1).
  const float scale = 1.0f / 2.3f;
  // The 13 in the scale is the shortfall: hill top 30 plus clearance 5, less the aimed 22. With
  // the scale at about 0.435 the clearance shrinks to 2.17, so the camera ends near y 32.17.
  EXPECT_NEAR(camPos().y, 30.0f + 5.0f * scale, 1e-3f);
  EXPECT_NEAR(rig->cameraExternalMinHeightScale, scale, 1e-5f);
  rig->ProcessCamera(0.02f);
  // The scale found in one call shortens the chase distance in the following one: 40 × 0.435 is
  // about 17.4 m behind. A change to the order inside ProcessCamera would show up here.
  EXPECT_NEAR(rig->cameraposition.z, -40.0f * scale, 1e-3f) << "the next chase is shorter";

  // On a layer the probe does not see (Default) the hill is ignored; the lowest height still holds.
  hill->setLayer(engine::LayerMask::kDefault);
  rig->cameraExternalMinHeight = 50.0f;
  // The height scale acts one call late, so a single call could still show the effect of the
  // earlier hill.
  for (int i = 0; i < 3; ++i) rig->ProcessCamera(0.02f);
  EXPECT_NEAR(camPos().y, 50.0f, 1e-4f);
  // A lowest height far below the ground cannot decide the result, and the hill is put back on the
  // layer the probe sees. Only the probe switch can then explain why the camera stays at the plain
  // chase height of 2 + 20.
  rig->cameraExternalMinHeight = -93.0f;
  rig->cameraExternalMinHeightAutoProbe = false;
  hill->setLayer(engine::LayerMask::kAirField);
  for (int i = 0; i < 3; ++i) rig->ProcessCamera(0.02f);
  EXPECT_NEAR(camPos().y, 22.0f, 1e-3f) << "probe off";
}

TEST_F(Rig, SkyColoursFollowTheAltitudeToTheirEnds) {
  start();
  const auto c1 = GSCameraAux::skyboxRenderingColor1Default(), c2 = GSCameraAux::skyboxRenderingColor2Default(),
             c3 = GSCameraAux::skyboxRenderingColor3Default();
  struct Row {
    float height;
    bool space;
    engine::Color want;
  };
  // The blend is linear between layer heights. 8250 lies 6750 above 1500, half of the 13500 m up
  // to 15000; 30000 is half way from 15000 to 45000. The second flag matters only above 15000,
  // where without it the colour stays at the second layer's.
  const Row rows[] = {
      {-500.0f, false, c1},                                  // below the first layer
      {1500.0f, true, c1},                                   // at it: the blend starts
      {8250.0f, false, engine::Color::Lerp(c1, c2, 0.5f)},   // half way to the second
      {15000.0f, false, c2},                                 // at the second
      {1.0e6f, false, c2},                                   // without space the sky stays blue
      {30000.0f, true, engine::Color::Lerp(c2, c3, 0.5f)},   // half way to space
      {45000.0f, true, c3},                                  // space
      {1.0e6f, true, c3},
  };
  for (const Row& r : rows) {
    engine::Color got;
    EXPECT_TRUE(rig->getSkyboxRenderingColor(r.height, r.space, got));
    EXPECT_NEAR(got.r, r.want.r, 1e-5f) << r.height;
    EXPECT_NEAR(got.g, r.want.g, 1e-5f) << r.height;
    EXPECT_NEAR(got.b, r.want.b, 1e-5f) << r.height;
  }
}

TEST_F(Rig, TheGradientBandsSitAtTheLayersViewAngles) {
  start();
  // Builds the angle table directly, because sky rendering is not switched on in this test.
  rig->Skybox_Start();
  ASSERT_EQ(rig->skyboxAngleColors, 617);
  // Distinct colours show the band edges: layers 1, 2 and 3 at entries 318, 400 and 502 from the
  // ground; layers above the zenith height take the zenith colour.
  rig->skyboxRenderingColor = {1, 0, 0, 1};
  rig->skyboxRenderingColor1 = {0, 1, 0, 1};
  rig->skyboxRenderingColor2 = {0, 0, 1, 1};
  rig->skyboxRenderingColor3 = {1, 1, 1, 1};
  rig->skyboxRenderingColorTop = {0, 0, 0, 1};
  rig->skyboxRenderingColorTopDeltaHeight = 100000.0f;
  rig->PreProcessSkyboxTexture(0.0f);
  // Reads the rig's table anew at each call, so the same helper also shows the result of the
  // second PreProcessSkyboxTexture below.
  auto at = [&](int u) { return rig->skyboxAngleColor[static_cast<std::size_t>(u)]; };
  EXPECT_EQ(at(0), (engine::Color32{255, 0, 0, 255})) << "below the first layer: the viewer's colour";
  EXPECT_EQ(at(317), (engine::Color32{255, 0, 0, 255}));
  // The band runs from entry 318 to 322, so 320 is its middle. Half of 255 is 127.5, which is cut
  // to 127 and not rounded up.
  EXPECT_EQ(at(320), (engine::Color32{127, 127, 0, 255})) << "half way through a four-entry band";
  EXPECT_EQ(at(322), (engine::Color32{0, 255, 0, 255})) << "layer 1 from 322";
  EXPECT_EQ(at(400), (engine::Color32{0, 0, 255, 255})) << "layer 2 at 400";
  EXPECT_EQ(at(502), (engine::Color32{255, 255, 255, 255})) << "layer 3 at 502";
  EXPECT_EQ(at(506), (engine::Color32{0, 0, 0, 255})) << "the zenith from 506";
  EXPECT_EQ(at(616), (engine::Color32{0, 0, 0, 255}));

  rig->skyboxRenderingColorTopDeltaHeight = 10000.0f;  // layers 2 and 3 now lie above the zenith height
  rig->PreProcessSkyboxTexture(0.0f);
  EXPECT_EQ(at(400), (engine::Color32{0, 0, 0, 255}));
}

TEST_F(Rig, TheSunDiscAndTheFacesPaintedInTurnsWithTheSeaReflection) {
  // The sea is found through this node name, and its renderer must exist before the rig starts to
  // receive the reflection.
  engine::Node* sea = scene.createNode("Scene ground");
  sea->addComponent<engine::MeshRenderer>();
  start();
  rig->skyboxRenderingEnabled = true;
  // The faces are repainted in turns, two per repaint, so fewer frames would leave some of them
  // unpainted when the checks below read them.
  for (int i = 0; i < 15; ++i) engine.runFrame(0.0f);  // three repaints of two faces: all six
  ASSERT_NE(rig->sky.get(), nullptr);
  ASSERT_TRUE(rig->sky->material && rig->sky->material->complete()) << "the camera clears to the sky box";
  const engine::SkyImage& up = *rig->_UpTex;
  // Images are 64 pixels wide and stored row by row, so pixel (19, 32) is entry 32 × 64 + 19 =
  // 2067.
  auto px = [&](const engine::SkyImage& img, int x, int y) { return img.pixels[static_cast<std::size_t>(y * 64 + x)]; };
  EXPECT_EQ(px(up, 19, 32), (engine::Color32{255, 255, 255, 255})) << "the sun's centre";
  // The plain sky of a top-face pixel, and the disc's brightness 255 − q / 35 over it.
  auto plain = [&](int x, int y) { return rig->skyboxAngleColor[static_cast<std::size_t>(rig->skyboxTopAngles[static_cast<std::size_t>(y * 64 + x)])]; };
  struct Row {
    int x, y;
    int brightness;  // 0: outside the disc
  };
  // The disc is wider than it is high: around the centre (19, 32) it reaches 11 pixels sideways
  // and 6 up or down. The rows with 0 sit one pixel further out on each side and must show the
  // plain sky.
  const Row rows[] = {{8, 32, 73}, {30, 32, 73}, {9, 32, 131}, {19, 26, 107}, {19, 38, 107},
                      {7, 32, 0},  {31, 32, 0},  {19, 25, 0},  {19, 39, 0}};
  for (const Row& r : rows) {
    const engine::Color32 want = plain(r.x, r.y);
    // The disc can only brighten: each channel takes the larger of sky and disc, so a sky brighter
    // than the disc's edge shows through.
    EXPECT_EQ(px(up, r.x, r.y).r, std::max<int>(want.r, r.brightness)) << r.x << ", " << r.y;
    EXPECT_EQ(px(up, r.x, r.y).b, std::max<int>(want.b, r.brightness)) << r.x << ", " << r.y;
  }
  // A side face: ground colour at the bottom, sky at the top; its horizon row is the viewer's colour.
  const engine::SkyImage& front = *rig->_FrontTex;
  EXPECT_NE(px(front, 32, 0), px(front, 32, 63));
  EXPECT_EQ(cam->backgroundColor, rig->skyboxRenderingColor);
  // The sea reflects the faces, rows flipped.
  auto* r = sea->getComponent<engine::MeshRenderer>();
  ASSERT_TRUE(r->reflection);
  EXPECT_EQ(r->reflection->size, 64);
  const auto& cubeFront = r->reflection->faces[4];
  // The first reflected row equals the sky's row 63, and the last one, starting at entry 63 × 64,
  // equals row 0. Face 4 is the one that matches the front image.
  EXPECT_EQ(cubeFront[0], px(front, 0, 63));
  EXPECT_EQ(cubeFront[63 * 64], px(front, 0, 0));
}

// Calls the static sound law with the same input for both engines. The low engine uses the input
// divided by its pivot scale, so full input through scale 2 sounds like half input. The high
// engine rises from half input: at 0.75 its volume is 1 and its pitch 1.25 × 0.75 + 0.1 = 1.0375.
TEST(RigSound, EngineVolumeAndPitchOverTheInput) {
  GAircraft::resetStatics();
  struct Row {
    const char* what;
    float in, minPivotScale;
    float volMin, pitchMin, volMax, pitchMax;
  };
  // Low engine: 2x volume and 2x·scale + base pitch; high engine silent up to half input.
  const Row rows[] = {
      {"idle", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.1f},
      {"quarter", 0.25f, 1.0f, 0.5f, 1.5f, 0.0f, 0.1f},
      {"half: the high engine still silent", 0.5f, 1.0f, 1.0f, 2.0f, 0.0f, 0.1f},
      {"three quarters", 0.75f, 1.0f, 1.5f, 2.5f, 1.0f, 0.9375f + 0.1f},
      {"full", 1.0f, 1.0f, 2.0f, 3.0f, 2.0f, 1.35f},
      {"full through pivot scale 2", 1.0f, 2.0f, 1.0f, 2.0f, 2.0f, 1.35f},
  };
  for (const Row& r : rows) {
    // The outputs start at -1, a value that no row expects, so an output left unwritten would
    // fail.
    float vmin = -1, vmax = -1, pmin = -1, pmax = -1;
    GSCameraAux::ProcessSounds_getVolumeAndPitch(r.in, r.in, r.minPivotScale, 1.0f, 1.0f, 1.0f, 0.1f, 1.0f, vmin, vmax,
                                                 pmin, pmax);
    EXPECT_NEAR(vmin, r.volMin, 1e-5f) << r.what;
    EXPECT_NEAR(pmin, r.pitchMin, 1e-5f) << r.what;
    EXPECT_NEAR(vmax, r.volMax, 1e-5f) << r.what;
    EXPECT_NEAR(pmax, r.pitchMax, 1e-5f) << r.what;
  }
  GAircraft::globalVolume = 0.5f;
  float vmin = 0, vmax = 0, pmin = 0, pmax = 0;
  GSCameraAux::ProcessSounds_getVolumeAndPitch(1, 1, 1, 1, 1, 1, 0.1f, 1, vmin, vmax, pmin, pmax);
  EXPECT_FLOAT_EQ(vmin, 1.0f) << "the shared volume";
  GAircraft::isSimulationPaused = true;
  GSCameraAux::ProcessSounds_getVolumeAndPitch(1, 1, 1, 1, 1, 1, 0.1f, 1, vmin, vmax, pmin, pmax);
  EXPECT_EQ(vmin + vmax, 0.0f) << "paused: silent";
  // No fixture cleans up after this test, so the halved volume and the pause flag must be cleared
  // here or they would carry over into later tests.
  GAircraft::resetStatics();
}

TEST_F(Rig, SoundNodesAreFoundStartedInTurnsAndFollowTheThrottleSparingly) {
  auto source = [&](const std::string& name, const char* clip) {
    auto* s = child(name)->addComponent<engine::AudioSource>();
    s->clip = engine::AssetRef{clip};
    // With automatic play off, a source that is playing or pending must have been started by the
    // rig.
    s->playOnAwake = false;
    return s;
  };
  engine::AudioSource* low1 = source("Low1_soundmin_pivotScale:2_", "engine_low");
  engine::AudioSource* low2 = source("Low2_soundmin_", "engine_low");
  engine::AudioSource* high = source("High_soundmax_", "engine_high");
  engine::AudioSource* stall = source("Stall_soundstall_", "wind");
  engine::AudioSource* crash = source("Crash_soundcrash_", "crash");
  child("Silent_soundmin_");  // no source: takes no slot
  start();
  EXPECT_EQ(rig->soundmin_count, 2);
  EXPECT_EQ(rig->soundmax_count, 1);
  EXPECT_FLOAT_EQ(rig->soundmin_pivotScale, 2.0f);
  EXPECT_TRUE(low1->isPlaying() && low1->loop);
  EXPECT_TRUE(low2->isStartPending()) << "the second starts 1.7 s later";
  // Advances the one source by hand: 1.69 s is just short of its 1.7 s delay, and 0.02 s more
  // passes it.
  low2->advance(1.69f);
  EXPECT_FALSE(low2->isPlaying());
  low2->advance(0.02f);
  EXPECT_TRUE(low2->isPlaying());
  EXPECT_FALSE(crash->isPlaying() || crash->isStartPending()) << "crash sounds wait for a crash";

  aircraft->inputThrottle_output = 1.0f;
  rig->ProcessSounds(0.02f);  // the timers run out
  rig->ProcessSounds(0.02f);  // both ticks: the pitches are written
  // Full throttle over pivot scale 2 gives an effective input of 0.5 for the low engine: volume 2
  // × 0.5 and pitch 2 × 0.5 + 1. The high engine has no pivot scale and reaches its full values.
  EXPECT_FLOAT_EQ(low1->volume, 1.0f);
  EXPECT_FLOAT_EQ(low1->pitch, 2.0f);
  EXPECT_FLOAT_EQ(high->volume, 2.0f);
  EXPECT_FLOAT_EQ(high->pitch, 1.35f);
  aircraft->inputThrottle_output = 0.5f;
  rig->ProcessSounds(0.02f);
  EXPECT_FLOAT_EQ(low1->volume, 0.5f) << "volumes follow at once";
  EXPECT_FLOAT_EQ(low1->pitch, 2.0f) << "pitches wait for the next tick";
  EXPECT_FLOAT_EQ(high->volume, 0.0f);
  // With the step before the loop this makes 14 × 0.02 = 0.28 s, just past the quarter second
  // between pitch writes. The effective input is now 0.25, hence pitch 1.5.
  for (int i = 0; i < 13; ++i) rig->ProcessSounds(0.02f);
  EXPECT_FLOAT_EQ(low1->pitch, 1.5f) << "after a quarter second";
  // At half throttle the high engine's volume is 0, so its pitch keeps the old 1.35 and does not
  // drop to the law's 0.1.
  EXPECT_FLOAT_EQ(high->pitch, 1.35f) << "a silent source is not touched";

  aircraft->stall = 0.4f;
  rig->ProcessSounds(0.02f);
  EXPECT_FLOAT_EQ(stall->volume, 0.4f);
  aircraft->isCrashed = true;
  rig->ProcessSounds(0.02f);
  EXPECT_TRUE(crash->isPlaying());
  EXPECT_FLOAT_EQ(crash->volume, 1.0f);
  EXPECT_FLOAT_EQ(low1->volume, 0.0f);
  EXPECT_FLOAT_EQ(stall->volume, 0.0f);
  rig->ProcessSounds(0.02f);
  EXPECT_EQ(crash->playCount(), 1) << "started once per crash";
  aircraft->isCrashed = false;
  // The rig must see the cleared flag in a step of its own. Clearing and setting it again between
  // two calls would look like one unbroken crash, and the sound would not restart.
  rig->ProcessSounds(0.02f);
  aircraft->isCrashed = true;
  rig->ProcessSounds(0.02f);
  EXPECT_EQ(crash->playCount(), 2) << "re-armed after the crash flag cleared";
}

TEST_F(Rig, TheReadoutsFirstLineAtAHundredMetresASecond) {
  engine::Node* meter = scene.createNode("Screen speed meter");
  auto* text = meter->addComponent<engine::GUIText>();
  auto* cursor = scene.createNode("Screen cursor")->addComponent<engine::GUITexture>();
  start();
  aircraft->speed = 100.0f;
  Input::setMousePosition({500.0f, 100.0f});
  rig->ProcessCamera(0.02f);
  EXPECT_FALSE(Input::cursorVisible()) << "the cursor image stands in for the pointer";
  // Insets count from the middle of the 800 × 480 screen, and the further 32 px centre the image
  // on the pointer.
  EXPECT_EQ(cursor->pixelInset().x, 500.0f - 400.0f - 32.0f);
  EXPECT_EQ(cursor->pixelInset().y, 100.0f - 240.0f - 32.0f);
  const std::string t = text->text;
  // 100 m/s is 360 km/h, or 194.38 knots at 0.5144 m/s each. The text is cut before the alternate
  // part, so this check covers the first figures alone.
  EXPECT_EQ(t.substr(0, t.find(" | alternate")), "speed: 360 km/h | 194.38 knots | M0.29 | 100 m/s") << t;
  EXPECT_EQ(t.find("STALL"), std::string::npos);
  EXPECT_EQ(text->pixelOffset.x, -390.0f);
  EXPECT_EQ(text->pixelOffset.y, 230.0f);
  aircraft->stall = 0.125f;
  rig->ProcessCamera(0.02f);
  // 0.125 is 12.5 percent, an exact tie, which is printed as 12.
  EXPECT_NE(text->text.find("\nSTALL: 12%"), std::string::npos) << "halves to even";

  GSCameraAux alone;
  // A rig that belongs to no node must report the absent aircraft as text and must not dereference
  // it.
  EXPECT_EQ(alone.readoutText(), "Cannot locate GAircraft attached to the same object where GSCameraAux is attached.");
}

TEST_F(Rig, RecoveryLiftsTheAircraftOrPutsItBackAtItsStart) {
  // Set before the rig starts, because this is the pose that the reset at the end must bring back.
  pose({0.0f, 10.0f, 0.0f}, {0.0f, 30.0f, 0.0f});
  start();
  pose({100.0f, 3.0f, 50.0f}, {0.0f, 80.0f, 20.0f});
  aircraft->isCrashed = true;
  EXPECT_TRUE(rig->recoverVehicle());
  EXPECT_FALSE(aircraft->isCrashed);
  expectNear(root->transform().position(), {100.0f, 53.0f, 50.0f}, 1e-3f, "50 m up");
  // Euler angles are read in 0 to 360, so a pitch of -30 degrees appears as 330.
  EXPECT_NEAR(root->transform().eulerAngles().x, 330.0f, 1e-3f) << "nose up 30";
  EXPECT_NEAR(body->velocity().magnitude(), 100.0f, 1e-2f);
  Input::setKey(engine::KeyCode::LeftShift, true);
  rig->recoverVehicle();
  // Recoveries build on each other: the first left the aircraft at 53 m, and 500 more make 553.
  EXPECT_NEAR(root->transform().position().y, 553.0f, 1e-2f) << "Shift: 500 m up";
  Input::setKey(engine::KeyCode::LeftShift, false);
  rig->enableRecoverVehicleReset = true;
  rig->recoverVehicle();
  expectNear(root->transform().position(), {0.0f, 10.0f, 0.0f}, 1e-3f, "the start pose");
  EXPECT_NEAR(body->velocity().magnitude(), 0.0f, 1e-4f);
}

TEST(Fog, TheFogShareOverDistanceForEachMode) {
  using Mode = engine::RenderSettings::FogMode;
  engine::RenderSettings rs;
  rs.fog = true;
  rs.fogStartDistance = 100.0f;
  rs.fogEndDistance = 900.0f;
  rs.fogDensity = 0.01f;
  struct Row {
    Mode mode;
    float distance, share;
  };
  // Linear fog grows from start to end: at 500 m it is (500 - 100) / 800 = 0.5. The exponential
  // modes use density × distance, which is 1 at 100 m, where both agree. At 50 m the squared mode
  // has 0.5² = 0.25 in the exponent, a share of about 0.22.
  const Row rows[] = {
      {Mode::Linear, 50.0f, 0.0f},    {Mode::Linear, 500.0f, 0.5f},   {Mode::Linear, 2000.0f, 1.0f},
      {Mode::Exponential, 100.0f, 1.0f - std::exp(-1.0f)},           {Mode::ExponentialSquared, 100.0f, 1.0f - std::exp(-1.0f)},
      {Mode::ExponentialSquared, 50.0f, 1.0f - std::exp(-0.25f)},
  };
  for (const Row& r : rows) {
    rs.fogMode = r.mode;
    EXPECT_NEAR(rs.fogFactor(r.distance), r.share, 1e-5f) << static_cast<int>(r.mode) << " at " << r.distance;
  }
  rs.fogMode = Mode::Exponential;
  // The cut-off is the distance at which 1/500 of the object's colour is left. At density 0.01
  // that is ln(500) / 0.01, about 621 m.
  EXPECT_NEAR(rs.fogFactor(rs.fogCutoffDistance()), 1.0f - 1.0f / 500.0f, 1e-5f) << "drawing stops where all is fog";
  rs.fog = false;
  EXPECT_EQ(rs.fogFactor(500.0f), 0.0f);
}

TEST_F(Rig, TheRigDrivesTheFogFromItsStartValueAndTheSkyColour) {
  auto* rs = scene.createNode("Sun")->addComponent<engine::RenderSettings>();
  rs->fog = true;
  rs->fogEndDistance = 2000.0f;
  // Added by hand instead of through start(), since the fog and sky switches have to be on before
  // the first frame, when the start value is taken.
  root->addComponent<GSCameraAux>();
  rig = root->getComponent<GSCameraAux>();
  rig->attachToCamera.reset(cam);
  rig->fogRenderingEnabled = true;
  rig->skyboxRenderingEnabled = true;
  engine.runFrame(0.0f);
  EXPECT_FLOAT_EQ(rig->initialFogValue, 2000.0f);
  EXPECT_FLOAT_EQ(rig->extremeFogValue, 2000.0f) << "a negative extreme takes the start value";
  rig->extremeFogValue = 400.0f;
  rig->fog01 = 0.25f;
  engine.runFrame(0.0f);
  // The value moves from start to extreme by fog01: 2000 + 0.25 × (400 - 2000) = 1600.
  EXPECT_FLOAT_EQ(rs->fogEndDistance, 1600.0f);
  EXPECT_EQ(rs->fogColor, rig->skyboxRenderingColor) << "the fog takes the sky's colour at the viewer";

  rs->fogMode = engine::RenderSettings::FogMode::Exponential;  // a rig started in exponential fog drives the density
  // The rig remembered linear fog at its start, so mode and start value are replaced together. The
  // same blend then drives the density: 0.002 + 0.5 × 0.008 = 0.006.
  rig->initialFogMode = rs->fogMode;
  rig->initialFogValue = 0.002f;
  rig->extremeFogValue = 0.01f;
  rig->fog01 = 0.5f;
  engine.runFrame(0.0f);
  EXPECT_FLOAT_EQ(rs->fogDensity, 0.006f);
}
