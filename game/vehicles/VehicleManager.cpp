#include "game/vehicles/VehicleManager.h"

#include "game/framework/save/AnalyticsStore.h"
#include "game/vehicles/VehicleData.h"

engine::Ref<VehicleManager> VehicleManager::Instance;

void VehicleManager::Awake() {
  if (!Instance) Instance = this;
}

void VehicleManager::LoadSavedVehicleSelection() {
  AnalyticsStore* record = settings();
  SimpleSpawn("LoadSavedVehicleSelection", SpawnLoc::AUTO, record ? record->LastSelectedVehicleID : -1);
}

// Not built yet: the roster and spawning come with the vehicle manager's own work.
void VehicleManager::SimpleSpawn(const std::string& /*logSource*/, SpawnLoc /*inLoc*/, int /*overrideID*/) {}

// Not built yet: the mileage is not stored.
void VehicleManager::SaveDriveDistance() {}

// Not built yet: no vehicle carries a siren.
bool VehicleManager::HasActiveVehicleGotSiren() { return false; }

// Not built yet: there is no vehicle controller to read the speed from.
float VehicleManager::GetSpeed() const { return 0.0f; }

// Not built yet: only the type is kept; the siren sound and label come with the sirens.
void VehicleManager::ChangeSirenType(SirenTypes type) {
  activeSirenType = HasActiveVehicleGotSiren() ? type : SirenTypes::None;
}

// Not built yet: the voice line and the fine come with the vehicle manager's own work.
void VehicleManager::PlayerCollisionRegistered(engine::SceneObject* /*other*/) {}

// Not built yet: no velocities are recorded.
void VehicleManager::RestoreLastPlayerVelocities() {}
