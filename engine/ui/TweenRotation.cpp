/*
 * Reads the transform's local Euler angles; Apply converts the given angles to a quaternion before
 * setting them.
 */
#include "engine/ui/TweenRotation.h"

#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"

namespace engine {

Vector3 TweenRotation::value() const { return transform()->localEulerAngles(); }

void TweenRotation::Apply(const Vector3& v) { transform()->SetLocalRotation(Quaternion::Euler(v)); }

}  // namespace engine
