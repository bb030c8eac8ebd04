#pragma once
// Draws the mesh of the MeshFilter on the same object with its materials.

#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
  ENGINE_COMPONENT(MeshRenderer)

 public:
  MeshRenderer() = default;
  Bounds bounds() const override;
};

}  // namespace engine
