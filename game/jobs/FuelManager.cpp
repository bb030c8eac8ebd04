#include "game/jobs/FuelManager.h"

engine::Ref<FuelManager> FuelManager::Instance;

void FuelManager::Awake() {
  if (!Instance) Instance = this;
}

// Not built yet: there is no tank to top up.
void FuelManager::SetMinFuel() {}
