// The screen effects' values from the camera's flight, without a window: what they hand their
// materials.
#include <gtest/gtest.h>

#include "engine/render/QualitySettings.h"
#include "engine/scene/Engine.h"
#include "game/effects/ColorCorrectionEffectPCMac_26.h"
#include "game/effects/EffectController.h"
#include "game/effects/MotionBlurEdge.h"

using namespace engine;
using namespace game;

TEST(MotionBlurEdge, TheBlurFollowsTheForwardSpeedOnly) {
  struct Case {
    Vector3 step;  ///< metres moved in one 0.02 s step
    // The expected pairs lie on accumOrig = 1 - 0.8 * factor: half blur gives 0.6, full blur 0.2.
    float factor, accumOrig;
  };
  const Case cases[] = {
      {{0, 0, 0.7f}, 0.5f, 0.6f},    // 35 m/s ahead
      {{0, 0, -0.7f}, 0.5f, 0.6f},   // backwards counts like forwards
      {{0, 0, 0.2f}, 0.0f, 1.0f},    // 10 m/s: none
      {{0, 0, 1.4f}, 1.0f, 0.2f},    // 70 m/s: full
      {{3.0f, 0, 0}, 0.0f, 1.0f},    // sideways does not count
  };
  for (const Case& c : cases) {
    Engine e;
    Node* cam = e.scene().createNode("Camera");
    auto* m = cam->addComponent<MotionBlurEdge>();
    cam->transform().setPosition({5, 5, 5});
    // Without this the first measure would start from the world origin and take the 5 m ahead for
    // a speed of 250 m/s.
    m->lastPos = cam->transform().position();
    cam->transform().setPosition(cam->transform().position() + c.step);
    m->measure(0.02f);
    EXPECT_NEAR(m->speedFactor, c.factor, 1e-4) << c.step.x << " " << c.step.z;
    // Comes after measure, since the value handed to the material depends on the speed factor just
    // found.
    m->setParameters(800, 480);
    EXPECT_NEAR(m->material()->getFloat("_AccumOrig"), c.accumOrig, 1e-4);
  }
}

TEST(MotionBlurEdge, EdgeValuesAreMendedOrPassedOnAsTheShaderNeedsThem) {
  Engine e;
  auto* m = e.scene().createNode("Camera")->addComponent<MotionBlurEdge>();
  // The first step measures from the world origin.
  m->transform().setPosition({0, 0, 2});
  // 2 m in 0.02 s is 100 m/s, well into full blur.
  m->measure(0.02f);
  EXPECT_FLOAT_EQ(m->speedFactor, 1.0f);
  // The negative maximum is raised to 0 and the minimum comes down to meet it, which leaves a
  // range of no width.
  m->maxSpeed = -5;
  m->minSpeed = 3;
  m->measure(0.02f);
  EXPECT_FLOAT_EQ(m->maxSpeed, 0.0f);
  EXPECT_FLOAT_EQ(m->minSpeed, 0.0f);
  EXPECT_FLOAT_EQ(m->speedFactor, 0.0f) << "an empty range gives no blur";
  // The radii are held to 0.01 and 10: one starts below that range, the other above it.
  m->startRadius = 0.0f;
  m->endRadius = 20.0f;
  m->centerOffsetX = 0.1f;
  m->setParameters(1000, 500);
  EXPECT_FLOAT_EQ(m->startRadius, 0.01f);
  EXPECT_FLOAT_EQ(m->endRadius, 10.0f);
  Vector4 c = m->material()->getVector("_CenterPos");
  // The radii are in half screen heights: r0 is 2.5 pixels and the outer one 2500, so k is 1 /
  // 2497.5. The centre's x is (0.5 + 0.1) * 1000 = 600.
  float r0 = 0.01f * 500 * 0.5f, k = 1.0f / (10.0f * 500 * 0.5f - r0);
  EXPECT_FLOAT_EQ(c.x, 600.0f);
  EXPECT_FLOAT_EQ(c.y, 250.0f);
  EXPECT_FLOAT_EQ(c.z, k);
  EXPECT_FLOAT_EQ(c.w, r0 * k);
  EXPECT_EQ(ImageEffect::globalVectors()["_WindowsCorrection"], (Vector4{1000, 500, 0, 0}));
  EXPECT_TRUE(ImageEffect::globalKeywords().count("MOTIONBLUREDGE_NORMAL"));
  m->debugView = true;
  // Both radii come to 250 pixels, so k divides by zero.
  m->startRadius = m->endRadius = 1.0f;
  m->blurAmount = 0.0f;
  m->setParameters(1000, 500);
  EXPECT_TRUE(ImageEffect::globalKeywords().count("MOTIONBLUREDGE_DEBUG"));
  // The two keywords exclude each other, so turning debugging on must also clear the one set by
  // the earlier call.
  EXPECT_FALSE(ImageEffect::globalKeywords().count("MOTIONBLUREDGE_NORMAL"));
  EXPECT_TRUE(std::isinf(m->material()->getVector("_CenterPos").z)) << "equal radii: k is infinite and passed on";
  EXPECT_FLOAT_EQ(m->material()->getFloat("_AccumOrig"), 1.0f) << "no blur amount, no blur";
  // The global vectors and keywords are static and would outlive this Engine into the next test.
  ImageEffect::resetStatics();
}

TEST(ScreenEffects, TheColourRampGetsItsOffsetAndTheControllerFollowsTheQuality) {
  Engine e;
  Node* cam = e.scene().createNode("Camera");
  auto* cc = cam->addComponent<ColorCorrectionEffectPCMac_26>();
  cc->rampOffsetR = 0.1f;
  cc->rampOffsetB = -0.2f;
  cc->setParameters();
  EXPECT_EQ(cc->material()->getVector("_RampOffset"), (Vector4{0.1f, 0.0f, -0.2f, 0.0f}));
  auto* blur = cam->addComponent<MotionBlurEdge>();
  auto* ctl = cam->addComponent<EffectController>();
  ctl->motionBlur = blur;
  ctl->colorCorrection = cc;
  struct Row {
    int quality;
    bool ramp, blur;
  };
  // The ramp comes on from level 3 and the blur from 4. Ending on level 1 checks that effects
  // already on are turned off again.
  for (const Row& r : {Row{2, false, false}, Row{3, true, false}, Row{4, true, true}, Row{5, true, true}, Row{1, false, false}}) {
    QualitySettings::setLevel(r.quality);
    ctl->Update();
    EXPECT_EQ(blur->enabled(), r.blur) << "quality " << r.quality;
    EXPECT_EQ(cc->enabled(), r.ramp) << "quality " << r.quality;
  }
  // The quality level is static too, so it must not leak into other tests.
  QualitySettings::resetStatics();
}
