#pragma once
// PersonalisationManager: the ad-personalisation consent flow. Declared with the member the
// framework calls; the consent screen comes with its own work.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class PersonalisationManager : public engine::Behaviour {
  ENGINE_COMPONENT(PersonalisationManager)

 public:
  static engine::Ref<PersonalisationManager> Instance;
  PersonalisationManager() = default;

  /// Opens the consent screen. Not built yet: does nothing.
  virtual void ShowAdPersonalisationScreen() {}

 protected:
  void Awake() override {
    if (!Instance) Instance = this;
  }
};

inline engine::Ref<PersonalisationManager> PersonalisationManager::Instance;
