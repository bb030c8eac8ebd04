#pragma once
// Audio output through an SDL2 device: its callback, on SDL's audio thread, pulls the mix
// from the AudioMixdown. Open fails (and the program stays silent) when no device opens; the
// sound library's own complaints on the way are kept off stderr, SDL's reason is error().

#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine {

class SdlAudioBackend final : public AudioBackend {
 public:
  SdlAudioBackend() = default;
  ~SdlAudioBackend() override;

  bool Open(AudioMixdown& mixdown) override;
  void Close() override;
  std::string name() const override { return m_deviceName.empty() ? "sdl" : "sdl: " + m_deviceName; }
  std::string error() const override { return m_error; }

 private:
  static void Callback(void* self, unsigned char* stream, int bytes);

  AudioMixdown* m_mixdown = nullptr;
  unsigned m_device = 0;  // SDL_AudioDeviceID
  int m_channels = 2;
  bool m_subsystem = false;
  std::string m_deviceName;
  std::string m_error;
};

}  // namespace engine
