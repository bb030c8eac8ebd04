/*
 * Runs the refuel choice: a plain refill, or double fuel for watching a rewarded ad while the
 * offer runs. Enabling the screen restarts the countdown, Update() keeps the bar and buttons in
 * step, and Clicked() sends a press to a refill, an ad or a warning. An ad press subscribes to
 * three outcome events, and whichever arrives first ends the subscription. Each granted refill
 * goes through Refuel(), which fills the tank and returns to the game.
 */
#include "game/jobs/RefuelScreen.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/services/AdsService.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UITweener.h"
#include "engine/ui/UIWidget.h"
#include "game/ads/AdMob_Manager.h"
#include "game/controls/InputManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/MessagePopupManager.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"
#include "game/framework/save/AnalyticsStore.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/jobs/FuelManager.h"
#include "game/jobs/RewardAdHandshake.h"
#include "game/jobs/RewardButton.h"

engine::Ref<RefuelScreen> RefuelScreen::self;

namespace {
constexpr const char* kSuffix = " (Refuel Screen)";

// Zeroes the touch and acceleration axes, so input held when the screen opened does not drive the
// vehicle on return.
void ClearDrivingAxes() {
  InputManager* input = InputManager::Instance.get();
  if (!input) return;
  for (const char* axis : {"Vertical_TouchInput", "Horizontal_TouchInput", "Acceleration"}) input->SetAxis(axis, 0);
}

// An empty callback selects the popup form that takes none.
void Popup(const std::string& title, const std::string& body, MessagePopupManager::CallbackFunction ok = {}) {
  MessagePopupManager* popup = MonoBase::popupMan();
  if (!popup) return;
  if (ok) popup->ShowMessage(title, body, std::move(ok));
  else popup->ShowMessage(title, body);
}
}  // namespace

void RefuelScreen::Awake() {
  // Only fills an empty slot; OnEnable() later hands the slot to whichever screen is shown.
  if (!self) self = this;
}

float RefuelScreen::fuelTimerPercent() const {
  // Share of the countdown left, 0 to 1: 3 s of 12 gives 0.25. A maximum of 0 gives 0 instead of a
  // division by zero.
  return fuelTimerMax > 0 ? engine::Mathf::Clamp01(fuelTimerValue / fuelTimerMax) : 0.0f;
}

// --- Showing --------------------------------------------------------------------------------
void RefuelScreen::OnEnable() {
  self = this;
  isActive = true;
  fuelTimerValue = fuelTimerMax;
  // Counted on showing, so during the player's first screen the count is already 1, which
  // Clicked() relies on.
  if (AnalyticsStore* record = settings()) ++record->numFuelTimersShown;
  ShowButtons(true);
}

void RefuelScreen::OnDisable() {
  isActive = false;
  // A hidden screen must not answer ad events, and clearing the flag lets the next showing start
  // an ad again.
  Unsubscribe();
}

// Real time: the game is paused behind the screen.
void RefuelScreen::Update() {
  ShowButtons(OfferRuns());
  fuelTimerValue = engine::Mathf::Max(0.0f, fuelTimerValue - engine::Time::unscaledDeltaTime());
  if (engine::UIProgressBar* bar = progressBar.get()) bar->SetValue(fuelTimerPercent());
}

// While the offer runs the plain button is dimmed and cannot be pressed. Afterwards the double
// button is only dimmed: its collider stays on so that a late press gets the warning.
void RefuelScreen::ShowButtons(bool offerRuns) {
  if (engine::UIWidget* single = btn_single.get()) single->SetAlpha(offerRuns ? alpha_low : 1.0f);
  if (engine::BoxCollider2D* collider = col_single.get()) collider->SetEnabled(!offerRuns);
  if (engine::UIWidget* doubled = btn_double.get()) doubled->SetAlpha(offerRuns ? 1.0f : alpha_low);
  if (engine::BoxCollider2D* collider = col_double.get()) collider->SetEnabled(true);
  RewardAdHandshake::PulseWhileOffered(alphaTweenie.get(), offerRuns);
}

// --- Buttons --------------------------------------------------------------------------------
void RefuelScreen::Clicked(bool inDoubleFuel) {
  AnalyticsStore* record = settings();
  if (inDoubleFuel) {
    if (record) ++record->doubleFuelClicks;
    if (OfferRuns()) WatchAd();
    else ShowLockedWarning();
  } else {
    if (record) ++record->singleFuelClicks;
    // A plain press during the offer is counted but does nothing else.
    if (!OfferRuns()) {
      // The player's first timed screen says once why double fuel is gone.
      bool firstScreen = record && record->numFuelTimersShown == 1;
      // On the first screen the first plain press only explains, and the next one refuels. A late
      // double press sets the same flag, after which a plain press refuels directly.
      if (firstScreen && !didShowLockedWarning) ShowLockedWarning();
      else Refuel(false);
    }
  }
  // After the counters, so the logged totals include this press.
  LogClicks();
}

void RefuelScreen::LogClicks() {
  AnalyticsStore* record = settings();
  if (!record) return;
  FirebaseAnalyticsManager::LogEvent("Refuel", "Double", record->doubleFuelClicks);
  FirebaseAnalyticsManager::LogEvent("Refuel", "Single", record->singleFuelClicks);
  // No ratio is sent before the first plain press, which would divide by zero. 3 double and 2
  // single presses log 1.5.
  if (record->singleFuelClicks > 0) {
    FirebaseAnalyticsManager::LogEvent(
        "Refuel", "ratio", static_cast<float>(record->doubleFuelClicks) / static_cast<float>(record->singleFuelClicks));
  }
}

void RefuelScreen::ShowLockedWarning() {
  Popup("Too late!", "Too late for double fuel!");
  didShowLockedWarning = true;
}

void RefuelScreen::Refuel(bool inDoubleFuel) {
  // Must come before SetFuel(), which would otherwise fill the tank under the previous choice.
  if (AnalyticsStore* record = settings()) record->usingDoubleFuel = inDoubleFuel;
  // The tank fills with the choice, so the percentage shown counts double fuel already.
  if (FuelManager* fuel = fuelMan()) fuel->SetFuel(fuel->MaxFuelFreeplay);
  AdMob_Manager* adManager = ads();
  if (adManager) adManager->HideBannerAd(false);
  // Only the plain refill leads to an interstitial; double fuel skips it.
  if (!inDoubleFuel) InterstitialStep();
  if (GameManager* game = gm()) game->SetPausedState(false);
  engine::Time::SetTimeScale(1);
  if (ScreenManager* screens = screenMan()) screens->SetScreen(ScreenManager::ScreenType::Ingame, true);
  ClearDrivingAxes();
  if (adManager) adManager->LoadBannerAd(engine::AdSize::SmartBanner(), engine::AdPosition::Top, true, 0);
}

void RefuelScreen::InterstitialStep() {
  AdMob_Manager* adManager = ads();
  // A load already under way in slot 0 is left alone.
  if (!adManager || adManager->intIsLoading[0]) return;
  adManager->LoadInterstitialAd(adManager->intIsReady[0], true);
}

// --- Rewarded ad ----------------------------------------------------------------------------
void RefuelScreen::WatchAd() {
  // A second press while the first ad is on its way changes nothing.
  if (m_subscribed) return;
  AdMob_Manager* adManager = ads();
  if (!adManager) {
    engine::Log::Warning("jobs", "no ad manager; no double fuel");
    return;
  }
  // Subscribed before the ad is requested, so an outcome reported during the call itself is not
  // missed.
  Subscribe();
  adManager->ShowRewardAd(0);
}

void RefuelScreen::Subscribe() {
  AdMob_Manager::OnRewardAdRewarded.Add(this, &RefuelScreen::OnRewardAdRewarded);
  AdMob_Manager::OnRewardAdFailedToShow.Add(this, &RefuelScreen::OnRewardAdFailedToShow);
  AdMob_Manager::OnRewardAdClosed.Add(this, &RefuelScreen::OnRewardAdClosed);
  m_subscribed = true;
}

void RefuelScreen::Unsubscribe() {
  AdMob_Manager::OnRewardAdRewarded.Remove(this, &RefuelScreen::OnRewardAdRewarded);
  AdMob_Manager::OnRewardAdFailedToShow.Remove(this, &RefuelScreen::OnRewardAdFailedToShow);
  AdMob_Manager::OnRewardAdClosed.Remove(this, &RefuelScreen::OnRewardAdClosed);
  m_subscribed = false;
}

void RefuelScreen::OnRewardAdRewarded(engine::AdReward /*reward*/) {
  // Done first, so a close event that follows the reward does not bring up the message about
  // watching the whole ad.
  Unsubscribe();
  // The popup can outlast this screen, so it holds a Ref and checks it instead of capturing this.
  // The refill happens when the player confirms, not when the reward arrives.
  engine::Ref<RefuelScreen> screen(this);
  Popup("Done!", "Double fuel!", [screen] {
    RefuelScreen* s = screen.get();
    if (!s) return;
    if (GameManager* game = gm()) game->SetPausedState(false);
    s->Unsubscribe();
    s->Refuel(true);
  });
  RewardButton::RewardAdShown();
  AnalyticsStore* record = settings();
  if (record && !isEditor()) {
    FirebaseAnalyticsManager::LogEvent("Ads", "Watched Reward", "Session=" + std::to_string(record->rewardAdsThisSession));
    FirebaseAnalyticsManager::LogEvent("Ads", "Watched Reward", "AllTime=" + std::to_string(record->rewardAdsShown));
  }
}

void RefuelScreen::OnRewardAdFailedToShow() {
  Unsubscribe();
  // The first failure on this instance still grants double fuel once the popup is confirmed. The
  // flag is set before the popup opens, so later failures only show a message and leave the tank
  // as it is.
  if (!didGiveOneFreebie) {
    didGiveOneFreebie = true;
    engine::Ref<RefuelScreen> screen(this);
    Popup("Error!", "There was an error showing the advert - it's not your fault so here are some free coins!", [screen] {
      if (GameManager* game = gm()) game->SetPausedState(false);
      if (RefuelScreen* s = screen.get()) s->Refuel(true);
    });
    RewardButton::RewardAdShown();
  } else {
    Popup("Error!", "The ad failed to show!\n Try again later!");
  }
  AnalyticsStore* record = settings();
  if (!record) return;
  // The saved count rises in the editor too; only the analytics events are held back there.
  ++record->rewardAdsFailed;
  if (isEditor()) return;
  FirebaseAnalyticsManager::LogEvent("Ads", std::string("Failed to Show") + kSuffix, "");
  FirebaseAnalyticsManager::LogEvent("Ads", std::string("Failed to Show") + kSuffix,
                                     "Count=" + std::to_string(record->rewardAdsFailed));
}

void RefuelScreen::OnRewardAdClosed() {
  // Closing early grants nothing, but ends the subscription, so the ad can be tried again while
  // the offer still runs.
  Unsubscribe();
  Popup("Oh no!", "Watch the whole ad for the reward!");
  AnalyticsStore* record = settings();
  if (!record) return;
  ++record->rewardAdsClosed;
  if (!isEditor())
    FirebaseAnalyticsManager::LogEvent("Ads", std::string("Ad closed!") + kSuffix, "Count=" + std::to_string(record->rewardAdsClosed));
}
