#include "game/jobs/CashManager.h"

#include <cmath>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/UILabel.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/SoundManager.h"
#include "game/framework/feedback/SparkleMan.h"
#include "game/framework/save/GameStore.h"
#include "game/jobs/GarageManager.h"
#include "game/vehicles/VehicleManager.h"

engine::Ref<CashManager> CashManager::lastInstance;

void CashManager::Start() { lastInstance = this; }

void CashManager::CopyForInspection() {
  if (CashManager* cash = lastInstance.get()) cash->editorReadValue = cachedVal;
}

int CashManager::playerCash() {
  if (cacheDirty) {
    cachedVal = GameStore::Get().GetFloat(kCashKey, 0.0f);
    cacheDirty = false;
  }
  CopyForInspection();
  return static_cast<int>(std::ceil(cachedVal));
}

void CashManager::SetplayerCash(int value) {
  cachedVal = static_cast<float>(value);
  engine::KeyValueStore& store = GameStore::Get();
  store.SetFloat(kCashKey, cachedVal);
  store.Save();
  // The next read goes to the store again.
  cacheDirty = true;
  if (cachedVal > 300) store.SetInt(kEnoughCashKey, 1);
  CopyForInspection();
}

bool CashManager::hasHadEnoughCash() { return GameStore::Get().GetInt(kEnoughCashKey, 0) > 0; }

void CashManager::SethasHadEnoughCash(bool /*value*/) { GameStore::Get().SetInt(kEnoughCashKey, 1); }

void CashManager::CashRoutine(int inVal) {
  if (CashManager* cash = lastInstance.get()) cash->Award(inVal);
  else PlayAward(inVal);
}

void CashManager::Award(int inVal) { PlayAward(inVal); }

void CashManager::PlayAward(int inVal) {
  if (SoundManager* sound = soundMan()) sound->PlaySound(SoundManager::SoundList::CashBing, 1, 1, false);
  SetplayerCash(playerCash() + inVal);
  ShowFlash(inVal);
  if (SparkleMan* sparkles = SparkleMan::lastInstance.get()) sparkles->Go();
  VehicleManager* vehicles = vehMan();
  if (engine::SceneObject* comment = vehicles ? vehicles->AngryComment.get() : nullptr) comment->SetActive(false);
}

// The "+N" flash of the place the player is in; the widgets hide themselves.
void CashManager::ShowFlash(int inVal) {
  GameManager* game = gm();
  if (!game) return;
  engine::SceneObject* shown = GarageManager::inGarage ? game->cashUI_garage.get() : game->cashUI.get();
  engine::SceneObject* hidden = GarageManager::inGarage ? game->cashUI.get() : game->cashUI_garage.get();
  if (hidden) hidden->SetActive(false);
  if (!shown) return;
  shown->SetActive(true);
  if (auto* label = shown->GetComponentInChildren<engine::UILabel>(true)) label->SetText("+" + std::to_string(inVal));
}
