/*
 * Takes the mesh's bounds from the MeshFilter beside it into world space, or gives a zero-sized
 * box at the object without one.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderBounds.h"

namespace engine {

Bounds MeshRenderer::bounds() const {
  auto* filter = GetComponent<MeshFilter>();
  if (!filter || !filter->sharedMesh) return Bounds(transform()->position(), Vector3::zero);
  return TransformBounds(filter->sharedMesh->bounds(), *transform());
}

}  // namespace engine
