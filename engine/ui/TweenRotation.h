#pragma once
// TweenRotation: turns its object's local rotation between two sets of Euler angles (degrees),
// blending the angles themselves so that a turn of 360 degrees or more is possible.

#include "engine/math/Vector3.h"
#include "engine/ui/UITweener.h"

namespace engine {

class TweenRotation : public UITweener {
  ENGINE_COMPONENT(TweenRotation)

 public:
  TweenRotation() = default;
  TweenRotation(const TweenRotation& other) = default;

  Vector3 from;  ///< degrees
  Vector3 to;    ///< degrees

 protected:
  void OnUpdate(float t, bool isFinished) override;
};

}  // namespace engine
