#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr const char* kVolume = "MasterVolume";
constexpr const char* kPitch = "MasterPitch";
constexpr float kMaxPitch = 10.0f;
}  // namespace

AudioMixer::AudioMixer(std::string name) : m_name(std::move(name)) {}

std::shared_ptr<AudioMixer> AudioMixer::CreateMaster(std::string name) {
  auto mixer = std::make_shared<AudioMixer>(std::move(name));
  mixer->ExposeParameter(kVolume, 0.0f);
  mixer->ExposeParameter(kPitch, 1.0f);
  return mixer;
}

void AudioMixer::ExposeParameter(const std::string& parameter, float defaultValue) {
  m_parameters[parameter] = {defaultValue, defaultValue};
}

bool AudioMixer::SetFloat(const std::string& parameter, float value) {
  auto it = m_parameters.find(parameter);
  if (it == m_parameters.end()) {
    Log::Warning("audio", m_name + ": no exposed parameter " + parameter);
    return false;
  }
  if (!std::isfinite(value)) {
    Log::Warning("audio", m_name + ": " + parameter + " refused a non-finite value");
    return false;
  }
  // The two master parameters keep to what the mixer can do.
  if (parameter == kVolume) value = std::clamp(value, kMinDecibels, kMaxDecibels);
  if (parameter == kPitch) value = std::clamp(value, 0.0f, kMaxPitch);
  it->second.value = value;
  return true;
}

bool AudioMixer::GetFloat(const std::string& parameter, float& value) const {
  auto it = m_parameters.find(parameter);
  if (it == m_parameters.end()) return false;
  value = it->second.value;
  return true;
}

bool AudioMixer::ClearFloat(const std::string& parameter) {
  auto it = m_parameters.find(parameter);
  if (it == m_parameters.end()) return false;
  it->second.value = it->second.defaultValue;
  return true;
}

float AudioMixer::volumeGain() const {
  float db = 0;
  return GetFloat(kVolume, db) ? DecibelsToLinear(db) : 1.0f;
}

float AudioMixer::pitch() const {
  float p = 1;
  return GetFloat(kPitch, p) ? p : 1.0f;
}

float AudioMixer::DecibelsToLinear(float decibels) {
  if (!(decibels > kMinDecibels)) return 0.0f;
  return std::pow(10.0f, std::min(decibels, kMaxDecibels) / 20.0f);
}

float AudioMixer::LinearToDecibels(float gain) {
  if (!(gain > 0.0001f)) return kMinDecibels;
  return std::min(20.0f * std::log10(gain), kMaxDecibels);
}

}  // namespace engine
