/*
 * Turns developer button presses into calls on the ad, promo and share managers. The ad tests pass
 * through NextFrame, which queues them on the service hub's dispatcher, and WithAds then looks up
 * the ad manager when the queued action runs. The promo refreshes and the share test skip the
 * queue and act at once. A missing hub, ad manager or share manager leads to a logged warning and
 * no action.
 */
#include "game/framework/debug/AdButtons.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/services/ServiceHub.h"
#include "game/ads/AdMob_Manager.h"
#include "game/promo/IAS_Manager.h"
#include "game/promo/ShareManager.h"

namespace {

constexpr const char* kTag = "framework";

// Ad calls made through the dispatcher find the manager as it is then.
void WithAds(void (*call)(AdMob_Manager&)) {
  // The parameter is a plain function pointer, so the lambdas passed in must capture nothing.
  if (AdMob_Manager* ads = AdMob_Manager::instance.get()) call(*ads);
  else engine::Log::Warning(kTag, "AdButtons: no ad manager");
}

}  // namespace

void AdButtons::NextFrame(std::function<void()> action) {
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  // Without a hub the action is dropped, not run directly, because running it here would put the
  // ad call back inside the button event.
  if (!hub) {
    engine::Log::Warning(kTag, "AdButtons: no main-thread queue, test skipped");
    return;
  }
  hub->Dispatcher().Enqueue(std::move(action));
}

void AdButtons::DoShowSmartBanner() {
  NextFrame([] {
    WithAds([](AdMob_Manager& a) { a.LoadBannerAd(engine::AdSize::SmartBanner(), engine::AdPosition::Top, true, 0); });
  });
}

void AdButtons::DoHideBanner() {
  NextFrame([] { WithAds([](AdMob_Manager& a) { a.HideBannerAd(false); }); });
}

void AdButtons::DoDestroyBanner() {
  NextFrame([] { WithAds([](AdMob_Manager& a) { a.DestroyBannerAd(false); }); });
}

void AdButtons::DoShowInterstitial() {
  NextFrame([] { WithAds([](AdMob_Manager& a) { a.LoadInterstitialAd(true, true); }); });
}

void AdButtons::DoShowReward() {
  NextFrame([] { WithAds([](AdMob_Manager& a) { a.LoadRewardAd(true); }); });
}

void AdButtons::DoShowMediationTestSuite() {
  NextFrame([] { WithAds([](AdMob_Manager& a) { a.OpenAdInspector(); }); });
}

void AdButtons::DoRefreshSquareIAS() { IAS_Manager::RefreshBanners(IASAdSize::Square, true); }

void AdButtons::DoRefreshTallIAS() { IAS_Manager::RefreshBanners(IASAdSize::Tall, true); }

void AdButtons::DoShareTest() {
  if (ShareManager* share = ShareManager::instance.get()) share->SharePrompt(kShareMessage, kShareSubject, true, true);
  else engine::Log::Warning(kTag, "AdButtons: no share manager");
}
