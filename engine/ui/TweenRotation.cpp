#include "engine/ui/TweenRotation.h"

#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"

namespace engine {

void TweenRotation::OnUpdate(float t, bool /*isFinished*/) {
  transform()->SetLocalRotation(Quaternion::Euler(Vector3::LerpUnclamped(from, to, t)));
}

}  // namespace engine
