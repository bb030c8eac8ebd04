#pragma once
// TweenAlpha: fades the alpha of the widget or panel on its object from `from` to `to`.

#include "engine/ui/UITweener.h"

namespace engine {

class TweenAlpha : public UITweener {
  ENGINE_COMPONENT(TweenAlpha)

 public:
  TweenAlpha() = default;
  TweenAlpha(const TweenAlpha& other) : UITweener(other), from(other.from), to(other.to) {}

  float from = 1.0f;
  float to = 1.0f;

  /// The alpha of the rect on the object (1 without one).
  float value() const;

 protected:
  void OnUpdate(float t, bool isFinished) override;
};

}  // namespace engine
