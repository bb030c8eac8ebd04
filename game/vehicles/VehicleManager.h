#pragma once
// VehicleManager: the one active vehicle, spawning and mileage. Declared with the members the
// framework calls; spawning, mileage and the sirens' sound are not built yet (VehicleManager.cpp).

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"
#include "game/vehicles/SirenTypes.h"
#include "game/vehicles/SpawnLoc.h"
#include "game/vehicles/VStatus.h"

namespace engine {
class SceneObject;
}
class VehicleData;

class VehicleManager : public MonoBase {
  ENGINE_COMPONENT(VehicleManager)

 public:
  using SirenTypes = ::SirenTypes;

  static engine::Ref<VehicleManager> Instance;

  /// The roster of vehicle templates; the index is the vehicle id. Not built yet: empty.
  std::vector<engine::Ref<VehicleData>> sourceVehicles;
  /// The active vehicle's record; null when none is spawned.
  engine::Ref<VehicleData> activeVehicle;
  /// Roster index of the current vehicle (also the garage's choice).
  int ActiveVehicleId = 0;
  float TotalDriveDistanceSession = 0;  // miles
  float TotalDriveDistance = 0;         // miles
  /// The siren now sounding.
  SirenTypes activeSirenType = SirenTypes::None;
  /// Shown for 5 s after a collision fine.
  engine::Ref<engine::SceneObject> AngryComment;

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
  /// Copies the active vehicle's pose into the world pose. Not built yet: does nothing.
  virtual void RecordPlayerPosition();

  // Availability for the garage; virtual so tests can stand in a roster. Not built yet: every
  // vehicle is usable, free and not bought.
  virtual VStatus GetCarStatus(int id);
  /// The cash price rounded up.
  virtual int CashNeededVehicle(int id) const;
  virtual bool GetBoughtWithInGameCash(int id);
  /// Stores "vehicle_unlocked_" + id and flushes.
  virtual void SetBoughtWithIngameCash(int id);

 protected:
  void Awake() override;
};
