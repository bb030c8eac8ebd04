#pragma once
// A sound: PCM samples as 32-bit floats in [-1, 1], channels interleaved. Clips are shared
// assets (held by shared_ptr); the mixing thread may read one while the main thread replaces
// its samples, so the sample buffer is swapped whole rather than edited in place.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  using Samples = std::vector<float>;

  /// A silent clip of `lengthSamples` frames. Null (with an error) for a length, channel count
  /// (1 to 8) or frequency (1 Hz to 384 kHz) out of range.
  static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels,
                                           int frequency);

  const std::string& name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  int channels() const { return m_channels; }
  int frequency() const { return m_frequency; }
  /// Length in frames (one sample per channel).
  int samples() const { return m_frames; }
  /// Length in seconds.
  float length() const { return static_cast<float>(m_frames) / static_cast<float>(m_frequency); }

  /// Copies interleaved samples in from frame `offsetSamples`; values are clamped to [-1, 1].
  /// False when the range does not fit the clip.
  bool SetData(const std::vector<float>& data, int offsetSamples);
  /// Copies interleaved samples out from frame `offsetSamples`.
  bool GetData(std::vector<float>& data, int offsetSamples) const;

  /// The sample buffer as it is now (safe to read from the mixing thread).
  std::shared_ptr<const Samples> pcm() const { return std::atomic_load(&m_pcm); }

 private:
  AudioClip(std::string name, int frames, int channels, int frequency);

  std::string m_name;
  int m_frames = 0;
  int m_channels = 1;
  int m_frequency = 44100;
  std::shared_ptr<const Samples> m_pcm;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine
