#include "engine/ui/TweenAlpha.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UIRect.h"

namespace engine {

float TweenAlpha::value() const {
  const UIRect* r = GetComponent<UIRect>();
  return r ? r->alpha() : 1.0f;
}

void TweenAlpha::OnUpdate(float t, bool /*isFinished*/) {
  if (UIRect* r = GetComponent<UIRect>()) r->SetAlpha(Mathf::LerpUnclamped(from, to, t));
}

}  // namespace engine
