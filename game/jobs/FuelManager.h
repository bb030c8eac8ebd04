#pragma once
// FuelManager: the tank in miles. Declared with the members the framework calls; the tank is not
// built yet (FuelManager.cpp).

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

namespace engine {
class SceneObject;
}

class FuelManager : public MonoBase {
  ENGINE_COMPONENT(FuelManager)

 public:
  static engine::Ref<FuelManager> Instance;

  engine::Ref<engine::SceneObject> FuelContainer;
  engine::Ref<engine::SceneObject> WaterbarContainer;
  float MaxFuelFreeplay = 2.5f;  // miles, the tank size
  float RemainingFuel = 2.5f;    // miles

  FuelManager() = default;

  /// Tops a tank below half up to half. Not built yet: does nothing.
  virtual void SetMinFuel();
  /// Takes miles driven from the tank. Not built yet: does nothing.
  virtual void DrainFuel(float DrainAmount);
  /// Takes hose water used. Not built yet: does nothing.
  virtual void DrainWater(float amount);

 protected:
  void Awake() override;
};
