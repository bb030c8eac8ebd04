#pragma once
// RefuelingButton: the timed refuel button. Declared with the member the framework calls; its
// timer is not built yet (RefuelingButton.cpp).

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

class RefuelingButton : public MonoBase {
  ENGINE_COMPONENT(RefuelingButton)

 public:
  /// The last one created.
  static engine::Ref<RefuelingButton> Instance;

  RefuelingButton() = default;

  /// Refuels once the button is ready. Not built yet: does nothing.
  virtual void RefuelButtonClick();

 protected:
  void Awake() override;
};
