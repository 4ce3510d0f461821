#pragma once
// The first level of a mode teaches: timed instruction panels at the start (`Tutorial`) and a
// finish volume that marks the tutorial done and shows its completion panel in slow motion.
#include <string>

#include "engine/scene/Component.h"

namespace game {

class Tutorial : public engine::Component {
  ENGINE_COMPONENT(Tutorial)

 public:
  static constexpr float kPanelSeconds = 10.0f;
  static constexpr float kCameraPanelSeconds = 3.0f;
  engine::Ref<engine::Node> TutorialPanel;
  engine::Ref<engine::Node> CameraTutorialPanel;
  /// The preference that says this tutorial has been seen: the panels stay hidden once it is 1.
  std::string seenKey = "Toturial";

  static void describe(engine::ClassBuilder<Tutorial>& c);
  void Start() override;
  void ShowCameraTut();
  void HideCameraPanel();
  void Panalsoff();
};

/// The finish volume of a tutorial level; `damagePlane` is the damaged-plane one.
class TutorialCompleteScript : public engine::Component {
  ENGINE_COMPONENT(TutorialCompleteScript)

 public:
  static constexpr float kDelay = 1.0f;
  static constexpr float kSlowMotion = 0.2f;
  engine::Ref<engine::Node> CompletePanel;

  static void describe(engine::ClassBuilder<TutorialCompleteScript>& c);
  void OnTriggerEnter(engine::Collider& other) override;
  void Disable();

 protected:
  virtual void markSeen();
};

class TutorialCompleteDamagePlaneScript : public TutorialCompleteScript {
  ENGINE_COMPONENT(TutorialCompleteDamagePlaneScript)

 public:
  static void describe(engine::ClassBuilder<TutorialCompleteDamagePlaneScript>& c);

 protected:
  void markSeen() override;
};

}  // namespace game
