// The rig's sky: colours by altitude, a gradient by view elevation painted into six faces a few
// at a time through per-pixel angle tables, the sun disc, the sea's reflection, and the fog.
#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "kit/aux/GSCameraAux.h"
#include "kit/core/GAircraft.h"

namespace kit {

using engine::Color32;

namespace {

// Paints the sky in two stages. Skybox_Start builds the images and, for each pixel, the index of
// its view elevation; PreProcessSkyboxTexture then turns the current altitude into a
// one-dimensional colour gradient, and ProcessSkyboxTexture fills a face by looking its pixels up
// there. This keeps trigonometry out of the repaint. ProcessSkybox drives it, spreading the six
// faces over several calls, so neighbouring faces can briefly show gradients from different
// altitudes. The pixel buffer is shared by the faces and holds just the one painted last.
constexpr float kPi = 3.14159265358979323846f;

/// An elevation in radians as an index of an N-entry gradient, halves to the even neighbour.
int elevationIndex(float theta, int n) {
  // Straight down maps to 0, and straight up to n, which the clamp brings back to n - 1. With 617
  // entries the horizon falls on 308.5 and rounds to 308.
  const float v = std::nearbyint((theta + kPi / 2.0f) / kPi * static_cast<float>(n));
  return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(n - 1)));
}

std::uint8_t byte(float c) { return static_cast<std::uint8_t>(std::nearbyint(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }
Color32 solid(const engine::Color& c) { return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)}; }

/// Entry u of a band [lo, hi) blending `from` into `to`.
Color32 blend(const engine::Color& from, const engine::Color& to, int u, int lo, int hi) {
  // The two weights add up to hi - lo, so k scales the sum to 0..255. Needs hi > lo. From 0 to 1
  // over a band of 4, entry 1 gives 63.75, cut to 63.
  const float k = 255.0f / static_cast<float>(hi - lo);
  const float a = static_cast<float>(u - lo), b = static_cast<float>(hi - u);
  auto ch = [&](float lo_, float hi_) {
    return static_cast<std::uint8_t>(std::clamp(std::trunc(k * (hi_ * a + lo_ * b)), 0.0f, 255.0f));
  };
  return {ch(from.r, to.r), ch(from.g, to.g), ch(from.b, to.b), ch(from.a, to.a)};
}

}  // namespace

bool GSCameraAux::getSkyboxRenderingColor(float height, bool renderSpace, Color& output) const {
  // With the default heights, 8250 m lies halfway between colours 1 and 2. Above 15000 m the
  // result stays at colour 2 unless renderSpace is set, which fades it on to colour 3 at 45000 m.
  const float h1 = skyboxRenderingColor1Height, h2 = skyboxRenderingColor2Height, h3 = skyboxRenderingColor3Height;
  if (height < h1) output = skyboxRenderingColor1;
  else if (height < h2) output = Color::Lerp(skyboxRenderingColor1, skyboxRenderingColor2, (height - h1) / (h2 - h1));
  else if (!renderSpace) output = skyboxRenderingColor2;
  else if (height < h3) output = Color::Lerp(skyboxRenderingColor2, skyboxRenderingColor3, (height - h2) / (h3 - h2));
  else output = skyboxRenderingColor3;
  return true;
}

// Can be called again: what already exists is kept. Without a material the pixel buffer and tables
// stay empty, and the painting methods return early.
void GSCameraAux::Skybox_Start() {
  engine::Camera* cam = camera();
  if (!cam) return;
  engine::Skybox* box = cam->node().getComponent<engine::Skybox>();
  if (!box) box = cam->node().addComponent<engine::Skybox>();
  sky.reset(box);
  if (!box) return;
  const int W = std::max(1, skyboxTextureWidth), H = std::max(1, skyboxTextureHeight);
  if (!skyMaterial) {
    skyMaterial = engine::SkyboxMaterial::create(kSkyShaderName);
    if (!skyMaterial) engine::Log::error("Failed to create material from shader " + std::string(kSkyShaderName));
  }
  if (skyMaterial) {
    auto make = [&](std::shared_ptr<engine::SkyImage>& tex, std::string_view name) {
      if (tex) return;
      tex = std::make_shared<engine::SkyImage>(W, H);
      skyMaterial->setTexture(name, tex);
    };
    make(_FrontTex, "_FrontTex");
    make(_LeftTex, "_LeftTex");
    make(_RightTex, "_RightTex");
    make(_BackTex, "_BackTex");
    make(_UpTex, "_UpTex");
    make(_DownTex, "_DownTex");
    const std::size_t area = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
    if (pixels.size() != area) pixels.assign(area, Color32{0, 0, 0, 255});
    // About four entries per pixel of diagonal plus longer side: 64 by 64 gives 4 × floor(90.51 +
    // 64) + 1 = 617.
    skyboxAngleColors = 4 * static_cast<int>(std::floor(std::sqrt(static_cast<float>(W * W + H * H)) + static_cast<float>(std::max(W, H)))) + 1;
    if (static_cast<int>(skyboxAngleColor.size()) != skyboxAngleColors) skyboxAngleColor.assign(static_cast<std::size_t>(skyboxAngleColors), Color32{});
    if (skyboxSideAngles.size() != area) {
      skyboxSideAngles.assign(area, 0);
      skyboxTopAngles.assign(area, 0);
      skyboxBottomAngles.assign(area, 0);
      const int N = skyboxAngleColors;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          // Pixel position on a face one unit from the eye, from -1 up to just under 1; at width
          // 64, column 0 gives -1 and column 32 gives 0.
          const float a = 2.0f * (static_cast<float>(x) - static_cast<float>(W) / 2.0f) / static_cast<float>(W);
          const float b = 2.0f * (static_cast<float>(y) - static_cast<float>(H) / 2.0f) / static_cast<float>(H);
          const float r = std::sqrt(a * a + b * b);
          const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(x);
          // atan of 1/0 is a right angle: the face's centre looks straight up (down).
          skyboxTopAngles[i] = elevationIndex(std::atan2(1.0f, r), N);
          // Elevation of the ray through (a, b, 1). On the shared edge, where b is 1, it equals
          // the top face's formula, so the gradient runs on across the seam.
          skyboxSideAngles[i] = elevationIndex(std::atan(b / std::sqrt(1.0f + a * a)), N);
          skyboxBottomAngles[i] = elevationIndex(std::atan2(-1.0f, r), N);
        }
    }
    box->material = skyMaterial;
  }
  // The reflection needs the ground node and its mesh renderer to be there when this runs; the
  // cube map is then made once.
  if (skyboxApplyToSeaReflection && ground && !skyboxReflectionCubemap) {
    if (engine::MeshRenderer* r = ground->getComponent<engine::MeshRenderer>()) {
      skyboxReflectionCubemapSize = std::max(W, H);
      skyboxReflectionCubemap = std::make_shared<engine::Cubemap>(skyboxReflectionCubemapSize);
      r->reflection = skyboxReflectionCubemap;
      skyboxReflectionCubemapPixels.assign(
          static_cast<std::size_t>(skyboxReflectionCubemapSize) * static_cast<std::size_t>(skyboxReflectionCubemapSize), Color32{});
    }
  }
}

// Fills the gradient from the nadir (entry 0) to the zenith by placing each colour layer at the
// elevation where it is seen from height h.
bool GSCameraAux::PreProcessSkyboxTexture(float h) {
  const int N = skyboxAngleColors;
  if (N <= 0 || static_cast<int>(skyboxAngleColor.size()) != N) return true;
  const bool layer0 = skyboxRenderingColor0Enabled;
  Color C[6];  // C[0] is C₋₁, C[1] is C0, ... C[5] is C4
  C[0] = skyboxRenderingColor0;
  C[1] = skyboxRenderingColor;
  C[2] = skyboxRenderingColor1;
  C[3] = skyboxRenderingColor2;
  C[4] = skyboxRenderingColor3;
  C[5] = skyboxRenderingColorTop;
  const float hTop = h + skyboxRenderingColorTopDeltaHeight;
  const float H[4] = {skyboxRenderingColor0Height, skyboxRenderingColor1Height, skyboxRenderingColor2Height,
                      skyboxRenderingColor3Height};
  // Layers more than the top delta above the viewer take the top colour. At h = 0 the limit is
  // 10000 m, so colours 2 and 3 are replaced and colour 1 stays.
  for (int k = 3; k >= 1; --k)
    if (H[k] > hTop) C[k + 1] = C[5];
  int idx[4] = {0, 0, 0, 0};
  for (int k = 1; k <= 3; ++k) {
    const float dh = H[k] - h;
    // The far larger downward distance squeezes layers below the viewer against the horizon. At h
    // = 0 with 617 entries, the three layers land on 318, 400 and 502.
    const float D = dh > 0.0f ? skyboxRenderingColorUpwardsScatteringDistance : skyboxRenderingColorDownwardsScatteringDistance;
    idx[k] = static_cast<int>(std::nearbyint((std::atan(dh / D) + kPi / 2.0f) / kPi * static_cast<float>(N)));
  }
  if (layer0)
    idx[0] = static_cast<int>(std::nearbyint(
        (std::atan((skyboxRenderingColor0Height - h) / skyboxRenderingColor0Distance) + kPi / 2.0f) / kPi * static_cast<float>(N)));
  const int b0 = layer0 ? idx[0] : 0;
  const int b1 = layer0 ? std::max(idx[0] + 4, idx[1]) : idx[1];
  // Later borders are pushed up so that a band has at least 4 entries, which keeps blend from
  // dividing by zero. The example above gives b1 to b5 as 318, 322, 400, 502 and 506.
  const int b2 = std::max(idx[1], b1 + 4);
  const int b3 = std::max(idx[2], b2 + 4);
  const int b4 = std::max(b3 + 4, idx[3]);
  const int b5 = std::max(idx[3], b4 + 4);
  // The first matching band wins, so the tests must stay in ascending order; borders beyond N are
  // simply not reached.
  for (int u = 0; u < N; ++u) {
    Color32 out;
    if (layer0 && u < b0) out = solid(C[0]);
    else if (layer0 && u < b1) out = blend(C[0], C[1], u, b0, b1);
    else if (u < b1) out = solid(C[1]);
    else if (u < b2) out = blend(C[1], C[2], u, b1, b2);
    else if (u < b3) out = blend(C[2], C[3], u, b2, b3);
    else if (u < b4) out = blend(C[3], C[4], u, b3, b4);
    else if (u < b5) out = blend(C[4], C[5], u, b4, b5);
    else out = solid(C[5]);
    skyboxAngleColor[static_cast<std::size_t>(u)] = out;
  }
  return true;
}

bool GSCameraAux::ProcessSkyboxTexture(int faceid, engine::SkyImage* tex, float, int mode) {
  if (pixels.empty()) Skybox_Start();
  if (!tex || pixels.empty() || skyboxAngleColor.empty()) return true;
  const int W = std::max(1, skyboxTextureWidth), H = std::max(1, skyboxTextureHeight);
  const std::vector<int>& table = mode < 0 ? skyboxBottomAngles : mode == 0 ? skyboxSideAngles : skyboxTopAngles;
  const std::size_t area = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
  // Changing the size settings to another pixel count after the tables were built ends the
  // painting here.
  if (table.size() != area || pixels.size() != area) return true;
  for (std::size_t i = 0; i < area; ++i) pixels[i] = skyboxAngleColor[static_cast<std::size_t>(table[i])];
  // The sun is drawn on the up face alone, centred at pixel (19, 32) for a 64 by 64 image.
  if (mode == 1 && faceid == 2 && skyboxRenderingSunEnabled) {
    const int sx = static_cast<int>(std::floor(0.3f * static_cast<float>(W)));
    const int sy = static_cast<int>(std::floor(0.5f * static_cast<float>(H)));
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        // Dividing the x part by 3 stretches the disc along x. Its size is in pixels, so a larger
        // texture shows a smaller sun.
        const long long d = 2 * ((static_cast<long long>(x - sx) * (x - sx)) / 3 + static_cast<long long>(y - sy) * (y - sy));
        const long long q = d * d;
        if (q >= 8960) continue;
        // The limit 8960 is 35 × 256, so q / 35 is at most 255 and the byte cannot wrap. Six
        // pixels off in y gives d = 72, q = 5184 and brightness 107; seven pixels off is outside.
        const auto b = static_cast<std::uint8_t>(255 - q / 35);
        Color32& p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(x)];
        // Taking the maximum lets the dim rim merge into the sky instead of darkening it.
        p.r = std::max(p.r, b);
        p.g = std::max(p.g, b);
        p.b = std::max(p.b, b);
        p.a = std::max(p.a, b);
      }
  }
  tex->setPixels(pixels);
  tex->apply();
  if (skyboxApplyToSeaReflection && skyboxReflectionCubemap) {
    const int size = skyboxReflectionCubemapSize;
    for (int i = 0; i < size; ++i)
      for (int j = 0; j < size; ++j) {
        // Nearest-pixel resampling to the square cube face, with rows flipped: i = 0 reads the
        // image's last row.
        const int row = (H - 1) - (i * H) / size, col = (j * W) / size;
        skyboxReflectionCubemapPixels[static_cast<std::size_t>(i) * static_cast<std::size_t>(size) + static_cast<std::size_t>(j)] =
            pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(W) + static_cast<std::size_t>(col)];
      }
    skyboxReflectionCubemap->setFace(faceid, skyboxReflectionCubemapPixels);
  }
  return true;
}

void GSCameraAux::applyFog() {
  engine::RenderSettings* rs = engine::Component::scene().findFirst<engine::RenderSettings>();
  if (!rs) return;
  // ProcessSkybox calls this before it updates the altitude colour, so the fog uses the colour of
  // the previous call.
  rs->fogColor = skyboxRenderingColor0Enabled ? skyboxRenderingColor0 : skyboxRenderingColor;
  // fog01 of 0 gives the start value and 1 the extreme. From 2000 to 500, a fog01 of 0.25 gives
  // 1625. The start mode decides whether this is a distance or a density.
  const float value = initialFogValue * (1.0f - fog01) + fog01 * extremeFogValue;
  if (initialFogMode == engine::RenderSettings::FogMode::Linear) rs->fogEndDistance = value;
  else rs->fogDensity = value;
}

void GSCameraAux::ProcessSkybox() {
  const float h = sm ? sm->height : 0.0f;
  const float y = transform().position().y;
  if (fogEnabled && fogRenderingEnabled) applyFog();
  if (!skyboxRenderingEnabled) return;
  if (!sky) Skybox_Start();
  getSkyboxRenderingColor(y + h, false, skyboxRenderingColor);
  if (engine::Camera* cam = camera()) cam->backgroundColor = skyboxRenderingColor;
  // The counter starts at 0, so the first call paints at once; with the default of 5, every fifth
  // call does after that. The background colour above is still updated in the calls between.
  if (--skyboxRenderNth_count >= 1) return;
  skyboxRenderNth_count = skyboxRenderNth;
  getSkyboxRenderingColor(y + h + skyboxRenderingColorTopDeltaHeight, true, skyboxRenderingColorTop);
  PreProcessSkyboxTexture(y + h);
  struct Face {
    std::shared_ptr<engine::SkyImage> GSCameraAux::*tex;
    int cubeFace, mode;
  };
  static constexpr Face kFaces[6] = {{&GSCameraAux::_FrontTex, 4, 0}, {&GSCameraAux::_LeftTex, 0, 0},
                                     {&GSCameraAux::_RightTex, 1, 0}, {&GSCameraAux::_BackTex, 5, 0},
                                     {&GSCameraAux::_UpTex, 2, 1},    {&GSCameraAux::_DownTex, 3, -1}};
  // Two faces per batch and five calls per batch renew the whole sky in 15 calls. The index is
  // advanced before use, so painting starts with the left face; a missing image still takes its
  // turn.
  for (int i = 0; i < skyboxRenderSidesPerNth; ++i) {
    if (++skyboxRenderNth_tex >= 6) skyboxRenderNth_tex = 0;
    const Face& f = kFaces[skyboxRenderNth_tex];
    if (engine::SkyImage* t = (this->*f.tex).get()) ProcessSkyboxTexture(f.cubeFace, t, y + h, f.mode);
  }
}

}  // namespace kit
