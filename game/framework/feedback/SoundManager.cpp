/*
 * Drives one audio source per sound entry, or a source the caller hands in, and sets the master
 * mixer's pitch and volume. Immediate calls set a source's fields and start or stop it; delays and
 * fades run as routines that wake later and check shared state before they touch the source. For
 * list entries that state is WantSoundPlayed and WantedFadeDirection: stopping a sound resets
 * both, playing it resets only the fade. For a source handed in, its enabled flag does the same
 * job.
 */
#include "game/framework/feedback/SoundManager.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/framework/save/SaveDataManager.h"

namespace {
constexpr float kFadeRate = 0.3f;  // volume per real second
}  // namespace

void SoundManager::Awake() {
  Instance = this;
  WantedFadeDirection.assign(SourceList.size(), Directions::None);
  WantSoundPlayed.assign(SourceList.size(), false);
}

// The time scale drives the pitch, so slow motion slows the sounds and the pause stops them.
void SoundManager::Update() {
  if (MainAudioMixer) MainAudioMixer->SetFloat("MasterPitch", engine::Time::timeScale());
}

// A value outside the list, including a negative one, which the cast turns into a huge index,
// gives null just like an empty entry, so callers need a single check.
engine::AudioSource* SoundManager::Source(SoundList sound) const {
  auto i = static_cast<std::size_t>(sound);
  return i < SourceList.size() ? SourceList[i].get() : nullptr;
}

// Grows the lists and never shrinks them, so an index held by a waiting routine stays valid. Index
// 4 asks for 5 entries; new ones start with no fade and no delayed play.
void SoundManager::EnsureState(int index) {
  auto size = static_cast<std::size_t>(index) + 1;
  if (WantedFadeDirection.size() < size) WantedFadeDirection.resize(size, Directions::None);
  if (WantSoundPlayed.size() < size) WantSoundPlayed.resize(size, false);
}

// --- By list entry ------------------------------------------------------------------------------

void SoundManager::PlaySound(SoundList RequestedSound, float Pitch, float Volume, bool Loop) {
  engine::AudioSource* source = Source(RequestedSound);
  if (!source) return;
  int i = static_cast<int>(RequestedSound);
  EnsureState(i);
  // A running fade of this sound sees the changed direction at its next step and ends, so it does
  // not overwrite the volume set below.
  WantedFadeDirection[i] = Directions::None;
  source->loop = Loop;
  source->pitch = Pitch;
  source->volume = Volume;
  source->Play();
}

void SoundManager::PlaySound(SoundList RequestedSound, const engine::Vector3& Position, float Pitch, float Volume,
                             bool Loop) {
  engine::AudioSource* source = Source(RequestedSound);
  if (!source) return;
  source->transform()->SetPosition(Position);
  PlaySound(RequestedSound, Pitch, Volume, Loop);
}

void SoundManager::StopSound(SoundList RequestedSound) {
  engine::AudioSource* source = Source(RequestedSound);
  if (!source) return;
  int i = static_cast<int>(RequestedSound);
  EnsureState(i);
  WantedFadeDirection[i] = Directions::None;
  source->Stop();
  // A delayed play still waiting finds this false when it wakes and does nothing.
  WantSoundPlayed[i] = false;
}

void SoundManager::PauseSound(SoundList RequestedSound) {
  if (engine::AudioSource* source = Source(RequestedSound)) source->Pause();
}

void SoundManager::UnPauseSound(SoundList RequestedSound) {
  if (engine::AudioSource* source = Source(RequestedSound)) source->UnPause();
}

void SoundManager::PlaySoundDelayed(SoundList RequestedSound, float Pitch, float Volume, bool Loop, float Delay) {
  if (!Source(RequestedSound)) return;
  int i = static_cast<int>(RequestedSound);
  EnsureState(i);
  WantSoundPlayed[i] = true;
  StartRoutine(DelayedPlay(RequestedSound, Pitch, Volume, Loop, Delay));
}

engine::Routine SoundManager::DelayedPlay(SoundList sound, float pitch, float volume, bool loop, float delay) {
  co_await engine::Wait::Seconds(delay);
  // PlaySoundDelayed grew the list before starting this routine, so the index is in range.
  if (WantSoundPlayed[static_cast<std::size_t>(sound)]) PlaySound(sound, pitch, volume, loop);
}

void SoundManager::AdjustSound(SoundList RequestedSound, float Pitch, float Volume) {
  engine::AudioSource* source = Source(RequestedSound);
  if (!source) return;
  source->pitch = Pitch;
  source->volume = Volume;
}

void SoundManager::AdjustSound(SoundList RequestedSound, float Pitch, float Volume, bool Loop) {
  engine::AudioSource* source = Source(RequestedSound);
  if (!source) return;
  source->loop = Loop;
  source->pitch = Pitch;
  source->volume = Volume;
}

void SoundManager::FadeInAudio(SoundList RequestedSound, float Pitch, float /*Volume*/, bool Loop) {
  engine::AudioSource* source = Source(RequestedSound);
  if (!source) return;
  // A source already playing keeps its loop flag and current volume, and the fade rises from
  // there. Only a stopped one is set up and started, silent so that it does not burst in at full
  // volume.
  if (!source->isPlaying()) {
    source->loop = Loop;
    source->pitch = Pitch;
    source->volume = 0;
    source->Play();
  }
  StartRoutine(Fade(RequestedSound, Directions::In, false));
}

void SoundManager::FadeOutAudio(SoundList RequestedSound, bool StopWhenDone) {
  engine::AudioSource* source = Source(RequestedSound);
  if (!source || !source->isPlaying()) return;
  StartRoutine(Fade(RequestedSound, Directions::Out, StopWhenDone));
}

// Real time, so a fade finishes while the game is paused. A later fade or play of the same
// sound takes the source over and ends this one.
engine::Routine SoundManager::Fade(SoundList sound, Directions direction, bool stopWhenDone) {
  int i = static_cast<int>(sound);
  EnsureState(i);
  WantedFadeDirection[i] = direction;
  const bool out = direction == Directions::Out;
  engine::AudioSource* source = Source(sound);
  // The volume is tracked here rather than read back each frame, so a fade overrides a volume set
  // by AdjustSound while it runs.
  float volume = source ? source->volume : 0.0f;
  while (out ? volume > 0.0f : volume < 1.0f) {
    if (WantedFadeDirection[i] != direction) co_return;
    float step = kFadeRate * engine::Time::unscaledDeltaTime();
    // The clamp lands the last step exactly on 0 or 1, which ends the loop: from 0.004, a step
    // down of 0.005 gives 0, not -0.001.
    volume = std::clamp(volume + (out ? -step : step), 0.0f, 1.0f);
    AdjustSound(sound, 1.0f, volume);
    co_await engine::Wait::NextFrame();
  }
  // Another call may have taken the source over during the last wait; without this second check
  // StopSound could silence a sound that was just started again.
  if (WantedFadeDirection[i] != direction) co_return;
  if (out && stopWhenDone) StopSound(sound);
  WantedFadeDirection[i] = Directions::None;
}

SoundManager::Directions SoundManager::GetWantedFadeDirection(SoundList RequestedSound) const {
  auto i = static_cast<std::size_t>(RequestedSound);
  return i < WantedFadeDirection.size() ? WantedFadeDirection[i] : Directions::None;
}

// --- By audio source ----------------------------------------------------------------------------

void SoundManager::PlaySound(engine::AudioSource* Sound, float Pitch, float Volume, bool Loop) {
  if (!Sound) return;
  Sound->SetEnabled(true);
  Sound->loop = Loop;
  Sound->pitch = Pitch;
  Sound->volume = Volume;
  Sound->Play();
}

void SoundManager::StopSound(engine::AudioSource* Sound, float /*Pitch*/, float /*Volume*/, bool /*Loop*/) {
  if (!Sound) return;
  Sound->Stop();
  Sound->SetEnabled(false);
}

void SoundManager::PlaySoundDelayed(engine::AudioSource* Sound, float Pitch, float Volume, bool Loop, float Delay) {
  if (!Sound) return;
  // Enabled at once, so that disabling the source during the delay, as StopSound does, cancels the
  // play.
  Sound->SetEnabled(true);
  StartRoutine(DelayedPlay(engine::Ref<engine::AudioSource>(Sound), Pitch, Volume, Loop, Delay));
}

engine::Routine SoundManager::DelayedPlay(engine::Ref<engine::AudioSource> sound, float pitch, float volume, bool loop,
                                          float delay) {
  co_await engine::Wait::Seconds(delay);
  if (sound && sound->enabled()) PlaySound(sound.get(), pitch, volume, loop);
}

// --- Mixer --------------------------------------------------------------------------------------

void SoundManager::SetMasterVolume(float decibels) {
  if (MainAudioMixer) MainAudioMixer->SetFloat("MasterVolume", decibels);
}

// -80 dB scales the amplitude by 10^(-80/20) = 0.0001, in effect silence, and 0 dB leaves it
// unchanged. Both calls write only to the mixer and leave the saved setting alone.
void SoundManager::TempMuteSound() { SetMasterVolume(-80.0f); }
void SoundManager::TempUnmuteSound() { SetMasterVolume(0.0f); }

void SoundManager::UpdateSettings() {
  SaveDataManager* save = SaveDataManager::Instance.get();
  // Without a save manager the sound counts as enabled.
  bool enabled = save ? save->PlayerSettings.SoundEnabled : true;
  SetMasterVolume(enabled ? 0.0f : -80.0f);
}
