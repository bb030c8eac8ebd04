#pragma once
// PedSounds: passenger and pedestrian voices. Declared for the behaviour base's shortcut; the
// voices are not built yet (PedSounds.cpp).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class PedSounds : public engine::Behaviour {
  ENGINE_COMPONENT(PedSounds)

 public:
  static engine::Ref<PedSounds> Instance;
  PedSounds() = default;

 protected:
  // The last instance wins.
  void Awake() override;
};
