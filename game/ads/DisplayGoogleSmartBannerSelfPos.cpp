/*
 * Sets the bottom edge of a top band as a fraction of the screen height, then makes the listed
 * panels follow. OnEnable takes one of two paths: with banners wanted it starts the Reanchor
 * routine and requests slot 0, otherwise it collapses the band at once and raises the static
 * isActive flag. Both paths rely on the density and dp screen size that Awake stored.
 */
#include "game/ads/DisplayGoogleSmartBannerSelfPos.h"

#include "engine/core/SceneObject.h"
#include "engine/render/RenderWorld.h"
#include "engine/services/AdsService.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"
#include "game/ads/AdMob_Manager.h"
#include "game/ads/BannerRoom.h"
#include "game/framework/debug/DebugPanel.h"
#include "game/framework/GameManager.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"
#include "game/framework/platform/JarLoader.h"

namespace {
// The debug panel's switch that shows banners in every build; it has no panel to set it here.
bool ForceBanner() { return DebugPanel::forceBanner; }

// Keeps the target the anchor already has, so the caller changes just its position. Without one it
// falls back to the UI root's transform, and the result is null when there is no root either.
engine::Transform* AnchorTarget(engine::UIWidget& widget, const engine::UIAnchorPoint& anchor) {
  if (anchor.target) return anchor.target.get();
  engine::UIRoot* root = widget.root();
  return root ? root->transform() : nullptr;
}
}  // namespace

bool DisplayGoogleSmartBannerSelfPos::BannersWanted() {
  // A missing game manager counts as no switch being set, so banners are wanted then.
  GameManager* game = GameManager::Instance.get();
  bool off = game && (game->IsPremiumBuild || game->IsAndroidTVBuild || game->DisableIngameBanner);
  return !off || ForceBanner();
}

void DisplayGoogleSmartBannerSelfPos::Awake() {
  if (!widget) widget = GetComponent<engine::UIWidget>();
  srcDPI = static_cast<float>(JarLoader::GetDensity());
  // PxToDp treats a density of 0 or less as 160, so this size already agrees with the fallback
  // OnEnable applies to srcDPI.
  srcSize = {BannerRoom::PxToDp(static_cast<float>(engine::Screen::width()), srcDPI),
             BannerRoom::PxToDp(static_cast<float>(engine::Screen::height()), srcDPI)};
}

void DisplayGoogleSmartBannerSelfPos::OnEnable() {
  if (srcDPI <= 0) {
    FirebaseAnalyticsManager::LogError("DPI checks failed! Falling back to default!");
    srcDPI = BannerRoom::kDefaultDensity;
  }
  if (BannersWanted()) {
    // A run from an earlier enable may still be in its waits; stopping it keeps two runs from
    // laying out the panels in turn.
    StopRoutine(m_reanchor);
    m_reanchor = StartRoutine(Reanchor());
    if (AdMob_Manager* ads = AdMob_Manager::instance.get())
      ads->LoadBannerAd(engine::AdSize::SmartBanner(), engine::AdPosition::Top, true, 0);
    return;
  }
  if (engine::UIWidget* w = widget.get()) {
    // A relative position of 1 puts the bottom edge on the target's top edge, which leaves the
    // band no height.
    w->bottomAnchor.Set(AnchorTarget(*w, w->bottomAnchor), 1, 0);
    w->ResetAndUpdateAnchors();
  }
  ResizeOthers();
  isActive = true;
}

void DisplayGoogleSmartBannerSelfPos::OnDisable() { isActive = false; }

engine::Routine DisplayGoogleSmartBannerSelfPos::Reanchor() {
  if (engine::UIWidget* w = widget.get()) {
    const float heightDp = BannerRoom::SmartBannerHeightDp(srcSize.y);
    // The bottom edge sits one banner height below the top. A 640 dp screen gets a 50 dp banner,
    // so the fraction is 1 - 50 / 640 = 0.92. A height of 0 would divide by zero, so it yields 1,
    // the collapsed band.
    const float fraction = srcSize.y > 0 ? 1 - heightDp / srcSize.y : 1;
    w->bottomAnchor.Set(AnchorTarget(*w, w->bottomAnchor), fraction, 0);
    w->ResetAndUpdateAnchors();
  }
  co_await engine::Wait::EndOfFrame();
  // The panels below settle over a few frames as their own anchors follow the band.
  for (int i = 0; i < 3; ++i) {
    ResizeOthers();
    co_await engine::Wait::EndOfFrame();
  }
  // A last pass after a second catches panels that were still moving after the three frames.
  co_await engine::Wait::Realtime(1);
  ResizeOthers();
}

void DisplayGoogleSmartBannerSelfPos::ResizeOthers() {
  for (const auto& panel : alsoResize) {
    engine::Transform* t = panel.get();
    if (!t) continue;
    if (broadcastToAllChildren) {
      ResetAndUpdateRecursive(t);
    } else {
      for (engine::UIRect* rect : t->sceneObject()->GetComponents<engine::UIRect>()) rect->ResetAndUpdateAnchors();
    }
  }
}

// Updates a parent before its children, because a child anchored to it needs the parent's new
// edges.
void DisplayGoogleSmartBannerSelfPos::ResetAndUpdateRecursive(engine::Transform* inTransform) {
  if (!inTransform) return;
  // Panels and widgets alike: whatever answers "ResetAndUpdateAnchors".
  for (engine::UIRect* rect : inTransform->sceneObject()->GetComponents<engine::UIRect>()) rect->ResetAndUpdateAnchors();
  for (int i = 0; i < inTransform->childCount(); ++i) ResetAndUpdateRecursive(inTransform->GetChild(i));
}
