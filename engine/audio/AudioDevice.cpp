/*
 * Carries play state from AudioSource objects to OpenAL voices, one pass per endFrame() call. The
 * pass places the listener, drops voices whose source is gone, updates the voice of each
 * registered source, and last handles a change of the global pause. A voice is restarted when its
 * source's generation or playing clip differs from what the voice saw last; other settings are
 * simply written again. One-shots play on a separate shared pool. Without a context the pass
 * returns at once.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
// OpenAL is right-handed; our world is left-handed: flip z.
void alVec(ALuint src, ALenum what, const Vector3& v) { alSource3f(src, what, v.x, v.y, -v.z); }
}  // namespace

struct AudioDevice::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  // Keyed by clip address, which works because AudioClip::find() keeps its clips in place once
  // made. Uploaded buffers stay until the destructor.
  std::map<const AudioClip*, ALuint> buffers;
  struct Voice {
    ALuint source = 0;
    // Sources start counting at 0, so this value makes a new voice look out of date and run the
    // start branch in its first frame.
    unsigned generation = ~0u;
    const AudioClip* clip = nullptr;
    int oneShotsSeen = 0;
    Vector3 lastPosition;
    bool hasLast = false;
  };
  std::map<const AudioSource*, Voice> voices;
  std::vector<ALuint> oneShotVoices;
  bool paused = false;
  Vector3 listenerLast;
  bool listenerHasLast = false;

  // Uploads a clip on first use and returns the same buffer afterwards. OpenAL wants the size in
  // bytes: 22050 samples are 44100 bytes. The format is mono, which OpenAL needs to place a sound
  // in space.
  ALuint buffer(const AudioClip* c) {
    auto it = buffers.find(c);
    if (it != buffers.end()) return it->second;
    ALuint b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, AL_FORMAT_MONO16, c->samples.data(), static_cast<ALsizei>(c->samples.size() * sizeof(std::int16_t)), c->sampleRate);
    buffers[c] = b;
    return b;
  }

  // Returns the first pooled voice that is neither playing nor paused, or makes a new one up to
  // 24. Paused voices count as busy because the global unpause will resume them. 0 means the pool
  // is full.
  ALuint freeOneShotVoice() {
    for (ALuint s : oneShotVoices) {
      ALint st = 0;
      alGetSourcei(s, AL_SOURCE_STATE, &st);
      if (st != AL_PLAYING && st != AL_PAUSED) return s;
    }
    if (oneShotVoices.size() >= 24) return 0;
    ALuint s = 0;
    alGenSources(1, &s);
    oneShotVoices.push_back(s);
    return s;
  }
};

// On failure both pointers end up null, and the other methods test `context` alone to know whether
// sound is on.
AudioDevice::AudioDevice() : impl_(std::make_unique<Impl>()) {
  impl_->device = alcOpenDevice(nullptr);
  if (!impl_->device) {
    Log::info("audio: no sound device; sources keep their state silently");
    return;
  }
  impl_->context = alcCreateContext(impl_->device, nullptr);
  if (!impl_->context || !alcMakeContextCurrent(impl_->context)) {
    Log::warning("audio: the sound device gave no context; sound is off");
    if (impl_->context) alcDestroyContext(impl_->context);
    alcCloseDevice(impl_->device);
    impl_->context = nullptr;
    impl_->device = nullptr;
    return;
  }
  // Gain is full inside the reference distance, then falls as reference / distance, and stops
  // falling at the maximum distance. With reference 1, a source 4 m away plays at 0.25.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
}

// Order matters: OpenAL refuses to delete a buffer still attached to a source, so sources go
// first. The context is released before it is destroyed, and the device closes last.
AudioDevice::~AudioDevice() {
  Impl& im = *impl_;
  if (!im.context) return;
  for (auto& [s, v] : im.voices) alDeleteSources(1, &v.source);
  for (ALuint s : im.oneShotVoices) alDeleteSources(1, &s);
  for (auto& [c, b] : im.buffers) alDeleteBuffers(1, &b);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(im.context);
  alcCloseDevice(im.device);
}

bool AudioDevice::available() const { return impl_->context != nullptr; }

void AudioDevice::endFrame() {
  Impl& im = *impl_;
  if (!im.context) return;
  // Velocities below divide by this, so a zero-length frame must not give 0.
  float dt = std::max(Time::unscaledDeltaTime(), 1e-4f);

  // The listener rides on the main camera.
  if (Camera* cam = Camera::main()) {
    const Transform& t = cam->transform();
    Vector3 p = t.position(), f = t.forward(), u = t.up();
    // The first frame has no earlier position, so the velocity is zero instead of a jump from the
    // origin.
    Vector3 v = im.listenerHasLast ? (p - im.listenerLast) / dt : Vector3{};
    im.listenerLast = p;
    im.listenerHasLast = true;
    alListener3f(AL_POSITION, p.x, p.y, -p.z);
    alListener3f(AL_VELOCITY, v.x, v.y, -v.z);
    ALfloat orient[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
    alListenerfv(AL_ORIENTATION, orient);
  }
  // Volumes that affect everything sit on the listener; the effects or music share is applied per
  // voice further down.
  alListenerf(AL_GAIN, AudioSource::globalVolume() * AudioSource::masterVolume());

  const auto& all = AudioSource::all();
  // Voices of sources that went away.
  for (auto it = im.voices.begin(); it != im.voices.end();) {
    // The key is compared as an address and not dereferenced, since its source may already be
    // destroyed. The pause loop at the end calls isPaused() on the remaining keys and so relies on
    // this cleanup.
    if (std::find(all.begin(), all.end(), it->first) == all.end()) {
      alDeleteSources(1, &it->second.source);
      it = im.voices.erase(it);
    } else {
      ++it;
    }
  }
  bool pause = AudioSource::globalPause();
  for (const AudioSource* s : all) {
    Impl::Voice& v = im.voices[s];
    if (!v.source) alGenSources(1, &v.source);
    bool live = s->isActiveAndEnabled();
    Vector3 pos = live ? s->transform().position() : Vector3{};
    Vector3 vel = v.hasLast ? (pos - v.lastPosition) / dt : Vector3{};
    v.lastPosition = pos;
    v.hasLast = true;
    // There is no partial blend: 0.49 is fully 2D, 0.5 fully 3D. A 2D voice sits at offset zero
    // relative to the listener, so it has neither panning nor distance falloff.
    bool is3d = s->spatialBlend >= 0.5f;
    alSourcei(v.source, AL_SOURCE_RELATIVE, is3d ? AL_FALSE : AL_TRUE);
    if (is3d) {
      alVec(v.source, AL_POSITION, pos);
      alVec(v.source, AL_VELOCITY, vel * std::max(0.0f, s->dopplerLevel));
    } else {
      alSource3f(v.source, AL_POSITION, 0, 0, 0);
      alSource3f(v.source, AL_VELOCITY, 0, 0, 0);
    }
    alSourcef(v.source, AL_GAIN, s->mute ? 0.0f : std::clamp(s->volume, 0.0f, 1.0f) * s->groupVolume());
    // OpenAL needs a positive pitch, so the sign is dropped and the range limited: -2 plays at 2,
    // 0 at 0.01, 5 at 3, and NaN at 1.
    alSourcef(v.source, AL_PITCH, std::clamp(std::isfinite(s->pitch) ? std::fabs(s->pitch) : 1.0f, 0.01f, 3.0f));
    alSourcei(v.source, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
    alSourcef(v.source, AL_REFERENCE_DISTANCE, std::max(0.01f, s->minDistance));
    alSourcef(v.source, AL_MAX_DISTANCE, std::max(s->minDistance, s->maxDistance));

    const AudioClip* clip = s->isPlaying() ? s->currentClip() : nullptr;
    // The generation catches a restart of the same clip. The clip test catches a clip that ran
    // out, since advance() then clears the playing flag without raising the generation.
    if (s->generation() != v.generation || clip != v.clip) {
      v.generation = s->generation();
      // Must come before the buffer change: OpenAL rejects a new AL_BUFFER on a playing or paused
      // source.
      alSourceStop(v.source);
      if (clip) {
        if (clip != v.clip) alSourcei(v.source, AL_BUFFER, static_cast<ALint>(im.buffer(clip)));
        // A paused source's voice is stopped, not paused, so the playhead is what brings it back:
        // paused at 2.5 s, it resumes at 2.5 s.
        alSourcef(v.source, AL_SEC_OFFSET, s->time());
        if (!s->isPaused()) {
          alSourcePlay(v.source);
          // Started while everything is paused: it waits for the global unpause.
          if (pause) alSourcePause(v.source);
        }
      }
      v.clip = clip;
    }
    // One-shots started since the last frame.
    int newShots = s->oneShotCount() - v.oneShotsSeen;
    v.oneShotsSeen = s->oneShotCount();
    const auto& shots = s->oneShots();
    for (int i = std::max(0, static_cast<int>(shots.size()) - newShots); i < static_cast<int>(shots.size()) && !pause; ++i) {
      ALuint o = im.freeOneShotVoice();
      // With the pool full, this source's remaining new shots are not played.
      if (!o) break;
      alSourcei(o, AL_BUFFER, static_cast<ALint>(im.buffer(shots[static_cast<std::size_t>(i)].clip)));
      alSourcei(o, AL_SOURCE_RELATIVE, is3d ? AL_FALSE : AL_TRUE);
      if (is3d) alVec(o, AL_POSITION, pos);
      else alSource3f(o, AL_POSITION, 0, 0, 0);
      alSourcef(o, AL_GAIN, std::clamp(s->volume * shots[static_cast<std::size_t>(i)].volumeScale, 0.0f, 1.0f) * s->groupVolume());
      alSourcef(o, AL_REFERENCE_DISTANCE, std::max(0.01f, s->minDistance));
      alSourcef(o, AL_MAX_DISTANCE, std::max(s->minDistance, s->maxDistance));
      alSourcePlay(o);
    }
  }
  // Acts on the change of the global pause, not on its state. On resume, a source paused by its
  // own Pause() is left alone.
  if (pause != im.paused) {
    im.paused = pause;
    for (auto& [s, v] : im.voices) {
      ALint st = 0;
      alGetSourcei(v.source, AL_SOURCE_STATE, &st);
      if (pause && st == AL_PLAYING) alSourcePause(v.source);
      if (!pause && st == AL_PAUSED && !s->isPaused()) alSourcePlay(v.source);
    }
    for (ALuint o : im.oneShotVoices) {
      ALint st = 0;
      alGetSourcei(o, AL_SOURCE_STATE, &st);
      if (pause && st == AL_PLAYING) alSourcePause(o);
      if (!pause && st == AL_PAUSED) alSourcePlay(o);
    }
  }
}

}  // namespace engine
