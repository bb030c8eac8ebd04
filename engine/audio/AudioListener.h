#pragma once
// The ears of the scene, usually on the main camera. Positional sources are heard from the
// first enabled listener. The global volume and pause belong to the runtime's AudioSystem.

#include "engine/core/Behaviour.h"

namespace engine {

class AudioListener : public Behaviour {
  ENGINE_COMPONENT(AudioListener)

 public:
  AudioListener() = default;

  /// Global output volume, 0 to 1.
  static float volume();
  static void SetVolume(float value);
  /// While true, every source holds its position and nothing is heard.
  static bool pause();
  static void SetPause(bool value);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
