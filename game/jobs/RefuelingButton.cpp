/*
 * Runs a timed wait on real time and, once the wait is over, lets one press refill and resume
 * play. OnEnable restarts the countdown, and Update drains it, driving the meter and dots until
 * ShowReady swaps in the ready look. RefuelButtonClick then fills the tank or the water, unpauses,
 * returns to the in-game screen and leaves a delayed interstitial running on the fuel manager.
 */
#include "game/jobs/RefuelingButton.h"

#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/services/AdsService.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIWidget.h"
#include "game/ads/AdMob_Manager.h"
#include "game/controls/InputManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/screens/ScreenManager.h"
#include "game/jobs/FuelManager.h"
#include "game/jobs/RefuelScreen.h"

engine::Ref<RefuelingButton> RefuelingButton::Instance;

namespace {
// Shown when ready for both types, and also during the wait when the type is Water.
constexpr const char* kReadySprite = "CarHazard_2";

// A free coroutine that holds no pointer to the button, so it can outlast the button's screen.
engine::Routine DelayedInterstitial(float delay) {
  co_await engine::Wait::Seconds(delay);
  RefuelScreen::InterstitialStep();
}
}  // namespace

void RefuelingButton::Awake() { Instance = this; }

std::string RefuelingButton::WaitWord() const { return SelectedType == Type::Fuel ? "Refueling" : "Refilling"; }

std::string RefuelingButton::WaitSprite() const { return SelectedType == Type::Fuel ? "Gas Station" : kReadySprite; }

// Every showing starts a full wait again; time already waited in an earlier showing is not kept.
void RefuelingButton::OnEnable() {
  RemainingReadyTime = TotalReadyTime;
  CurWaitDots = 0;
  TimeSinceLastLabelUpdate = 0;
  if (engine::UILabel* label = FuelingLabel.get()) {
    label->SetText(WaitWord());
    label->SetColor(LabelWaitColor);
  }
  if (engine::UISprite* sprite = FuelingSprite.get()) sprite->SetSpriteName(WaitSprite());
}

// Real time: the game is paused behind the button's screen.
void RefuelingButton::Update() {
  const float dt = engine::Time::unscaledDeltaTime();
  RemainingReadyTime -= dt;
  if (RemainingReadyTime > 0) {
    // With 5 s in total and 1.25 s left the meter stands at 1 - 1.25 / 5 = 0.75. The zero test
    // avoids a division by zero if the total is changed during a wait.
    SetMeter(TotalReadyTime > 0 ? 1 - RemainingReadyTime / TotalReadyTime : 1.0f);
    TimeSinceLastLabelUpdate += dt;
    if (TimeSinceLastLabelUpdate >= kDotStep) {
      TimeSinceLastLabelUpdate = 0;
      // Runs 0, 1, 2, 3 and back to 0, which keeps the padding count of 3 - CurWaitDots from going
      // negative.
      CurWaitDots = (CurWaitDots + 1) % 4;
      ShowWaiting();
    }
    return;
  }
  engine::UILabel* label = FuelingLabel.get();
  // The label's colour doubles as the "ready already shown" flag, so LabelReadyColor must differ
  // from LabelWaitColor or "Continue >" is never written. Without a label, ShowReady simply
  // repeats each frame.
  if (label && label->color() == LabelReadyColor) return;
  ShowReady();
}

void RefuelingButton::ShowWaiting() {
  if (engine::UILabel* label = FuelingLabel.get()) {
    // Dots padded to three characters, so the word does not shift as they grow.
    label->SetText(WaitWord() + std::string(CurWaitDots, '.') + std::string(3 - CurWaitDots, ' '));
    if (label->color() != LabelWaitColor) label->SetColor(LabelWaitColor);
  }
  engine::UISprite* sprite = FuelingSprite.get();
  if (sprite && sprite->spriteName() != WaitSprite()) sprite->SetSpriteName(WaitSprite());
}

void RefuelingButton::ShowReady() {
  if (engine::UILabel* label = FuelingLabel.get()) {
    label->SetText("Continue >");
    label->SetColor(LabelReadyColor);
  }
  if (engine::UISprite* sprite = FuelingSprite.get()) sprite->SetSpriteName(kReadySprite);
  SetMeter(1);
}

void RefuelingButton::SetMeter(float fraction) {
  engine::UIWidget* meter = RefuelMeter.get();
  if (!meter) return;
  meter->rightAnchor.relative = fraction;
  meter->UpdateAnchors();
}

// The refuel fills with the click, not when the screen opened.
void RefuelingButton::FillTank() {
  FuelManager* fuel = fuelMan();
  if (!fuel) return;
  if (SelectedType == Type::Fuel) fuel->ResetFuel();
  else fuel->ResetWater();
}

void RefuelingButton::RefuelButtonClick() {
  // Depends on the countdown alone, so a press during the wait does nothing whatever the label
  // says.
  if (!isReady()) return;
  FillTank();
  AdMob_Manager* adManager = ads();
  if (adManager) adManager->HideBannerAd(false);
  // This button's screen closes below; the delay runs on the fuel manager, which stays.
  if (FuelManager* fuel = fuelMan()) fuel->StartRoutine(DelayedInterstitial(0.5f));
  if (GameManager* game = gm()) game->SetPausedState(false);
  engine::Time::SetTimeScale(1);
  if (ScreenManager* screens = screenMan()) screens->SetScreen(ScreenManager::ScreenType::Ingame, true);
  // Zeroes the steering and acceleration axes so that no value left from before the pause carries
  // into play.
  if (InputManager* input = InputManager::Instance.get())
    for (const char* axis : {"Vertical_TouchInput", "Horizontal_TouchInput", "Acceleration"}) input->SetAxis(axis, 0);
  if (adManager) adManager->LoadBannerAd(engine::AdSize::SmartBanner(), engine::AdPosition::Top, true, 0);
}
