#pragma once
// The settings screen, reached from the start menu and the level's pause panel: the player's
// volumes, the control method, the tilt's level position, sensitivity, inverted pitch, the
// left-handed layout, analytics, the graphics quality and the best run's ghost. Each button changes
// one setting, stored and applied at once.
#include <string>

#include "engine/scene/Component.h"

namespace engine {
class Text;
}

namespace game {

class SettingsMenu : public engine::Component {
  ENGINE_COMPONENT(SettingsMenu)

 public:
  /// Shown again when the settings close (the start menu, the pause panel).
  engine::Ref<engine::Node> returnTo;
  /// The value texts of the rows, refreshed every frame.
  engine::Ref<engine::Text> masterText, effectsText, musicText, controlText, tiltText, sensitivityText, invertText,
      leftHandedText, analyticsText, qualityText, ghostText;

  static void describe(engine::ClassBuilder<SettingsMenu>& c);
  void Update() override;

  void MasterDown();
  void MasterUp();
  void EffectsDown();
  void EffectsUp();
  void MusicDown();
  void MusicUp();
  void NextControl();
  /// The accelerometer now, as the player holds the phone, becomes the level position.
  void CalibrateTilt();
  void SensitivityDown();
  void SensitivityUp();
  void ToggleInvertPitch();
  void ToggleLeftHanded();
  void ToggleAnalytics();
  void ToggleGhost();
  void QualityDown();
  void QualityUp();
  /// "3 Good": the level and what it means to a player.
  static std::string qualityName(int level);
  void Close();
};

/// On the level's HUD: lays the on-screen controls out for the left hand when the settings say so
/// (the stick to the right, the gear lever and the speed buttons to the left), before they start.
class ControlsLayout : public engine::Component {
  ENGINE_COMPONENT(ControlsLayout)

 public:
  void Awake() override;
};

}  // namespace game
