#pragma once
// Where the mix goes. The desktop program opens an SDL2 device whose callback calls
// AudioMixdown::Render; headless runs and tests use the silent backend, which renders nothing:
// playback positions still advance with real time in the AudioSystem.

#include <string>

namespace engine {

class AudioMixdown;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// Starts pulling from `mixdown`; false when no output could be opened.
  virtual bool Open(AudioMixdown& mixdown) = 0;
  virtual void Close() = 0;
  virtual std::string name() const = 0;
  /// Why the last Open failed, in one line; empty when it did not.
  virtual std::string error() const { return {}; }
};

class SilentAudioBackend : public AudioBackend {
 public:
  bool Open(AudioMixdown&) override { return true; }
  void Close() override {}
  std::string name() const override { return "silent"; }
};

}  // namespace engine
