#pragma once
// TweenOnEnable: replays its object's tween from the start whenever the object is shown; with
// alsoFadeOut it plays the tween back and switches the object off 2.4 s later.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class UITweener;
}

class TweenOnEnable : public engine::Behaviour {
  ENGINE_COMPONENT(TweenOnEnable)

 public:
  static constexpr float kFadeOutAfter = 2.4f;  // s, game time

  /// The tweener on the same object, found at creation.
  engine::Ref<engine::UITweener> SelfTween;
  bool alsoFadeOut = false;

  TweenOnEnable() = default;

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Routine FadeOut();
};
