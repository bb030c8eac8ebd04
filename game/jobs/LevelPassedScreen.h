#pragma once
// LevelPassedScreen: the job-complete screen. It shows the tip and, for 2.8 s of real time after
// it opens, offers to double it for watching a rewarded ad; claiming (single or doubled) resumes
// play and pays the tip as cash. The tip is paid once per showing, whatever answers arrive late.

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"
#include "game/jobs/RewardAdHandshake.h"

namespace engine {
class BoxCollider2D;
class UILabel;
class UIProgressBar;
class UITweener;
class UIWidget;
}  // namespace engine

class LevelPassedScreen : public MonoBase {
  ENGINE_COMPONENT(LevelPassedScreen)

 public:
  static constexpr const char* kSuffix = " (Mish Reward Screen)";

  /// The screen is shown.
  static inline bool isActive = false;
  /// The screen shown last.
  static engine::Ref<LevelPassedScreen> self;
  /// The first failed ad of the app run doubled the tip anyway.
  static inline bool didGiveOneFreebie = false;

  // --- Scene data -----------------------------------------------------------------------------
  engine::Ref<engine::UIWidget> btn_single, btn_double;
  engine::Ref<engine::BoxCollider2D> col_single, col_double;
  float alpha_low = 0.25f;
  /// Draws attention to the double button while the offer runs.
  engine::Ref<engine::UITweener> alphaTweenie;
  engine::Ref<engine::UIProgressBar> progressBar;
  engine::Ref<engine::UILabel> coinLabel;
  float doubleTimerMax = 2.8f;  // s, real time

  // --- Runtime state --------------------------------------------------------------------------
  float doubleTimerValue = 0;  // s left of the offer
  bool didShowLockedWarning = false;

  LevelPassedScreen() = default;

  /// Claims the tip, or doubles it by a rewarded ad while the offer runs. Virtual so tests can
  /// record the calls.
  virtual void Clicked(bool inDoubleCoins);
  /// Back to play with the tip (doubled or not) paid as cash; once per showing.
  void Claim(bool doubled);
  bool hasClaimed() const { return m_claimed; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool OfferRuns() const { return doubleTimerValue > 0; }
  void ShowButtons(bool offerRuns);
  void LogClicks();
  void OnRewarded();
  void OnFailedToShow();
  void OnClosed();

  // Runtime state
  RewardAdHandshake m_handshake;
  bool m_claimed = false;
};
