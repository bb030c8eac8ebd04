#pragma once
// VehicleManager: the one active vehicle, spawning and mileage. Declared with the members the
// framework calls; spawning, mileage and the sirens' sound are not built yet (VehicleManager.cpp).

#include <string>

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"
#include "game/vehicles/SirenTypes.h"
#include "game/vehicles/SpawnLoc.h"

class VehicleData;

namespace engine {
class SceneObject;
}

class VehicleManager : public MonoBase {
  ENGINE_COMPONENT(VehicleManager)

 public:
  using SirenTypes = ::SirenTypes;

  static engine::Ref<VehicleManager> Instance;

  /// The active vehicle's record; null when none is spawned.
  engine::Ref<VehicleData> activeVehicle;
  float TotalDriveDistanceSession = 0;  // miles
  float TotalDriveDistance = 0;         // miles
  /// The siren now sounding.
  SirenTypes activeSirenType = SirenTypes::None;

  VehicleManager() = default;

  bool hasActiveVehicle() const { return static_cast<bool>(activeVehicle); }

  // Virtual so tests can record the calls.
  /// Spawns the saved vehicle choice at SpawnLoc::AUTO.
  virtual void LoadSavedVehicleSelection();
  /// Spawns a roster entry (overrideID -1: the active id). Not built yet: does nothing.
  virtual void SimpleSpawn(const std::string& logSource, SpawnLoc inLoc, int overrideID);
  /// Stores the mileage. Not built yet: does nothing.
  virtual void SaveDriveDistance();
  /// The active vehicle carries a siren. Not built yet: no vehicle has one.
  virtual bool HasActiveVehicleGotSiren();
  /// Signed speed in mph, negative when reversing. Not built yet: 0 without a vehicle controller.
  virtual float GetSpeed() const;
  bool IsActiveVehicleSirenOn() const { return activeSirenType != SirenTypes::None; }
  /// Sets the siren; None without a siren. Not built yet: only the type is kept (no sound, no label).
  virtual void ChangeSirenType(SirenTypes type);
  /// A traffic car or pedestrian the player hit (`other`, its object). Not built yet: does nothing.
  virtual void PlayerCollisionRegistered(engine::SceneObject* other);
  /// Gives the active vehicle back its velocities of the last physics step. Not built yet: does nothing.
  virtual void RestoreLastPlayerVelocities();

 protected:
  void Awake() override;
};
