/*
 * Carries one rewarded-ad request from the asking screen to a single outcome. Start stores the
 * caller's handlers and listens to the ad manager's three events; whichever event comes first goes
 * through Finish, which stops listening and then runs the matching handler. The static helpers
 * stand apart from that state and deal with the saved counters, analytics events, message boxes
 * and button pulse.
 */
#include "game/jobs/RewardAdHandshake.h"

#include "engine/ui/UITweener.h"

#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/services/AdsService.h"
#include "game/ads/AdMob_Manager.h"
#include "game/framework/MonoBase.h"
#include "game/framework/feedback/MessagePopupManager.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"
#include "game/framework/save/AnalyticsStore.h"

bool RewardAdHandshake::Start(Handlers handlers) {
  AdMob_Manager* ads = MonoBase::ads();
  if (!ads) {
    engine::Log::Warning("jobs", "no ad manager; no rewarded ad");
    return false;
  }
  // Returns true although the new handlers are dropped: the ad already under way still answers to
  // the first caller's.
  if (m_waiting) return true;
  m_handlers = std::move(handlers);
  m_waiting = true;
  // Subscribed before the ad is requested, so an answer given from inside ShowRewardAd still finds
  // its handler.
  AdMob_Manager::OnRewardAdRewarded.Add(this, &RewardAdHandshake::OnRewarded);
  AdMob_Manager::OnRewardAdFailedToShow.Add(this, &RewardAdHandshake::OnFailedToShow);
  AdMob_Manager::OnRewardAdClosed.Add(this, &RewardAdHandshake::OnClosed);
  ads->ShowRewardAd(0);
  return true;
}

// The destructor calls this even when nothing was started, so it has to stay harmless without a
// subscription. The stored handlers remain until the next Start replaces them, but no event leads
// to them any more.
void RewardAdHandshake::Unsubscribe() {
  AdMob_Manager::OnRewardAdRewarded.Remove(this, &RewardAdHandshake::OnRewarded);
  AdMob_Manager::OnRewardAdFailedToShow.Remove(this, &RewardAdHandshake::OnFailedToShow);
  AdMob_Manager::OnRewardAdClosed.Remove(this, &RewardAdHandshake::OnClosed);
  m_waiting = false;
}

void RewardAdHandshake::Finish(const std::function<void()>& fn) {
  // Held by value: the handler may start a new exchange that replaces the stored ones.
  std::function<void()> run = fn;
  // Must come before the handler runs: with m_waiting still true, a Start made from inside it
  // would return early and show no ad.
  Unsubscribe();
  if (run) run();
}

void RewardAdHandshake::OnRewarded(engine::AdReward /*reward*/) { Finish(m_handlers.rewarded); }
void RewardAdHandshake::OnFailedToShow() { Finish(m_handlers.failedToShow); }
void RewardAdHandshake::OnClosed() { Finish(m_handlers.closed); }

// --- Shared bookkeeping -------------------------------------------------------------------------
void RewardAdHandshake::LogWatched() {
  AnalyticsStore* record = MonoBase::settings();
  if (!record || engine::Application::isEditor()) return;
  FirebaseAnalyticsManager::LogEvent("Ads", "Watched Reward", "Session=" + std::to_string(record->rewardAdsThisSession));
  FirebaseAnalyticsManager::LogEvent("Ads", "Watched Reward", "AllTime=" + std::to_string(record->rewardAdsShown));
}

void RewardAdHandshake::CountFailure(const std::string& suffix) {
  AnalyticsStore* record = MonoBase::settings();
  if (!record) return;
  // Counted in the editor too; only the events are held back there. The event carries the new
  // total, so a third failure sends "Count=3".
  ++record->rewardAdsFailed;
  if (engine::Application::isEditor()) return;
  FirebaseAnalyticsManager::LogEvent("Ads", "Failed to Show" + suffix, "");
  FirebaseAnalyticsManager::LogEvent("Ads", "Failed to Show" + suffix, "Count=" + std::to_string(record->rewardAdsFailed));
}

void RewardAdHandshake::CountClosed(const std::string& suffix) {
  AnalyticsStore* record = MonoBase::settings();
  if (!record) return;
  ++record->rewardAdsClosed;
  if (engine::Application::isEditor()) return;
  FirebaseAnalyticsManager::LogEvent("Ads", "Ad closed!" + suffix, "Count=" + std::to_string(record->rewardAdsClosed));
}

void RewardAdHandshake::PulseWhileOffered(engine::UITweener* tween, bool offerRuns) {
  // The tween's enabled flag serves as the memory of the last state, so calling this every frame
  // acts only when the offer starts or ends and does not restart a running pulse.
  if (!tween || tween->enabled() == offerRuns) return;
  if (offerRuns) {
    tween->ResetToBeginning();
    tween->PlayForward();
  } else {
    tween->SetEnabled(false);
    tween->Sample(0, true);
  }
}

void RewardAdHandshake::Popup(const std::string& title, const std::string& body, std::function<void()> ok) {
  MessagePopupManager* popup = MonoBase::popupMan();
  if (!popup) {
    // Without the box the payment still happens: the player did watch the ad.
    engine::Log::Warning("jobs", "no popup for \"" + title + "\"");
    if (ok) ok();
    return;
  }
  if (ok) popup->ShowMessage(title, body, std::move(ok));
  else popup->ShowMessage(title, body);
}
