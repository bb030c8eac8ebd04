#pragma once
// TweenPosition: moves its object's local position from `from` to `to`.

#include "engine/math/Vector3.h"
#include "engine/ui/UITweener.h"

namespace engine {

class TweenPosition : public UITweener {
  ENGINE_COMPONENT(TweenPosition)

 public:
  TweenPosition() = default;
  TweenPosition(const TweenPosition& other) = default;

  Vector3 from;
  Vector3 to;

  Vector3 value() const;
  void SetStartToCurrentValue() { from = value(); }
  void SetEndToCurrentValue() { to = value(); }

 protected:
  void OnUpdate(float t, bool isFinished) override;
};

}  // namespace engine
