#pragma once
// AdBannerOverlay: the banner calls the popup and the click lock make on the ad manager, in one
// place so each covering overlay pushes one banner-overlay level and gives exactly one back.
// Owned by the running Runtime as a system; tests attach a recording one. The default talks to
// AdMob_Manager::instance: HideBannerAd(true) and ShowBannerAd(activeBannerRefId, false).

#include <memory>

#include "engine/core/Runtime.h"

class AdBannerOverlay : public engine::RuntimeSystem {
 public:
  ~AdBannerOverlay() override = default;

  /// The current Runtime's; the default one is attached on first use.
  static AdBannerOverlay& Get();
  /// Attaches `overlay` to `runtime`, replacing the one it had.
  static AdBannerOverlay& Attach(engine::Runtime& runtime, std::shared_ptr<AdBannerOverlay> overlay);

  /// An ad manager is in the scene.
  virtual bool HasAdManager() const;
  /// The active banner slot is wanted visible.
  virtual bool IsActiveBannerWanted() const;
  /// Hides every banner and pushes one overlay level (HideBannerAd(isOverlay true)).
  virtual void HideAsOverlay();
  /// Takes one level back and shows the active banner if it was wanted before the first push
  /// (ShowBannerAd(activeBannerRefId, forceShow false)).
  virtual void ShowActiveBanner();

  // Written against any type with the ad manager's banner members: a manager without them
  // answers false and is neither hidden nor shown, so no level is pushed without its pop.
  template <class Ads>
  static constexpr bool CanShowActive() {
    return requires(Ads& ads) { ads.ShowBannerAd(ads.activeBannerRefId, false); };
  }
  template <class Ads>
  static void HideOn(Ads& ads) {
    if constexpr (CanShowActive<Ads>()) ads.HideBannerAd(true);
  }
  template <class Ads>
  static bool ActiveWantedOn(const Ads& ads) {
    if constexpr (requires { ads.bannerWantedVisible[ads.activeBannerRefId]; })
      return static_cast<bool>(ads.bannerWantedVisible[ads.activeBannerRefId]);
    else
      return false;
  }
  template <class Ads>
  static void ShowActiveOn(Ads& ads) {
    if constexpr (CanShowActive<Ads>()) ads.ShowBannerAd(ads.activeBannerRefId, false);
  }
};
