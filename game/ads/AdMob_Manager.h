#pragma once
// AdMob_Manager: banner, interstitial and rewarded ads. Declared with the members the framework
// calls and reads; slots, loading and showing are not built yet (AdMob_Manager.cpp).

#include <array>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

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
  static constexpr int kRewardSlots = 1;
  /// Per rewarded slot: an ad is loaded and not yet shown. Not built yet: nothing loads one.
  std::array<bool, kRewardSlots> rewardIsReady{};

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
  /// Stores the consent (1 or 0, not flushed) and keeps it for the next requests.
  virtual void SetPersonalisationGranted(bool granted);
  bool IsPersonalisationGranted() const { return isGrantedPersonalisation; }

 protected:
  void Awake() override;
};
