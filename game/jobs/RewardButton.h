#pragma once
// RewardButton: the free-coins button (one on the in-game HUD, others on menu screens). It shows
// while a rewarded ad is ready and nothing else wants the player's eye, and pays coins for a
// watched ad. Its statics keep the rewarded-ad count of every reward screen: a 24-hour cycle
// whose count lowers the coins on offer, 300 first and 40 fewer for each ad, down to 20.

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/framework/MonoBase.h"
#include "game/jobs/RewardAdHandshake.h"

namespace engine {
class BoxCollider2D;
class UILabel;
class UISprite;
class UITweener;
}  // namespace engine

class RewardButton : public MonoBase {
  ENGINE_COMPONENT(RewardButton)

 public:
  enum class RewardButtonState { INIT = 0, CLOSED = 1, OPEN = 2 };

  static constexpr int64_t kCycleSeconds = 86400;
  static constexpr int kMinRewardValue = 20;
  static constexpr int kRewardStep = 40;  // coins fewer per ad in the cycle
  static constexpr float kTwistyPingInterval = 8;  // s, game time
  static constexpr float kLabelCycle = 3;          // s, the menu label's loop

  /// The first failed ad of the app run paid its coins anyway.
  static inline bool didGiveOneFreebie = false;

  // --- Scene data -----------------------------------------------------------------------------
  bool isInGame = false;
  engine::Ref<engine::UISprite> rotateyBit;
  int defaultRewardValue = 300;
  engine::Ref<engine::UILabel> myLabel;
  engine::Ref<engine::UITweener> scaleTween, rotationTween;
  engine::Ref<engine::BoxCollider2D> myCollider;
  engine::Vector3 defaultScale{1, 1, 1};

  // --- Runtime state --------------------------------------------------------------------------
  RewardButtonState myState = RewardButtonState::INIT;
  float cashFlashValue = 0;  // s into the menu label's loop
  int cashFlashSection = 0;
  int rewardValue = 300;
  float twistyPingTime = 0;  // s since the last twist
  int lastLabelRewardValue = 0;

  RewardButton() = default;

  // --- The reward cycle (shared by every reward screen) ---------------------------------------
  /// Seconds since 1970 UTC.
  static int64_t timestamp();
  /// Counts one rewarded ad shown (or a first-failure freebie).
  static void RewardAdShown();
  /// Rewarded ads in the current cycle, after the cycle check.
  static int rewardAdsThisSession();
  /// The coins on offer for `adsThisCycle` ads: max(20, default - 40 x count).
  static int RewardFor(int defaultValue, int adsThisCycle);

  /// The button's press: the rewarded ad for free coins, while the button shows.
  void OnClick();
  /// Pays the coins on offer and counts the ad.
  void GrantFreeCoins();
  /// Whether the button should show now (public for the screens that place it).
  bool ShouldShow() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  static void CycleCheck();
  void SetShown(bool shown);
  void UpdateInGameLabel();
  void UpdateMenuLabel();
  void OnRewarded();
  void OnFailedToShow();
  void OnClosed();

  // Runtime state
  RewardAdHandshake m_handshake;
};
