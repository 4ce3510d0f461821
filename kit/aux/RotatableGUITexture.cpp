/*
 * Draws a tinted texture turned about the centre of its rectangle. Start works out the rectangle
 * and pivot, and OnGUI does so again before each draw while autoRefresh is set; otherwise a moved
 * node or resized screen shows only after a call to refresh.
 */
#include "kit/aux/RotatableGUITexture.h"

#include <cmath>

#include "engine/gui/Texture.h"
#include "engine/input/Input.h"
#include "kit/aux/AuxMath.h"

namespace kit {

void RotatableGUITexture::describe(engine::ClassBuilder<RotatableGUITexture>& c) {
  c.field("angle", &RotatableGUITexture::angle).within(-1e6, 1e6);
  c.asset("texture", &RotatableGUITexture::texture, engine::AssetType::Texture);
  c.field("color", &RotatableGUITexture::color);
  c.field("x", &RotatableGUITexture::insetX).within(-1e5, 1e5);
  c.field("y", &RotatableGUITexture::insetY).within(-1e5, 1e5);
  c.field("width", &RotatableGUITexture::insetWidth).within(0.0, 1e5);
  c.field("height", &RotatableGUITexture::insetHeight).within(0.0, 1e5);
  c.field("autoRefresh", &RotatableGUITexture::autoRefresh);
}

void RotatableGUITexture::refresh() {
  const engine::Vector3 a = transform().localPosition();
  const float w = static_cast<float>(engine::Input::screenWidth());
  const float h = static_cast<float>(engine::Input::screenHeight());
  // The anchor's height counts from the bottom and GUI pixels from the top, hence the flip. On a
  // screen 600 high, an anchor y of 0.25 with insetY 10 and height 128 puts the top edge at 450 -
  // 10 - 128 = 312.
  rect = {a.x * w + insetX, (1.0f - a.y) * h - insetY - insetHeight, insetWidth, insetHeight};
  pivot = {rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f};
}

void RotatableGUITexture::Start() { refresh(); }

void RotatableGUITexture::OnGUI() {
  if (autoRefresh) refresh();
  // A NaN or infinite angle would spoil the whole rotation matrix.
  if (!std::isfinite(angle)) angle = 0.0f;
  // Matrix, colour and layer are shared by all GUI drawing, so they are saved here and put back
  // after the draw; otherwise later elements would come out turned and tinted.
  const engine::GuiMatrix matrixBackup = engine::GUI::matrix;
  const engine::Color colorBackup = engine::GUI::color;
  const int depthBackup = engine::GUI::layer;
  engine::GUIUtility::RotateAroundPivot(angle, pivot);
  internalcolor = {color.r * 2.0f, color.g * 2.0f, color.b * 2.0f, color.a * 2.0f};
  engine::GUI::color = internalcolor;
  engine::GUI::layer = -1;  // the screen-space layer, beneath the canvas
  if (texture.empty()) engine::GUI::DrawTexture(rect, "white");
  else engine::GUI::DrawTexture(rect, engine::Texture::find(texture.name));
  engine::GUI::matrix = matrixBackup;
  engine::GUI::color = colorBackup;
  engine::GUI::layer = depthBackup;
}

ENGINE_REGISTER_COMPONENT(RotatableGUITexture)

}  // namespace kit
