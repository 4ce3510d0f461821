// The screen effects and the sky drawn in a real window (Xvfb with Mesa in CI; skipped without a
// display): a colour ramp gives the same image whether it is the camera's only effect, which the
// scene's own shaders apply as they draw, or comes after other effects, through off-screen images;
// the sky read from its cube map looks as the sky worked out for each pixel; each kind of fog
// hides a box by as much as its formula says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/gui/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/GL.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Engine.h"
#include "game/effects/MotionBlurEdge.h"

#include "tests/support/LeakCheck.h"

using namespace engine;

namespace {

constexpr int kW = 96, kH = 64;

struct ScreenEffectsWindow : ::testing::Test {
  Window window;
  Texture invert;  ///< a ramp that turns every channel upside down, so a missed ramp shows

  void SetUp() override {
    // The GL driver keeps allocations past its unloading, which the leak checker cannot attribute.
    AIRBORNE_LSAN_DISABLE();
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) GTEST_SKIP() << "no display";
    WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    o.width = kW;
    o.height = kH;
    std::string error;
    if (!window.open(o, error)) GTEST_SKIP() << error;
    invert.name = "invert";
    invert.width = 256;
    invert.height = 1;
    for (int i = 0; i < 256; ++i) invert.rgba.insert(invert.rgba.end(), {static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(255 - i), 255});
    QualitySettings::setLevel(3);
  }
  void TearDown() override {
    QualitySettings::resetStatics();
    ImageEffect::resetStatics();
  }
  ~ScreenEffectsWindow() override {
    window.close();
    AIRBORNE_LSAN_ENABLE();
  }

  /// Frame `frames` of a small scene, a lit box before the gradient sky or the camera's
  /// background, with the camera's effects made by `effects`, in their order. The first frame
  /// works the sky out for each pixel; from the second on, the sky holding still, it is read from
  /// its cube map.
  struct Fog {
    RenderSettings::FogMode mode;
    float start, end, density;
  };
  std::vector<std::uint8_t> frame(bool sky, const std::vector<std::string>& effects, int frames = 2, const Fog* fog = nullptr) {
    Engine engine;
    Renderer renderer(window);
    engine.addModule(&renderer);
    Node* cam = engine.scene().createNode("Camera");
    cam->addComponent<Camera>()->backgroundColor = {0.8f, 0.3f, 0.1f, 1.0f};
    cam->transform().setPosition({0, 1, -6});
    auto* settings = engine.scene().createNode("Settings")->addComponent<RenderSettings>();
    if (fog) {
      settings->fog = true;
      settings->fogColor = {1.0f, 1.0f, 1.0f, 1.0f};
      settings->fogMode = fog->mode;
      settings->fogStartDistance = fog->start;
      settings->fogEndDistance = fog->end;
      settings->fogDensity = fog->density;
    }
    settings->shadows = false;
    settings->sky = sky;
    Node* box = engine.scene().createNode("Box");
    auto* mesh = box->addComponent<MeshRenderer>();
    mesh->color = {0.9f, 0.1f, 0.9f, 1.0f};
    mesh->size = {3, 3, 3};
    for (const std::string& name : effects) {
      if (name == "blur") {
        auto* blur = cam->addComponent<game::MotionBlurEdge>();
        blur->blurAmount = 0.0f;  // at rest: it hands the image on as it is
        continue;
      }
      auto* e = cam->addComponent<ImageEffect>();
      e->shader = name;
      if (name == "ColorCorrectionRamp") e->material()->setTexture("_RampTex", &invert);
    }
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH * 4);
    for (int i = 0; i < frames; ++i) engine.runFrame(0.02f);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    window.swap();
    engine.removeModule(&renderer);
    return px;
  }
};

TEST_F(ScreenEffectsWindow, TheColourRampGivesOneImageAloneOrAfterOtherEffects) {
  struct Case {
    const char* what;
    std::vector<std::string> effects;
  };
  const Case cases[] = {
      {"the ramp alone", {"ColorCorrectionRamp"}},
      {"after a copy", {"Copy", "ColorCorrectionRamp"}},
      {"after a motion blur at rest (its copy out is put off)", {"blur", "ColorCorrectionRamp"}},
  };
  for (bool sky : {true, false}) {
    const std::vector<std::uint8_t> plain = frame(sky, {});
    // The box and the sky or background both show, so each of their shaders is checked.
    const std::uint8_t* corner = plain.data();
    const std::uint8_t* middle = plain.data() + (static_cast<std::size_t>(kH / 2) * kW + kW / 2) * 4;
    int apart = 0;
    for (int k = 0; k < 3; ++k) apart = std::max(apart, std::abs(corner[k] - middle[k]));
    ASSERT_GT(apart, 40) << "the box does not stand out, sky " << sky;
    for (const Case& c : cases) {
      const std::vector<std::uint8_t> got = frame(sky, c.effects);
      int worst = 0;
      std::size_t where = 0;
      for (std::size_t i = 0; i < got.size(); ++i) {
        if (i % 4 == 3) continue;
        const int d = std::abs(static_cast<int>(got[i]) - (255 - static_cast<int>(plain[i])));
        if (d > worst) worst = d, where = i / 4;
      }
      EXPECT_LE(worst, 2) << c.what << ", sky " << sky << ": pixel (" << where % kW << ", " << where / kW << ") is off by " << worst;
    }
  }
}

TEST_F(ScreenEffectsWindow, TheSkyFromItsCubeMapLooksAsTheSkyWorkedOutForEachPixel) {
  for (const std::vector<std::string>& effects : {std::vector<std::string>{}, {"ColorCorrectionRamp"}}) {
    const std::vector<std::uint8_t> worked = frame(true, effects, 1), looked = frame(true, effects, 2);
    int worst = 0;
    for (std::size_t i = 0; i < worked.size(); ++i)
      if (i % 4 != 3) worst = std::max(worst, std::abs(static_cast<int>(worked[i]) - static_cast<int>(looked[i])));
    EXPECT_LE(worst, 2) << (effects.empty() ? "plain" : "through the ramp");
    EXPECT_GT(std::abs(static_cast<int>(worked[0]) - static_cast<int>(worked[(static_cast<std::size_t>(kH - 1) * kW) * 4])) +
                  std::abs(static_cast<int>(worked[2]) - static_cast<int>(worked[(static_cast<std::size_t>(kH - 1) * kW) * 4 + 2])),
              10)
        << "the sky's gradient does not show";
  }
}

TEST_F(ScreenEffectsWindow, EachKindOfFogHidesTheBoxByItsFormula) {
  // The ray through the middle of the screen meets the box's face 4.5 m away; each row's fog
  // covers half of it there.
  using Mode = RenderSettings::FogMode;
  const Fog rows[] = {{Mode::Linear, 2.0f, 7.0f, 0.0f}, {Mode::Exponential, 0, 0, std::log(2.0f) / 4.5f},
                      {Mode::ExponentialSquared, 0, 0, std::sqrt(std::log(2.0f)) / 4.5f}};
  const std::size_t middle = (static_cast<std::size_t>(kH / 2) * kW + kW / 2) * 4;
  const std::vector<std::uint8_t> plain = frame(false, {});
  for (const Fog& r : rows) {
    const std::vector<std::uint8_t> got = frame(false, {}, 2, &r);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(got[middle + static_cast<std::size_t>(k)], (plain[middle + static_cast<std::size_t>(k)] + 255) / 2.0, 4.0)
          << "fog mode " << static_cast<int>(r.mode) << ", channel " << k;
  }
}

}  // namespace
