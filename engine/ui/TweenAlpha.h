#pragma once
// TweenAlpha: fades the alpha of the widget or panel on its object from `from` to `to`.

#include "engine/ui/TweenValue.h"

namespace engine {

class TweenAlpha : public TweenValue<float> {
  ENGINE_COMPONENT(TweenAlpha)

 public:
  TweenAlpha() : TweenValue(1.0f) {}
  TweenAlpha(const TweenAlpha& other) = default;

  /// The alpha of the rect on the object (1 without one).
  float value() const override;

 protected:
  void Apply(const float& v) override;
};

}  // namespace engine
