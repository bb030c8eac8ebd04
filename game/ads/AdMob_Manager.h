#pragma once
// AdMob_Manager: banner, interstitial and rewarded ads. Declared with the members the framework
// calls and reads; slots, loading and showing are not built yet (AdMob_Manager.cpp).

#include <array>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/services/AdsService.h"

namespace engine {
class SceneObject;
}

class AdMob_Manager : public engine::Behaviour {
  ENGINE_COMPONENT(AdMob_Manager)

 public:
  static engine::Ref<AdMob_Manager> instance;

  static constexpr int kInterstitialSlots = 1;
  // Per interstitial slot.
  std::array<bool, kInterstitialSlots> intIsReady{};
  std::array<bool, kInterstitialSlots> intIsLoading{};
  std::array<bool, kInterstitialSlots> intWantedVisible{};
  std::array<bool, kInterstitialSlots> intIsVisible{};

  static constexpr int kRewardSlots = 1;
  // Per rewarded slot.
  std::array<bool, kRewardSlots> rewardIsReady{};
  std::array<bool, kRewardSlots> rewardIsLoading{};
  std::array<bool, kRewardSlots> rewardIsVisible{};

  // Rewarded-ad events, fired on the main thread.
  static inline engine::Event<engine::AdReward> OnRewardAdRewarded;
  static inline engine::Event<> OnRewardAdFailedToShow;
  static inline engine::Event<> OnRewardAdClosed;

  bool enableAdMob = true;
  bool hasPurchasedAdRemoval = false;
  /// The player agreed to personalised ads; ads are requested non-personalised until then.
  bool isGrantedPersonalisation = false;
  static constexpr const char* kPersonalisationGrantedKey = "personalisation_granted";
  /// Full-screen cover shown before an interstitial.
  engine::Ref<engine::SceneObject> interstitialWaitScreen;

  AdMob_Manager() = default;

  // Virtual so tests can record the calls. Not built yet: none of them talks to the service.
  virtual void HideBannerAd(bool isOverlay);
  virtual void DestroyBannerAd(bool forceDestroy);
  /// Clears the wanted-visible flag of every interstitial slot, so a late load does not show.
  virtual void CancelInterstitialAd();
  virtual void SetAdRemovalPurchased(bool purchased);
  virtual void LoadInterstitialAd(bool displayImmediately, bool useWaitScreen);
  virtual void LoadBannerAd(engine::AdSize adSize, engine::AdPosition adPosition, bool displayImmediately,
                            int bannerRefId);
  /// Stores the consent (1 or 0, not flushed) and keeps it for the next requests.
  virtual void SetPersonalisationGranted(bool granted);
  bool IsPersonalisationGranted() const { return isGrantedPersonalisation; }

  /// Shows the rewarded ad of the slot. Until the slots are built it asks the run's ads service
  /// for one ad at a time directly and answers through the three rewarded events; virtual so
  /// tests can record it.
  virtual void ShowRewardAd(int rewardRefId);
  /// Loads the rewarded ad of slot 0, showing it when loaded with `displayImmediately`. Not
  /// built yet: does nothing.
  virtual void LoadRewardAd(bool displayImmediately);
  /// The ad SDK's inspector for testers. Not built yet: does nothing.
  virtual void OpenAdInspector();

 protected:
  void Awake() override;

 private:
  void OnStandInRewardLoaded(std::shared_ptr<engine::FullScreenAd> ad, bool failed);

  // Runtime state
  std::shared_ptr<engine::FullScreenAd> m_standInReward;  // the rewarded ad on screen
};
