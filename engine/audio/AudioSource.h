#pragma once
// A sound emitter on a scene object. Playback runs in real time (the audio hardware does not
// stop with the time scale); pitch, the mixer's "MasterPitch" and the Doppler factor scale its
// rate, so a pitch of 0 holds the play position while the source still counts as playing.
//
// The AudioSystem of the runtime advances every enabled source once per frame; a source that is
// disabled or on an inactive object stops.

#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class AudioRolloffMode { Logarithmic, Linear };

class AudioSource : public Behaviour {
  ENGINE_COMPONENT(AudioSource)

 public:
  AudioSource() = default;
  /// A copy gets the settings; it starts stopped.
  AudioSource(const AudioSource& other);

  AudioClipPtr clip;
  AudioMixerPtr outputAudioMixerGroup;  // none: straight to the listener
  float volume = 1;                     // 0 to 1
  float pitch = 1;                      // rate factor; 0 holds, negative plays backwards
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;              // play when the source becomes enabled
  float spatialBlend = 0;               // 0 = flat 2D, 1 = fully positional
  float dopplerLevel = 1;               // 0 = no Doppler shift
  float minDistance = 1;                // m: full volume up to here
  float maxDistance = 500;              // m: attenuation stops here
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;

  /// Plays the clip from the start (after `delaySeconds` of real time with PlayDelayed).
  void Play();
  void PlayDelayed(float delaySeconds);
  /// Plays `oneShot` once on top of whatever plays, at volume × `volumeScale`.
  void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);
  /// Stops the clip and every one-shot; the play position goes back to 0.
  void Stop();
  void Pause();
  void UnPause();

  /// Playing (or waiting for a delayed start) and not paused.
  bool isPlaying() const { return m_play.playing && !m_play.paused; }
  bool isPaused() const { return m_play.paused; }
  /// Play position in seconds / in frames of the clip.
  float time() const;
  void SetTime(float seconds);
  int timeSamples() const;
  void SetTimeSamples(int frames);
  /// One-shots still sounding.
  int oneShotCount() const { return static_cast<int>(m_play.oneShots.size()); }

  /// Creates an object "One shot audio" at `position` with a fully positional source that plays
  /// `clip` and is destroyed when it ends.
  static AudioSource* PlayClipAtPoint(const AudioClipPtr& clip, Vector3 position, float volume = 1.0f);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;

  struct OneShot {
    AudioClipPtr clip;
    float volumeScale = 1;
    double frame = 0;
    std::uint32_t id = 0;
  };
  struct Playback {
    bool playing = false;
    bool paused = false;
    double frame = 0;      // position in clip frames
    double delay = 0;      // real seconds before the start
    std::uint32_t generation = 0;  // bumped on every start or seek
    std::vector<OneShot> oneShots;
    std::uint32_t nextOneShot = 1;
    float doppler = 1;     // last Doppler factor
    Vector3 lastPosition;
    bool hasLastPosition = false;
  };

  /// Moves playback on by `dt` real seconds at `rate` times normal speed.
  void Advance(double dt, double rate);

  Playback m_play;
};

}  // namespace engine
