#pragma once
// TweenScale: scales its object's local scale from `from` to `to`.

#include "engine/math/Vector3.h"
#include "engine/ui/TweenValue.h"

namespace engine {

class TweenScale : public TweenValue<Vector3> {
  ENGINE_COMPONENT(TweenScale)

 public:
  TweenScale() : TweenValue(Vector3(1, 1, 1)) {}
  TweenScale(const TweenScale& other) = default;

  Vector3 value() const override;

 protected:
  void Apply(const Vector3& v) override;
};

}  // namespace engine
