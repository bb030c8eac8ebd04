/*
 * Checks playing, delaying, fading and mixing of sounds by calling SoundManager, stepping frames
 * and reading the state of the real AudioSource objects. Two clocks matter here: delayed plays
 * count game time and halt at time scale 0, while fades count real time and go on. Per-sound state
 * sits in parallel lists indexed by the SoundList value, so a play, stop or fade for one sound
 * meets whatever an earlier call left pending for it.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "game/content/Sounds.h"
#include "tests/game/framework/feedback/FeedbackFixture.h"

namespace {

using L = SoundManager::SoundList;
using D = SoundManager::Directions;

class SoundManagerTest : public zindle::test::FeedbackFixture {
 protected:
  SoundManagerTest() { frameTime = 0.1; }
  // The time scale is global and several tests set it to 0. Restoring it here also covers a test
  // that an ASSERT ends early.
  ~SoundManagerTest() override { engine::Time::SetTimeScale(1); }
};

TEST_F(SoundManagerTest, EverySoundHasASynthesisedSource) {
  // The size has to be asserted before the loop below indexes the list up to kSoundCount.
  ASSERT_EQ(sound->SourceList.size(), static_cast<std::size_t>(SoundManager::kSoundCount));
  EXPECT_EQ(sound->WantSoundPlayed.size(), sound->SourceList.size());
  EXPECT_EQ(sound->WantedFadeDirection, std::vector<D>(SoundManager::kSoundCount, D::None));
  for (int i = 0; i < SoundManager::kSoundCount; ++i) {
    engine::AudioSource* source = sound->SourceList[i].get();
    ASSERT_NE(source, nullptr) << i;
    ASSERT_NE(source->clip, nullptr) << i;
    EXPECT_GT(source->clip->length(), 0.02f) << source->clip->name();
    EXPECT_FALSE(source->isPlaying()) << source->clip->name();
  }
  EXPECT_EQ(Source(L::CashBing)->clip->name(), "CashBing");
}

TEST_F(SoundManagerTest, DelayedPlayWaitsGameTimeAndStopCancelsIt) {
  sound->PlaySoundDelayed(L::CashBing, 1, 1, false, 1);
  // Half of the 1 s delay has passed when the stop comes. The further second goes well past the
  // due time, so a play that was not cancelled would show up.
  StepSeconds(0.5);
  sound->StopSound(L::CashBing);
  StepSeconds(1);
  EXPECT_FALSE(Source(L::CashBing)->isPlaying());

  sound->PlaySoundDelayed(L::LevelPassed, 1.2f, 0.5f, false, 1);
  engine::Time::SetTimeScale(0);
  StepSeconds(2);
  EXPECT_FALSE(Source(L::LevelPassed)->isPlaying()) << "game time stands still";
  engine::Time::SetTimeScale(1);
  StepSeconds(1.05);
  EXPECT_TRUE(Source(L::LevelPassed)->isPlaying());
  EXPECT_EQ(Source(L::LevelPassed)->pitch, 1.2f);
  EXPECT_EQ(Source(L::LevelPassed)->volume, 0.5f);

  // A given source: stopping it (which disables it) cancels the delayed play.
  engine::AudioSource* own = Source(L::gui1);
  sound->PlaySoundDelayed(own, 1, 1, false, 0.5f);
  sound->StopSound(own);
  StepSeconds(1);
  EXPECT_FALSE(own->isPlaying());
  EXPECT_FALSE(own->enabled());
}

TEST_F(SoundManagerTest, FadesRunOnRealTimeAndALaterFadeTakesOver) {
  sound->PlaySound(L::MenuMusic, 1, 1, true);
  engine::Time::SetTimeScale(0);  // fades go on while paused
  sound->FadeOutAudio(L::MenuMusic, true);
  EXPECT_EQ(sound->GetWantedFadeDirection(L::MenuMusic), D::Out);
  StepSeconds(1);
  float afterOneSecond = Source(L::MenuMusic)->volume;
  // The fade takes about 0.3 off the volume per second, so one second leads from 1.0 to about 0.7.
  EXPECT_NEAR(afterOneSecond, 0.7f, 0.05f);

  sound->FadeInAudio(L::MenuMusic);
  EXPECT_EQ(sound->GetWantedFadeDirection(L::MenuMusic), D::In);
  StepSeconds(0.5);
  EXPECT_GT(Source(L::MenuMusic)->volume, afterOneSecond) << "the fade out gave way";
  // Had the fade-out kept running, 0.7 would have reached 0 after some 2.3 s and stopped the
  // music. Full volume at this point shows that a single fade owns the source.
  StepSeconds(2);
  EXPECT_FLOAT_EQ(Source(L::MenuMusic)->volume, 1.0f);
  EXPECT_EQ(sound->GetWantedFadeDirection(L::MenuMusic), D::None);
  EXPECT_TRUE(Source(L::MenuMusic)->isPlaying());

  // From full volume to silence in about 3.3 s, then stopped.
  sound->FadeOutAudio(L::MenuMusic, true);
  // At 0.3 per second about 0.1 of the volume is left after 3.0 s, so the music still plays; the
  // next 0.5 s crosses zero.
  StepSeconds(3.0);
  EXPECT_TRUE(Source(L::MenuMusic)->isPlaying());
  StepSeconds(0.5);
  EXPECT_FALSE(Source(L::MenuMusic)->isPlaying());
  EXPECT_EQ(sound->GetWantedFadeDirection(L::MenuMusic), D::None);

  // A play takes the source back from a fade.
  sound->PlaySound(L::MenuMusic, 1, 1, true);
  sound->FadeOutAudio(L::MenuMusic, true);
  sound->PlaySound(L::MenuMusic, 1, 0.6f, true);
  StepSeconds(1);
  // A surviving fade would have lowered 0.6 to about 0.3 within this second, hence the exact
  // comparison.
  EXPECT_EQ(Source(L::MenuMusic)->volume, 0.6f);
  EXPECT_TRUE(Source(L::MenuMusic)->isPlaying());
}

TEST_F(SoundManagerTest, MasterPitchFollowsTheTimeScale) {
  // No scale in the loop equals -1, so a lookup that writes nothing cannot pass as a match.
  float pitch = -1;
  for (float scale : {0.0f, 0.5f, 1.0f}) {
    engine::Time::SetTimeScale(scale);
    Step(1);
    ASSERT_TRUE(sound->MainAudioMixer->GetFloat("MasterPitch", pitch));
    EXPECT_EQ(pitch, scale);
  }
  float volume = 1;
  sound->TempMuteSound();
  sound->MainAudioMixer->GetFloat("MasterVolume", volume);
  EXPECT_EQ(volume, -80.0f);
  // The temporary mute changes the mixer and not the setting, so applying the settings again lifts
  // it.
  sound->UpdateSettings();  // sound on by default
  sound->MainAudioMixer->GetFloat("MasterVolume", volume);
  EXPECT_EQ(volume, 0.0f);
}

TEST_F(SoundManagerTest, AnEntryWithoutASourceIsIgnored) {
  // An empty slot must be harmless to the calls that look a sound up by its list value. The steps
  // afterwards give a wrongly started delay or fade the frames it needs to touch the null source.
  sound->SourceList[static_cast<int>(L::WaterSplash)] = nullptr;
  sound->PlaySound(L::WaterSplash);
  sound->PlaySound(L::WaterSplash, engine::Vector3(1, 2, 3));
  sound->PlaySoundDelayed(L::WaterSplash);
  sound->AdjustSound(L::WaterSplash, 1, 1, true);
  sound->FadeInAudio(L::WaterSplash);
  sound->FadeOutAudio(L::WaterSplash, true);
  sound->PauseSound(L::WaterSplash);
  sound->UnPauseSound(L::WaterSplash);
  sound->StopSound(L::WaterSplash);
  StepSeconds(2);
  EXPECT_EQ(sound->GetWantedFadeDirection(L::WaterSplash), D::None);
  EXPECT_FALSE(sound->WantSoundPlayed[static_cast<int>(L::WaterSplash)]);

  // The overload with a position moves the source's own transform there before playing.
  sound->PlaySound(L::EnterVehicle, engine::Vector3(4, 0, 2));
  EXPECT_EQ(Source(L::EnterVehicle)->transform()->position(), engine::Vector3(4, 0, 2));
  EXPECT_TRUE(Source(L::EnterVehicle)->isPlaying());
}

}  // namespace
