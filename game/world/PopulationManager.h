#pragma once
// PopulationManager: the ambient pedestrians. Declared for the behaviour base's shortcut; the
// pedestrians are not built yet (PopulationManager.cpp).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class PopulationManager : public engine::Behaviour {
  ENGINE_COMPONENT(PopulationManager)

 public:
  static engine::Ref<PopulationManager> Instance;
  PopulationManager() = default;

 protected:
  void Awake() override;
};
