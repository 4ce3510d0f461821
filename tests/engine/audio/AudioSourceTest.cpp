// Sources keep their play state with no sound device: what a test reads is what would sound.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Engine.h"

using namespace engine;

namespace {
// One source on an active node in a fresh engine. Global volume and pause are static, so they are
// reset before and after each test; otherwise a value set by one test would carry over into the
// next one in the same process.
struct AudioFixture : ::testing::Test {
  Engine engine;
  AudioSource* source = nullptr;
  void SetUp() override {
    AudioSource::resetGlobals();
    Node* n = engine.scene().createNode("speaker");
    source = n->addComponent<AudioSource>();
    source->playOnAwake = false;
  }
  void TearDown() override { AudioSource::resetGlobals(); }
  // Runs n frames of dt seconds each. With the default step, frames(10) is 0.5 s and frames(60) is
  // 3 s.
  void frames(int n, float dt = 0.05f) {
    for (int i = 0; i < n; ++i) engine.runFrame(dt);
  }
};
}  // namespace

TEST(AudioClips, EverySynthesizedClipIsAudibleAndLoopsAreSeamless) {
  for (const std::string& name : AudioClip::names()) {
    const AudioClip* c = AudioClip::find(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_GT(c->length(), 0.02f) << name;
    int peak = 0;
    // The peak is the largest distance from zero on either side, so a clip that swings mostly
    // negative is measured fairly.
    for (auto s : c->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 3000) << name << " is too quiet";
    if (c->seamless) {
      // The jump from the last sample back to the first is no bigger than a step inside the clip.
      int seam = std::abs(c->samples.back() - c->samples.front());
      EXPECT_LT(seam, 6000) << name;
    }
  }
  EXPECT_EQ(AudioClip::find("engine_low"), AudioClip::find("engine_low")) << "clips are made once";
}

TEST(AudioClips, UnknownNameGivesNoClip) {
  EXPECT_EQ(AudioClip::find("no such clip"), nullptr);
  EXPECT_EQ(AudioClip::find(""), nullptr);
}

TEST_F(AudioFixture, AOneShotClipEndsAfterItsLengthScaledByPitch) {
  source->clip = {"click"};  // 0.05 s
  source->pitch = 0.5f;      // plays 0.1 s
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  // Half pitch stretches 0.05 s to 0.1 s. One frame of 0.06 s is past the clip's own length but
  // short of the stretched one, so ignoring pitch would fail the next check; the second frame
  // reaches 0.12 s and ends it.
  frames(1, 0.06f);
  EXPECT_TRUE(source->isPlaying());
  frames(1, 0.06f);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->playCount(), 1);
}

TEST_F(AudioFixture, ALoopKeepsPlayingAndStopEndsIt) {
  source->clip = {"engine_low"};
  source->loop = true;
  source->Play();
  frames(60);  // 3 s of a 1 s loop
  EXPECT_TRUE(source->isPlaying());
  // The playhead wraps at the clip's end instead of adding up to 3 s.
  EXPECT_LT(source->time(), 1.0f);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, PlayWithoutAClipPlaysNothingAndRemovingTheClipSilences) {
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  source->clip = {"wind"};
  source->loop = true;
  source->Play();
  source->clip = {};
  // Losing the clip is checked after a frame, not straight after the assignment.
  frames(1);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, GlobalPauseFreezesPlayheadsAndTimeScaleDoesNot) {
  source->clip = {"crash"};
  source->Play();
  AudioSource::setGlobalPause(true);
  // Half a second of paused frames leaves the playhead at 0, though the source was already
  // started.
  frames(10);
  EXPECT_FLOAT_EQ(source->time(), 0.0f);
  AudioSource::setGlobalPause(false);
  engine.clock().timeScale = 0.0f;
  // With the time scale at 0 the playhead still moves 2 x 0.05 = 0.1 s, so audio follows the
  // unscaled frame time.
  frames(2);
  EXPECT_NEAR(source->time(), 0.1f, 1e-4f);
}

TEST_F(AudioFixture, VolumesCombineAndBadValuesAreRefused) {
  source->volume = 0.5f;
  AudioSource::setGlobalVolume(0.5f);
  EXPECT_FLOAT_EQ(source->effectiveVolume(), 0.25f);
  // NaN is ignored and the earlier 0.5 stays, while the 7 below is clamped to 1.
  AudioSource::setGlobalVolume(NAN);
  EXPECT_FLOAT_EQ(AudioSource::globalVolume(), 0.5f);
  AudioSource::setGlobalVolume(7.0f);
  EXPECT_FLOAT_EQ(AudioSource::globalVolume(), 1.0f);
  source->mute = true;
  EXPECT_FLOAT_EQ(source->effectiveVolume(), 0.0f);
}

TEST_F(AudioFixture, PlayOnAwakeStartsWhenEnabledAndDisablingStops) {
  Node* n = engine.scene().createNode("auto");
  // The node is switched off first so that clip and loop are set before the source is enabled. No
  // frame runs afterwards: the start and the stop both happen inside setActive.
  n->setActive(false);
  auto* s = n->addComponent<AudioSource>();
  s->clip = {"wind"};
  s->loop = true;
  n->setActive(true);
  EXPECT_TRUE(s->isPlaying());
  n->setActive(false);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioFixture, OneShotsPlayOverTheClipAndExpire) {
  source->clip = {"engine_low"};
  source->loop = true;
  source->Play();
  source->PlayOneShot("click");
  source->PlayOneShot("unknown");
  EXPECT_EQ(source->oneShots().size(), 1u);
  // Two frames make 0.1 s, longer than the 0.05 s click, so the one-shot is gone while the loop
  // goes on.
  frames(2);
  EXPECT_TRUE(source->oneShots().empty());
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioFixture, DestroyedSourcesLeaveTheRegistry) {
  std::size_t before = AudioSource::all().size();
  engine.scene().destroy(&source->node());
  frames(1);
  EXPECT_EQ(AudioSource::all().size(), before - 1);
}

TEST_F(AudioFixture, ADelayedStartWaitsItsAudioTimeAndStopCancelsIt) {
  source->clip = AssetRef{"engine_low"};
  source->loop = true;
  source->PlayDelayed(0.3f);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->isStartPending());
  frames(5);  // 0.25 s
  EXPECT_FALSE(source->isPlaying());
  // Seven frames add up to 0.35 s, past the 0.3 s delay.
  frames(2);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FALSE(source->isStartPending());
  EXPECT_EQ(source->playCount(), 1);

  source->Stop();
  source->PlayDelayed(0.2f);
  // Stop must also drop a start that is still pending; the 0.5 s run below would otherwise reach
  // it.
  source->Stop();
  frames(10);
  EXPECT_FALSE(source->isPlaying());

  source->PlayDelayed(0.0f);  // no delay: at once
  EXPECT_TRUE(source->isPlaying());
}
