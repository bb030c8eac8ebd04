#include "game/ads/AdMob_Manager.h"

#include "engine/storage/KeyValueStore.h"
#include "game/framework/save/GameStore.h"

engine::Ref<AdMob_Manager> AdMob_Manager::instance;

void AdMob_Manager::Awake() {
  if (!instance) instance = this;
  isGrantedPersonalisation = GameStore::Get().GetInt(kPersonalisationGrantedKey) == 1;
}

// Not built yet: there are no banner slots, so hiding and destroying one does nothing.
void AdMob_Manager::HideBannerAd(bool /*isOverlay*/) {}
void AdMob_Manager::DestroyBannerAd(bool /*forceDestroy*/) {}

void AdMob_Manager::CancelInterstitialAd() { intWantedVisible.fill(false); }

// Not built yet: only the flag is kept; nothing is hidden or destroyed with the purchase.
void AdMob_Manager::SetAdRemovalPurchased(bool purchased) { hasPurchasedAdRemoval = purchased; }

// Not built yet: nothing is requested from the ad service.
void AdMob_Manager::LoadInterstitialAd(bool /*displayImmediately*/, bool /*useWaitScreen*/) {}

void AdMob_Manager::SetPersonalisationGranted(bool granted) {
  GameStore::Get().SetInt(kPersonalisationGrantedKey, granted ? 1 : 0);
  isGrantedPersonalisation = granted;
}
