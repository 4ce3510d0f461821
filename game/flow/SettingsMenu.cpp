/*
 * Button handlers funnel through change(), which copies the settings in force, edits the copy and
 * passes it to Settings::set. They leave the row texts alone, because Update redraws the rows from
 * Settings::current() each frame. ControlsLayout is independent of the menu: it reads leftHanded
 * once, in Awake, and mirrors the HUD's positions in place, so a later toggle does not move a HUD
 * that is already awake.
 */
#include "game/flow/SettingsMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/gui/CanvasUI.h"
#include "engine/gui/ScreenSpace.h"
#include "engine/input/Input.h"
#include "engine/input/TouchStick.h"
#include "engine/scene/Scene.h"
#include "game/flow/Settings.h"

namespace game {

ENGINE_REGISTER_COMPONENT(SettingsMenu)
ENGINE_REGISTER_COMPONENT(ControlsLayout)

namespace {
// Rounds instead of truncating, so 0.298 reads 30% and not 29%.
std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100.0f))) + "%"; }
std::string onOff(bool on) { return on ? "On" : "Off"; }
// A value outside the four enumerators falls past the switch and reads as Tilt, the same choice as
// the default in Settings::Values.
const char* controlName(Settings::Control c) {
  switch (c) {
    case Settings::Control::Stick: return "On-screen stick";
    case Settings::Control::Tilt: return "Tilt";
    case Settings::Control::Keys: return "Keys";
    case Settings::Control::Gamepad: return "Gamepad";
  }
  return "Tilt";
}
// An unassigned row text is skipped, so a screen may leave out rows.
void show(const engine::Ref<engine::Text>& t, const std::string& s) {
  if (t) t->text = s;
}
template <class F>
void change(F f) {
  // A copy is needed because current() hands out a const reference; the other fields go back to
  // set() as they were.
  Settings::Values v = Settings::current();
  f(v);
  Settings::set(v);
}
float step(float v, float by) { return std::round((v + by) * 10.0f) / 10.0f; }
}  // namespace

void SettingsMenu::describe(engine::ClassBuilder<SettingsMenu>& c) {
  c.field("returnTo", &SettingsMenu::returnTo);
  c.field("masterText", &SettingsMenu::masterText);
  c.field("effectsText", &SettingsMenu::effectsText);
  c.field("musicText", &SettingsMenu::musicText);
  c.field("controlText", &SettingsMenu::controlText);
  c.field("tiltText", &SettingsMenu::tiltText);
  c.field("sensitivityText", &SettingsMenu::sensitivityText);
  c.field("invertText", &SettingsMenu::invertText);
  c.field("leftHandedText", &SettingsMenu::leftHandedText);
  c.field("analyticsText", &SettingsMenu::analyticsText);
  c.field("ghostText", &SettingsMenu::ghostText);
  c.field("qualityText", &SettingsMenu::qualityText);
  c.method("MasterDown", &SettingsMenu::MasterDown);
  c.method("MasterUp", &SettingsMenu::MasterUp);
  c.method("EffectsDown", &SettingsMenu::EffectsDown);
  c.method("EffectsUp", &SettingsMenu::EffectsUp);
  c.method("MusicDown", &SettingsMenu::MusicDown);
  c.method("MusicUp", &SettingsMenu::MusicUp);
  c.method("NextControl", &SettingsMenu::NextControl);
  c.method("CalibrateTilt", &SettingsMenu::CalibrateTilt);
  c.method("SensitivityDown", &SettingsMenu::SensitivityDown);
  c.method("SensitivityUp", &SettingsMenu::SensitivityUp);
  c.method("ToggleInvertPitch", &SettingsMenu::ToggleInvertPitch);
  c.method("ToggleLeftHanded", &SettingsMenu::ToggleLeftHanded);
  c.method("ToggleAnalytics", &SettingsMenu::ToggleAnalytics);
  c.method("ToggleGhost", &SettingsMenu::ToggleGhost);
  c.method("QualityDown", &SettingsMenu::QualityDown);
  c.method("QualityUp", &SettingsMenu::QualityUp);
  c.method("Close", &SettingsMenu::Close);
}

// Reading the settings afresh also shows changes made outside this menu.
void SettingsMenu::Update() {
  const Settings::Values& v = Settings::current();
  show(masterText, percent(v.masterVolume));
  show(effectsText, percent(v.effectsVolume));
  show(musicText, percent(v.musicVolume));
  show(controlText, controlName(v.control));
  char tilt[32];
  // The sign is printed even when positive; the default gives "level at -0.50 g", 16 characters,
  // well within the buffer.
  std::snprintf(tilt, sizeof tilt, "level at %+.2f g", static_cast<double>(v.tiltZero));
  show(tiltText, tilt);
  char sens[16];
  std::snprintf(sens, sizeof sens, "%.1f", static_cast<double>(v.sensitivity));
  show(sensitivityText, sens);
  show(invertText, onOff(v.invertPitch));
  show(leftHandedText, onOff(v.leftHanded));
  show(analyticsText, onOff(v.analytics));
  show(ghostText, onOff(v.ghost));
  show(qualityText, qualityName(v.quality));
}

// Volumes move by a tenth a press: 1.0 becomes 0.9, which the row shows as 90%.
void SettingsMenu::MasterDown() { change([](Settings::Values& v) { v.masterVolume = step(v.masterVolume, -0.1f); }); }
void SettingsMenu::MasterUp() { change([](Settings::Values& v) { v.masterVolume = step(v.masterVolume, 0.1f); }); }
void SettingsMenu::EffectsDown() { change([](Settings::Values& v) { v.effectsVolume = step(v.effectsVolume, -0.1f); }); }
void SettingsMenu::EffectsUp() { change([](Settings::Values& v) { v.effectsVolume = step(v.effectsVolume, 0.1f); }); }
void SettingsMenu::MusicDown() { change([](Settings::Values& v) { v.musicVolume = step(v.musicVolume, -0.1f); }); }
void SettingsMenu::MusicUp() { change([](Settings::Values& v) { v.musicVolume = step(v.musicVolume, 0.1f); }); }
void SettingsMenu::NextControl() {
  // Wraps round: Gamepad is 3, and (3 + 1) % 4 is 0, Stick. The 4 relies on Control being numbered
  // from 0 without gaps, so a new enumerator needs it raised.
  change([](Settings::Values& v) { v.control = static_cast<Settings::Control>((static_cast<int>(v.control) + 1) % 4); });
}
// One sample at the moment of the press, with no averaging here, so the phone must already be held
// as in play.
void SettingsMenu::CalibrateTilt() { change([](Settings::Values& v) { v.tiltZero = engine::Input::acceleration().y; }); }
void SettingsMenu::SensitivityDown() { change([](Settings::Values& v) { v.sensitivity = step(v.sensitivity, -0.1f); }); }
void SettingsMenu::SensitivityUp() { change([](Settings::Values& v) { v.sensitivity = step(v.sensitivity, 0.1f); }); }
void SettingsMenu::ToggleInvertPitch() { change([](Settings::Values& v) { v.invertPitch = !v.invertPitch; }); }
void SettingsMenu::ToggleLeftHanded() { change([](Settings::Values& v) { v.leftHanded = !v.leftHanded; }); }
void SettingsMenu::ToggleAnalytics() { change([](Settings::Values& v) { v.analytics = !v.analytics; }); }
void SettingsMenu::ToggleGhost() { change([](Settings::Values& v) { v.ghost = !v.ghost; }); }
// Stops at the ends, 0 here and 5 in QualityUp, the same range that qualityName has names for.
void SettingsMenu::QualityDown() { change([](Settings::Values& v) { v.quality = std::max(0, v.quality - 1); }); }
void SettingsMenu::QualityUp() { change([](Settings::Values& v) { v.quality = std::min(5, v.quality + 1); }); }

std::string SettingsMenu::qualityName(int level) {
  static const char* const kNames[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
  // Keeps the table index in bounds: a level of 7 reads "5 Fantastic". The bounds must change
  // together with the table.
  const int i = std::clamp(level, 0, 5);
  return std::to_string(i) + " " + kNames[i];
}

void SettingsMenu::Close() {
  node().setActive(false);
  // Without a returnTo the menu just hides, and no other screen comes up in its place.
  if (returnTo) returnTo->setActive(true);
}

// Mirroring is its own inverse (800 - (800 - x) is x), so a second pass over the same HUD would
// undo the first.
void ControlsLayout::Awake() {
  if (!Settings::current().leftHanded) return;
  constexpr float W = 800.0f;  // the HUD's reference width
  std::vector<engine::TouchStick*> sticks;
  scene().findAll(sticks, true);
  // A stick centred at 120 moves to 680, as far from the right edge as it was from the left.
  for (engine::TouchStick* s : sticks) s->center.x = W - s->center.x;
  if (engine::Node* gear = scene().findNode("GEARGUI", true)) {
    // An inset marks the left edge, so the width comes off too: inset 20 and width 100 give 680,
    // which leaves 20 free on the right. This covers direct children of the gear node, not deeper
    // ones.
    for (const auto& child : gear->children())
      if (auto* t = child->getComponent<engine::GUITexture>()) t->insetX = W - t->insetX - t->insetWidth;
  }
  // The strings must match the node names as spelled, "SpeedBostButton" included; a name that is
  // not found is skipped.
  for (const char* name : {"SpeedBostButton", "SpeedDownButton"}) {
    engine::Node* n = node().findDescendant(name);
    if (!n) continue;
    for (const auto& c : n->components())
      if (auto* g = dynamic_cast<engine::Graphic*>(c.get())) {
        // Anchor, pivot and offset have to flip together: anchor 1, pivot 1 and x -50 become 0, 0
        // and 50. With the anchor alone, the offset would push the button out past the left edge.
        g->anchor.x = 1.0f - g->anchor.x;
        g->pivot.x = 1.0f - g->pivot.x;
        g->position.x = -g->position.x;
      }
  }
}

}  // namespace game
