#pragma once
// GarageManager: the garage and vehicle selection. Declared with the members the framework
// calls; the garage itself is not built yet (GarageManager.cpp).

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

namespace engine {
class SceneObject;
}

class GarageManager : public MonoBase {
  ENGINE_COMPONENT(GarageManager)

 public:
  static engine::Ref<GarageManager> Instance;
  /// The garage is open; holds the player's vehicle still.
  static inline bool inGarage = false;

  /// Where the vehicle manager places the vehicle in the garage.
  engine::Ref<engine::SceneObject> spawnPoint;

  GarageManager() = default;

  /// Opens the garage. Not built yet: does nothing.
  virtual void GotoGarage();
  /// Returns the vehicle to the nearest restore point. Not built yet: does nothing.
  virtual void FlipButton();
  // Virtual so tests can record the calls. Not built yet: none of them does anything.
  /// Leaves the garage with the selected vehicle.
  virtual void SelectBike(bool doOverride);
  /// The HUD's garage button: records the pose, tells the flight tutorials, opens the garage.
  virtual void GarageButton();
  virtual void NextWing();
  virtual void PreviousWing();
  virtual void NextCar();
  virtual void PreviousCar();

 protected:
  // The garage publishes itself in its start callback.
  void Start() override;
};
