#pragma once
// DisplayGoogleSmartBannerSelfPos: a band across the top of a screen that keeps the top smart
// banner's room. Where banners show it takes the banner's height and asks for the banner; where
// they are off it collapses to nothing, so the screen's content moves up into the room.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"

namespace engine {
class UIWidget;
}

class DisplayGoogleSmartBannerSelfPos : public engine::Behaviour {
  ENGINE_COMPONENT(DisplayGoogleSmartBannerSelfPos)

 public:
  /// A band is up, collapsed for want of banners (the job pointer keeps clear of it).
  static inline bool isActive = false;

  // --- Scene data -----------------------------------------------------------------------------
  /// Panels laid out again, with all their children, once the band has its size.
  std::vector<engine::Ref<engine::Transform>> alsoResize;
  bool broadcastToAllChildren = true;
  engine::Ref<engine::UIWidget> widget;

  // --- Computed -------------------------------------------------------------------------------
  engine::Vector2 srcSize;  // dp, the screen
  float srcDPI = 0;         // the density

  DisplayGoogleSmartBannerSelfPos() = default;

  /// Re-anchors the widget on `inTransform` and on all its children.
  static void ResetAndUpdateRecursive(engine::Transform* inTransform);
  /// Whether banners show here: not in the premium or TV builds, nor with the in-game banner
  /// off, unless the debug panel forces them.
  static bool BannersWanted();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine Reanchor();
  void ResizeOthers();

  // Runtime state
  engine::RoutineHandle m_reanchor;
};
