#pragma once
// SirenHandler: flashes a vehicle's siren lights while its siren is on. Declared with the switch
// the vehicle manager uses; the flashing is not built yet (SirenHandler.cpp).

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

  SirenHandler() = default;

  /// Sets SirenActive; switching off turns every light off.
  void SetSirenState(bool state);
};
