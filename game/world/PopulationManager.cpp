/*
 * Keeps the first manager to wake as the shared instance.
 */
#include "game/world/PopulationManager.h"

engine::Ref<PopulationManager> PopulationManager::Instance;

void PopulationManager::Awake() {
  if (!Instance) Instance = this;
}
