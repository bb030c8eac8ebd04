/*
 * Generates samples in code and writes them into clips. Tone and Sweep both go through Oscillate,
 * which steps a phase and looks up the waveform, while Noise draws from a seeded generator.
 * ApplyEnvelope reshapes a finished clip in place, so it comes after one of these, and a second
 * call multiplies onto the first. The generators return null when no clip could be created, so
 * check the result before passing it on.
 */
#include "engine/audio/AudioSynth.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A positive length gives at least one frame, even where rounding would give none: 0.00001 s at
// 44100 Hz is 0.441 frames and becomes 1. Zero, negative and non-finite lengths give 0.
int FramesFor(float seconds, int rate) {
  if (!(seconds > 0) || !std::isfinite(seconds)) return 0;
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(seconds) * rate)));
}

float Wave(Waveform wave, double phase) {  // phase in cycles, [0, 1)
  switch (wave) {
    case Waveform::Sine: return static_cast<float>(std::sin(kTwoPi * phase));
    case Waveform::Square: return phase < 0.5 ? 1.0f : -1.0f;
    // Rises from -1 at phase 0 through 0 at 0.25 to 1 at 0.5, then falls back.
    case Waveform::Triangle: return static_cast<float>(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase);
    case Waveform::Sawtooth: return static_cast<float>(2 * phase - 1);
  }
  return 0;
}

AudioClipPtr Oscillate(std::string name, float fromHz, float toHz, float seconds, Waveform wave,
                       float amplitude, int rate) {
  auto clip = AudioClip::Create(std::move(name), FramesFor(seconds, rate), 1, rate);
  if (!clip) return nullptr;
  const int frames = clip->samples();
  std::vector<float> data(static_cast<size_t>(frames));
  const float amp = std::clamp(amplitude, 0.0f, 1.0f);
  const double f0 = std::max(0.0f, fromHz), f1 = std::max(0.0f, toHz);
  double phase = 0;
  for (int i = 0; i < frames; ++i) {
    data[static_cast<size_t>(i)] = amp * Wave(wave, phase);
    // Reaches exactly 1 on the last frame; the test avoids 0/0 for a clip of one frame.
    double t = frames > 1 ? static_cast<double>(i) / (frames - 1) : 0;
    // From 200 to 800 Hz the midpoint is 400 Hz, equal steps in pitch. If either end is 0 the
    // ratio is of no use, so the glide is linear.
    double f = (f0 > 0 && f1 > 0) ? f0 * std::pow(f1 / f0, t) : f0 + (f1 - f0) * t;
    // Adding up phase, rather than computing it from time, keeps the wave free of jumps while the
    // frequency changes. At 441 Hz and a rate of 44100 each sample adds 0.01 cycle.
    phase += f / rate;
    phase -= std::floor(phase);
  }
  clip->SetData(data, 0);
  return clip;
}

}  // namespace

AudioClipPtr AudioSynth::Tone(std::string name, float frequencyHz, float seconds, Waveform wave,
                              float amplitude, int sampleRate) {
  return Oscillate(std::move(name), frequencyHz, frequencyHz, seconds, wave, amplitude, sampleRate);
}

AudioClipPtr AudioSynth::Sweep(std::string name, float fromHz, float toHz, float seconds,
                               Waveform wave, float amplitude, int sampleRate) {
  return Oscillate(std::move(name), fromHz, toHz, seconds, wave, amplitude, sampleRate);
}

AudioClipPtr AudioSynth::Noise(std::string name, float seconds, float amplitude, std::uint32_t seed,
                               int sampleRate) {
  auto clip = AudioClip::Create(std::move(name), FramesFor(seconds, sampleRate), 1, sampleRate);
  if (!clip) return nullptr;
  std::vector<float> data(static_cast<size_t>(clip->samples()));
  const float amp = std::clamp(amplitude, 0.0f, 1.0f);
  // A state of 0 would stay 0 under the shifts and give a constant -amp, so seed 0 sounds the same
  // as seed 1.
  std::uint32_t state = seed ? seed : 1;
  for (float& s : data) {
    // xorshift32: cheap and reproducible
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    s = amp * (static_cast<float>(state) / 4294967295.0f * 2.0f - 1.0f);
  }
  clip->SetData(data, 0);
  return clip;
}

void AudioSynth::ApplyEnvelope(AudioClip& clip, float attack, float decay, float sustain,
                               float release) {
  const int frames = clip.samples();
  const int channels = clip.channels();
  const double rate = clip.frequency();
  const double length = frames / rate;
  // Unusable times become 0, which skips that stage.
  auto positive = [](float v) { return std::isfinite(v) && v > 0 ? static_cast<double>(v) : 0.0; };
  const double a = positive(attack), d = positive(decay), r = positive(release);
  const double s = std::clamp(std::isfinite(sustain) ? sustain : 1.0f, 0.0f, 1.0f);
  std::vector<float> data(static_cast<size_t>(frames) * channels);
  clip.GetData(data, 0);
  for (int i = 0; i < frames; ++i) {
    const double t = i / rate;
    double level;
    // A stage of length 0 fails its test, so neither division sees 0. With attack 0.1, decay 0.2
    // and sustain 0.5, the level is 0.5 at 0.05 s, 0.75 at 0.2 s and 0.5 from 0.3 s on.
    if (t < a)
      level = t / a;
    else if (t < a + d)
      level = 1 - (1 - s) * (t - a) / d;
    else
      level = s;
    const double untilEnd = length - t;
    // Scales whatever level the earlier stages gave, so a release may overlap them in a short
    // clip.
    if (r > 0 && untilEnd < r) level *= std::max(0.0, untilEnd / r);
    for (int c = 0; c < channels; ++c) data[static_cast<size_t>(i) * channels + c] *= static_cast<float>(level);
  }
  clip.SetData(data, 0);
}

}  // namespace engine
