#pragma once
// Sound clips. The game ships no sound files: every clip is made at first use by a small
// synthesizer (AudioSynth), so the same name always gives the same samples.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AudioClip {
  std::string name;
  int sampleRate = 22050;          ///< Hz
  std::vector<std::int16_t> samples;  ///< mono
  /// Loop clips are made to repeat without a click at the seam.
  bool seamless = false;

  float length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.0f; }

  /// The clip of that name, made on first use; null (and one log line) for an unknown name.
  static const AudioClip* find(std::string_view name);
  /// Names the synthesizer knows: "engine_low", "engine_high", "wind", "crash", "warning",
  /// "click".
  static const std::vector<std::string>& names();
};

/// Makes the clip `name`; false for an unknown name.
bool synthesizeClip(std::string_view name, AudioClip& out);

}  // namespace engine
