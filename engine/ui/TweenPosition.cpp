/*
 * Ties the tweened value to the transform's local position, for both reading and writing.
 */
#include "engine/ui/TweenPosition.h"

#include "engine/core/Transform.h"

namespace engine {

Vector3 TweenPosition::value() const { return transform()->localPosition(); }

void TweenPosition::Apply(const Vector3& v) { transform()->SetLocalPosition(v); }

}  // namespace engine
