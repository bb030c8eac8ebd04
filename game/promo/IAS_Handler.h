#pragma once
// IAS_Handler: a promo picture of the interface. Shows the promo that IAS_Manager picked for its
// size and offset, plays animated promos frame by frame in real time (so they run on while the
// game is paused), reports the impression when a promo first shows, and opens the promoted
// game's store page when tapped or confirmed with a controller.

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIWidget.h"
#include "game/promo/IASAdSize.h"

namespace engine {
class UITexture;
class Transform;
}  // namespace engine

class IAS_Handler : public engine::Behaviour {
  ENGINE_COMPONENT(IAS_Handler)

 public:
  // Scene data
  IASAdSize adSize = IASAdSize::Square;
  int adOffset = 0;  // 0: the slot's rotating promo; 1..n: the back-key screen's extra promos

  // Runtime state
  engine::Ref<engine::UITexture> selfTexture;
  bool isTextureAssigned = false;
  int activeId = -1;
  int activeAdTextureId = -1;
  std::string activeUrl;
  bool isActiveTextureAnimated = false;
  int activeFrameIndex = 0;
  float timeSinceLastFrame = 0;  // s, unscaled
  float timeUntilNextFrame = 0;  // s
  engine::UIWidget::AspectRatioSource storedAspectRatio = engine::UIWidget::AspectRatioSource::Free;
  engine::Ref<engine::Transform> storedRightAnchorTransform;
  float storedRightAnchorRelative = 0;
  int storedRightAnchorAbsolute = 0;
  float storedLeftAnchorRelative = 0;
  int storedLeftAnchorAbsolute = 0;
  bool adWasDisabled = false;  // taps and confirms are ignored while set

  IAS_Handler() = default;

  void SetupAdvert();
  void OnIASReady(IASAdSize size);
  void OnIASForced(IASAdSize size);
  void OnIASForceReset();
  void OnIASAnimationReady(int adTextureId);
  /// Bound to the picture's tap.
  void OnClick();
  /// Called when a game controller confirms this picture; virtual for tests.
  virtual void OnControllerSelect();
  void DoClick();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void ShowFrame(int index);
};
