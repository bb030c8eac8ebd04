/*
 * Carries localBounds into world space by the root bone, else the own transform.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/render/RenderBounds.h"

namespace engine {

Bounds SkinnedMeshRenderer::bounds() const {
  const Transform* root = rootBone ? rootBone.get() : transform();
  return TransformBounds(localBounds, *root);
}

}  // namespace engine
