/*
 * Mixes voices into an output buffer. Publish leaves a complete voice list, replacing one not yet
 * taken; the next Render merges it into its own cursors, adds the unfinished ones to a zeroed
 * buffer and clamps the sum. The render mutex guards the cursors, and the publish mutex covers
 * only the handover.
 */
#include "engine/audio/AudioMixdown.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioMixdown::AudioMixdown(int sampleRate, int channels)
    : m_sampleRate(std::clamp(sampleRate, 1000, 192000)), m_channels(std::clamp(channels, 1, 2)) {}

void AudioMixdown::Publish(std::vector<AudioVoice> voices) {
  std::lock_guard lock(m_publishMutex);
  m_published = std::move(voices);
  m_hasPublished = true;
}

void AudioMixdown::TakePublished() {
  std::vector<AudioVoice> voices;
  {
    // Held only for a swap, so the main thread never holds up the output for long.
    std::lock_guard lock(m_publishMutex);
    // The flag tells "nothing new", where the cursors play on, from a published empty list, which
    // removes them all.
    if (!m_hasPublished) return;
    voices.swap(m_published);
    m_hasPublished = false;
  }
  m_nextCursors.clear();
  for (auto& v : voices) {
    if (!v.clip || !std::isfinite(v.rate)) continue;
    // The same key and generation means the same playback, so a finished voice stays finished when
    // listed again. A new generation starts at startFrame, and cursors absent from the new list
    // are dropped.
    auto same = std::find_if(m_cursors.begin(), m_cursors.end(), [&](const Cursor& c) {
      return c.voice.key == v.key && c.voice.generation == v.generation;
    });
    Cursor cursor;
    if (same != m_cursors.end()) {
      // Keep our own position and remaining delay; take the new gains and rate.
      cursor = *same;
      cursor.voice.gainLeft = v.gainLeft;
      cursor.voice.gainRight = v.gainRight;
      cursor.voice.rate = v.rate;
      cursor.voice.loop = v.loop;
    } else {
      cursor.voice = std::move(v);
      cursor.frame = cursor.voice.startFrame;
    }
    m_nextCursors.push_back(std::move(cursor));
  }
  m_cursors.swap(m_nextCursors);
}

void AudioMixdown::MixVoice(Cursor& c, float* out, int frames) {
  auto pcm = c.voice.clip->pcm();
  const int clipFrames = c.voice.clip->samples();
  const int clipChannels = c.voice.clip->channels();
  // Clip frames to move per output frame: a rate of 22050 at 44100 Hz output gives 0.5.
  const double step = c.voice.rate / m_sampleRate;
  const double outStep = 1.0 / m_sampleRate;
  for (int i = 0; i < frames; ++i) {
    if (c.voice.delay > 0) {
      // Counted per output frame, so a voice can start partway through a buffer.
      c.voice.delay -= outStep;
      continue;
    }
    // A reversed voice starts from the clip's end.
    if (step < 0 && c.frame > clipFrames - 1) c.frame = clipFrames - 1;
    if (c.frame >= clipFrames || c.frame < 0) {
      if (!c.voice.loop) {
        c.finished = true;
        return;
      }
      // With 100 clip frames, 100.5 wraps to 0.5. fmod keeps the sign, so -0.5 needs the added
      // length to become 99.5.
      c.frame = std::fmod(c.frame, static_cast<double>(clipFrames));
      if (c.frame < 0) c.frame += clipFrames;
    }
    // Linear interpolation between neighbouring frames (wrapping when looping).
    const int f0 = static_cast<int>(c.frame);
    int f1 = f0 + 1;
    if (f1 >= clipFrames) f1 = c.voice.loop ? 0 : f0;
    const float t = static_cast<float>(c.frame - f0);
    auto sample = [&](int channel) {
      // A mono clip feeds both sides; channels past the second are not heard.
      const int ch = std::min(channel, clipChannels - 1);
      const float a = (*pcm)[static_cast<size_t>(f0) * clipChannels + ch];
      const float b = (*pcm)[static_cast<size_t>(f1) * clipChannels + ch];
      return a + (b - a) * t;
    };
    const float left = sample(0) * c.voice.gainLeft;
    const float right = sample(1) * c.voice.gainRight;
    if (m_channels == 1) {
      out[i] += 0.5f * (left + right);
    } else {
      out[2 * i] += left;
      out[2 * i + 1] += right;
    }
    c.frame += step;
  }
}

void AudioMixdown::Render(float* out, int frames) {
  if (!out || frames <= 0) return;
  std::fill(out, out + static_cast<size_t>(frames) * m_channels, 0.0f);
  std::lock_guard lock(m_renderMutex);
  TakePublished();
  for (Cursor& c : m_cursors)
    if (!c.finished) MixVoice(c, out, frames);
  // Voices add up beyond the range: 0.8 and 0.6 give 1.4, cut to 1.
  for (size_t i = 0; i < static_cast<size_t>(frames) * m_channels; ++i)
    out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

int AudioMixdown::activeVoices() const {
  std::lock_guard lock(m_renderMutex);
  return static_cast<int>(std::count_if(m_cursors.begin(), m_cursors.end(),
                                        [](const Cursor& c) { return !c.finished; }));
}

}  // namespace engine
