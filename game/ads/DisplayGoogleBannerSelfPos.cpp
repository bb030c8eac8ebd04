/*
 * Sizes a placeholder in widget units from a fixed dp size, then requests the banner for its slot.
 * Awake captures the density and the created anchor offsets, and OnEnable works from those stored
 * values, so Awake has to run first. The request itself waits in a routine until the layout has
 * settled.
 */
#include "game/ads/DisplayGoogleBannerSelfPos.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"
#include "game/ads/AdMob_Manager.h"
#include "game/ads/BannerRoom.h"
#include "game/framework/platform/FirebaseAnalyticsManager.h"
#include "game/framework/platform/JarLoader.h"

// Goes from dp to pixels to units and rounds once at the end. For example, 300 dp at density 320
// is 600 px, and an adjustment of 0.5 makes that 300 units.
int DisplayGoogleBannerSelfPos::DpToUnits(float dp, float density, float pixelSizeAdjustment) {
  return engine::Mathf::RoundToInt(BannerRoom::DpToPx(dp, density) * pixelSizeAdjustment);
}

void DisplayGoogleBannerSelfPos::Awake() {
  SelfWidget = GetComponent<engine::UIWidget>();
  ScrHeight = engine::Screen::height();
  ScrDPI = static_cast<float>(JarLoader::GetDensity());
  if (engine::UIWidget* w = SelfWidget.get())
    StoredAlignmentAnchors = {static_cast<float>(w->leftAnchor.absolute), static_cast<float>(w->topAnchor.absolute)};
}

void DisplayGoogleBannerSelfPos::OnEnable() {
  if (ScrDPI <= 0) {
    FirebaseAnalyticsManager::LogError("DPI checks failed! Falling back to default!");
    ScrDPI = BannerRoom::kDefaultDensity;
  }
  engine::UIWidget* w = SelfWidget.get();
  if (!w) return;
  // Put the created offsets back before sizing, so repeated enables start from the same place and
  // do not build on an earlier resize.
  w->leftAnchor.absolute = engine::Mathf::RoundToInt(StoredAlignmentAnchors.x);
  w->topAnchor.absolute = engine::Mathf::RoundToInt(StoredAlignmentAnchors.y);
  w->ResetAndUpdateAnchors();
  engine::UIRoot* root = w->root();
  const float adjust = root ? root->pixelSizeAdjustment() : 1.0f;
  w->SetDimensions(DpToUnits(kWidthDp, ScrDPI, adjust), DpToUnits(kHeightDp, ScrDPI, adjust));
  StartRoutine(ShowWhenLaidOut());
}

// The widget has its final place only after the next layout pass.
engine::Routine DisplayGoogleBannerSelfPos::ShowWhenLaidOut() {
  co_await engine::Wait::FixedStep();
  co_await engine::Wait::EndOfFrame();
  if (AdMob_Manager* ads = AdMob_Manager::instance.get()) ads->ShowBannerAd(bannerRefId, true);
}
