/*
 * Creates sound clips and copies interleaved samples in and out of them. A write fills a complete
 * new buffer and publishes it with one atomic pointer store, while a reader keeps a shared_ptr to
 * the buffer it loaded, so it never sees a half-written one.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

AudioClip::AudioClip(std::string name, int frames, int channels, int frequency)
    : m_name(std::move(name)), m_frames(frames), m_channels(channels), m_frequency(frequency),
      m_pcm(std::make_shared<Samples>(static_cast<size_t>(frames) * channels, 0.0f)) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels,
                                             int frequency) {
  // Ten minutes of 8-channel audio at the highest rate is far beyond any clip of the game.
  constexpr long long kMaxSamples = 384000LL * 600 * 8;
  if (lengthSamples <= 0 || channels < 1 || channels > 8 || frequency < 1 || frequency > 384000 ||
      static_cast<long long>(lengthSamples) * channels > kMaxSamples) {
    Log::Error("audio", "AudioClip " + name + ": bad length, channels or frequency");
    return nullptr;
  }
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), lengthSamples, channels, frequency));
}

bool AudioClip::SetData(const std::vector<float>& data, int offsetSamples) {
  const size_t total = static_cast<size_t>(m_frames) * m_channels;
  if (offsetSamples < 0 || offsetSamples >= m_frames) return false;
  const size_t start = static_cast<size_t>(offsetSamples) * m_channels;
  // Offsets count frames but data.size() counts samples: a stereo clip of 100 frames holds 200, so
  // offset 90 starts at 180 and leaves room for 20. The offset check keeps start below total, so
  // this unsigned subtraction cannot wrap.
  if (data.size() > total - start) return false;
  auto next = std::make_shared<Samples>(*pcm());
  for (size_t i = 0; i < data.size(); ++i) {
    float v = data[i];
    (*next)[start + i] = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
  }
  std::atomic_store(&m_pcm, std::shared_ptr<const Samples>(std::move(next)));
  return true;
}

bool AudioClip::GetData(std::vector<float>& data, int offsetSamples) const {
  const size_t total = static_cast<size_t>(m_frames) * m_channels;
  if (offsetSamples < 0 || offsetSamples >= m_frames) return false;
  const size_t start = static_cast<size_t>(offsetSamples) * m_channels;
  // The caller sizes data beforehand: its size sets how many samples are copied.
  if (data.size() > total - start) return false;
  auto samples = pcm();
  std::copy_n(samples->begin() + static_cast<std::ptrdiff_t>(start), data.size(), data.begin());
  return true;
}

}  // namespace engine
