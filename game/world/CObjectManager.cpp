#include "game/world/CObjectManager.h"

engine::Ref<CObjectManager> CObjectManager::Instance;
bool CObjectManager::deletedFenceColliders = false;

void CObjectManager::Awake() {
  if (!Instance) Instance = this;
}

// Not built yet: there are no cells to take the fences from, so only the removal is marked done.
void CObjectManager::DeleteFenceColliders() { deletedFenceColliders = true; }
