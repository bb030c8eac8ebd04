#include "game/jobs/StuntManager.h"

void StuntManager::Awake() { Instance = this; }

// Not built yet: the tip account comes with the jobs' own work.
void StuntManager::HitAnotherCar() {}
