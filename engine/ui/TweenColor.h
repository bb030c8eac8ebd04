#pragma once
// TweenColor: blends the colour of the widget on its object from `from` to `to`.

#include "engine/math/Color.h"
#include "engine/ui/UITweener.h"

namespace engine {

class TweenColor : public UITweener {
  ENGINE_COMPONENT(TweenColor)

 public:
  TweenColor() = default;
  TweenColor(const TweenColor& other) : UITweener(other), from(other.from), to(other.to) {}

  Color from = Color::white;
  Color to = Color::white;

  /// The widget's colour (white without one).
  Color value() const;

 protected:
  void OnUpdate(float t, bool isFinished) override;
};

}  // namespace engine
