/*
 * Draws a full-screen notice with one button and loads `levelScene` when the button is pressed or
 * Return or Space is released. Both ways go through BackToLevel, so time is reset whichever one is
 * used. The drawing is redone in each OnGUI call from the current screen size.
 */
#include "game/level/PlaceholderScreen.h"

#include <cmath>

#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"

namespace game {

ENGINE_REGISTER_COMPONENT(PlaceholderScreen)

void PlaceholderScreen::describe(engine::ClassBuilder<PlaceholderScreen>& c) {
  c.field("title", &PlaceholderScreen::title);
  c.field("message", &PlaceholderScreen::message);
  c.field("levelScene", &PlaceholderScreen::levelScene);
  c.method("BackToLevel", &PlaceholderScreen::BackToLevel);
}

void PlaceholderScreen::Update() {
  if (engine::Input::getKeyUp(engine::KeyCode::Return) || engine::Input::getKeyUp(engine::KeyCode::Space)) BackToLevel();
}

void PlaceholderScreen::OnGUI() {
  using engine::GUI;
  const float W = static_cast<float>(GUI::screenWidth());
  const float H = static_cast<float>(GUI::screenHeight());
  // Sizes are given for a height of 480: at 960 the factor is 2 and the title's font 88.
  const float k = H / 480.0f;
  GUI::color = {0.08f, 0.12f, 0.2f, 1};
  GUI::DrawTexture({0, 0, W, H}, "white");
  // The colour tints what is drawn after it, so it goes back to white once the background is
  // painted.
  GUI::color = engine::Color::white();
  engine::GUIStyle style = GUI::skin().label;
  style.alignment = engine::TextAnchor::MiddleCenter;
  style.bold = true;
  style.fontSize = static_cast<int>(std::floor(44 * k));
  GUI::Label({0, 0.22f * H, W, 60 * k}, title, style);
  style.bold = false;
  style.fontSize = static_cast<int>(std::floor(20 * k));
  GUI::Label({0, 0.22f * H + 70 * k, W, 40 * k}, message, style);
  const engine::Rect back{0.5f * W - 140 * k, 0.62f * H, 280 * k, 56 * k};
  const bool pressed = GUI::Button(back, "");
  // The skin's button text has one size; the label grows with the screen like the rest.
  style.bold = true;
  style.fontSize = static_cast<int>(std::floor(22 * k));
  GUI::Label(back, "Back to the level", style);
  // Acting after the last label lets this pass finish drawing before the scene load is asked for.
  if (pressed) BackToLevel();
}

void PlaceholderScreen::BackToLevel() {
  // The time scale is global, so a slowed or stopped one would otherwise still apply after leaving
  // this screen.
  engine::Time::setTimeScale(1.0f);
  engine::Engine::current().scenes().loadScene(levelScene);
}

}  // namespace game
