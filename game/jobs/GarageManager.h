#pragma once
// GarageManager: the garage and vehicle selection. Declared with the members the framework
// calls; the garage itself comes with its own work.

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

class GarageManager : public MonoBase {
  ENGINE_COMPONENT(GarageManager)

 public:
  static engine::Ref<GarageManager> Instance;

  GarageManager() = default;

  /// Opens the garage. Not built yet: does nothing.
  virtual void GotoGarage() {}
  /// Returns the vehicle to the nearest restore point. Not built yet: does nothing.
  virtual void FlipButton() {}

 protected:
  // The garage publishes itself in its start callback.
  void Start() override {
    if (!Instance) Instance = this;
  }
};

inline engine::Ref<GarageManager> GarageManager::Instance;
