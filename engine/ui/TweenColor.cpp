#include "engine/ui/TweenColor.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UIWidget.h"

namespace engine {

Color TweenColor::value() const {
  const UIWidget* w = GetComponent<UIWidget>();
  return w ? w->color() : Color::white;
}

void TweenColor::OnUpdate(float t, bool /*isFinished*/) {
  if (UIWidget* w = GetComponent<UIWidget>()) w->SetColor(Color::LerpUnclamped(from, to, t));
}

}  // namespace engine
