#pragma once
// A collider from a triangle mesh: a convex hull of its vertices, or (convex off) the exact
// triangles. Exact triangle meshes collide only as static or kinematic shapes; on a dynamic
// body the hull is used instead. A mesh without a usable triangle is skipped with an error.

#include <memory>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

/// Vertices in the object's local space and triangles as index triples.
struct CollisionMesh {
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
};

class MeshCollider : public Collider {
  ENGINE_COMPONENT(MeshCollider)

 public:
  MeshCollider() = default;
  const std::shared_ptr<const CollisionMesh>& sharedMesh() const { return m_mesh; }
  void SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh);
  bool convex() const { return m_convex; }
  void SetConvex(bool value);

 private:
  std::shared_ptr<const CollisionMesh> m_mesh;
  bool m_convex = false;
};

}  // namespace engine
