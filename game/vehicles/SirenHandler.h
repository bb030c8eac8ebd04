#pragma once
// SirenHandler: flashes a vehicle's siren lights while its siren is on. Each light has its own
// cycle: dark for `start` seconds, lit for `end`, dark for `wait`, then again. The vehicle
// manager switches it with the siren sound.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

class SirenHandler : public engine::Behaviour {
  ENGINE_COMPONENT(SirenHandler)

 public:
  bool SirenActive = false;
  /// The light flares.
  std::vector<engine::Ref<engine::SceneObject>> SirenLights;
  /// Per light, s: when in its cycle it lights, for how long, and the dark time after.
  std::vector<float> SirenTimingsStart;
  std::vector<float> SirenTimingsEnd;
  std::vector<float> SirenTimingsWait;
  /// Per light, s into its cycle; a missing entry counts from 0.
  std::vector<float> SirenCounters;

  SirenHandler() = default;

  /// Sets SirenActive; switching off turns every light off.
  void SetSirenState(bool state);
  /// Every counter back to 0 and every light off.
  void CounterReset();

 protected:
  void Update() override;

 private:
  void LightsOff();
};
