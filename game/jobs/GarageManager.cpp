#include "game/jobs/GarageManager.h"

engine::Ref<GarageManager> GarageManager::Instance;

void GarageManager::Start() {
  if (!Instance) Instance = this;
}

// Not built yet: the garage, its vehicle choice and the restore points come with the garage's
// own work, so none of these does anything.
void GarageManager::GotoGarage() {}
void GarageManager::FlipButton() {}
void GarageManager::SelectBike(bool /*doOverride*/) {}
void GarageManager::GarageButton() {}
void GarageManager::NextWing() {}
void GarageManager::PreviousWing() {}
void GarageManager::NextCar() {}
void GarageManager::PreviousCar() {}
