#pragma once
// The audio of one Runtime: the enabled sources and listeners, the global listener volume and
// pause, and the output. Each frame, at FrameStart, it moves every source on by the real time
// since the last frame; at FrameEnd it publishes the voices to the real-time mix.

#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioMixdown.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/math/Vector3.h"

namespace engine {

class AudioSource;
class AudioListener;

class AudioSystem : public RuntimeSystem {
 public:
  AudioSystem();
  ~AudioSystem() override;

  /// The audio system of `runtime`, added (with the silent backend) on first use.
  static AudioSystem& Of(Runtime& runtime);
  static AudioSystem* Current();

  /// Replaces the output; the old one is closed. Null means silent. An output that does not
  /// open is reported in one warning line and the silent one takes its place: false then.
  bool SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *m_backend; }
  AudioMixdown& mixdown() { return m_mixdown; }

  float listenerVolume = 1;
  bool listenerPaused = false;
  /// Speed of sound for the Doppler shift, m/s.
  float speedOfSound = 343;

  void Register(AudioSource* source);
  void Unregister(AudioSource* source);
  void Register(AudioListener* listener);
  void Unregister(AudioListener* listener);
  /// The listener positional sound is heard from (first enabled), or null.
  AudioListener* activeListener() const;

  /// Advances every source by `dt` real seconds (FrameStart does this with the frame's real time).
  void Advance(double dt);
  /// Builds the voices as they sound now and hands them to the mix (FrameEnd does this).
  void PublishVoices();
  /// The voices PublishVoices would hand over now.
  std::vector<AudioVoice> CollectVoices() const;

  // See: RuntimeSystem
  void FrameStart(Runtime& runtime) override;
  void FrameEnd(Runtime& runtime) override;
  void SceneUnloading(Runtime& runtime) override;

 private:
  double RateOf(const AudioSource& source) const;
  void UpdateDoppler(double dt);

  std::unique_ptr<AudioBackend> m_backend;
  AudioMixdown m_mixdown;
  std::vector<Ref<AudioSource>> m_sources;
  std::vector<Ref<AudioListener>> m_listeners;
  double m_lastRealtime = -1;
  Vector3 m_listenerLast;
  bool m_hasListenerLast = false;
};

}  // namespace engine
