/*
 * Holds the player's cash as a float in the key-value store, with a static copy in front of it. A
 * write marks the copy dirty, so the next playerCash reads the store again.
 */
#include "game/jobs/CashManager.h"

#include <cmath>

#include "engine/storage/KeyValueStore.h"
#include "game/framework/save/GameStore.h"

engine::Ref<CashManager> CashManager::lastInstance;

void CashManager::CashRoutine(int inVal) {
  if (lastInstance) lastInstance->Award(inVal);
}

// Not built yet: no cash, sound, flash or sparkles.
void CashManager::Award(int /*inVal*/) {}

void CashManager::Start() { lastInstance = this; }

int CashManager::playerCash() {
  if (cacheDirty) {
    cachedVal = GameStore::Get().GetFloat("playerCash", 0.0f);
    cacheDirty = false;
  }
  // Rounds up, so a stored 12.2 counts as 13.
  return static_cast<int>(std::ceil(cachedVal));
}

void CashManager::SetplayerCash(int value) {
  cachedVal = static_cast<float>(value);
  engine::KeyValueStore& store = GameStore::Get();
  store.SetFloat("playerCash", cachedVal);
  store.Save();
  cacheDirty = true;
  // Exactly 300 does not set the flag; 301 does.
  if (cachedVal > 300) store.SetInt("hashadenoughcash", 1);
}
