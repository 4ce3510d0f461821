/*
 * Runs a particle system on the CPU. Update() passes the frame time to simulate(), which ages and
 * moves the particles, drops the expired ones and then emits new ones, carrying fractions of a
 * particle over in debt_. colorOf() and sizeOf() work out a particle's look from its age, life and
 * seed and change nothing.
 */
#include "engine/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/time/Time.h"

namespace engine {

void ParticleEmitter::describe(ClassBuilder<ParticleEmitter>& c) {
  c.field("kind", &ParticleEmitter::kind, {{"Fire", 0}, {"Smoke", 1}, {"WaterSpray", 2}, {"Wind", 3}});
  c.field("emitting", &ParticleEmitter::emitting);
  c.field("rate", &ParticleEmitter::rate);
  c.field("lifetime", &ParticleEmitter::lifetime);
  c.field("speed", &ParticleEmitter::speed);
  c.field("spread", &ParticleEmitter::spread);
  c.field("size", &ParticleEmitter::size);
  c.field("maxParticles", &ParticleEmitter::maxParticles);
}

// A xorshift generator: a state of 0 would stay 0, so rng_ must start non-zero. The low 24 bits
// over 2^24 give a value from 0 up to but not including 1, exact in a float.
float ParticleEmitter::random01() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ & 0xFFFFFF) / static_cast<float>(0x1000000);
}

void ParticleEmitter::emit(int count) {
  int cap = std::clamp(maxParticles, 0, 10000);
  // The floor keeps each particle's life above 0, since colorOf() and sizeOf() divide by it.
  float life = std::isfinite(lifetime) && lifetime > 0.01f ? lifetime : 0.01f;
  float v = std::isfinite(speed) ? speed : 0.0f;
  float cone = std::isfinite(spread) ? std::clamp(spread, 0.0f, 180.0f) * Mathf::kDeg2Rad : 0.0f;
  const Transform& t = transform();
  Vector3 origin = t.position();
  Vector3 up = t.up(), right = t.right(), fwd = t.forward();
  // Particles over the cap are dropped, not postponed: simulate() has already taken them off
  // debt_.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < cap; ++i) {
    // The square root keeps directions from bunching around the axis: a random 0.25 gives half the
    // cone's angle.
    float theta = cone * std::sqrt(random01());
    float phi = 2.0f * Mathf::kPi * random01();
    Vector3 dir = up * std::cos(theta) + (right * std::cos(phi) + fwd * std::sin(phi)) * std::sin(theta);
    Particle p;
    p.position = origin;
    p.velocity = dir * (v * (0.75f + 0.5f * random01()));
    // Life varies from 0.7 to 1.3 times the setting, so a lifetime of 2 gives 1.4 to 2.6 seconds.
    p.life = life * (0.7f + 0.6f * random01());
    p.seed = random01();
    particles_.push_back(p);
  }
}

void ParticleEmitter::simulate(float dt) {
  // The negated comparison also turns away NaN.
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  // Hot gas rises, smoke drifts up slowly, water falls, wind wisps float where they were blown.
  Vector3 accel = kind == TKind::Fire    ? Vector3{0, 2.5f, 0}
                  : kind == TKind::Smoke ? Vector3{0, 0.6f, 0}
                  : kind == TKind::Wind  ? Vector3{0, 0, 0}
                                         : Vector3{0, -9.81f, 0};
  float drag = kind == TKind::WaterSpray ? 0.3f : kind == TKind::Wind ? 0.5f : 1.2f;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += accel * dt;
    // The floor at 0 stops a long step from reversing the motion: drag 1.2 over 1 second would
    // otherwise give a factor of -0.2.
    p.velocity *= std::max(0.0f, 1.0f - drag * dt);
    p.position += p.velocity * dt;
  }
  // Expired particles go before emission, so their places under the cap are free in the same step.
  // New ones first move in the next step.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  if (emitting && std::isfinite(rate) && rate > 0.0f) {
    // At rate 50 and steps of 0.016 the debt grows by 0.8: the first step emits none, the second
    // reaches 1.6, emits one and keeps 0.6.
    debt_ += rate * dt;
    int n = static_cast<int>(debt_);
    debt_ -= static_cast<float>(n);
    emit(n);
  } else {
    // Forgets the fraction, so emission starts afresh when switched on again.
    debt_ = 0.0f;
  }
}

void ParticleEmitter::Update() { simulate(Time::deltaTime()); }

Color ParticleEmitter::colorOf(const Particle& p) const {
  float t = Mathf::Clamp01(p.age / p.life);
  float fadeIn = Mathf::Clamp01(p.age / 0.08f);
  switch (kind) {
    case TKind::Fire: {
      // White-yellow core to orange to dark red.
      Color hot{1.0f, 0.9f, 0.5f, 1.0f}, mid{1.0f, 0.45f, 0.1f, 1.0f}, cool{0.5f, 0.1f, 0.05f, 1.0f};
      // Two blends meeting at t = 0.4; at t = 0.7 the colour is halfway from `mid` to `cool`.
      Color c = t < 0.4f ? Color::Lerp(hot, mid, t / 0.4f) : Color::Lerp(mid, cool, (t - 0.4f) / 0.6f);
      c.a = fadeIn * (1.0f - t);
      return c;
    }
    case TKind::Smoke: {
      // The seed gives each puff its own grey, which lightens with age: seed 0.5 at half life
      // gives 0.475.
      float g = 0.25f + 0.25f * p.seed + 0.2f * t;
      return {g, g, g, fadeIn * 0.6f * (1.0f - t)};
    }
    case TKind::WaterSpray:
      return {0.85f, 0.92f, 1.0f, fadeIn * 0.7f * (1.0f - t)};
    case TKind::Wind:  // faint white streaks that swell in and fade out
      // The sine is 0 at birth, peaks at mid-life and returns to about 0, so fadeIn is not needed.
      return {1.0f, 1.0f, 1.0f, 0.45f * std::sin(3.14159265f * t)};
  }
  return Color::white();
}

float ParticleEmitter::sizeOf(const Particle& p) const {
  float t = Mathf::Clamp01(p.age / p.life);
  // A negative or non-finite size counts as 0. Over its life, fire shrinks to 0.4 of the size and
  // smoke grows to 4 times it.
  float s = std::isfinite(size) ? std::max(0.0f, size) : 0.0f;
  switch (kind) {
    case TKind::Fire: return s * (1.0f - 0.6f * t);
    case TKind::Smoke: return s * (1.0f + 3.0f * t);
    case TKind::WaterSpray: return s * (1.0f + 1.0f * t);
    case TKind::Wind: return s * (1.0f + 1.5f * t);
  }
  return s;
}

ENGINE_REGISTER_COMPONENT(ParticleEmitter)

}  // namespace engine
