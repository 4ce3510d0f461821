#include "game/level/Gui.h"

#include "engine/audio/AudioSource.h"
#include "engine/platform/Analytics.h"
#include "engine/scene/Engine.h"
#include "engine/time/Time.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Gui)

Gui* Gui::instance = nullptr;

void Gui::describe(engine::ClassBuilder<Gui>& c) {
  c.field("radar", &Gui::radar);
  c.field("Touch_control", &Gui::Touch_control);
  c.field("PausePanel", &Gui::PausePanel);
  c.field("mainarrow", &Gui::mainarrow);
  c.field("_camera_obj", &Gui::_camera_obj);
  c.field("timeLimit", &Gui::timeLimit);
  c.field("TimeDownMenu", &Gui::TimeDownMenu);
  c.field("hide_state", &Gui::hide_state);
  c.field("currentActiveObject", &Gui::currentActiveObject);
  c.method("LimitedTime", &Gui::LimitedTime);
  c.method("ResetText", &Gui::ResetText);
  c.method("ResetDone", &Gui::ResetDone);
  c.method("SoundTime", &Gui::SoundTime);
  c.method("setElapseTime", &Gui::setElapseTime);
  c.method("pauseButtonPress", &Gui::pauseButtonPress);
  c.method("resumeButton", &Gui::resumeButton);
  c.method("quitButtonPress", &Gui::quitButtonPress);
  c.method("MainMenuButtonPress", &Gui::MainMenuButtonPress);
  c.method("Yes_Button", &Gui::Yes_Button);
  c.method("No_Button", &Gui::No_Button);
  c.method("congButtonPress", &Gui::congButtonPress);
  c.method("retryButtonPress", &Gui::retryButtonPress);
  c.method("retryTime", &Gui::retryTime);
  c.method("NextButton", &Gui::NextButton);
  c.method("NextRescueButton", &Gui::NextRescueButton);
  c.method("camera_button", &Gui::camera_button);
  c.method("limit", &Gui::limit);
}

Gui* Gui::Instance() {
  engine::Engine* engine = engine::Engine::find();
  instance = engine ? engine->scene().findFirst<Gui>() : nullptr;
  return instance;
}

void Gui::resetStatics() { instance = nullptr; }

void Gui::setActive(const engine::Ref<engine::Node>& node, bool on) {
  if (node) node->setActive(on);
}

void Gui::setNotify(const std::string& text) { notifyText = text; }

void Gui::Start() {
  setNotify("");
  setActive(TimeDownMenu, timeLimit);
  setActive(PausePanel, false);
}

void Gui::FixedUpdate() { elapsedTime += engine::Time::deltaTime(); }

void Gui::OnGUI() {}

void Gui::LimitedTime() {
  setNotify(limitedTimeText());
  // The clock warns on every frame; each warning restarts the 3 s, so the notice stays up while
  // the warnings last instead of an older call clearing it right after it is set.
  cancelInvoke("ResetDone");
  invoke("ResetDone", 3.0f);
}

void Gui::ResetText() { invoke("ResetDone", 3.0f); }
void Gui::ResetDone() { setNotify(""); }
void Gui::SoundTime() {}
void Gui::setElapseTime(float value) { elapsedTime = value; }

void Gui::pauseButtonPress() {
  engine::Time::setTimeScale(0.0f);
  setActive(PausePanel, true);
  setActive(radar, false);
  setActive(Touch_control, false);
  hide_state = false;
  engine::AudioSource::setGlobalPause(true);
  engine::Analytics::customEvent("GamePause");
}

void Gui::resumeButton() {
  engine::AudioSource::setGlobalPause(false);
  setActive(PausePanel, false);
  setActive(radar, true);
  setActive(Touch_control, true);
  hide_state = true;
  engine::Time::setTimeScale(1.0f);
}

void Gui::quitButtonPress() { setActive(PausePanel, false); }

void Gui::MainMenuButtonPress() {
  engine::Time::setTimeScale(1.0f);
  engine::Engine::current().scenes().loadScene("Main");
}

void Gui::Yes_Button() { MainMenuButtonPress(); }

void Gui::No_Button() {
  setActive(Touch_control, true);
  engine::Time::setTimeScale(1.0f);
  hide_state = true;
}

void Gui::congButtonPress() { engine::AudioSource::setGlobalPause(false); }

void Gui::retryButtonPress() {
  setActive(PausePanel, false);
  ShowTime = 0.0f;
  engine::Time::setTimeScale(1.0f);
  invoke("retryTime", 1.5f);
  engine::AudioSource::setGlobalPause(false);
}

void Gui::retryTime() {
  setActive(Touch_control, true);
  setActive(radar, true);
  hide_state = true;
  engine::Analytics::customEvent("Level Replay");
}

void Gui::NextButton() {
  setActive(Touch_control, false);
  ShowTime = 0.0f;
  engine::AudioSource::setGlobalPause(false);
  engine::Engine::current().scenes().loadScene("SelectPlanes");
}

void Gui::NextRescueButton() {
  setActive(Touch_control, false);
  ShowTime = 0.0f;
  engine::AudioSource::setGlobalPause(false);
  engine::Engine::current().scenes().reloadScene();
}

void Gui::camera_button() {
  const int views = static_cast<int>(_camera_obj.size());
  int next = currentActiveObject + 1;
  if (next >= views) next = 0;
  for (int i = 0; i < views; ++i) setActive(_camera_obj[i], i == next);
  currentActiveObject = next;
  setActive(mainarrow, next != 1);
}

void Gui::limit() { engine::Time::setTimeScale(0.0f); }

}  // namespace game
