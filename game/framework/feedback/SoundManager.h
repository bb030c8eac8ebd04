#pragma once
// SoundManager: the game's interface and event sounds, one scene audio source per entry of
// SoundList. Plays, stops, pauses, adjusts, delays and fades them by index, and keeps the master
// mixer's "MasterPitch" equal to the time scale so sounds slow with slow motion and stop with
// the pause. A missing source makes every operation on its entry do nothing.

#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector3.h"

namespace engine {
class AudioSource;
}

class SoundManager : public engine::Behaviour {
  ENGINE_COMPONENT(SoundManager)

 public:
  enum class SoundList {
    WaterSplash = 0, SirenStinger, SirenWail, SirenYelp, NotificationBeep, MenuMusic, EnterVehicle,
    ExitVehicle, Radio_AcceptJob1, Radio_AcceptJob2, Radio_OnScene1, Radio_OnScene2, Radio_PromptJob1,
    Radio_PromptJob2, Radio_PromptJob3, Radio_PromptJob4, Radio_Random1, Radio_Random2, WingIn, WingOut,
    NitroInitial, LevelPassed, CashBing, gui1, gui3, equip_assrifle, equip_sniperbolt2,
  };
  static constexpr int kSoundCount = 27;
  enum class Directions { In = 0, Out = 1, None = 2 };

  /// The last instance wins.
  static engine::Ref<SoundManager> Instance;

  // Scene data
  /// Exposes "MasterPitch" and "MasterVolume" (dB).
  engine::AudioMixerPtr MainAudioMixer;
  /// Indexed by SoundList; an entry may be empty.
  std::vector<engine::Ref<engine::AudioSource>> SourceList;

  // Runtime state, one entry per source
  /// A delayed play of the sound is still wanted.
  std::vector<bool> WantSoundPlayed;
  /// The fade that owns the source.
  std::vector<Directions> WantedFadeDirection;

  SoundManager() = default;

  // --- By list entry ------------------------------------------------------------------------------
  /// Takes the source back from any fade and plays it from the start.
  void PlaySound(SoundList RequestedSound, float Pitch = 1, float Volume = 1, bool Loop = false);
  /// The same after moving the source to `Position`. Virtual for tests.
  virtual void PlaySound(SoundList RequestedSound, const engine::Vector3& Position, float Pitch = 1, float Volume = 1,
                         bool Loop = false);
  /// Also cancels a delayed play of the sound.
  void StopSound(SoundList RequestedSound);
  void PauseSound(SoundList RequestedSound);
  void UnPauseSound(SoundList RequestedSound);
  /// Plays after `Delay` seconds of game time unless the sound is stopped before.
  void PlaySoundDelayed(SoundList RequestedSound, float Pitch = 1, float Volume = 1, bool Loop = false, float Delay = 1);
  /// Pitch and volume; the loop flag stays.
  void AdjustSound(SoundList RequestedSound, float Pitch, float Volume);
  void AdjustSound(SoundList RequestedSound, float Pitch, float Volume, bool Loop);
  /// Starts a stopped source at volume 0, then raises it to 1 at 0.3 per real second.
  void FadeInAudio(SoundList RequestedSound, float Pitch = 1, float Volume = 1, bool Loop = false);
  /// Lowers a playing source to 0 at 0.3 per real second, stopping it at the end if asked.
  void FadeOutAudio(SoundList RequestedSound, bool StopWhenDone);
  Directions GetWantedFadeDirection(SoundList RequestedSound) const;

  // --- By audio source ----------------------------------------------------------------------------
  /// Enables the source and plays it.
  void PlaySound(engine::AudioSource* Sound, float Pitch = 1, float Volume = 1, bool Loop = false);
  /// Stops and disables the source (the other arguments are not used).
  void StopSound(engine::AudioSource* Sound, float Pitch = 1, float Volume = 1, bool Loop = false);
  /// Enables the source and plays it after `Delay` seconds of game time if it is still enabled.
  void PlaySoundDelayed(engine::AudioSource* Sound, float Pitch = 1, float Volume = 1, bool Loop = false, float Delay = 1);

  // --- Mixer --------------------------------------------------------------------------------------
  void TempMuteSound();
  void TempUnmuteSound();
  /// "MasterVolume" from the saved sound setting.
  void UpdateSettings();

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::AudioSource* Source(SoundList sound) const;
  /// The state entries of a sound, grown to cover it.
  void EnsureState(int index);
  engine::Routine DelayedPlay(SoundList sound, float pitch, float volume, bool loop, float delay);
  engine::Routine DelayedPlay(engine::Ref<engine::AudioSource> sound, float pitch, float volume, bool loop, float delay);
  engine::Routine Fade(SoundList sound, Directions direction, bool stopWhenDone);
  void SetMasterVolume(float decibels);
};

inline engine::Ref<SoundManager> SoundManager::Instance;
