/*
 * Draws the speed dial in immediate mode. Each OnGUI pass reads the screen size and the plane's
 * speeds, has the static layout function compute the rectangles and angles, then draws the face
 * first and the two needles over it. The layout uses only its arguments, so it can be worked out
 * without a scene or textures.
 */
#include "game/level/guialtimeter.h"

#include <cmath>

#include "engine/gui/Texture.h"
#include "engine/math/Color.h"
#include "engine/scene/Scene.h"
#include "game/level/PlaneController.h"

namespace game {

ENGINE_REGISTER_COMPONENT(guialtimeter)

using engine::Rect;
using engine::Vector2;

void guialtimeter::describe(engine::ClassBuilder<guialtimeter>& c) {
  c.field("a", &guialtimeter::a);
  c.asset("tachoMeter", &guialtimeter::tachoMeter, engine::AssetType::Texture);
  c.field("gegiMoveflage", &guialtimeter::gegiMoveflage);
  c.field("tachoMeterDimension", &guialtimeter::tachoMeterDimension);
  c.asset("tachoMeterNeedle", &guialtimeter::tachoMeterNeedle, engine::AssetType::Texture);
  c.asset("tachoMeterNeedle1", &guialtimeter::tachoMeterNeedle1, engine::AssetType::Texture);
  c.field("tachoMeterNeedleSize", &guialtimeter::tachoMeterNeedleSize);
  c.field("tachoMeterNeedle1Size", &guialtimeter::tachoMeterNeedle1Size);
  c.field("planespeed", &guialtimeter::planespeed);
}

namespace {
Rect centredOn(Vector2 centre, float w, float h) { return {centre.x - w / 2, centre.y - h / 2, w, h}; }
}  // namespace

guialtimeter::Layout guialtimeter::layout(float W, float H, bool moved, float dimension, Vector2 needleSize,
                                          Vector2 needle1Size, float speed, float plannedSpeed) {
  Layout l;
  l.face = moved ? 1 : 0;
  // On an 800 x 480 screen the corner is (16, 144) normally and (1.05, -0.5) when moved.
  l.corner = moved ? Vector2{1.05f * W / 800.0f, H / 480.0f - 1.5f * W / 800.0f} : Vector2{W / 50.0f, 15.0f * H / 50.0f};
  // Both sides come from the width, which keeps the dial square on any aspect ratio: 80 x 80
  // pixels at a width of 800.
  l.dial = {l.corner.x, l.corner.y, 0.1f * W, 0.1f * W};
  const Vector2 centre = l.dial.center();
  l.needle = centredOn(centre, dimension * needleSize.x, dimension * needleSize.y);
  l.needle1 = centredOn(centre, dimension * needle1Size.x, dimension * needle1Size.y);
  // Nine degrees for each m/s, so 20 m/s turns the needle half way round and 40 m/s a full circle.
  l.needleAngle = speed * 9.0f;
  l.needle1Angle = plannedSpeed;
  return l;
}

void guialtimeter::Start() {
  // A controller assigned in the designer is kept; the search only fills an empty reference.
  if (!planespeed) planespeed = scene().findFirst<PlaneController>();
}

void guialtimeter::OnGUI() {
  const float W = static_cast<float>(engine::GUI::screenWidth());
  const float H = static_cast<float>(engine::GUI::screenHeight());
  // With a = 20 a screen 1600 pixels wide gives a font size of 40.
  labelFontSize_ = static_cast<int>(std::floor(static_cast<float>(a) * W / 800.0f));

  const engine::Texture* needleTex = tachoMeterNeedle.empty() ? nullptr : engine::Texture::find(tachoMeterNeedle.name);
  const engine::Texture* needle1Tex = tachoMeterNeedle1.empty() ? nullptr : engine::Texture::find(tachoMeterNeedle1.name);
  // The size is taken from the texture only while both components are zero. The result is stored
  // in the field, so later passes keep it even if the texture changes. A 30 x 90 texture gives a
  // 30 x 60 needle.
  if (needleTex && tachoMeterNeedleSize.x == 0 && tachoMeterNeedleSize.y == 0)
    tachoMeterNeedleSize = {static_cast<float>(needleTex->width), needleTex->height * 2.0f / 3.0f, 0};
  if (needle1Tex && tachoMeterNeedle1Size.x == 0 && tachoMeterNeedle1Size.y == 0)
    tachoMeterNeedle1Size = {static_cast<float>(needle1Tex->width), static_cast<float>(needle1Tex->height), 0};

  const float planned = planespeed ? planespeed->plannedSpeed : 0.0f;
  Layout l = layout(W, H, gegiMoveflage, tachoMeterDimension, {tachoMeterNeedleSize.x, tachoMeterNeedleSize.y},
                    {tachoMeterNeedle1Size.x, tachoMeterNeedle1Size.y}, PlaneController::speed, planned);
  tachoMeterPosition = {l.corner.x, l.corner.y, 0};

  // A missing face entry or texture skips only the face; the needles are still drawn.
  if (l.face < static_cast<int>(tachoMeter.size()) && !tachoMeter[l.face].empty())
    if (const engine::Texture* face = engine::Texture::find(tachoMeter[l.face].name))
      engine::GUI::DrawTexture(l.dial, face);
  if (needleTex) {
    // The rotation changes the matrix shared by all GUI drawing. Unless it is put back, the second
    // needle would also be turned by the first one's angle.
    const engine::GuiMatrix saved = engine::GUI::matrix;
    engine::GUIUtility::RotateAroundPivot(l.needleAngle, l.needle.center());
    engine::GUI::DrawTexture(l.needle, needleTex);
    engine::GUI::matrix = saved;
  }
  if (needle1Tex) {
    const engine::GuiMatrix saved = engine::GUI::matrix;
    // The tint is shared GUI state as well, so the old colour is restored after the draw and does
    // not stain later controls.
    const engine::Color savedColor = engine::GUI::color;
    engine::GUI::color = {1.0f, 0.35f, 0.2f, 0.8f};  // the planned speed reads apart from the speed
    engine::GUIUtility::RotateAroundPivot(l.needle1Angle, l.needle1.center());
    engine::GUI::DrawTexture(l.needle1, needle1Tex);
    engine::GUI::matrix = saved;
    engine::GUI::color = savedColor;
    engine::GUI::contentColor = engine::Color{0, 0, 0, 1};
  }
}

}  // namespace game
