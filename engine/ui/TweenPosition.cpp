#include "engine/ui/TweenPosition.h"

#include "engine/core/Transform.h"

namespace engine {

Vector3 TweenPosition::value() const { return transform()->localPosition(); }

void TweenPosition::OnUpdate(float t, bool /*isFinished*/) {
  transform()->SetLocalPosition(Vector3::LerpUnclamped(from, to, t));
}

}  // namespace engine
