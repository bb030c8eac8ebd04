#pragma once
// The real-time mix: the main thread publishes what should sound (one AudioVoice per playing
// clip, with its gains and rate) once per frame; the output thread (an SDL2 callback) renders
// any number of frames from it into an interleaved float buffer. Each voice keeps its own play
// cursor on the output thread, so output stays continuous between publications; a new
// `generation` of a voice (restart or seek) makes the cursor jump to the published position.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

struct AudioVoice {
  std::uint64_t key = 0;            // stable per source and one-shot
  std::uint32_t generation = 0;
  std::shared_ptr<const AudioClip> clip;
  double startFrame = 0;            // clip frame to start from for a new generation
  double rate = 1;                  // clip frames per second of output (frequency × pitch)
  double delay = 0;                 // seconds of output before the voice starts
  float gainLeft = 1;
  float gainRight = 1;
  bool loop = false;
};

class AudioMixdown {
 public:
  AudioMixdown(int sampleRate = 48000, int channels = 2);

  int sampleRate() const { return m_sampleRate; }
  int channels() const { return m_channels; }

  /// Main thread: replaces the set of voices. Voices not in the list fall silent.
  void Publish(std::vector<AudioVoice> voices);
  /// Output thread: mixes `frames` frames into `out` (frames × channels floats, overwritten),
  /// each sample limited to [-1, 1].
  void Render(float* out, int frames);
  /// Voices the output thread is sounding (after its last Render).
  int activeVoices() const;

 private:
  struct Cursor {
    AudioVoice voice;
    double frame = 0;
    bool finished = false;
  };
  void TakePublished();
  void MixVoice(Cursor& cursor, float* out, int frames);

  int m_sampleRate;
  int m_channels;
  mutable std::mutex m_publishMutex;
  std::vector<AudioVoice> m_published;
  bool m_hasPublished = false;
  std::vector<Cursor> m_cursors;      // output thread only
  std::vector<Cursor> m_nextCursors;  // output thread scratch
  mutable std::mutex m_renderMutex;   // guards m_cursors against activeVoices()
};

}  // namespace engine
