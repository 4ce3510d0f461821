#pragma once
// A simple particle system: fire, smoke, water spray or wind wisps from the node along its up axis. The
// particles live in world space and are simulated in game time in every mode (so a paused game
// freezes them and headless runs can count them); the renderer draws them as soft billboards.
#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class ParticleEmitter : public Component {
  ENGINE_COMPONENT(ParticleEmitter)

 public:
  enum class TKind { Fire, Smoke, WaterSpray, Wind };

  TKind kind = TKind::Smoke;
  bool emitting = true;
  float rate = 30.0f;        ///< particles per second
  float lifetime = 1.5f;     ///< s
  float speed = 2.0f;        ///< m/s along the node's up axis
  float spread = 15.0f;      ///< degrees of the emission cone's half angle
  float size = 0.5f;         ///< m, diameter at birth
  int maxParticles = 300;

  static void describe(ClassBuilder<ParticleEmitter>& c);

  struct Particle {
    Vector3 position;  ///< world, m
    Vector3 velocity;  ///< m/s
    float age = 0.0f;  ///< s
    float life = 1.0f; ///< s
    float seed = 0.0f; ///< 0..1, varies each particle's look
  };
  const std::vector<Particle>& particles() const { return particles_; }
  /// The particle's colour (with alpha) and diameter for its age.
  Color colorOf(const Particle& p) const;
  float sizeOf(const Particle& p) const;
  /// Fire glows (added light); smoke and spray cover what is behind.
  bool additive() const { return kind == TKind::Fire; }

  /// Emits `count` particles now.
  void emit(int count);
  void clear() { particles_.clear(); }
  /// Advances by `dt` seconds of game time; Update calls it.
  void simulate(float dt);

  void Update() override;

 private:
  float random01();
  std::vector<Particle> particles_;
  float debt_ = 0.0f;  ///< particles owed by the emission rate
  std::uint32_t rng_ = 0x9E3779B9u;
};

}  // namespace engine
