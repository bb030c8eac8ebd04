#pragma once
// A mixer asset that sources play through. Its exposed parameters are set and read by name;
// "MasterVolume" is in decibels (-80 = silent, 0 = unchanged, at most +20) and "MasterPitch" is
// a playback-rate factor (0 stops playback, 1 is normal speed). The gain and rate those two give
// are kept as they change, since every playing source reads them every frame.

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class AudioMixer {
 public:
  explicit AudioMixer(std::string name = "Master");
  /// A mixer exposing "MasterVolume" (0 dB) and "MasterPitch" (1).
  static std::shared_ptr<AudioMixer> CreateMaster(std::string name = "Master");

  const std::string& name() const { return m_name; }

  /// Adds a parameter that SetFloat and GetFloat may use.
  void ExposeParameter(const std::string& parameter, float defaultValue);
  /// Sets an exposed parameter; false (with a warning) for a name not exposed or a non-finite value.
  bool SetFloat(std::string_view parameter, float value);
  /// Reads an exposed parameter into `value`; false when the name is not exposed.
  bool GetFloat(std::string_view parameter, float& value) const;
  /// Puts an exposed parameter back to its default.
  bool ClearFloat(std::string_view parameter);

  /// Linear gain from "MasterVolume" (1 when not exposed).
  float volumeGain() const { return m_volumeGain; }
  /// Rate factor from "MasterPitch" (1 when not exposed).
  float pitch() const { return m_pitch; }

  static constexpr float kMinDecibels = -80.0f;
  static constexpr float kMaxDecibels = 20.0f;
  /// 10^(dB / 20); exactly 0 at -80 dB or below.
  static float DecibelsToLinear(float decibels);
  /// 20 log10(gain); -80 for a gain of 0.0001 or less.
  static float LinearToDecibels(float gain);

 private:
  struct Parameter {
    float value = 0;
    float defaultValue = 0;
  };
  /// Keeps volumeGain() and pitch() in step after `parameter` changed.
  void Changed(std::string_view parameter, float value);

  std::string m_name;
  std::map<std::string, Parameter, std::less<>> m_parameters;
  float m_volumeGain = 1.0f;
  float m_pitch = 1.0f;
};

using AudioMixerPtr = std::shared_ptr<AudioMixer>;

}  // namespace engine
