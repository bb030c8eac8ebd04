#include "game/jobs/FuelManager.h"

engine::Ref<FuelManager> FuelManager::Instance;

void FuelManager::Awake() {
  if (!Instance) Instance = this;
}

// Not built yet: there is no tank to top up.
void FuelManager::SetMinFuel() {}

// Not built yet: the tank and the water bar come with the fuel's own work.
void FuelManager::DrainFuel(float /*DrainAmount*/) {}
void FuelManager::DrainWater(float /*amount*/) {}
