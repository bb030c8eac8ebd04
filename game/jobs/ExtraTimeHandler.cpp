/*
 * Runs one rewarded-ad exchange from the button press to resumed play. AddExtraTime reaches the
 * offer through self, StartAd pauses the game and hands three outcome callbacks to the handshake,
 * and Update ends the wait if no ad appears. Each outcome opens a popup whose callback calls
 * ResumeAndClose, which lifts the pause and hides the object. The callbacks hold a Ref and test
 * it, because the offer may be gone when they run.
 */
#include "game/jobs/ExtraTimeHandler.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UIProgressBar.h"
#include "game/ads/AdMob_Manager.h"
#include "game/framework/GameManager.h"
#include "game/jobs/CashManager.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/RewardButton.h"

engine::Ref<ExtraTimeHandler> ExtraTimeHandler::self;

void ExtraTimeHandler::OnEnable() {
  self = this;
  isShowing = true;
}

// Hiding the object closes the offer as Cleanup does.
void ExtraTimeHandler::OnDisable() {
  isShowing = false;
  processingReward = false;
  m_handshake.Unsubscribe();
}

void ExtraTimeHandler::Update() {
  // The bar shows the share of the last 8 s still left: 2 s to go gives 0.25, and the clamp keeps
  // an overrun at 0.
  if (MishMan* jobs = mishMan(); jobs && progressBar)
    progressBar->SetValue(engine::Mathf::Clamp01((jobs->totalMissionTime - jobs->timeInMission) / kOfferSeconds));
  if (!m_handshake.waiting()) return;
  // The ad manager may keep retrying a load for a long time; the paused job does not wait for it.
  AdMob_Manager* manager = ads();
  if (manager && manager->rewardIsVisible[0]) return;
  // Real time, so the wait goes on whatever the pause does to game time; the count holds while the
  // ad is on screen.
  m_waitedForAd += engine::Time::unscaledDeltaTime();
  if (m_waitedForAd < kAnswerWait) return;
  engine::Log::Warning("jobs", "no rewarded ad came; extra time offer closed");
  ResumeAndClose();
}

void ExtraTimeHandler::AddExtraTime() {
  ExtraTimeHandler* offer = self.get();
  if (!offer || processingReward) return;
  offer->StartAd();
}

void ExtraTimeHandler::StartAd() {
  processingReward = true;
  if (GameManager* game = gm()) game->SetPausedState(true);
  m_waitedForAd = 0;
  engine::Ref<ExtraTimeHandler> offer(this);
  auto run = [offer](void (ExtraTimeHandler::*handler)()) {
    return [offer, handler] {
      if (ExtraTimeHandler* o = offer.get()) (o->*handler)();
    };
  };
  if (!m_handshake.Start({run(&ExtraTimeHandler::OnRewarded), run(&ExtraTimeHandler::OnFailedToShow),
                          run(&ExtraTimeHandler::OnClosed)}))
    ResumeAndClose();
}

void ExtraTimeHandler::HideExtraTime() {
  processingReward = false;
  // Deactivating the object runs OnDisable, which clears isShowing and leaves the exchange.
  if (ExtraTimeHandler* offer = self.get()) offer->SetActive(false);
}

void ExtraTimeHandler::Cleanup() {
  isShowing = false;
  processingReward = false;
  m_handshake.Unsubscribe();
  SetActive(false);
}

void ExtraTimeHandler::ResumeAndClose() {
  if (GameManager* game = gm()) game->SetPausedState(false);
  Cleanup();
}

void ExtraTimeHandler::GiveExtraTime() {
  MishMan* jobs = mishMan();
  if (!jobs) return;
  // With 127 s elapsed of 135, this leaves 67 s elapsed.
  jobs->timeInMission = std::max(0.0f, jobs->timeInMission - kExtraTime);
  // A leg shorter than a minute is stretched to one: 37 s elapsed of 45 becomes 0 of 60.
  jobs->totalMissionTime = std::max(jobs->totalMissionTime, kExtraTime);
}

// --- The ad's outcome -----------------------------------------------------------------------------
void ExtraTimeHandler::OnRewarded() {
  // The time is given at once; the popup's OK only lets play go on.
  GiveExtraTime();
  engine::Ref<ExtraTimeHandler> offer(this);
  RewardAdHandshake::Popup("Done!", "Ready!", [offer] {
    if (ExtraTimeHandler* o = offer.get()) o->ResumeAndClose();
  });
  RewardButton::RewardAdShown();
  RewardAdHandshake::LogWatched();
}

void ExtraTimeHandler::OnFailedToShow() {
  engine::Ref<ExtraTimeHandler> offer(this);
  if (!didGiveOneFreebie) {
    didGiveOneFreebie = true;
    RewardAdHandshake::Popup("Error!", RewardAdHandshake::kFreebieText, [offer] {
      // Paid outside the check on the offer, so the cash arrives even if the offer is gone by
      // then.
      CashManager::CashRoutine(kFreebieCash);
      if (ExtraTimeHandler* o = offer.get()) o->ResumeAndClose();
    });
    RewardButton::RewardAdShown();
  } else {
    RewardAdHandshake::Popup("Error!", RewardAdHandshake::kFailedText, [offer] {
      if (ExtraTimeHandler* o = offer.get()) o->ResumeAndClose();
    });
  }
  RewardAdHandshake::CountFailure(kSuffix);
}

void ExtraTimeHandler::OnClosed() {
  engine::Ref<ExtraTimeHandler> offer(this);
  RewardAdHandshake::Popup("Oh no!", RewardAdHandshake::kClosedText, [offer] {
    if (ExtraTimeHandler* o = offer.get()) o->ResumeAndClose();
  });
  RewardAdHandshake::CountClosed(kSuffix);
}
