#pragma once
// Holds the mesh a MeshRenderer on the same object draws.

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter : public Component {
  ENGINE_COMPONENT(MeshFilter)

 public:
  MeshFilter() = default;
  /// A copy shares the mesh until it asks for its own.
  MeshFilter(const MeshFilter& other) : Component(other), sharedMesh(other.sharedMesh) {}

  /// The mesh as shared with other filters.
  MeshPtr sharedMesh;
  /// This filter's own copy of the mesh, made on first use, so edits stay on this object.
  MeshPtr mesh();
  void SetMesh(MeshPtr m) { sharedMesh = std::move(m); m_ownsMesh = true; }

 private:
  bool m_ownsMesh = false;
};

}  // namespace engine
