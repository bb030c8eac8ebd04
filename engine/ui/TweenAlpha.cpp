/*
 * Reads and sets alpha through the UIRect on the same object; without one, Apply does nothing.
 */
#include "engine/ui/TweenAlpha.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UIRect.h"

namespace engine {

float TweenAlpha::value() const {
  const UIRect* r = GetComponent<UIRect>();
  return r ? r->alpha() : 1.0f;
}

void TweenAlpha::Apply(const float& v) {
  if (UIRect* r = GetComponent<UIRect>()) r->SetAlpha(v);
}

}  // namespace engine
