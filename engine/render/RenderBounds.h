#pragma once
// The world box around a local box carried by a transform.

#include "engine/math/Bounds.h"

namespace engine {

class Transform;

Bounds TransformBounds(const Bounds& local, const Transform& transform);

}  // namespace engine
