#pragma once
// Synthesised clips for the game's sounds: tones, sweeps and noise, shaped by an envelope.
// All clips are mono.

#include <cstdint>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine {

enum class Waveform { Sine, Square, Triangle, Sawtooth };

class AudioSynth {
 public:
  static constexpr int kDefaultRate = 44100;

  /// A steady tone of `frequencyHz` lasting `seconds`, peak `amplitude` (0 to 1).
  static AudioClipPtr Tone(std::string name, float frequencyHz, float seconds,
                           Waveform wave = Waveform::Sine, float amplitude = 0.5f,
                           int sampleRate = kDefaultRate);
  /// A tone whose frequency glides from `fromHz` to `toHz` over the clip (exponentially).
  static AudioClipPtr Sweep(std::string name, float fromHz, float toHz, float seconds,
                            Waveform wave = Waveform::Sine, float amplitude = 0.5f,
                            int sampleRate = kDefaultRate);
  /// White noise from a fixed seed, so that the same call makes the same clip.
  static AudioClipPtr Noise(std::string name, float seconds, float amplitude = 0.5f,
                            std::uint32_t seed = 1, int sampleRate = kDefaultRate);
  /// Multiplies the clip by an attack-decay-sustain-release envelope (times in seconds;
  /// the release ends with the clip; `sustain` is the level held after the decay, 0 to 1).
  static void ApplyEnvelope(AudioClip& clip, float attack, float decay, float sustain,
                            float release);
};

}  // namespace engine
