#pragma once
// DisplaySquareGoogleBannerSelfPos: a placeholder in a screen over which the rectangle banner
// (slot 1) is placed. It measures the room it has, picks a banner size that fits (or fills the
// room), aligns the banner inside it by its pivot, moves itself onto the banner and asks for it.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UIWidget.h"

namespace engine {
class UIRect;
}

class DisplaySquareGoogleBannerSelfPos : public engine::Behaviour {
  ENGINE_COMPONENT(DisplaySquareGoogleBannerSelfPos)

 public:
  static constexpr int kBannerRefId = 1;

  enum class BannerSizeType {
    DynamicFillAvailableSpace = 0,
    LargestStandardBannerWhichFits = 1,
    ForceMEDIUM_RECTANGLE = 2,  // 300 x 250 dp
    ForceLARGE_BANNER = 3,      // 320 x 100
    ForceBANNER = 4,            // 320 x 50
    ForceFULL_BANNER = 5,       // 468 x 60
    ForceLEADERBOARD = 6,       // 728 x 90
  };

  /// The placeholder as fractions of the target panel; `top` measured down from the top edge.
  struct AnchorStore {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
  };

  /// Where the banner goes: its size, the widget's anchors (fractions of the target panel, as
  /// the widget kit measures them: bottom 0 and top 1) and the request's position.
  struct Placement {
    int widthDp = 0;
    int heightDp = 0;
    bool fellBackToDynamic = false;  // nothing fitted: dynamic for the rest of the run
    float offsetX = 0;               // screen fractions inside the placeholder
    float offsetY = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    int xDp = 0;  // from the screen's left edge
    int yDp = 0;  // from the screen's top edge
  };

  // --- Scene data -----------------------------------------------------------------------------
  engine::Ref<engine::UIWidget> selfWidget;
  engine::Ref<engine::UIRect> targetScreenPanel;
  engine::UIWidget::Pivot adAlignment = engine::UIWidget::Pivot::Center;
  BannerSizeType bannerSizeType = BannerSizeType::LargestStandardBannerWhichFits;
  bool fallbackToDynamicIfNoFit = true;
  bool debugMode = false;

  // --- Computed -------------------------------------------------------------------------------
  float dpi = 0;
  float scaledTargetScreenWidth = 0;  // units, the target panel
  float scaledTargetScreenHeight = 0;
  engine::Vector2 storedScreenPixelSize;
  AnchorStore originalScaledAnchors;

  DisplaySquareGoogleBannerSelfPos() = default;

  /// Lays the banner out again (bound in scenes where a screen comes back on top).
  void OnScreenBecameTopmost();

  /// The placement of a banner in `store` on a screen of `screenPx` at `density`.
  static Placement Place(const AnchorStore& store, engine::Vector2 screenPx, float density, BannerSizeType type,
                         bool fallbackToDynamic, engine::UIWidget::Pivot alignment);
  /// The banner size (dp) for room of `availablePx`; `fellBack` says that nothing fitted.
  static engine::Vector2 ChooseSizeDp(engine::Vector2 availablePx, float density, BannerSizeType type,
                                      bool fallbackToDynamic, bool& fellBack);

  float PxToDp(float px) const;
  float DpToPx(float dp) const;
  int PxToDpInt(float px) const;
  int DpToPxInt(float dp) const;

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void RunPlacement();
  void Debug(const std::string& line) const;
};
