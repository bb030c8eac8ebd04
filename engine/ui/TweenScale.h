#pragma once
// TweenScale: scales its object's local scale from `from` to `to`.

#include "engine/math/Vector3.h"
#include "engine/ui/UITweener.h"

namespace engine {

class TweenScale : public UITweener {
  ENGINE_COMPONENT(TweenScale)

 public:
  TweenScale() = default;
  TweenScale(const TweenScale& other) = default;

  Vector3 from{1, 1, 1};
  Vector3 to{1, 1, 1};

  Vector3 value() const;
  void SetStartToCurrentValue() { from = value(); }
  void SetEndToCurrentValue() { to = value(); }

 protected:
  void OnUpdate(float t, bool isFinished) override;
};

}  // namespace engine
