#pragma once
// DisplayGoogleBannerSelfPos: a fixed placeholder the size of a medium rectangle (300 x 250 dp)
// that shows the rectangle banner over itself when it is enabled.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"

namespace engine {
class UIWidget;
}

class DisplayGoogleBannerSelfPos : public engine::Behaviour {
  ENGINE_COMPONENT(DisplayGoogleBannerSelfPos)

 public:
  static constexpr int kWidthDp = 300;
  static constexpr int kHeightDp = 250;

  // --- Scene data -----------------------------------------------------------------------------
  engine::Ref<engine::Transform> alsoResize;
  /// The banner slot sized to this placeholder (slot 1 is the rectangle).
  int bannerRefId = 1;

  // --- Computed -------------------------------------------------------------------------------
  engine::Ref<engine::UIWidget> SelfWidget;
  int ScrHeight = 0;  // px
  float ScrDPI = 0;
  /// Left and top anchor offsets as created.
  engine::Vector2 StoredAlignmentAnchors;

  DisplayGoogleBannerSelfPos() = default;

  /// Widget units for `dp` at `density` under a root that has `pixelSizeAdjustment` units a pixel.
  static int DpToUnits(float dp, float density, float pixelSizeAdjustment);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Routine ShowWhenLaidOut();
};
