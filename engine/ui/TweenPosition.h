#pragma once
// TweenPosition: moves its object's local position from `from` to `to`.

#include "engine/math/Vector3.h"
#include "engine/ui/TweenValue.h"

namespace engine {

class TweenPosition : public TweenValue<Vector3> {
  ENGINE_COMPONENT(TweenPosition)

 public:
  TweenPosition() : TweenValue(Vector3()) {}
  TweenPosition(const TweenPosition& other) = default;

  Vector3 value() const override;

 protected:
  void Apply(const Vector3& v) override;
};

}  // namespace engine
