#include "engine/ui/TweenScale.h"

#include "engine/core/Transform.h"

namespace engine {

Vector3 TweenScale::value() const { return transform()->localScale(); }

void TweenScale::OnUpdate(float t, bool /*isFinished*/) {
  transform()->SetLocalScale(Vector3::LerpUnclamped(from, to, t));
}

}  // namespace engine
