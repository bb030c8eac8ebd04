/*
 * Connects listeners and the global volume and pause to the AudioSystem. With no current system
 * the getters report full volume and not paused; with no current runtime the setters do nothing.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"

namespace engine {

void AudioListener::OnEnable() { AudioSystem::Of(runtime()).Register(this); }

void AudioListener::OnDisable() {
  if (auto* system = AudioSystem::Current()) system->Unregister(this);
}

float AudioListener::volume() {
  auto* system = AudioSystem::Current();
  return system ? system->listenerVolume : 1.0f;
}

void AudioListener::SetVolume(float value) {
  // Clamp would let NaN through, since every comparison with it is false.
  if (!std::isfinite(value)) return;
  if (Runtime* runtime = Runtime::CurrentOrNull())
    AudioSystem::Of(*runtime).listenerVolume = std::clamp(value, 0.0f, 1.0f);
}

bool AudioListener::pause() {
  auto* system = AudioSystem::Current();
  return system && system->listenerPaused;
}

void AudioListener::SetPause(bool value) {
  if (Runtime* runtime = Runtime::CurrentOrNull()) AudioSystem::Of(*runtime).listenerPaused = value;
}

}  // namespace engine
