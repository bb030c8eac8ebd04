/*
 * Routes banner requests to the ad manager through one replaceable system per runtime. Callers
 * reach it with Get, and each request looks the manager up afresh, so nothing is cached here.
 * Without a manager the queries answer false and the hide and show calls do nothing.
 */
#include "game/framework/feedback/AdBannerOverlay.h"

#include "game/ads/AdMob_Manager.h"

AdBannerOverlay& AdBannerOverlay::Get() {
  engine::Runtime& runtime = engine::Runtime::Current();
  if (AdBannerOverlay* overlay = runtime.GetSystem<AdBannerOverlay>()) return *overlay;
  return Attach(runtime, std::make_shared<AdBannerOverlay>());
}

AdBannerOverlay& AdBannerOverlay::Attach(engine::Runtime& runtime, std::shared_ptr<AdBannerOverlay> overlay) {
  // The old system goes first so that a later GetSystem finds the new one.
  if (AdBannerOverlay* old = runtime.GetSystem<AdBannerOverlay>()) runtime.RemoveSystem(old);
  // The reference is taken before the move, because the moved-from pointer no longer points to the
  // overlay.
  AdBannerOverlay& ref = *overlay;
  runtime.AddSystem(std::move(overlay));
  return ref;
}

bool AdBannerOverlay::HasAdManager() const { return static_cast<bool>(AdMob_Manager::instance); }

bool AdBannerOverlay::IsActiveBannerWanted() const {
  AdMob_Manager* ads = AdMob_Manager::instance.get();
  return ads && ActiveWantedOn(*ads);
}

void AdBannerOverlay::HideAsOverlay() {
  if (AdMob_Manager* ads = AdMob_Manager::instance.get()) HideOn(*ads);
}

void AdBannerOverlay::ShowActiveBanner() {
  if (AdMob_Manager* ads = AdMob_Manager::instance.get()) ShowActiveOn(*ads);
}
