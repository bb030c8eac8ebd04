#pragma once
// SquareBannerTemplate: the room a screen keeps for the top smart banner (slot 0), a widget whose
// content must not lie under the banner. It shows an offline placeholder until the banner is
// there and asks for the banner when it is enabled; the screen stack re-enables it when its
// screen comes back on top, so the room is laid out anew.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/services/AdsService.h"

namespace engine {
class SceneObject;
class UIWidget;
}  // namespace engine

class SquareBannerTemplate : public engine::Behaviour {
  ENGINE_COMPONENT(SquareBannerTemplate)

 public:
  // --- Scene data -----------------------------------------------------------------------------
  /// The edge the room is kept at: Top or Bottom (the banner asked for is the top one either way).
  engine::AdPosition adPosition = engine::AdPosition::Top;
  engine::Ref<engine::UIWidget> selfWidget;
  /// Shown while no banner is there.
  engine::Ref<engine::SceneObject> offlineAd;

  // --- Runtime state --------------------------------------------------------------------------
  engine::Vector2 scrSize;  // dp, the screen
  bool isSubscribedToEvents = false;

  SquareBannerTemplate() = default;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnBannerReady();
  void OnBannerShown();
  void HideOffline();
  void Unsubscribe();
  static bool AdsOff();
};
