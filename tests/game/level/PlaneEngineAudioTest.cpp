// The plane's engine and wind loops follow the controller's speed and the body's velocity.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "game/level/PlaneController.h"
#include "game/level/PlaneEngineAudio.h"

using namespace game;

namespace {
// The rig holds a plane with a body and the audio component but no controller. Tests that need a
// controller add one themselves and link it by hand.
struct AudioRig : ::testing::Test {
  engine::Engine engine;
  engine::Node* planeNode = nullptr;
  PlaneEngineAudio* audio = nullptr;
  engine::Rigidbody* body = nullptr;
  void SetUp() override {
    // Speed and runway state are static members of the controller, so they are reset before and
    // after each test to keep one from leaking into the next.
    PlaneController::resetStatics();
    planeNode = engine.scene().createNode("plane");
    body = planeNode->addComponent<engine::Rigidbody>();
    // Without gravity the body's velocity is what a test sets, and the wind values can be
    // predicted.
    body->setUseGravity(false);
    audio = planeNode->addComponent<PlaneEngineAudio>();
    audio->engineSound = {"engine_low"};
    audio->windSound = {"wind"};
    engine.runFrame(0.001f);  // starts, no physics step
  }
  void TearDown() override { PlaneController::resetStatics(); }
};
}  // namespace

TEST_F(AudioRig, StartMakesTwoLoopingSourcesWithTheAdvancedDistances) {
  engine::AudioSource* e = audio->engineSoundSource.get();
  engine::AudioSource* w = audio->windSoundSource.get();
  ASSERT_TRUE(e && w);
  EXPECT_NE(e, w);
  EXPECT_TRUE(e->isPlaying() && w->isPlaying());
  EXPECT_TRUE(e->loop && w->loop);
  EXPECT_EQ(e->clip.name, "engine_low");
  EXPECT_FLOAT_EQ(e->minDistance, 50);
  EXPECT_FLOAT_EQ(e->maxDistance, 1000);
  EXPECT_FLOAT_EQ(w->minDistance, 10);
  EXPECT_FLOAT_EQ(w->maxDistance, 100);
  EXPECT_EQ(audio->plane.get(), nullptr) << "no controller in this scene";
}

TEST_F(AudioRig, WindFollowsTheBodysVelocity) {
  body->setVelocity({0, 0, 50});
  // Update is called directly instead of running a frame, so no physics step can change the
  // velocity first.
  audio->Update();
  EXPECT_NEAR(audio->windSoundSource->pitch, 0.4f, 1e-5);
  EXPECT_NEAR(audio->windSoundSource->volume, 0.25f, 1e-5);
  // The second velocity points straight up, so the wind must follow the length of the vector and
  // not just the forward part.
  body->setVelocity({0, 300, 0});
  audio->Update();
  EXPECT_NEAR(audio->windSoundSource->volume, 0.5f, 1e-5) << "full volume is the master volume";
}

TEST_F(AudioRig, EnginePitchAndVolumeFollowTheControllerSpeed) {
  auto* pc = engine.scene().createNode("controller")->addComponent<PlaneController>();
  // Start found no controller in the scene, so the link is set here.
  audio->plane = pc;
  struct Row {
    bool airfield;
    float speed, planned, forward;
    float pitch, volume;
  };
  // On the runway, speed over planned speed drives both values: 10 / 20 = 0.5 gives pitch 0.4 +
  // 0.5 x 0.6 = 0.7 and volume 0.5 x 0.5 = 0.25. In the third row 30 / 20 is clamped to 1, and a
  // forward speed of 100 adds 0.2 to the pitch. The last row divides by a planned speed of 0 and
  // must still give the lowest pitch and silence.
  for (const Row& r : {Row{true, 10, 20, 0, 0.7f, 0.25f},   // half way on the runway
                       Row{false, 10, 20, 0, 1.0f, 0.25f},  // in the air: full pitch
                       Row{true, 30, 20, 100, 1.2f, 0.5f},  // clamped, plus forward speed
                       Row{true, 0, 0, 0, 0.4f, 0.0f}}) {   // standing: silent
    PlaneController::isAirField = r.airfield;
    PlaneController::speed = r.speed;
    pc->plannedSpeed = r.planned;
    pc->setForwardSpeed(r.forward);
    audio->Update();
    EXPECT_NEAR(audio->engineSoundSource->pitch, r.pitch, 1e-5) << r.speed << " " << r.airfield;
    EXPECT_NEAR(audio->engineSoundSource->volume, r.volume, 1e-5) << r.speed;
  }
}

TEST_F(AudioRig, AtSpeedZeroTheEngineLoopRestartsEveryFrame) {
  PlaneController::speed = 0;
  // The source has already been played during start-up, so the test counts from here and not from
  // zero.
  int before = audio->engineSoundSource->playCount();
  for (int i = 0; i < 3; ++i) engine.runFrame(1 / 60.0f);
  EXPECT_EQ(audio->engineSoundSource->playCount(), before + 3);
  EXPECT_FLOAT_EQ(audio->engineSoundSource->volume, 0.0f);
  PlaneController::speed = 5;
  before = audio->engineSoundSource->playCount();
  // At any speed above zero the loop must run on. One frame at 5 leaves the play count unchanged.
  engine.runFrame(1 / 60.0f);
  EXPECT_EQ(audio->engineSoundSource->playCount(), before);
}
