#include "game/jobs/CashManager.h"

engine::Ref<CashManager> CashManager::lastInstance;

void CashManager::CashRoutine(int inVal) {
  if (lastInstance) lastInstance->Award(inVal);
}

// Not built yet: no cash, sound, flash or sparkles.
void CashManager::Award(int /*inVal*/) {}

void CashManager::Start() { lastInstance = this; }
