#pragma once
// TweenRotation: turns its object's local rotation between two sets of Euler angles (degrees),
// blending the angles themselves so that a turn of 360 degrees or more is possible.

#include "engine/math/Vector3.h"
#include "engine/ui/TweenValue.h"

namespace engine {

class TweenRotation : public TweenValue<Vector3> {
  ENGINE_COMPONENT(TweenRotation)

 public:
  TweenRotation() : TweenValue(Vector3()) {}
  TweenRotation(const TweenRotation& other) = default;

  /// The local Euler angles, degrees.
  Vector3 value() const override;

 protected:
  void Apply(const Vector3& v) override;
};

}  // namespace engine
