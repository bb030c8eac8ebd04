#include "game/ads/AdMob_Manager.h"

#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/services/ServiceHub.h"
#include "engine/storage/KeyValueStore.h"
#include "game/framework/save/GameStore.h"

engine::Ref<AdMob_Manager> AdMob_Manager::instance;

namespace {
constexpr const char* kTag = "ads";
// The rewarded unit asked for while the slots and their floor groups are not built.
constexpr const char* kStandInRewardUnit = "reward-0";

// Service callbacks may come on any thread: the rest of their work runs on the main thread.
void OnMainThread(engine::MainThreadDispatcher* main, std::function<void()> action) {
  if (main) main->Enqueue(std::move(action));
}
}  // namespace

void AdMob_Manager::Awake() {
  if (!instance) instance = this;
  isGrantedPersonalisation = GameStore::Get().GetInt(kPersonalisationGrantedKey) == 1;
}

// Not built yet: there are no banner slots, so hiding and destroying one does nothing.
void AdMob_Manager::HideBannerAd(bool /*isOverlay*/) {}
void AdMob_Manager::LoadRewardAd(bool /*displayImmediately*/) {}
void AdMob_Manager::OpenAdInspector() {}
void AdMob_Manager::DestroyBannerAd(bool /*forceDestroy*/) {}

void AdMob_Manager::CancelInterstitialAd() { intWantedVisible.fill(false); }

// Not built yet: only the flag is kept; nothing is hidden or destroyed with the purchase.
void AdMob_Manager::SetAdRemovalPurchased(bool purchased) { hasPurchasedAdRemoval = purchased; }

// Not built yet: nothing is requested from the ad service.
void AdMob_Manager::LoadInterstitialAd(bool /*displayImmediately*/, bool /*useWaitScreen*/) {}
void AdMob_Manager::LoadBannerAd(engine::AdSize /*adSize*/, engine::AdPosition /*adPosition*/,
                                 bool /*displayImmediately*/, int /*bannerRefId*/) {}

// One request and one show at a time: a second call while an ad loads or shows joins it.
void AdMob_Manager::ShowRewardAd(int rewardRefId) {
  if (rewardRefId < 0 || rewardRefId >= kRewardSlots) return;
  if (rewardIsLoading[0] || rewardIsVisible[0]) return;
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  if (!hub) {
    engine::Log::Warning(kTag, "no ads service; the rewarded ad fails to show");
    OnRewardAdFailedToShow.Invoke();
    return;
  }
  rewardIsLoading[0] = true;
  engine::Ref<AdMob_Manager> self(this);
  engine::MainThreadDispatcher* main = &hub->Dispatcher();
  hub->Ads().LoadRewardedAd(kStandInRewardUnit, engine::AdRequest{},
                            [self, main](std::shared_ptr<engine::FullScreenAd> ad, std::optional<engine::AdError> error) {
                              bool failed = !ad || error.has_value();
                              OnMainThread(main, [self, ad, failed] {
                                if (AdMob_Manager* m = self.get()) m->OnStandInRewardLoaded(ad, failed);
                              });
                            });
}

void AdMob_Manager::OnStandInRewardLoaded(std::shared_ptr<engine::FullScreenAd> ad, bool failed) {
  rewardIsLoading[0] = false;
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  if (failed || !hub) {
    engine::Log::Warning(kTag, "the rewarded ad did not load");
    return;
  }
  rewardIsReady[0] = true;
  m_standInReward = ad;
  engine::Ref<AdMob_Manager> self(this);
  engine::MainThreadDispatcher* main = &hub->Dispatcher();
  auto ended = [self] {
    if (AdMob_Manager* m = self.get()) {
      m->rewardIsReady[0] = m->rewardIsVisible[0] = m->rewardIsLoading[0] = false;
      m->m_standInReward.reset();
    }
  };
  ad->SetOnOpened([self, main] {
    OnMainThread(main, [self] {
      if (AdMob_Manager* m = self.get()) m->rewardIsVisible[0] = true;
    });
  });
  ad->SetOnClosed([main, ended] {
    OnMainThread(main, [ended] {
      ended();
      OnRewardAdClosed.Invoke();
    });
  });
  ad->SetOnFailedToShow([main, ended](const engine::AdError&) {
    OnMainThread(main, [ended] {
      ended();
      OnRewardAdFailedToShow.Invoke();
    });
  });
  ad->Show([main, ended](std::optional<engine::AdReward> reward) {
    OnMainThread(main, [ended, reward] {
      if (reward) {
        OnRewardAdRewarded.Invoke(*reward);
        return;
      }
      ended();
      OnRewardAdFailedToShow.Invoke();
    });
  });
}

void AdMob_Manager::SetPersonalisationGranted(bool granted) {
  GameStore::Get().SetInt(kPersonalisationGrantedKey, granted ? 1 : 0);
  isGrantedPersonalisation = granted;
}
