#pragma once
// ExtraTimeHandler: the extra-time offer of a job, shown by the job manager when a leg's clock
// falls through 8 s with a rewarded ad ready. Its button pauses play and shows the ad; a watched
// ad takes a minute off the leg's elapsed time. While the ad is being processed the job clock
// stands still; an ad that never shows up gives the clock back after a bounded wait.

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"
#include "game/jobs/RewardAdHandshake.h"

namespace engine {
class UIProgressBar;
class UITweener;
}  // namespace engine

class ExtraTimeHandler : public MonoBase {
  ENGINE_COMPONENT(ExtraTimeHandler)

 public:
  static constexpr const char* kSuffix = " (Extra Time)";
  static constexpr float kExtraTime = 60;      // s taken off the leg's elapsed time
  static constexpr float kOfferSeconds = 8;    // s of leg left when the offer shows
  static constexpr int kFreebieCash = 100;
  /// Real seconds to wait for the ad to come on screen before play goes on without it.
  static constexpr float kAnswerWait = 10;

  /// The offer shows; the vehicle manager takes no hit fine meanwhile.
  static inline bool isShowing = false;
  /// Its ad is being processed; the job clock stands still meanwhile.
  static inline bool processingReward = false;
  /// The offer shown last.
  static engine::Ref<ExtraTimeHandler> self;

  // --- Scene data -----------------------------------------------------------------------------
  engine::Ref<engine::UITweener> buttonScaler;
  engine::Ref<engine::UIProgressBar> progressBar;

  // --- Runtime state --------------------------------------------------------------------------
  /// The first failed ad of this offer object's run paid 100 coins anyway.
  bool didGiveOneFreebie = false;

  ExtraTimeHandler() = default;

  /// Shows the rewarded ad for extra job time; ignored while one is being processed.
  static void AddExtraTime();
  /// Hides the offer and clears processingReward.
  static void HideExtraTime();
  /// Closes the offer: clears the two flags, leaves the ad exchange and hides the object.
  void Cleanup();
  /// Takes a minute off the leg's elapsed time (not below 0) and makes the leg at least 60 s.
  static void GiveExtraTime();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void StartAd();
  void ResumeAndClose();
  void OnRewarded();
  void OnFailedToShow();
  void OnClosed();

  // Runtime state
  RewardAdHandshake m_handshake;
  float m_waitedForAd = 0;  // real s since the ad was asked for, while it is not on screen
};
