#pragma once
// A sound source on a node. Its state (clip, playing, pitch, volume, loop, distances) is kept
// here whether or not a sound device exists, so headless runs and tests can read what plays;
// the OpenAL back-end (AudioDevice) mirrors that state onto real sources once per frame.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSource : public Component {
  ENGINE_COMPONENT(AudioSource)

 public:
  AssetRef clip;              ///< by name, see AudioClip; empty: no sound
  float volume = 1.0f;        ///< 0..1
  float pitch = 1.0f;         ///< playback rate; also scales a clip's duration
  bool loop = false;
  bool playOnAwake = true;    ///< starts when the source is enabled with a clip
  bool mute = false;
  /// Music rather than an effect: the player's music volume applies, not the effects volume.
  bool music = false;
  float minDistance = 1.0f;   ///< m, full volume inside
  float maxDistance = 500.0f; ///< m, no further attenuation beyond
  float dopplerLevel = 1.0f;  ///< 0: no Doppler shift
  float spatialBlend = 1.0f;  ///< 0: 2D (interface sounds), 1: 3D at the node

  static void describe(ClassBuilder<AudioSource>& c);

  /// Starts the clip from its beginning (restarts a playing one). No clip: nothing plays.
  void Play();
  /// Play() once `seconds` of audio time have passed (0 or less: now); Stop cancels it.
  void PlayDelayed(float seconds);
  /// True while a PlayDelayed start is still to come.
  bool isStartPending() const { return startPending_; }
  void Stop();
  void Pause();
  void UnPause();
  /// Plays `oneShot` once over whatever plays, at `volumeScale` of the volume.
  void PlayOneShot(const AssetRef& oneShot, float volumeScale = 1.0f);
  void PlayOneShot(const std::string& clipName, float volumeScale = 1.0f) { PlayOneShot(AssetRef{clipName}, volumeScale); }

  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  /// s into the clip.
  float time() const { return playhead_; }
  /// Counts Play() calls (a restart counts too); tests read it.
  int playCount() const { return playCount_; }
  /// The clip asset that is playing or would play; null for an empty or unknown name.
  const AudioClip* currentClip() const;

  struct OneShot {
    const AudioClip* clip = nullptr;
    float volumeScale = 1.0f;
    float playhead = 0.0f;  ///< s
  };
  const std::vector<OneShot>& oneShots() const { return oneShots_; }
  /// Counts PlayOneShot calls that started a sound.
  int oneShotCount() const { return oneShotCount_; }

  /// Effective volume the listener would hear without distance attenuation: volume, mute and
  /// the global volume together.
  float effectiveVolume() const;

  /// Advances the playheads by `seconds` of unscaled time (the audio clock ignores the time
  /// scale but stops while audio is globally paused). Update calls it with the frame's length.
  void advance(float seconds);

  // Global listener settings.
  static float globalVolume();
  /// Clamped to 0..1; non-finite values are refused.
  static void setGlobalVolume(float v);
  /// The player's mix, 0..1 each, beside the game's own global volume: a master volume over all
  /// and one each for effects and music. Non-finite values are refused.
  static void setMix(float master, float effects, float musicVolume);
  static float masterVolume();
  /// The effects or music share of a source.
  float groupVolume() const;
  static bool globalPause();
  static void setGlobalPause(bool paused);
  /// Every live source, in creation order (the back-end's work list).
  static const std::vector<AudioSource*>& all();
  /// Global volume 1 and pause off; for tests.
  static void resetGlobals();

  /// Changes of the play state since the back-end last looked (a Play while playing restarts).
  unsigned generation() const { return generation_; }

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~AudioSource() override;

 private:
  void unregister();
  bool playing_ = false;
  bool paused_ = false;
  bool startPending_ = false;
  float startDelay_ = 0.0f;  ///< s of audio time left before a delayed start
  float playhead_ = 0.0f;
  int playCount_ = 0;
  int oneShotCount_ = 0;
  unsigned generation_ = 0;
  bool registered_ = false;
  std::vector<OneShot> oneShots_;
};

}  // namespace engine
