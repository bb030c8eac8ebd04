/*
 * Follows one audio source's play position while real time passes, and checks the mixer's decibel
 * parameters separately. The tests start a 2 s clip, run a number of 1/60 s frames and compare the
 * position with the elapsed time multiplied by the pitch. Pausing, delays, looping, disabling and
 * a mixer pitch of 0 each change whether the position moves or whether the source counts as
 * playing. These two are separate: a source can be playing while it stands still.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSynth.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/SceneObject.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioSource;

// One source with a 2 s clip at 1 kHz (so frames read as milliseconds), not playing on enable.
class AudioSourceTest : public zindle::test::SceneFixture {
 protected:
  AudioSource* source = nullptr;

  void SetUp() override {
    Build([&](engine::Scene& s) {
      source = s.CreateObject("speaker")->AddComponent<AudioSource>();
      source->clip = AudioClip::Create("beep", 2000, 1, 1000);
      // Cleared inside the builder, before the source is enabled, so that each test begins in
      // silence and calls Play itself.
      source->playOnAwake = false;
    });
    // Gets the first frame out of the way. How that frame is counted has a test of its own below.
    Step();
  }
  // Adding 0.5 rounds to the nearest whole frame. Without it a product such as 29.999 would be cut
  // to 29 and the clock would fall one frame behind.
  void StepRealSeconds(double seconds) { runtime.Frames(static_cast<int>(seconds * 60 + 0.5), 1.0 / 60); }
};

TEST_F(AudioSourceTest, HalfPitchPlaysAtHalfSpeedAndPauseHoldsThePosition) {
  source->pitch = 0.5f;
  source->Play();
  StepRealSeconds(1);
  EXPECT_NEAR(source->time(), 0.5f, 0.002f);
  EXPECT_TRUE(source->isPlaying());

  // The position holds at 0.5 s for the paused second, and UnPause goes on from there: another 0.5
  // s at half pitch adds 0.25.
  source->Pause();
  StepRealSeconds(1);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.5f, 0.002f);

  source->UnPause();
  StepRealSeconds(0.5);
  EXPECT_NEAR(source->time(), 0.75f, 0.002f);
  EXPECT_NEAR(source->timeSamples(), 750, 2);
}

TEST_F(AudioSourceTest, PlaybackRunsInRealTimeWhateverTheTimeScale) {
  engine::Time::SetTimeScale(0);
  source->Play();
  StepRealSeconds(0.5);
  EXPECT_NEAR(source->time(), 0.5f, 0.002f);
  // Real time passing without frames counts too (the hardware keeps playing).
  AdvanceRealtime(0.25);
  // This step picks up the 0.25 s gap as well as its own 1/60 s.
  Step();
  EXPECT_NEAR(source->time(), 0.25f + 0.5f + 1 / 60.0f, 0.002f);
}

// Uses its own runtime because the fixture has already stepped once. If the first frame were
// dropped, 29 frames would give 0.483 s, well outside the tolerance.
TEST(AudioSourceBeforeFirstFrame, CountsTheFirstFrame) {
  zindle::test::LogCapture log;
  engine::Runtime runtime;
  AudioSource* source = nullptr;
  runtime.Build([&](engine::Scene& s) {
    source = s.CreateObject("speaker")->AddComponent<AudioSource>();
    source->clip = AudioClip::Create("beep", 2000, 1, 1000);  // plays on enable
  });
  runtime.Frames(30, 1.0 / 60);
  EXPECT_NEAR(source->time(), 0.5f, 0.002f);
}

TEST_F(AudioSourceTest, ZeroAndTinyPitchKeepPlayingInPlace) {
  // Ten seconds at a pitch of 1e-9 move the position by 1e-8 s. Standing still must not be taken
  // for the end of the clip.
  for (float pitch : {0.0f, 1e-9f}) {
    source->pitch = pitch;
    source->Play();
    StepRealSeconds(10);
    EXPECT_TRUE(source->isPlaying()) << pitch;
    EXPECT_LT(source->time(), 1e-3f) << pitch;
  }
}

TEST_F(AudioSourceTest, EndOfClipStopsUnlessLooping) {
  source->Play();
  // 2.5 s runs past the 2 s clip. The source stops and its position returns to 0, whereas the
  // looping run below wraps to 2.5 - 2 = 0.5.
  StepRealSeconds(2.5);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);

  source->loop = true;
  source->Play();
  StepRealSeconds(2.5);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.5f, 0.002f);
}

TEST_F(AudioSourceTest, DelayedPlayWaitsThenStartsAndStopCancels) {
  source->PlayDelayed(0.5f);
  StepRealSeconds(0.25);
  // A source waiting out its delay already counts as playing, with its position held at 0.
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);
  // One second has now passed since the call. Half of it was the delay, so 0.5 s has been played.
  StepRealSeconds(0.75);
  EXPECT_NEAR(source->time(), 0.5f, 0.002f);

  source->PlayDelayed(1);
  source->Stop();
  // Waits past the 1 s delay, so a start that had not been cancelled would show up.
  StepRealSeconds(2);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, MixerPitchScalesPlaybackAndZeroStopsIt) {
  auto mixer = AudioMixer::CreateMaster();
  source->outputAudioMixerGroup = mixer;
  mixer->SetFloat("MasterPitch", 0.5f);
  source->Play();
  StepRealSeconds(1);
  EXPECT_NEAR(source->time(), 0.5f, 0.002f);
  // A mixer pitch of 0 freezes the position but does not stop the source, so playback can continue
  // once the pitch is raised again.
  mixer->SetFloat("MasterPitch", 0);  // the game paused
  StepRealSeconds(1);
  EXPECT_NEAR(source->time(), 0.5f, 0.002f);
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, DisablingStopsAndPlayOnAwakePlaysOnEnable) {
  source->Play();
  StepRealSeconds(0.5);
  source->SetEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  source->Play();  // nothing would advance it: refused
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(log.Contains("cannot play a disabled audio source"));
  source->playOnAwake = true;
  // The source begins again from 0, not from the 0.5 s it had reached before it was disabled.
  source->SetEnabled(true);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, OneShotsEndOnTheirOwnAndStopClearsThem) {
  auto blip = AudioClip::Create("blip", 100, 1, 1000);  // 0.1 s
  source->PlayOneShot(blip);
  source->PlayOneShot(blip, 0.5f);
  EXPECT_EQ(source->oneShotCount(), 2);
  EXPECT_FALSE(source->isPlaying());  // one-shots do not make the source itself play
  // 0.2 s is longer than the 0.1 s blip, so both one-shots have run out and removed themselves.
  StepRealSeconds(0.2);
  EXPECT_EQ(source->oneShotCount(), 0);
  source->PlayOneShot(blip);
  // Stop clears one-shots too, even though the source itself was not playing.
  source->Stop();
  EXPECT_EQ(source->oneShotCount(), 0);
  source->PlayOneShot(nullptr);
  EXPECT_TRUE(log.Contains("PlayOneShot without a clip"));
}

TEST_F(AudioSourceTest, SeekingIsClampedToTheClip) {
  source->SetTime(1.5f);
  EXPECT_NEAR(source->time(), 1.5f, 1e-4f);
  source->SetTime(99);
  // 99 s lies beyond the clip, so the position lands on its last frame, 2000 - 1. Negative
  // positions become 0.
  EXPECT_EQ(source->timeSamples(), 1999);
  source->SetTimeSamples(-5);
  EXPECT_EQ(source->timeSamples(), 0);
}

TEST(AudioMixerTest, ExposedParametersInDecibels) {
  auto mixer = AudioMixer::CreateMaster();
  // Starts at a value other than the expected 0, so a GetFloat that wrote nothing would be
  // noticed.
  float value = 1;
  EXPECT_TRUE(mixer->GetFloat("MasterVolume", value));
  EXPECT_EQ(value, 0.0f);
  EXPECT_FLOAT_EQ(mixer->volumeGain(), 1.0f);

  // The gain is 10^(dB / 20), with stored values held between -80 and 20. The floor is a special
  // case: the formula would give 0.0001 at -80, but the mixer returns silence, and the tolerance
  // of 1e-5 tells the two apart.
  struct Case {
    float decibels;
    float stored;  // after the mixer's range
    float gain;
  } cases[] = {
      {-6.0206f, -6.0206f, 0.5f},
      {-20, -20, 0.1f},
      {-80, -80, 0},   // the game's mute
      {-200, -80, 0},  // below the floor: still silent
      {20, 20, 10},
      {40, 20, 10},    // above the ceiling
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(mixer->SetFloat("MasterVolume", c.decibels));
    ASSERT_TRUE(mixer->GetFloat("MasterVolume", value));
    EXPECT_FLOAT_EQ(value, c.stored) << c.decibels;
    EXPECT_NEAR(mixer->volumeGain(), c.gain, 1e-5f) << c.decibels;
  }
  // A value that is not a number is refused, as are names that the mixer does not expose.
  EXPECT_FALSE(mixer->SetFloat("MasterVolume", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(mixer->SetFloat("Reverb", 1));
  EXPECT_FALSE(mixer->GetFloat("Reverb", value));
  // Clearing brings back the default of 0 dB, which is a gain of 1.
  EXPECT_TRUE(mixer->ClearFloat("MasterVolume"));
  EXPECT_FLOAT_EQ(mixer->volumeGain(), 1.0f);
  EXPECT_FLOAT_EQ(AudioMixer::LinearToDecibels(0.5f), -6.0206f);
  // The logarithm of 0 is not finite, so the result is the mixer's floor.
  EXPECT_EQ(AudioMixer::LinearToDecibels(0), -80.0f);
}

}  // namespace
