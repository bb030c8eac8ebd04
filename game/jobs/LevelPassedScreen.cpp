/*
 * Runs one showing of the reward screen, from the countdown to the payout. OnEnable resets the
 * claim flag and the timer, and Update then drains the timer and redraws the double button from
 * it. A press on single goes straight to Claim, while double starts the ad handshake, whose
 * outcome handlers reach Claim through a popup's callback. Claim is where the paths to payment
 * meet: it shuts out repeats, resumes the game and pays from the tip cached in the job manager.
 */
#include "game/jobs/LevelPassedScreen.h"

#include <string>

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UITweener.h"
#include "engine/ui/UIWidget.h"
#include "game/controls/InputManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/feedback/IngameMessageManager.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"
#include "game/framework/save/AnalyticsStore.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/framework/feedback/TT.h"
#include "game/jobs/CashManager.h"
#include "game/jobs/MishMan.h"
#include "game/jobs/RewardButton.h"

engine::Ref<LevelPassedScreen> LevelPassedScreen::self;

namespace {
// Reads the tip afresh on each call, so a doubling made in Claim shows up in the next read.
// Without a job manager it is 0.
int Tip() {
  MishMan* jobs = MonoBase::mishMan();
  return jobs ? jobs->cachedTipValue : 0;
}
}  // namespace

void LevelPassedScreen::Awake() {
  // Fills the reference just when it is empty; OnEnable overwrites it, so the screen shown last
  // wins.
  if (!self) self = this;
}

// --- Showing --------------------------------------------------------------------------------------
void LevelPassedScreen::OnEnable() {
  isActive = true;
  self = this;
  m_claimed = false;
  doubleTimerValue = doubleTimerMax;
  if (AnalyticsStore* record = settings()) ++record->numFuelTimersShown;
  if (engine::UILabel* label = coinLabel.get()) label->SetText(":coin: x " + TT::price(Tip()));
  ShowButtons(true);
}

void LevelPassedScreen::OnDisable() {
  isActive = false;
  m_handshake.Unsubscribe();
}

// Real time: the game is paused behind the screen.
void LevelPassedScreen::Update() {
  // The buttons are drawn from the time left before this frame's share is taken off, so the double
  // button dims one frame after the timer reaches 0.
  ShowButtons(OfferRuns());
  doubleTimerValue = engine::Mathf::Max(0.0f, doubleTimerValue - engine::Time::unscaledDeltaTime());
  if (engine::UIProgressBar* bar = progressBar.get())
    bar->SetValue(doubleTimerMax > 0 ? engine::Mathf::Clamp01(doubleTimerValue / doubleTimerMax) : 0.0f);
}

void LevelPassedScreen::ShowButtons(bool offerRuns) {
  if (engine::UIWidget* single = btn_single.get()) single->SetAlpha(1);
  if (engine::BoxCollider2D* collider = col_single.get()) collider->SetEnabled(true);
  if (engine::UIWidget* doubled = btn_double.get()) doubled->SetAlpha(offerRuns ? 1.0f : alpha_low);
  // The collider stays on even when the button is dimmed, so that a late press still reaches
  // Clicked and gets the "Too late!" answer.
  if (engine::BoxCollider2D* collider = col_double.get()) collider->SetEnabled(true);
  RewardAdHandshake::PulseWhileOffered(alphaTweenie.get(), offerRuns);
}

// --- Buttons --------------------------------------------------------------------------------------
void LevelPassedScreen::Clicked(bool inDoubleCoins) {
  AnalyticsStore* record = settings();
  if (inDoubleCoins) {
    if (record) ++record->doubleMissionRewardClicks;
    if (OfferRuns()) {
      // The ad can answer long after the press, so each callback holds a Ref and checks it before
      // calling the handler.
      engine::Ref<LevelPassedScreen> screen(this);
      auto run = [screen](void (LevelPassedScreen::*handler)()) {
        return [screen, handler] {
          if (LevelPassedScreen* s = screen.get()) (s->*handler)();
        };
      };
      m_handshake.Start({run(&LevelPassedScreen::OnRewarded), run(&LevelPassedScreen::OnFailedToShow),
                         run(&LevelPassedScreen::OnClosed)});
    } else {
      RewardAdHandshake::Popup("Too late!", "Too late for double coins!");
      didShowLockedWarning = true;
    }
  } else {
    if (record) ++record->singleMissionRewardClicks;
    Claim(false);
  }
  LogClicks();
}

void LevelPassedScreen::LogClicks() {
  AnalyticsStore* record = settings();
  if (!record) return;
  FirebaseAnalyticsManager::LogEvent("Mission Reward", "Double", record->doubleMissionRewardClicks);
  FirebaseAnalyticsManager::LogEvent("Mission Reward", "Single", record->singleMissionRewardClicks);
  // Guards the division: no ratio is logged until single has been pressed once. With 3 double and
  // 2 single clicks it is 1.5.
  if (record->singleMissionRewardClicks > 0) {
    FirebaseAnalyticsManager::LogEvent(
        "MissionReward", "ratio",
        static_cast<float>(record->doubleMissionRewardClicks) / static_cast<float>(record->singleMissionRewardClicks));
  }
}

void LevelPassedScreen::Claim(bool doubled) {
  // A late "Done!" or a second press after the tip was paid pays nothing more.
  if (m_claimed) return;
  // Set before anything is resumed or paid, so that a second call stops at the check above.
  m_claimed = true;
  m_handshake.Unsubscribe();
  if (GameManager* game = gm()) game->SetPausedState(false);
  engine::Time::SetTimeScale(1);
  if (ScreenManager* screens = screenMan()) screens->SetScreen(ScreenManager::ScreenType::Ingame, true);
  // Play resumes with steering and throttle at zero, whatever the touch axes held when the screen
  // opened.
  if (InputManager* input = InputManager::Instance.get())
    for (const char* axis : {"Vertical_TouchInput", "Horizontal_TouchInput", "Acceleration"}) input->SetAxis(axis, 0);
  MishMan* jobs = mishMan();
  // Doubles the cached value itself, so the Tip() paid below already includes it: 35 becomes 70.
  if (jobs && doubled) jobs->cachedTipValue *= 2;
  if (IngameMessageManager* messages = messageMan()) messages->ShowMessage("Job Done!", 5, 1);
  CashManager::CashRoutine(Tip());
}

// --- The ad's outcome -----------------------------------------------------------------------------
void LevelPassedScreen::OnRewarded() {
  engine::Ref<LevelPassedScreen> screen(this);
  // Nothing is paid here; the payment waits for the popup's callback. The text shows twice the tip
  // because Claim has not doubled it yet.
  RewardAdHandshake::Popup("Done!", ":coin: [sub]x " + std::to_string(2 * Tip()) + "\n", [screen] {
    if (LevelPassedScreen* s = screen.get()) s->Claim(true);
  });
  RewardButton::RewardAdShown();
  RewardAdHandshake::LogWatched();
}

void LevelPassedScreen::OnFailedToShow() {
  // The flag is static, so a later showing gets no second freebie. After that a failed ad brings
  // just the popup, and the single button can still claim the plain tip.
  if (!didGiveOneFreebie) {
    didGiveOneFreebie = true;
    engine::Ref<LevelPassedScreen> screen(this);
    RewardAdHandshake::Popup("Error!", RewardAdHandshake::kFreebieText, [screen] {
      if (LevelPassedScreen* s = screen.get()) s->Claim(true);
    });
    RewardButton::RewardAdShown();
  } else {
    RewardAdHandshake::Popup("Error!", RewardAdHandshake::kFailedText);
  }
  RewardAdHandshake::CountFailure(kSuffix);
}

// The offer has run out meanwhile, so double now says "Too late!".
void LevelPassedScreen::OnClosed() {
  RewardAdHandshake::Popup("Oh no!", RewardAdHandshake::kClosedText);
  RewardAdHandshake::CountClosed(kSuffix);
}
