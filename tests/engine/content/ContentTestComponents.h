/*
 * Declares components that scene files can fill in: Kinds holds single values, references, assets
 * and arrays of them, while Target and SpecialTarget serve as things to refer to. Each class
 * describes its own fields, and Kinds also records what it saw on waking.
 */
#pragma once
// Component classes with every kind of designer field, for the scene file tests.
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace content_test {

class Target : public engine::Component {
  ENGINE_COMPONENT(Target)
 public:
  int id = 0;
  static void describe(engine::ClassBuilder<Target>& c) { c.field("id", &Target::id); }
};

// Describes only its own field; BaseComponent names the class that describes id.
class SpecialTarget : public Target {
  ENGINE_COMPONENT(SpecialTarget)
 public:
  using BaseComponent = Target;
  float extra = 1.0f;
  static void describe(engine::ClassBuilder<SpecialTarget>& c) { c.field("extra", &SpecialTarget::extra); }
};

class Kinds : public engine::Component {
  ENGINE_COMPONENT(Kinds)
 public:
  enum class TMode { Idle, Cruise, Dive };

  float speed = 1.5f;
  int count = 3;
  bool armed = false;
  std::string label = "none";
  engine::Vector3 offset{0, 1, 0};
  engine::Color tint = engine::Color::white();
  TMode mode = TMode::Idle;
  engine::Ref<engine::Node> buddy;
  engine::Ref<Target> target;
  engine::AssetRef clip;
  std::vector<float> weights;
  std::vector<int> steps;
  std::vector<std::string> words;
  std::vector<engine::Vector3> points;
  std::vector<engine::Color> colours;
  std::vector<TMode> modes;
  std::vector<engine::Ref<engine::Node>> nodes;
  std::vector<engine::Ref<Target>> targets;
  std::vector<engine::AssetRef> textures;

  /// What the fields held when the component woke: they are set before Awake.
  float speedAtAwake = -1.0f;
  bool buddyAtAwake = false;

  static void describe(engine::ClassBuilder<Kinds>& c);
  // A speedAtAwake of -1 means this never ran, while 1.5 means it ran with the default speed still
  // in place.
  void Awake() override {
    speedAtAwake = speed;
    buddyAtAwake = static_cast<bool>(buddy);
  }
};

}  // namespace content_test
