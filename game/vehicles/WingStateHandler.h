#pragma once
// WingStateHandler: a vehicle's wing set. Declared with the members the framework calls; folding
// and its sound are not built yet (WingStateHandler.cpp).

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

class WingStateHandler : public MonoBase {
  ENGINE_COMPONENT(WingStateHandler)

 public:
  /// The wing set enabled last; not cleared on disable.
  static engine::Ref<WingStateHandler> Instance;

  /// The flight flag.
  bool IsWingsDeployed = false;

  WingStateHandler() = default;

  /// Deploys when `force`, else flips. Not built yet: only the flag changes (no fold, no sound).
  virtual void ToggleWingState(bool force, bool viaPlayerInteraction);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};
