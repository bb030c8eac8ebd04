#pragma once
// VehicleManager: the one active vehicle, spawning and mileage. Declared with the members the
// framework calls; spawning and mileage come with the vehicle manager's own work.

#include <string>

#include "engine/core/Ref.h"
#include "game/framework/AnalyticsStore.h"
#include "game/framework/MonoBase.h"
#include "game/vehicles/SpawnLoc.h"
#include "game/vehicles/VehicleData.h"

class VehicleManager : public MonoBase {
  ENGINE_COMPONENT(VehicleManager)

 public:
  static engine::Ref<VehicleManager> Instance;

  /// The active vehicle's record; null when none is spawned.
  engine::Ref<VehicleData> activeVehicle;
  float TotalDriveDistanceSession = 0;  // miles
  float TotalDriveDistance = 0;         // miles

  VehicleManager() = default;

  bool hasActiveVehicle() const { return static_cast<bool>(activeVehicle); }

  // Virtual so tests can record the calls.
  /// Spawns the saved vehicle choice at SpawnLoc::AUTO.
  virtual void LoadSavedVehicleSelection() {
    AnalyticsStore* record = settings();
    SimpleSpawn("LoadSavedVehicleSelection", SpawnLoc::AUTO, record ? record->LastSelectedVehicleID : -1);
  }
  /// Spawns a roster entry (overrideID -1: the active id). Not built yet: does nothing.
  virtual void SimpleSpawn(const std::string& /*logSource*/, SpawnLoc /*inLoc*/, int /*overrideID*/) {}
  /// Stores the mileage. Not built yet: does nothing.
  virtual void SaveDriveDistance() {}

 protected:
  void Awake() override {
    if (!Instance) Instance = this;
  }
};

inline engine::Ref<VehicleManager> VehicleManager::Instance;
