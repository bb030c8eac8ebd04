/*
 * Keeps named float parameters and turns the two master ones into a ready gain and pitch. Each
 * write, whether exposing, setting or clearing, ends in Changed, which refreshes those two cached
 * numbers; a new way of writing a value must call it too, or sources go on reading the old gain or
 * rate.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr std::string_view kVolume = "MasterVolume";
constexpr std::string_view kPitch = "MasterPitch";
constexpr float kMaxPitch = 10.0f;
}  // namespace

AudioMixer::AudioMixer(std::string name) : m_name(std::move(name)) {}

std::shared_ptr<AudioMixer> AudioMixer::CreateMaster(std::string name) {
  auto mixer = std::make_shared<AudioMixer>(std::move(name));
  mixer->ExposeParameter(std::string(kVolume), 0.0f);
  mixer->ExposeParameter(std::string(kPitch), 1.0f);
  return mixer;
}

void AudioMixer::ExposeParameter(const std::string& parameter, float defaultValue) {
  // Exposing a name again overwrites both its current value and its default.
  m_parameters[parameter] = {defaultValue, defaultValue};
  Changed(parameter, defaultValue);
}

bool AudioMixer::SetFloat(std::string_view parameter, float value) {
  auto it = m_parameters.find(parameter);
  if (it == m_parameters.end()) {
    Log::Warning("audio", m_name + ": no exposed parameter " + std::string(parameter));
    return false;
  }
  // Has to come before the clamps: std::clamp hands NaN back unchanged, so a NaN pitch would be
  // stored and cached.
  if (!std::isfinite(value)) {
    Log::Warning("audio", m_name + ": " + std::string(parameter) + " refused a non-finite value");
    return false;
  }
  // The two master parameters keep to what the mixer can do.
  if (parameter == kVolume) value = std::clamp(value, kMinDecibels, kMaxDecibels);
  // Clamped before storing, so GetFloat reports what is in force: a pitch of 12 reads back as 10.
  if (parameter == kPitch) value = std::clamp(value, 0.0f, kMaxPitch);
  it->second.value = value;
  Changed(parameter, value);
  return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
  auto it = m_parameters.find(parameter);
  if (it == m_parameters.end()) return false;
  value = it->second.value;
  return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
  auto it = m_parameters.find(parameter);
  if (it == m_parameters.end()) return false;
  it->second.value = it->second.defaultValue;
  Changed(parameter, it->second.value);
  return true;
}

void AudioMixer::Changed(std::string_view parameter, float value) {
  if (parameter == kVolume) m_volumeGain = DecibelsToLinear(value);
  if (parameter == kPitch) m_pitch = value;
}

float AudioMixer::DecibelsToLinear(float decibels) {
  // The negated test also sends NaN to silence. Without this branch -80 dB would give 0.0001
  // rather than 0.
  if (!(decibels > kMinDecibels)) return 0.0f;
  return std::pow(10.0f, std::min(decibels, kMaxDecibels) / 20.0f);
}

float AudioMixer::LinearToDecibels(float gain) {
  // Keeps zero, negative and NaN gains away from log10.
  if (!(gain > 0.0001f)) return kMinDecibels;
  return std::min(20.0f * std::log10(gain), kMaxDecibels);
}

}  // namespace engine
