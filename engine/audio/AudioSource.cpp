/*
 * Models playback as plain state moved by time, with no sound API involved. Play, Stop, Pause and
 * UnPause change flags and raise a generation count that tells the back-end to look again. Update
 * passes the unscaled frame time to advance(), which counts down delayed starts, moves playheads
 * and ends clips. Sources join a shared registry in Awake and leave it on destruction; volume, mix
 * and pause are globals shared by them. A run-report contributor lists what is playing.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Engine.h"
#include "engine/scene/RunReport.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
// Holds plain pointers without owning them. As a function-local static the list is built on first
// use, so it does not depend on the order in which files initialize their statics.
std::vector<AudioSource*>& registry() {
  static std::vector<AudioSource*> list;
  return list;
}
float gVolume = 1.0f;
bool gPause = false;
}  // namespace

void AudioSource::describe(ClassBuilder<AudioSource>& c) {
  c.asset("clip", &AudioSource::clip, AssetType::AudioClip);
  c.field("volume", &AudioSource::volume);
  c.field("pitch", &AudioSource::pitch);
  c.field("loop", &AudioSource::loop);
  c.field("playOnAwake", &AudioSource::playOnAwake);
  c.field("mute", &AudioSource::mute);
  c.field("music", &AudioSource::music);
  c.field("minDistance", &AudioSource::minDistance);
  c.field("maxDistance", &AudioSource::maxDistance);
  c.field("dopplerLevel", &AudioSource::dopplerLevel);
  c.field("spatialBlend", &AudioSource::spatialBlend);
  c.method("Play", &AudioSource::Play);
  c.method("Stop", &AudioSource::Stop);
  c.method("Pause", &AudioSource::Pause);
  c.method("UnPause", &AudioSource::UnPause);
}

const AudioClip* AudioSource::currentClip() const { return AudioClip::find(clip.name); }

// The generation rises even when there is no usable clip, so that a voice still sounding from
// before is stopped. The play count rises just for a real start. Clearing the pending flag lets a
// direct Play() replace a delayed one.
void AudioSource::Play() {
  startPending_ = false;
  const AudioClip* c = currentClip();
  ++generation_;
  playhead_ = 0.0f;
  paused_ = false;
  playing_ = c && !c->samples.empty();
  if (playing_) ++playCount_;
}

// The negated test also sends NaN to an immediate Play(). Infinity becomes a delay of 0, which
// starts at the next advance(). Whatever plays now goes on until then.
void AudioSource::PlayDelayed(float seconds) {
  if (!(seconds > 0.0f)) {
    Play();
    return;
  }
  startPending_ = true;
  startDelay_ = std::isfinite(seconds) ? seconds : 0.0f;
}

void AudioSource::Stop() {
  startPending_ = false;
  // Stopping an idle source leaves the generation alone, so the back-end has nothing to redo.
  if (playing_ || paused_ || !oneShots_.empty()) ++generation_;
  playing_ = false;
  paused_ = false;
  playhead_ = 0.0f;
  oneShots_.clear();
}

// The playhead is kept for UnPause(). One-shots run on, since advance() checks this flag for the
// main clip only.
void AudioSource::Pause() {
  if (playing_ && !paused_) {
    paused_ = true;
    ++generation_;
  }
}

void AudioSource::UnPause() {
  if (paused_) {
    paused_ = false;
    ++generation_;
  }
}

void AudioSource::PlayOneShot(const AssetRef& oneShot, float volumeScale) {
  const AudioClip* c = AudioClip::find(oneShot.name);
  if (!c || c->samples.empty()) return;
  // A negative scale becomes 0 and a non-finite one 1. Appending keeps the newest shots last, and
  // the count does not fall when shots end; the back-end needs both to pick out new ones.
  oneShots_.push_back({c, std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 1.0f, 0.0f});
  ++oneShotCount_;
}

namespace {
float gMaster = 1.0f, gEffects = 1.0f, gMusic = 1.0f;
float unit(float v, float old) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : old; }
}  // namespace

void AudioSource::setMix(float master, float effects, float musicVolume) {
  gMaster = unit(master, gMaster);
  gEffects = unit(effects, gEffects);
  gMusic = unit(musicVolume, gMusic);
}

float AudioSource::masterVolume() { return gMaster; }
float AudioSource::groupVolume() const { return music ? gMusic : gEffects; }

float AudioSource::effectiveVolume() const {
  if (mute) return 0.0f;
  return std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f) * gVolume * gMaster * groupVolume();
}

// Does nothing under global pause or for a zero, negative or NaN step, so pending delays wait too.
void AudioSource::advance(float seconds) {
  if (gPause || !(seconds > 0.0f)) return;
  if (startPending_) {
    // The delay counts raw seconds; pitch affects the playheads but not the wait.
    startDelay_ -= seconds;
    if (startDelay_ <= 0.0f) Play();
  }
  float rate = std::isfinite(pitch) ? std::fabs(pitch) : 1.0f;
  float dt = seconds * rate;
  if (playing_ && !paused_) {
    const AudioClip* c = currentClip();
    float len = c ? c->length() : 0.0f;
    if (len <= 0.0f) {
      // The clip was taken away while playing: the source falls silent.
      playing_ = false;
      playhead_ = 0.0f;
      ++generation_;
    } else {
      playhead_ += dt;
      if (playhead_ >= len) {
        if (loop) {
          // Keeps the overshoot so the loop stays in time: in a 1 s clip, 0.95 plus 0.1 wraps to
          // 0.05. It also copes with a step longer than the clip.
          playhead_ = std::fmod(playhead_, len);
        } else {
          // No generation change is needed here, as the back-end sees the playing clip turn null.
          playing_ = false;
          playhead_ = 0.0f;
        }
      }
    }
  }
  for (OneShot& s : oneShots_) s.playhead += dt;
  // Removal keeps the order of the remaining shots, so the newest stay at the end.
  std::erase_if(oneShots_, [](const OneShot& s) { return s.playhead >= s.clip->length(); });
}

void AudioSource::Awake() {
  if (!registered_) {
    registry().push_back(this);
    registered_ = true;
  }
}

// Disabling stops the source and rewinds it, so enabling it again starts the clip from the
// beginning.
void AudioSource::OnEnable() {
  if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::Update() { advance(Time::unscaledDeltaTime()); }

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { unregister(); }

AudioSource::~AudioSource() { unregister(); }

// Reached from both OnDestroy and the destructor; the flag makes the second call do nothing.
void AudioSource::unregister() {
  if (registered_) {
    std::erase(registry(), this);
    registered_ = false;
  }
}

float AudioSource::globalVolume() { return gVolume; }
void AudioSource::setGlobalVolume(float v) {
  if (std::isfinite(v)) gVolume = std::clamp(v, 0.0f, 1.0f);
}
bool AudioSource::globalPause() { return gPause; }
void AudioSource::setGlobalPause(bool paused) { gPause = paused; }
const std::vector<AudioSource*>& AudioSource::all() { return registry(); }


// Also sets the master, effects and music shares back to 1. Registered sources are not touched.
void AudioSource::resetGlobals() {
  gVolume = 1.0f;
  gPause = false;
  gMaster = gEffects = gMusic = 1.0f;
}

ENGINE_REGISTER_COMPONENT(AudioSource)

namespace {
// What would be heard at the end of a run: the playing sources by node path.
[[maybe_unused]] const bool kReport = RunReport::addContributor("audio", [](Engine&, nlohmann::json& r) {
  nlohmann::json playing = nlohmann::json::array();
  for (const AudioSource* s : registry()) {
    // isPlaying() stays true during a pause, so paused sources are listed too, marked by their
    // "paused" field.
    if (!s->isActiveAndEnabled() || !s->isPlaying()) continue;
    playing.push_back({{"node", s->node().path()}, {"clip", s->clip.name}, {"volume", s->volume}, {"pitch", s->pitch},
                       {"loop", s->loop}, {"paused", s->isPaused()}});
  }
  r["audio"] = {{"globalVolume", gVolume}, {"globalPause", gPause}, {"playing", playing}};
});
}  // namespace

}  // namespace engine
