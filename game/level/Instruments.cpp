/*
 * Drives the small HUD instruments and fits the HUD layout to the screen. GuiScale scales the
 * authored layout once in Awake, then Update compares the screen with the stored size and rescales
 * by the ratio of new to old. Since both steps multiply the values already in place, the stored
 * size must match the layout at all times. The other components each poll their source every
 * frame: a ray below the node, the current checkpoint, the wheel trigger or a button.
 */
#include "game/level/Instruments.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/gui/CanvasUI.h"
#include "engine/gui/ScreenSpace.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"
#include "game/level/BrakeGUIControl.h"
#include "game/level/GameManager.h"
#include "game/level/GearGUIControl.h"
#include "game/missions/groundtrigger.h"

namespace game {

ENGINE_REGISTER_COMPONENT(AltitudeCalculateScript)
ENGINE_REGISTER_COMPONENT(Arrow)
ENGINE_REGISTER_COMPONENT(GuiScale)
ENGINE_REGISTER_COMPONENT(airwheeldown)
ENGINE_REGISTER_COMPONENT(MySpeed)

void AltitudeCalculateScript::describe(engine::ClassBuilder<AltitudeCalculateScript>& c) {
  c.field("Altitude", &AltitudeCalculateScript::Altitude);
  c.field("slider", &AltitudeCalculateScript::slider);
}

void AltitudeCalculateScript::Update() {
  const engine::Vector3 p = transform().position();
  engine::RaycastHit hit;
  // The ray starts 20 below the node and points straight down; a hit 90 further on reads as 100.
  // With nothing below, the height above the world's zero is used.
  if (engine::Physics::raycast({p.x, p.y - 20.0f, p.z}, {0, -1, 0}, hit)) Altitude = hit.distance + 10.0f;
  else Altitude = p.y;
  // The slider gets a fraction of 350, so an altitude of 175 puts it at 0.5.
  if (slider) slider->setValue(Altitude / 350.0f);
}

void Arrow::Update() {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  const int i = gm->checkpointIndex;
  // Once the index has passed the last checkpoint, the arrow keeps the direction it had.
  if (i < 0 || i >= static_cast<int>(gm->checkPoint.size())) return;
  if (engine::Node* target = gm->checkPoint[i].get()) transform().lookAt(target->transform().position());
}

void GuiScale::describe(engine::ClassBuilder<GuiScale>& c) { c.field("font", &GuiScale::font); }

void GuiScale::Awake() { scaleTo(engine::Input::screenWidth(), engine::Input::screenHeight()); }

void GuiScale::Update() {
  const int W = engine::Input::screenWidth(), H = engine::Input::screenHeight();
  // A screen of zero size is skipped, since scaling by 0 would flatten the layout with no way
  // back.
  if (W > 0 && H > 0 && (W != width_ || H != height_)) rescaleTo(W, H);
}

void GuiScale::scalePlaces(float a, float b) {
  std::vector<engine::GUITexture*> textures;
  node().getComponentsInChildren(textures, true);
  for (engine::GUITexture* t : textures) {
    t->insetX *= a;
    t->insetY *= b;
    t->insetWidth *= a;
    t->insetHeight *= b;
  }
  std::vector<engine::GUIText*> texts;
  node().getComponentsInChildren(texts, true);
  for (engine::GUIText* t : texts) t->pixelOffset = {a * t->pixelOffset.x, b * t->pixelOffset.y, t->pixelOffset.z};
}

void GuiScale::rescaleTo(int W, int H) {
  // Without a previous size there is no ratio to form, so the first scaling is done instead.
  if (width_ <= 0 || height_ <= 0) return scaleTo(W, H);
  const float a = static_cast<float>(W) / static_cast<float>(width_);
  const float b = static_cast<float>(H) / static_cast<float>(height_);
  scalePlaces(a, b);
  std::vector<engine::GUIText*> texts;
  node().getComponentsInChildren(texts, true);
  // Rounding with a floor of 1 keeps a text from reaching size 0, from which no later factor could
  // enlarge it.
  for (engine::GUIText* t : texts)
    t->fontSize = std::max(1, static_cast<int>(std::lround(a * static_cast<float>(t->fontSize))));
  // The controls keep their own copies of their rectangles.
  std::vector<GearGUIControl*> gears;
  node().getComponentsInChildren(gears, true);
  for (GearGUIControl* g : gears) g->rescale(a, b, H);
  std::vector<BrakeGUIControl*> brakes;
  node().getComponentsInChildren(brakes, true);
  for (BrakeGUIControl* br : brakes) br->rescale(a, b, W);
  width_ = W;
  height_ = H;
}

// Takes the layout as authored for 800 x 480, so a 1600 x 960 screen doubles it. A second call
// would double it again; later changes go through `rescaleTo`.
void GuiScale::scaleTo(int W, int H) {
  width_ = W;
  height_ = H;
  const float a = static_cast<float>(W) / 800.0f;
  scalePlaces(a, static_cast<float>(H) / 480.0f);
  std::vector<engine::GUIText*> texts;
  node().getComponentsInChildren(texts, true);
  for (engine::GUIText* t : texts) {
    t->font = font;
    t->fontSize = static_cast<int>(std::floor(a * static_cast<float>(t->fontSize)));
    // The bold flag serves as a colour mark here: marked texts turn white and lose the bold, the
    // others turn green.
    if (t->bold) {
      t->bold = false;
      t->color = engine::Color{1, 1, 1, 1};
    } else {
      t->color = engine::Color{0.149f, 0.47f, 0.384f, 1.0f};
    }
    if (t->node().name() == "Txt_Count") {
      t->color = engine::Color{0.9f, 0.3f, 0.2f, 1.0f};
      t->bold = true;
    }
  }
}

void airwheeldown::describe(engine::ClassBuilder<airwheeldown>& c) { c.field("gttr", &airwheeldown::gttr); }

void airwheeldown::Start() {
  if (!gttr) gttr = scene().findFirst<groundtrigger>();
}

void airwheeldown::Update() {
  // The scale is written only until `flydownflag` is set; after that the node keeps the scale it
  // has.
  if (!gttr || !gttr->flydownflag) transform().setLocalScale({0.4f, 0.4f, 0.4f});
}

void MySpeed::describe(engine::ClassBuilder<MySpeed>& c) {
  c.field("button", &MySpeed::button);
  c.field("pressing", &MySpeed::pressing);
  c.field("input", &MySpeed::input);
  c.method("OnPointerDown", &MySpeed::OnPointerDown);
  c.method("OnPointerUp", &MySpeed::OnPointerUp);
  c.method("OnPress", &MySpeed::OnPress);
}

void MySpeed::Update() {
  // A disabled button also drops a held press, so the input does not resume by itself when the
  // button is enabled again.
  if (button && !button->interactable) {
    input = 0.0f;
    pressing = false;
  } else {
    input = std::clamp(input, 0.0f, 1.0f);
  }
}

void MySpeed::OnDisable() {
  pressing = false;
  input = 0.0f;
}

}  // namespace game
