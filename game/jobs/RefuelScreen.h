#pragma once
// RefuelScreen: the out-of-fuel screen. For 2.8 s of real time after it opens it offers double
// fuel for watching a rewarded ad, with the plain refuel dimmed and locked; afterwards the plain
// refuel (followed by an interstitial) is the way on, and double only says it is too late. A
// refuel fills the tank, resumes play and goes back to the in-game screen.

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

namespace engine {
class BoxCollider2D;
class UIProgressBar;
class UITweener;
class UIWidget;
struct AdReward;
}  // namespace engine

class RefuelScreen : public MonoBase {
  ENGINE_COMPONENT(RefuelScreen)

 public:
  /// The screen is shown.
  static inline bool isActive = false;
  /// The screen shown last.
  static engine::Ref<RefuelScreen> self;
  /// The first failed ad of the app run gave its double fuel anyway.
  static inline bool didGiveOneFreebie = false;

  // --- Scene data -----------------------------------------------------------------------------
  engine::Ref<engine::UIWidget> btn_single, btn_double;
  engine::Ref<engine::BoxCollider2D> col_single, col_double;
  float alpha_low = 0.25f;
  /// Draws attention to the double button while the offer runs.
  engine::Ref<engine::UITweener> alphaTweenie;
  engine::Ref<engine::UIProgressBar> progressBar;
  float fuelTimerMax = 2.8f;  // s, real time

  // --- Runtime state --------------------------------------------------------------------------
  float fuelTimerValue = 0;  // s left of the offer
  /// "Too late!" was shown in this run.
  bool didShowLockedWarning = false;

  RefuelScreen() = default;

  float fuelTimerPercent() const;

  /// The two buttons: double fuel by a rewarded ad, or the plain refuel. Virtual so tests can
  /// record the calls.
  virtual void Clicked(bool inDoubleFuel);
  /// Fills the tank and goes back to play; a plain refuel shows an interstitial first.
  void Refuel(bool inDoubleFuel);
  void ShowLockedWarning();
  /// A ready interstitial of slot 0 shows behind its wait screen, else one is preloaded;
  /// nothing while one loads.
  static void InterstitialStep();

  // The rewarded-ad handlers.
  void OnRewardAdRewarded(engine::AdReward reward);
  void OnRewardAdFailedToShow();
  void OnRewardAdClosed();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool OfferRuns() const { return fuelTimerValue > 0; }
  void ShowButtons(bool offerRuns);
  void WatchAd();
  void Subscribe();
  void Unsubscribe();
  void LogClicks();

  // Runtime state
  bool m_subscribed = false;  // waiting for the outcome of one rewarded ad
};
