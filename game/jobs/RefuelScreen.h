#pragma once
// RefuelScreen: the out-of-fuel screen. Declared with the members the framework calls; the screen
// is not built yet (RefuelScreen.cpp).

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

class RefuelScreen : public MonoBase {
  ENGINE_COMPONENT(RefuelScreen)

 public:
  static engine::Ref<RefuelScreen> self;

  RefuelScreen() = default;

  /// Refuels, or doubles the refuel by a rewarded ad. Not built yet: does nothing.
  virtual void Clicked(bool inDoubleFuel);

 protected:
  void Awake() override;
};
