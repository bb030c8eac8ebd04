#pragma once
// Draws a mesh deformed by a skeleton of bone transforms (a character's body).

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
  ENGINE_COMPONENT(SkinnedMeshRenderer)

 public:
  SkinnedMeshRenderer() = default;

  MeshPtr sharedMesh;
  std::vector<Ref<Transform>> bones;
  Ref<Transform> rootBone;
  /// Box around the mesh in the root bone's (or own) space.
  Bounds localBounds;
  bool updateWhenOffscreen = false;

  Bounds bounds() const override;
};

}  // namespace engine
