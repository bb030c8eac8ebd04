/*
 * Reads and sets the colour through the object's UIWidget, looked up at each call; without one,
 * Apply does nothing.
 */
#include "engine/ui/TweenColor.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UIWidget.h"

namespace engine {

Color TweenColor::value() const {
  const UIWidget* w = GetComponent<UIWidget>();
  return w ? w->color() : Color::white;
}

void TweenColor::Apply(const Color& v) {
  if (UIWidget* w = GetComponent<UIWidget>()) w->SetColor(v);
}

}  // namespace engine
