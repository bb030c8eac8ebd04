/*
 * Decides each frame whether the free-coins button shows, what it pays and what its label says,
 * and runs the ad behind a press. OnClick hands three handlers to the handshake; a reward, or the
 * first failure of the app run, opens a popup whose OK calls GrantFreeCoins. That pays the coins
 * and raises the saved count, which lowers the next offer through RewardFor. The cycle functions
 * are static and work on the shared analytics record, so every button sees the same count.
 */
#include "game/jobs/RewardButton.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/formats/UnixTime.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UITweener.h"
#include "game/ads/AdMob_Manager.h"
#include "game/framework/GameManager.h"
#include "game/framework/save/AnalyticsStore.h"
#include "game/framework/save/SaveDataManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/jobs/BikeSelect.h"
#include "game/jobs/CashManager.h"
#include "game/jobs/ExtraTimeHandler.h"
#include "game/jobs/GarageManager.h"
#include "game/vehicles/FlightMonitor.h"

// --- The reward cycle -----------------------------------------------------------------------------
int64_t RewardButton::timestamp() { return engine::UnixTimeSeconds64(); }

void RewardButton::CycleCheck() {
  AnalyticsStore* record = settings();
  if (!record) return;
  const int64_t now = timestamp();
  // Zero means no cycle has begun yet, so the first check starts one.
  if (record->rewardAdLastCycleStart == 0) {
    record->rewardAdLastCycleStart = now;
    SaveDataManager::SaveAll();
  }
  // Strictly later than a full day: a cycle begun at 1000 still holds at 87400 and gives way at
  // 87401. The new one starts at the moment of the check, not at a fixed hour.
  if (record->rewardAdLastCycleStart + kCycleSeconds < now) {
    record->rewardAdLastCycleStart = now;
    record->rewardAdsThisSession = 0;
    SaveDataManager::SaveAll();
  }
}

void RewardButton::RewardAdShown() {
  AnalyticsStore* record = settings();
  if (!record) return;
  ++record->rewardAdsShown;
  // Checked before the increment, so an ad that falls after the old cycle's end counts as the
  // first of the new one instead of being wiped by the next check.
  CycleCheck();
  ++record->rewardAdsThisSession;
}

int RewardButton::rewardAdsThisSession() {
  CycleCheck();
  AnalyticsStore* record = settings();
  return record ? record->rewardAdsThisSession : 0;
}

int RewardButton::RewardFor(int defaultValue, int adsThisCycle) {
  // With a default of 300, no ads give 300, two give 220 and seven give 20; from there the floor
  // holds.
  return std::max(kMinRewardValue, defaultValue - kRewardStep * adsThisCycle);
}

// --- Showing --------------------------------------------------------------------------------------
void RewardButton::Awake() {
  // The button's own press reaches OnClick; a scene may also bind it by hand.
  if (auto* button = GetComponent<engine::UIButton>()) {
    // The callback keeps a Ref and tests it on each press, so a button that is gone is skipped.
    engine::Ref<RewardButton> self(this);
    button->onClick.Add(this, [self] {
      if (RewardButton* b = self.get()) b->OnClick();
    });
  }
}

void RewardButton::OnEnable() { myState = RewardButtonState::OPEN; }

// Closings are counted by the closed handler alone: hiding the button is no closing.
void RewardButton::OnDisable() { m_handshake.Unsubscribe(); }

bool RewardButton::ShouldShow() const {
  AdMob_Manager* manager = ads();
  // Tests slot 0, the same slot the handshake asks for.
  if (!manager || ExtraTimeHandler::isShowing || !manager->rewardIsReady[0]) return false;
  if (FlightMonitor::showingAnyTutorial()) return false;
  if (GameManager* game = gm()) {
    // The garage has its own cash display; while the one in use is active, the button stays away.
    engine::SceneObject* flash = GarageManager::inGarage ? game->cashUI_garage.get() : game->cashUI.get();
    if (flash && flash->activeInHierarchy()) return false;
  }
  ScreenManager* screens = screenMan();
  return !(screens && screens->IsScreenTopmost(ScreenManager::ScreenType::LevelPassed));
}

void RewardButton::SetShown(bool shown) {
  // Hides by zero scale and a disabled collider rather than by deactivating the object, so Update
  // keeps running and can bring the button back.
  SetLocalScale(shown ? defaultScale : engine::Vector3{0, 0, 0});
  if (engine::BoxCollider2D* collider = myCollider.get()) collider->SetEnabled(shown);
  myState = shown ? RewardButtonState::OPEN : RewardButtonState::CLOSED;
}

void RewardButton::Update() {
  SetShown(ShouldShow());
  rewardValue = RewardFor(defaultRewardValue, rewardAdsThisSession());
  if (myState == RewardButtonState::OPEN) {
    twistyPingTime += engine::Time::deltaTime();
    if (twistyPingTime >= kTwistyPingInterval) {
      twistyPingTime = 0;
      if (engine::UITweener* twist = rotationTween.get()) {
        twist->ResetToBeginning();
        twist->PlayForward();
      }
    }
  }
  if (isInGame) UpdateInGameLabel();
  else UpdateMenuLabel();
}

void RewardButton::UpdateInGameLabel() {
  engine::UILabel* label = myLabel.get();
  // Rewrites the text only when the amount changes. The field starts at 0 and an offer is at least
  // 20, so the first call always writes.
  if (!label || lastLabelRewardValue == rewardValue) return;
  lastLabelRewardValue = rewardValue;
  label->SetText("[sub]" + std::to_string(rewardValue) + " x [/sub]:coin:");
}

// Three sections of 3 s: "FREE COINS!", the amount, then coins counting up.
void RewardButton::UpdateMenuLabel() {
  engine::UILabel* label = myLabel.get();
  if (!label) return;
  cashFlashValue += engine::Time::deltaTime();
  if (cashFlashValue >= kLabelCycle) {
    cashFlashValue = 0;
    cashFlashSection = (cashFlashSection + 1) % 3;
    // No offer can equal -1, so the next section is sure to write its text.
    lastLabelRewardValue = -1;  // the section's text is set anew
  }
  // Blanks the label for the last 0.1 s of each section, which makes a blink between texts.
  label->SetEnabled(cashFlashValue < 2.9f);
  switch (cashFlashSection) {
    case 0:
      if (lastLabelRewardValue != rewardValue) label->SetText(" [sub]FREE COINS! [/sub]:coin:");
      break;
    case 1:
      if (lastLabelRewardValue != rewardValue)
        label->SetText(":coin: [sub]x [00ff60][b]" + std::to_string(rewardValue) + "[/b]![-]");
      break;
    default: {
      // One more coin every 0.3 s: none at first, three at 1.0 s, and four from 1.2 s to the end
      // of the section.
      int coins = std::min(4, static_cast<int>(cashFlashValue / 0.3f));
      std::string text;
      for (int i = 0; i < coins; ++i) text += ":coin:";
      label->SetText(text);
      break;
    }
  }
  lastLabelRewardValue = rewardValue;
}

// --- The ad -------------------------------------------------------------------------------------
void RewardButton::OnClick() {
  engine::Log::Info("jobs", "Click!");
  if (myState != RewardButtonState::OPEN) return;
  engine::Ref<RewardButton> self(this);
  auto run = [self](void (RewardButton::*handler)()) {
    return [self, handler] {
      if (RewardButton* b = self.get()) (b->*handler)();
    };
  };
  m_handshake.Start({run(&RewardButton::OnRewarded), run(&RewardButton::OnFailedToShow), run(&RewardButton::OnClosed)});
}

// The coins are paid when the player presses OK, not when the reward arrives. Hiding the button
// lasts until the next Update judges it again.
void RewardButton::OnRewarded() {
  engine::Ref<RewardButton> self(this);
  RewardAdHandshake::Popup("Done!", ":coin: [sub]x " + std::to_string(rewardValue) + "\n\nIt's all yours!", [self] {
    if (RewardButton* b = self.get()) b->GrantFreeCoins();
  });
  SetShown(false);
}

void RewardButton::OnFailedToShow() {
  if (!didGiveOneFreebie) {
    // Static, so one freebie covers all buttons of the app run, and set before the popup opens so
    // that a second failure cannot earn another.
    didGiveOneFreebie = true;
    engine::Ref<RewardButton> self(this);
    RewardAdHandshake::Popup("Error!", RewardAdHandshake::kFreebieText, [self] {
      if (RewardButton* b = self.get()) b->GrantFreeCoins();
    });
  } else {
    RewardAdHandshake::Popup("Error!", RewardAdHandshake::kFailedText);
  }
  SetShown(false);
  RewardAdHandshake::CountFailure("");
}

void RewardButton::OnClosed() {
  RewardAdHandshake::Popup("Oh no!", RewardAdHandshake::kClosedText);
  SetShown(false);
  RewardAdHandshake::CountClosed("");
}

void RewardButton::GrantFreeCoins() {
  CashManager::CashRoutine(rewardValue);
  ScreenManager* screens = screenMan();
  // Away from play the garage screen may be showing the old balance, so it is refreshed; this also
  // happens when there is no screen manager.
  if (!(screens && screens->IsScreenTopmost(ScreenManager::ScreenType::Ingame)))
    if (BikeSelect* garage = BikeSelect::self.get()) garage->UpdateScreen();
  // Counts before logging, so the events include this ad. The payment above used the offer as it
  // stood before the count lowered it.
  RewardAdShown();
  RewardAdHandshake::LogWatched();
}
