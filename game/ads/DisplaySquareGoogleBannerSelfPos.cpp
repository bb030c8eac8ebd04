/*
 * Turns the measured room of a placeholder into a banner size and position, then applies the
 * result to the widget and to the ad request. Awake measures the widget once as fractions of the
 * target panel; RunPlacement feeds those fractions to the static Place, which asks ChooseSizeDp
 * for a size and does the alignment. Place and ChooseSizeDp work on their arguments alone, so they
 * can be run without a scene. The chosen size type is the one setting a run can change, and that
 * carries over to later runs.
 */
#include "game/ads/DisplaySquareGoogleBannerSelfPos.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/UIRect.h"
#include "game/ads/AdMob_Manager.h"
#include "game/ads/BannerRoom.h"
#include "game/framework/platform/JarLoader.h"

namespace {
using Type = DisplaySquareGoogleBannerSelfPos::BannerSizeType;
using Pivot = engine::UIWidget::Pivot;

int Round(float v) { return engine::Mathf::RoundToInt(v); }

// Compares in whole pixels, with both sides inclusive. At density 320 a 320 x 100 banner needs 640
// x 200 px, so room of exactly 640 x 200 still fits it.
bool Fits(engine::Vector2 dp, engine::Vector2 availablePx, float density) {
  return Round(BannerRoom::DpToPx(dp.x, density)) <= availablePx.x &&
         Round(BannerRoom::DpToPx(dp.y, density)) <= availablePx.y;
}

// 0 for the left (or top) pivots, 0.5 for the centred ones, 1 for the right (or bottom) ones.
float HorizontalShare(Pivot p) {
  switch (p) {
    case Pivot::TopLeft:
    case Pivot::Left:
    case Pivot::BottomLeft: return 0;
    case Pivot::TopRight:
    case Pivot::Right:
    case Pivot::BottomRight: return 1;
    default: return 0.5f;
  }
}

float VerticalShare(Pivot p) {
  switch (p) {
    case Pivot::TopLeft:
    case Pivot::Top:
    case Pivot::TopRight: return 0;
    case Pivot::BottomLeft:
    case Pivot::Bottom:
    case Pivot::BottomRight: return 1;
    default: return 0.5f;
  }
}

// The size in dp for the forced types; the other types have no fixed size and give 0 x 0.
engine::Vector2 Forced(Type type) {
  switch (type) {
    case Type::ForceMEDIUM_RECTANGLE: return {300, 250};
    case Type::ForceLARGE_BANNER: return {320, 100};
    case Type::ForceBANNER: return {320, 50};
    case Type::ForceFULL_BANNER: return {468, 60};
    case Type::ForceLEADERBOARD: return {728, 90};
    default: return {0, 0};
  }
}
}  // namespace

// --- Sizes ------------------------------------------------------------------------------------------
engine::Vector2 DisplaySquareGoogleBannerSelfPos::ChooseSizeDp(engine::Vector2 availablePx, float density,
                                                                BannerSizeType type, bool fallbackToDynamic,
                                                                bool& fellBack) {
  // The whole room converted to whole dp. It serves both the dynamic type and the fallback at the
  // end, and 1080 px at density 480 becomes 360 dp.
  const engine::Vector2 dynamic{std::round(BannerRoom::PxToDp(availablePx.x, density)),
                                std::round(BannerRoom::PxToDp(availablePx.y, density))};
  fellBack = false;
  switch (type) {
    case Type::DynamicFillAvailableSpace: return dynamic;
    case Type::LargestStandardBannerWhichFits:
      // The candidates run from the largest area to the smallest, so the first that fits is the
      // largest. With 640 x 300 px at density 320, 300 x 250 needs 600 x 500 px and fails on
      // height, then 320 x 100 needs 640 x 200 px and is taken.
      for (engine::Vector2 standard : {engine::Vector2{300, 250}, engine::Vector2{320, 100}, engine::Vector2{320, 50}})
        if (Fits(standard, availablePx, density)) return standard;
      break;
    case Type::ForceMEDIUM_RECTANGLE:
    case Type::ForceLARGE_BANNER:
    case Type::ForceBANNER:
    case Type::ForceFULL_BANNER:
    case Type::ForceLEADERBOARD:
      // With the fallback off, a forced size is returned even when it is larger than the room.
      if (!fallbackToDynamic || Fits(Forced(type), availablePx, density)) return Forced(type);
      break;
  }
  // Reached when no standard size fitted, or when a forced one did not fit and the fallback is
  // allowed. The caller learns of it through fellBack.
  fellBack = true;
  return dynamic;
}

// Worked example: a 1080 x 1920 px screen at density 480, with the store at left 0, top 0.5, width
// 1, height 0.5 and centred alignment. The room is 1080 x 960 px, so 300 x 250 dp (900 x 750 px)
// fits. The offsets are 0.083 and 0.055, which puts the banner's corner at 90 px and 1065 px, so
// the request asks for 30 and 355 dp.
DisplaySquareGoogleBannerSelfPos::Placement DisplaySquareGoogleBannerSelfPos::Place(
    const AnchorStore& store, engine::Vector2 screenPx, float density, BannerSizeType type, bool fallbackToDynamic,
    engine::UIWidget::Pivot alignment) {
  Placement p;
  const engine::Vector2 availablePx{static_cast<float>(Round(store.width * screenPx.x)),
                                    static_cast<float>(Round(store.height * screenPx.y))};
  engine::Vector2 dp = ChooseSizeDp(availablePx, density, type, fallbackToDynamic, p.fellBackToDynamic);
  p.widthDp = Round(dp.x);
  p.heightDp = Round(dp.y);
  // Uses the rounded pixel size, the same one Fits compared, as a fraction of the screen. A screen
  // side of 0 gives 0 and avoids the division.
  const float adW = screenPx.x > 0 ? Round(BannerRoom::DpToPx(dp.x, density)) / screenPx.x : 0;
  const float adH = screenPx.y > 0 ? Round(BannerRoom::DpToPx(dp.y, density)) / screenPx.y : 0;
  // The spare room is shared out by the pivot: none of it goes before the banner for left, half
  // for centre, the whole of it for right.
  p.offsetX = (store.width - adW) * HorizontalShare(alignment);
  p.offsetY = (store.height - adH) * VerticalShare(alignment);
  const float left = std::fabs(store.left) + p.offsetX;
  const float top = std::fabs(store.top) + p.offsetY;
  p.left = left;
  // The store measures down from the top while the widget anchors measure up from the bottom,
  // hence the flip. In the example above, 0.555 down becomes 0.445 up.
  p.top = 1 - top;
  p.right = left + adW;
  p.bottom = 1 - (top + adH);
  // The request counts from the top left corner, so it takes the unflipped top.
  p.xDp = Round(BannerRoom::PxToDp(left * screenPx.x, density));
  p.yDp = Round(BannerRoom::PxToDp(top * screenPx.y, density));
  return p;
}

float DisplaySquareGoogleBannerSelfPos::PxToDp(float px) const { return BannerRoom::PxToDp(px, dpi); }
float DisplaySquareGoogleBannerSelfPos::DpToPx(float dp) const { return BannerRoom::DpToPx(dp, dpi); }
int DisplaySquareGoogleBannerSelfPos::PxToDpInt(float px) const { return Round(PxToDp(px)); }
int DisplaySquareGoogleBannerSelfPos::DpToPxInt(float dp) const { return Round(DpToPx(dp)); }

// --- Lifecycle --------------------------------------------------------------------------------------
void DisplaySquareGoogleBannerSelfPos::Awake() {
  // A widget assigned in the scene wins over the one on this object.
  if (!selfWidget) selfWidget = GetComponent<engine::UIWidget>();
  dpi = static_cast<float>(JarLoader::GetDensity());
  storedScreenPixelSize = {static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
  Debug("Loaded as width: " + std::to_string(selfWidget ? selfWidget->width() : 0));
  Debug("Screen resolution width: " + std::to_string(storedScreenPixelSize.x));
  engine::UIWidget* w = selfWidget.get();
  engine::UIRect* panel = targetScreenPanel.get();
  if (!w || !panel) return;
  engine::UISides sides = panel->GetSides(panel->transform());
  scaledTargetScreenWidth = sides.right - sides.left;
  scaledTargetScreenHeight = sides.top - sides.bottom;
  // The lines below divide by these sizes; for a panel without area the store keeps its zeros.
  if (scaledTargetScreenWidth <= 0 || scaledTargetScreenHeight <= 0) return;
  AnchorStore& s = originalScaledAnchors;
  // An anchor's edge is its relative part plus its offset in units divided by the panel's size:
  // relative 0 with offset 40 on a panel 800 wide gives 0.05.
  s.left = w->leftAnchor.relative + w->leftAnchor.absolute / scaledTargetScreenWidth;
  // Turned round to measure downwards: relative 1 with offset -60 on a panel 1200 high gives 1 -
  // 0.95 = 0.05.
  s.top = 1 - (w->topAnchor.relative + w->topAnchor.absolute / scaledTargetScreenHeight);
  s.width = w->width() / scaledTargetScreenWidth;
  s.height = w->height() / scaledTargetScreenHeight;
}

void DisplaySquareGoogleBannerSelfPos::OnEnable() { OnScreenBecameTopmost(); }

void DisplaySquareGoogleBannerSelfPos::OnScreenBecameTopmost() {
  AdMob_Manager* ads = AdMob_Manager::instance.get();
  // A banner already wanted or up keeps its place.
  if (ads && (ads->bannerWantedVisible[kBannerRefId] || ads->bannerIsVisible[kBannerRefId])) return;
  RunPlacement();
}

void DisplaySquareGoogleBannerSelfPos::RunPlacement() {
  // Starts from the anchors measured in Awake, not the current ones. The widget is moved onto the
  // banner below, so measuring it again would take the banner's size for the room.
  Placement p = Place(originalScaledAnchors, storedScreenPixelSize, dpi, bannerSizeType, fallbackToDynamicIfNoFit,
                      adAlignment);
  // Written back to the field, so later runs go straight to the dynamic size.
  if (p.fellBackToDynamic) bannerSizeType = BannerSizeType::DynamicFillAvailableSpace;
  Debug("Banner " + std::to_string(p.widthDp) + " x " + std::to_string(p.heightDp) + " dp at " + std::to_string(p.xDp) +
        ", " + std::to_string(p.yDp));
  engine::UIWidget* w = selfWidget.get();
  engine::UIRect* panel = targetScreenPanel.get();
  if (w && panel) {
    engine::Transform* target = panel->transform();
    // The offsets are 0 because the fractions already hold the full position; leftover unit
    // offsets would shift the widget off the banner.
    w->leftAnchor.Set(target, p.left, 0);
    w->rightAnchor.Set(target, p.right, 0);
    w->topAnchor.Set(target, p.top, 0);
    w->bottomAnchor.Set(target, p.bottom, 0);
    w->ResetAndUpdateAnchors();
  }
  if (AdMob_Manager* ads = AdMob_Manager::instance.get())
    ads->LoadBannerAd(p.widthDp, p.heightDp, p.xDp, p.yDp, true, kBannerRefId);
}

void DisplaySquareGoogleBannerSelfPos::Debug(const std::string& line) const {
  if (debugMode) engine::Log::Info("ads", line);
}
