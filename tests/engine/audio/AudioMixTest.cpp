/*
 * Checks the path from audio sources to output samples. The mixdown tests publish hand-made voice
 * lists and read the rendered buffer, using constant or ramp clips so that a sample value shows
 * the gain or the play cursor directly. The scene tests stop one stage earlier and inspect the
 * voices the audio system collects from sources, listener and mixer. The last test covers the
 * generated clips and their envelope. A published list replaces the one before it, while a voice
 * that keeps its key and generation also keeps its cursor.
 */
#include "engine/audio/AudioMixdown.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::AudioClip;
using engine::AudioMixdown;
using engine::AudioVoice;

// A mono clip with the same value in each frame, so the rendered level depends on gain alone and
// not on the cursor.
std::shared_ptr<AudioClip> Constant(float value, int frames, int rate) {
  auto clip = AudioClip::Create("dc", frames, 1, rate);
  clip->SetData(std::vector<float>(static_cast<size_t>(frames), value), 0);
  return clip;
}

// Builds a centred voice with equal gain on both sides. The rate is in clip frames per second, so
// 1000 on a 1000 Hz mixdown moves one clip frame per output frame. Generation, start frame and
// delay keep their defaults unless a test changes them.
AudioVoice Voice(std::uint64_t key, std::shared_ptr<AudioClip> clip, float gain, double rate) {
  AudioVoice v;
  v.key = key;
  v.clip = std::move(clip);
  v.gainLeft = v.gainRight = gain;
  v.rate = rate;
  return v;
}

TEST(AudioMixdownTest, SumsVoicesIntoInterleavedStereoAndLimits) {
  AudioMixdown mix(1000, 2);
  auto v1 = Voice(1, Constant(0.25f, 1000, 1000), 1, 1000);
  auto v2 = Voice(2, Constant(0.5f, 1000, 1000), 1, 1000);
  // The second voice is now heard on the right alone: left is 0.25, right is 0.25 + 0.5 = 0.75.
  v2.gainLeft = 0;
  mix.Publish({v1, v2});
  std::vector<float> out(20);
  mix.Render(out.data(), 10);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(out[1], 0.75f);
  EXPECT_EQ(mix.activeVoices(), 2);

  // 0.9 at gain 2 would be 1.8, which the limiter holds at 1.
  auto loud = Voice(3, Constant(0.9f, 1000, 1000), 2, 1000);
  // Voices 1 and 2 are not in this list, so they drop out and the active count falls to 1.
  mix.Publish({loud});
  mix.Render(out.data(), 10);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(mix.activeVoices(), 1);
}

TEST(AudioMixdownTest, KeepsItsCursorAcrossPublicationsUntilANewGeneration) {
  // A ramp clip: sample n holds n / 1000, so the output shows the play cursor.
  auto ramp = AudioClip::Create("ramp", 1000, 1, 1000);
  std::vector<float> data(1000);
  for (int i = 0; i < 1000; ++i) data[static_cast<size_t>(i)] = i / 1000.0f;
  ramp->SetData(data, 0);
  AudioMixdown mix(1000, 1);
  auto v = Voice(7, ramp, 1, 1000);
  mix.Publish({v});
  std::vector<float> out(100);
  // Moves the cursor to frame 100, whose sample is 100 / 1000 = 0.1.
  mix.Render(out.data(), 100);
  mix.Publish({v});  // same generation: continues where the output got to
  mix.Render(out.data(), 1);
  EXPECT_NEAR(out[0], 0.1f, 1e-5f);
  // The new generation is what makes the start frame count. With the old one the voice would go on
  // from its cursor, as it did above.
  v.generation = 1;
  v.startFrame = 500;  // a seek
  mix.Publish({v});
  mix.Render(out.data(), 1);
  EXPECT_NEAR(out[0], 0.5f, 1e-5f);
  // Half rate interpolates between frames.
  v.generation = 2;
  v.startFrame = 0;
  v.rate = 500;
  mix.Publish({v});
  mix.Render(out.data(), 2);
  // At half rate the second output sample lies at clip frame 0.5, midway between 0 and 0.001.
  EXPECT_NEAR(out[1], 0.0005f, 1e-6f);
}

TEST(AudioMixdownTest, VoiceEndsWithItsClipAndDelayIsSilent) {
  AudioMixdown mix(1000, 1);
  auto v = Voice(1, Constant(0.5f, 10, 1000), 1, 1000);
  // 0.005 s at 1000 Hz is 5 silent frames. The 10 clip frames then fill outputs 5 to 14, and
  // silence returns at 15.
  v.delay = 0.005;
  mix.Publish({v});
  std::vector<float> out(20);
  mix.Render(out.data(), 20);
  EXPECT_EQ(out[4], 0.0f);
  EXPECT_FLOAT_EQ(out[5], 0.5f);
  EXPECT_FLOAT_EQ(out[14], 0.5f);
  EXPECT_EQ(out[15], 0.0f);
  // A voice that has reached the end of its clip no longer counts, although it is still in the
  // published list.
  EXPECT_EQ(mix.activeVoices(), 0);
}

TEST(AudioMixdownTest, PublishingWhileTheOutputThreadRendersIsSafe) {
  AudioMixdown mix(8000, 2);
  auto clip = Constant(0.25f, 800, 8000);
  // Written by the output thread and read here after the join. It is atomic so that the write
  // needs no lock.
  std::atomic<bool> bad{false};
  std::thread output([&] {
    std::vector<float> out(256 * 2);
    for (int i = 0; i < 500; ++i) {
      mix.Render(out.data(), 256);
      // At most two voices of 0.25 play at once, so a correct sum lies between 0 and 0.5. The
      // bound of 0.51 leaves room for rounding.
      for (float v : out)
        if (!std::isfinite(v) || v < 0 || v > 0.51f) bad = true;
    }
  });
  for (int i = 0; i < 500; ++i) {
    std::vector<AudioVoice> voices;
    // The list cycles through zero, one and two voices, so voices keep appearing and vanishing
    // while the other thread renders. The changed generation also makes the last voice restart.
    for (int k = 0; k < i % 3; ++k) voices.push_back(Voice(static_cast<std::uint64_t>(k), clip, 1, 8000));
    if (!voices.empty()) voices.back().generation = static_cast<std::uint32_t>(i);
    mix.Publish(std::move(voices));
  }
  output.join();
  EXPECT_FALSE(bad);
}

class AudioVoicesTest : public zindle::test::SceneFixture {};

TEST_F(AudioVoicesTest, SourcesBecomeVoicesWithMixerGainDistanceAndPan) {
  engine::AudioSource* flat = nullptr;
  engine::AudioSource* positional = nullptr;
  auto mixer = engine::AudioMixer::CreateMaster();
  Build([&](engine::Scene& s) {
    s.CreateObject("ears")->AddComponent<engine::AudioListener>();
    flat = s.CreateObject("music")->AddComponent<engine::AudioSource>();
    flat->clip = Constant(0.5f, 1000, 1000);
    // The mixer is given to the music source alone, so the volume set below does not touch the
    // siren's gain.
    flat->outputAudioMixerGroup = mixer;
    positional = s.CreateObject("siren")->AddComponent<engine::AudioSource>();
    positional->clip = flat->clip;
    positional->spatialBlend = 1;
    positional->transform()->SetPosition({10, 0, 0});  // 10 m to the listener's right
  });
  // -6.0206 dB is a factor of 10^(-6.0206 / 20) = 0.5.
  mixer->SetFloat("MasterVolume", -6.0206f);
  Step();
  auto voices = engine::AudioSystem::Of(runtime).CollectVoices();
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_NEAR(voices[0].gainLeft, 0.5f, 1e-4f);
  EXPECT_NEAR(voices[0].gainRight, 0.5f, 1e-4f);
  // Logarithmic roll-off from 1 m: 1/10 at 10 m, all of it on the right.
  EXPECT_NEAR(voices[1].gainLeft, 0.0f, 1e-4f);
  // Full pan puts sqrt(2) on one side where a centred voice has 1 on both, which gives 0.1 * 1.414
  // = 0.141.
  EXPECT_NEAR(voices[1].gainRight, 0.1f * 1.41421f, 1e-3f);

  mixer->SetFloat("MasterVolume", -80);
  // The voices are collected again without a step, so the mixer value is read at the time of the
  // call. At -80 dB the gain is exactly 0.
  voices = engine::AudioSystem::Of(runtime).CollectVoices();
  EXPECT_EQ(voices[0].gainLeft, 0.0f);
  engine::AudioListener::SetPause(true);
  EXPECT_TRUE(engine::AudioSystem::Of(runtime).CollectVoices().empty());
}

TEST_F(AudioVoicesTest, ApproachingSourceIsPitchedUp) {
  engine::AudioSource* car = nullptr;
  Build([&](engine::Scene& s) {
    s.CreateObject("ears")->AddComponent<engine::AudioListener>();
    car = s.CreateObject("car")->AddComponent<engine::AudioSource>();
    // 100000 frames at 1000 Hz last 100 s, so the clip cannot run out during the test.
    car->clip = Constant(0.5f, 100000, 1000);
    car->spatialBlend = 1;
    car->transform()->SetPosition({0, 0, 100});
  });
  // Gives the source a resting position first, so that the speed is measured from real movement
  // between frames.
  Step();
  // 34.3 m/s towards the listener: (c) / (c - c/10) = 1.111.
  for (int i = 0; i < 3; ++i) {
    car->transform()->SetPosition(car->transform()->position() + engine::Vector3(0, 0, -34.3f / 60));
    Step();
  }
  auto voices = engine::AudioSystem::Of(runtime).CollectVoices();
  ASSERT_EQ(voices.size(), 1u);
  // The clip's own 1000 Hz times 343 / (343 - 34.3) gives about 1111 frames per second.
  EXPECT_NEAR(voices[0].rate, 1000 / 0.9, 1.0);
}

TEST(AudioSynthTest, ToneNoiseAndEnvelope) {
  auto tone = engine::AudioSynth::Tone("a", 100, 1, engine::Waveform::Sine, 0.5f, 8000);
  ASSERT_TRUE(tone);
  std::vector<float> data(8000);
  tone->GetData(data, 0);
  int rising = 0;
  float peak = 0;
  for (size_t i = 1; i < data.size(); ++i) {
    // Counts upward zero crossings, one per cycle. The loop starts at the second sample, so the
    // rise at the very start may be missed, hence the tolerance of 1.
    if (data[i - 1] < 0 && data[i] >= 0) ++rising;
    peak = std::max(peak, std::fabs(data[i]));
  }
  EXPECT_NEAR(rising, 100, 1);
  EXPECT_NEAR(peak, 0.5f, 0.01f);

  // The same seed, 42, has to give identical samples.
  auto n1 = engine::AudioSynth::Noise("n", 0.1f, 0.5f, 42, 8000);
  auto n2 = engine::AudioSynth::Noise("n", 0.1f, 0.5f, 42, 8000);
  EXPECT_EQ(*n1->pcm(), *n2->pcm());

  // A full-scale square wave has magnitude 1 throughout, so after the envelope is applied the
  // magnitude of a sample is the envelope itself.
  auto square = engine::AudioSynth::Tone("s", 10, 1, engine::Waveform::Square, 1, 1000);
  // At 1000 Hz an index reads as milliseconds: attack runs to 100, decay from 1 down to 0.5 by
  // 200, and release from 800 to 1000. Index 900 is therefore at half of 0.5.
  engine::AudioSynth::ApplyEnvelope(*square, 0.1f, 0.1f, 0.5f, 0.2f);
  std::vector<float> env(1000);
  square->GetData(env, 0);
  EXPECT_NEAR(std::fabs(env[50]), 0.5f, 0.01f);   // half-way up the attack
  EXPECT_NEAR(std::fabs(env[150]), 0.75f, 0.01f); // half-way down the decay
  EXPECT_NEAR(std::fabs(env[500]), 0.5f, 0.01f);  // sustain
  EXPECT_NEAR(std::fabs(env[900]), 0.25f, 0.01f); // half-way through the release
  // A clip of zero frames is refused with a null pointer.
  EXPECT_FALSE(engine::AudioClip::Create("bad", 0, 1, 1000));
}

}  // namespace
