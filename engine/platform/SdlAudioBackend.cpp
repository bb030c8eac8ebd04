#include "engine/platform/SdlAudioBackend.h"

#include <SDL2/SDL.h>

#ifdef ZINDLE_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include <cstring>

#include "engine/audio/AudioMixdown.h"

namespace engine {
namespace {

#ifdef ZINDLE_HAVE_ALSA
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// While SDL looks for a device, ALSA prints a line for each step that fails (eight or so on a
// machine without a sound card); SDL's own error says the same in one.
class QuietSoundLibrary {
 public:
#ifdef ZINDLE_HAVE_ALSA
  QuietSoundLibrary() { snd_lib_error_set_handler(&QuietAlsa); }
  ~QuietSoundLibrary() { snd_lib_error_set_handler(nullptr); }
#else
  QuietSoundLibrary() = default;
#endif
  QuietSoundLibrary(const QuietSoundLibrary&) = delete;
  QuietSoundLibrary& operator=(const QuietSoundLibrary&) = delete;
};

}  // namespace

SdlAudioBackend::~SdlAudioBackend() { Close(); }

bool SdlAudioBackend::Open(AudioMixdown& mixdown) {
  Close();
  m_error.clear();
  QuietSoundLibrary quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    m_error = SDL_GetError();
    return false;
  }
  m_subsystem = true;
  SDL_AudioSpec want{};
  want.freq = mixdown.sampleRate();
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(mixdown.channels());
  want.samples = 1024;
  want.callback = &SdlAudioBackend::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  m_mixdown = &mixdown;
  m_channels = mixdown.channels();
  // The mix is made at its own rate and layout; SDL converts if the device differs.
  m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (m_device == 0) {
    m_error = SDL_GetError();
    m_mixdown = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_subsystem = false;
    return false;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  m_deviceName = driver ? driver : "";
  SDL_PauseAudioDevice(m_device, 0);
  return true;
}

void SdlAudioBackend::Close() {
  if (m_device != 0) {
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
  }
  m_mixdown = nullptr;
  if (m_subsystem) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_subsystem = false;
  }
}

void SdlAudioBackend::Callback(void* self, unsigned char* stream, int bytes) {
  auto* backend = static_cast<SdlAudioBackend*>(self);
  int frames = bytes / static_cast<int>(sizeof(float)) / backend->m_channels;
  if (!backend->m_mixdown) {
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    return;
  }
  backend->m_mixdown->Render(reinterpret_cast<float*>(stream), frames);
}

}  // namespace engine
