#pragma once
// TweenColor: blends the colour of the widget on its object from `from` to `to`.

#include "engine/math/Color.h"
#include "engine/ui/TweenValue.h"

namespace engine {

class TweenColor : public TweenValue<Color> {
  ENGINE_COMPONENT(TweenColor)

 public:
  TweenColor() : TweenValue(Color::white) {}
  TweenColor(const TweenColor& other) = default;

  /// The widget's colour (white without one).
  Color value() const override;

 protected:
  void Apply(const Color& v) override;
};

}  // namespace engine
