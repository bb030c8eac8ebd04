/*
 * Lays out a strip of the screen for a banner and keeps an offline placeholder in it until the
 * banner arrives. Awake measures the screen in dp; OnEnable turns that into an anchor position,
 * listens to the ad manager's static events and only then asks for the banner. Either event hides
 * the placeholder. The events hold this object's pointer, so both OnDisable and OnDestroy
 * unsubscribe.
 */
#include "game/ads/SquareBannerTemplate.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"
#include "game/ads/AdMob_Manager.h"
#include "game/ads/BannerRoom.h"
#include "game/framework/GameManager.h"

namespace {
// An anchor without a target of its own is measured against the UI root; without a root either,
// the result is null.
engine::Transform* Target(engine::UIWidget& w, const engine::UIAnchorPoint& anchor) {
  if (anchor.target) return anchor.target.get();
  engine::UIRoot* root = w.root();
  return root ? root->transform() : nullptr;
}
}  // namespace

bool SquareBannerTemplate::AdsOff() {
  GameManager* game = GameManager::Instance.get();
  return game && (game->IsPremiumBuild || game->IsAndroidTVBuild);
}

void SquareBannerTemplate::Awake() {
  if (adPosition != engine::AdPosition::Top && adPosition != engine::AdPosition::Bottom) {
    engine::Log::Error("ads", sceneObject()->name() + ": the banner template's position must be top or bottom");
    adPosition = engine::AdPosition::Top;
  }
  if (!selfWidget) selfWidget = GetComponent<engine::UIWidget>();
  AdMob_Manager* ads = AdMob_Manager::instance.get();
  const float density = ads ? ads->scrDPI : BannerRoom::kDefaultDensity;
  scrSize = {BannerRoom::PxToDp(static_cast<float>(engine::Screen::width()), density),
             BannerRoom::PxToDp(static_cast<float>(engine::Screen::height()), density)};
}

void SquareBannerTemplate::OnEnable() {
  engine::UIWidget* w = selfWidget.get();
  if (AdsOff()) {
    if (w) {
      // Relative 1 with offset 0 puts the bottom edge on the target's top edge, so a room hanging
      // from that edge takes no height.
      w->bottomAnchor.Set(Target(*w, w->bottomAnchor), 1, 0);
      w->ResetAndUpdateAnchors();
    }
    HideOffline();
    return;
  }
  // The height check also guards the division below.
  if (w && scrSize.y > 0) {
    // The room is a fraction of the screen height: a 90 dp banner on a 720 dp screen would give
    // 0.125, so a top room has its bottom edge at 0.875.
    const float room = BannerRoom::SmartBannerHeightDp(scrSize.y) / scrSize.y;
    if (adPosition == engine::AdPosition::Bottom) w->topAnchor.Set(Target(*w, w->topAnchor), room, 0);
    else w->bottomAnchor.Set(Target(*w, w->bottomAnchor), 1 - room, 0);
    w->ResetAndUpdateAnchors();
  }
  AdMob_Manager* ads = AdMob_Manager::instance.get();
  const bool bannerThere = ads && ads->isAdMobInitialized() && (ads->bannerIsReady[0] || ads->bannerIsVisible[0]);
  if (engine::SceneObject* offline = offlineAd.get()) offline->SetActive(!bannerThere);
  // The flag keeps a repeated enable from adding the handlers twice.
  if (!isSubscribedToEvents) {
    AdMob_Manager::OnBannerAdReady.Add(this, &SquareBannerTemplate::OnBannerReady);
    AdMob_Manager::OnBannerAdShown.Add(this, &SquareBannerTemplate::OnBannerShown);
    isSubscribedToEvents = true;
  }
  if (ads) ads->LoadBannerAd(engine::AdSize::SmartBanner(), engine::AdPosition::Top, true, 0);
}

void SquareBannerTemplate::OnDisable() {
  HideOffline();
  Unsubscribe();
}

void SquareBannerTemplate::OnDestroy() { Unsubscribe(); }

void SquareBannerTemplate::OnBannerReady() {
  if (!AdsOff()) HideOffline();
}

void SquareBannerTemplate::OnBannerShown() {
  if (!AdsOff()) HideOffline();
}

void SquareBannerTemplate::HideOffline() {
  if (engine::SceneObject* offline = offlineAd.get()) offline->SetActive(false);
}

void SquareBannerTemplate::Unsubscribe() {
  AdMob_Manager::OnBannerAdReady.Remove(this, &SquareBannerTemplate::OnBannerReady);
  AdMob_Manager::OnBannerAdShown.Remove(this, &SquareBannerTemplate::OnBannerShown);
  isSubscribedToEvents = false;
}
