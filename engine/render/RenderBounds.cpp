/*
 * Finds the world box of a transformed local box by enclosing its corners.
 */
#include "engine/render/RenderBounds.h"

#include "engine/core/Transform.h"

namespace engine {

Bounds TransformBounds(const Bounds& local, const Transform& transform) {
  const Vector3 lo = local.min(), hi = local.max();
  Bounds out(transform.TransformPoint(lo), Vector3::zero);
  // Bits of i pick each corner: 5 gives hi.x, lo.y, hi.z. Corner 0 already seeded the box.
  for (int i = 1; i < 8; ++i) {
    Vector3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    out.Encapsulate(transform.TransformPoint(corner));
  }
  return out;
}

}  // namespace engine
