// The rig's sounds: the engine (low and high), stall and crash sources found by name under the
// aircraft, their volumes and pitches from the engine input, written sparingly.
#include <cmath>

#include "kit/aux/GSCameraAux.h"
#include "kit/controls/GPivot.h"
#include "kit/core/GAircraft.h"

namespace kit {
namespace {

constexpr float kSampleRate = 44100.0f;

/// A start after floor(slot × spacing × 44100) samples, as seconds.
float startDelay(int slot, float spacing) {
  // Slot 0 starts at once. With a spacing of 1.7, slot 1 waits 74970 samples, or 1.7 s, and slot 2
  // about 3.4 s, so the sources of one group are staggered.
  return std::floor(static_cast<float>(slot) * spacing * kSampleRate) / kSampleRate;
}

// The loop runs silently from here on. ProcessSounds later changes volume and pitch but does not
// start looping sources, so they have to be started here.
void startLooping(engine::AudioSource& s, float delay) {
  s.loop = true;
  s.volume = 0.0f;
  s.PlayDelayed(delay);
}

}  // namespace

// Walks the tree below e depth first and claims sources by the tag in the node's name. e itself is
// not tested, and an inactive child is skipped with everything under it. r is the recursion depth:
// started at 0, the walk reaches eleven levels below e.
void GSCameraAux::FindNodes(engine::Node& e, int r) {
  for (const auto& owned : e.children()) {
    engine::Node* child = owned.get();
    if (!child || !child->activeSelf()) continue;
    if (searchSounds) {
      const std::string& name = child->name();
      engine::AudioSource* src = child->getComponent<engine::AudioSource>();
      // The count is also the next free slot, so the vector must already have soundmin_countmax
      // entries; matches beyond that are ignored. The four tag tests are independent: a name with
      // two tags puts its source in both groups.
      if (name.find("_soundmin_") != std::string::npos && soundmin_count < soundmin_countmax && src) {
        soundmin[static_cast<std::size_t>(soundmin_count)].reset(src);
        startLooping(*src, startDelay(soundmin_count, 1.7f));
        // These settings belong to the group, not to the source: the current value goes in and the
        // result is stored back, so a later source's result replaces an earlier one's.
        soundmin_pivotId = GAircraft::ReplaceStringIgnoreCase(name, "pivotId", soundmin_pivotId);
        soundmin_pivotScale = GAircraft::ReplaceFloatIgnoreCase(name, "pivotScale", soundmin_pivotScale);
        soundmin_pitchBase = GAircraft::ReplaceFloatIgnoreCase(name, "pitchBase", soundmin_pitchBase);
        soundmin_pitchScale = GAircraft::ReplaceFloatIgnoreCase(name, "pitchScale", soundmin_pitchScale);
        ++soundmin_count;
      }
      if (name.find("_soundmax_") != std::string::npos && soundmax_count < soundmax_countmax && src) {
        soundmax[static_cast<std::size_t>(soundmax_count)].reset(src);
        startLooping(*src, startDelay(soundmax_count, 1.9f));
        soundmax_pivotId = GAircraft::ReplaceStringIgnoreCase(name, "pivotId", soundmax_pivotId);
        soundmax_pivotScale = GAircraft::ReplaceFloatIgnoreCase(name, "pivotScale", soundmax_pivotScale);
        soundmax_pitchBase = GAircraft::ReplaceFloatIgnoreCase(name, "pitchBase", soundmax_pitchBase);
        soundmax_pitchScale = GAircraft::ReplaceFloatIgnoreCase(name, "pitchScale", soundmax_pitchScale);
        ++soundmax_count;
      }
      if (name.find("_soundstall_") != std::string::npos && soundstall_count < soundstall_countmax && src) {
        soundstall[static_cast<std::size_t>(soundstall_count)].reset(src);
        startLooping(*src, startDelay(soundstall_count, 1.9f));
        ++soundstall_count;
      }
      if (name.find("_soundcrash_") != std::string::npos && soundcrash_count < soundcrash_countmax && src) {
        soundcrash[static_cast<std::size_t>(soundcrash_count)].reset(src);
        // Crash sources are one-shot and are not started here; ProcessSounds plays them when a
        // crash begins.
        src->loop = false;
        src->volume = 0.0f;
        ++soundcrash_count;
      }
    }
    if (r <= 9) FindNodes(*child, r + 1);
  }
}

// The pivot scales are divisors and must not be zero. The low sound grows linearly with its input:
// x = 0.4 gives 0.8 × globalVolume. The high one joins above half: z = 0.75 gives 4 × 0.25 = 1 ×
// globalVolume and a pitch of 0.9375 × maxPitchScale + maxPitchBase.
void GSCameraAux::ProcessSounds_getVolumeAndPitch(float inputmin, float inputmax, float minPivotScale,
                                                  float minPitchBase, float minPitchScale, float maxPivotScale,
                                                  float maxPitchBase, float maxPitchScale, float& volume_soundmin,
                                                  float& volume_soundmax, float& pitch_soundmin, float& pitch_soundmax) {
  const float x = inputmin / minPivotScale, z = inputmax / maxPivotScale;
  pitch_soundmin = 2.0f * x * minPitchScale + minPitchBase;
  volume_soundmin = 2.0f * x * GAircraft::globalVolume;
  if (z > 0.5f) {
    pitch_soundmax = z * 1.25f * maxPitchScale + maxPitchBase;
    volume_soundmax = 4.0f * (z - 0.5f) * GAircraft::globalVolume;
  } else {
    pitch_soundmax = maxPitchBase;
    volume_soundmax = 0.0f;
  }
  // A pause mutes both groups but still computes the pitches; ProcessSounds writes no pitch to a
  // silent source, so each keeps its last one.
  if (GAircraft::isSimulationPaused) volume_soundmin = volume_soundmax = 0.0f;
}

void GSCameraAux::ProcessSounds(float timeLapsus) {
  bool tickA = false, tickB = false;
  // Adding the period, not assigning it, carries the overshoot over: −0.02 with a period of 0.5
  // leaves 0.48. A call gives at most one tick per timer, however long timeLapsus is.
  if (ProcessSounds_granularityTimeRemaining < 0.0f) {
    ProcessSounds_granularityTimeRemaining += ProcessSounds_granularityTime;
    tickA = true;
  } else {
    ProcessSounds_granularityTimeRemaining -= timeLapsus;
  }
  if (ProcessSounds_granularityTime2Remaining < 0.0f) {
    ProcessSounds_granularityTime2Remaining += ProcessSounds_granularityTime2;
    tickB = true;
  } else {
    ProcessSounds_granularityTime2Remaining -= timeLapsus;
  }
  if (!searchSounds || !sm) return;

  const float inMin = GPivot::toTAxisValue(soundmin_pivotId, sm, "throttle");
  const float inMax = GPivot::toTAxisValue(soundmax_pivotId, sm, "throttle");
  float volMin = 0.0f, volMax = 0.0f, pitchMin = 1.0f, pitchMax = 1.0f;
  ProcessSounds_getVolumeAndPitch(inMin, inMax, soundmin_pivotScale, soundmin_pitchBase, soundmin_pitchScale,
                                  soundmax_pivotScale, soundmax_pitchBase, soundmax_pitchScale, volMin, volMax, pitchMin,
                                  pitchMax);
  const bool crashed = sm->isCrashed;
  auto engineGroup = [&](std::vector<engine::Ref<engine::AudioSource>>& group, int count, float volume, float pitch) {
    for (int i = 0; i < count; ++i) {
      engine::AudioSource* s = group[static_cast<std::size_t>(i)].get();
      if (!s) continue;
      s->volume = crashed ? 0.0f : volume;
      // Pitches are written seldom: a change of pitch restarts work in the sound layer.
      if (tickB) {
        // The second timer writes the pitch whatever the difference, which removes the small
        // errors that the threshold on the first timer lets stand.
        if (s->volume > 0.0f) s->pitch = pitch;
      } else if (tickA && s->volume > 0.0f && std::fabs(s->pitch - pitch) >= ProcessSounds_granularityPitch) {
        s->pitch = pitch;
      }
    }
  };
  engineGroup(soundmin, soundmin_count, volMin, pitchMin);
  engineGroup(soundmax, soundmax_count, volMax, pitchMax);
  for (int i = 0; i < soundstall_count; ++i)
    if (engine::AudioSource* s = soundstall[static_cast<std::size_t>(i)].get()) s->volume = crashed ? 0.0f : sm->stall;
  // iscrashed holds the state seen by the last call, so the crash sounds start once per crash, 1.7
  // s apart, and can play again after isCrashed has been cleared.
  if (!iscrashed && crashed) {
    iscrashed = true;
    for (int i = 0; i < soundcrash_count; ++i)
      if (engine::AudioSource* s = soundcrash[static_cast<std::size_t>(i)].get()) {
        s->volume = 1.0f;
        s->PlayDelayed(startDelay(i, 1.7f));
      }
  } else if (iscrashed && !crashed) {
    iscrashed = false;
  }
}

}  // namespace kit
