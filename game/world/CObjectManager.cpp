#include "game/world/CObjectManager.h"

engine::Ref<CObjectManager> CObjectManager::Instance;
bool CObjectManager::deletedFenceColliders = false;

void CObjectManager::Awake() {
  if (!Instance) Instance = this;
}

// Not built yet: there are no cells to take the fences from, so only the removal is marked done.
void CObjectManager::DeleteFenceColliders() { deletedFenceColliders = true; }

// Not built yet: there are no cells for a camera to keep on.
void CObjectManager::addCamera(engine::Camera* /*inCam*/) {}
void CObjectManager::removeCamera(engine::Camera* /*inCam*/) {}
