#pragma once
// IngameMessageManager: the queued in-game banner message. Declared with the member the
// framework calls; the banner and its queue come with their own work.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class IngameMessageManager : public engine::Behaviour {
  ENGINE_COMPONENT(IngameMessageManager)

 public:
  static engine::Ref<IngameMessageManager> Instance;

  IngameMessageManager() = default;

  /// Shows a message. Not built yet: does nothing (virtual for tests).
  virtual void ShowMessage(const std::string& /*Message*/, float /*TimeUntilFade*/ = 5, float /*TimeOfFadeInOut*/ = 1,
                           bool /*ForceShow*/ = false, bool /*useCameraIcon*/ = false) {}

 protected:
  void Awake() override {
    if (!Instance) Instance = this;
  }
};

inline engine::Ref<IngameMessageManager> IngameMessageManager::Instance;
