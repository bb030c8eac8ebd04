/*
 * Connects the tween to the transform's local scale, both for reading and writing.
 */
#include "engine/ui/TweenScale.h"

#include "engine/core/Transform.h"

namespace engine {

Vector3 TweenScale::value() const { return transform()->localScale(); }

void TweenScale::Apply(const Vector3& v) { transform()->SetLocalScale(v); }

}  // namespace engine
