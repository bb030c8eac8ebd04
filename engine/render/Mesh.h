#pragma once
// Triangle geometry: per-vertex positions, normals, tangents, UVs and colours, and one index
// list with three indices per triangle, clockwise seen from the front. A shared asset (held by
// shared_ptr); mesh filters hand out a copy of their own from mesh().

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

class Mesh {
 public:
  Mesh() = default;

  std::string name;

  const std::vector<Vector3>& vertices() const { return m_vertices; }
  const std::vector<Vector3>& normals() const { return m_normals; }
  const std::vector<Vector4>& tangents() const { return m_tangents; }
  const std::vector<Vector2>& uv() const { return m_uv; }
  const std::vector<Color>& colors() const { return m_colors; }
  const std::vector<int>& triangles() const { return m_triangles; }
  int vertexCount() const { return static_cast<int>(m_vertices.size()); }

  /// Replacing the vertices keeps the other arrays only when their length still matches.
  void SetVertices(std::vector<Vector3> vertices);
  // Arrays other than vertices must have one entry per vertex (or be empty); refused otherwise.
  bool SetNormals(std::vector<Vector3> normals);
  bool SetTangents(std::vector<Vector4> tangents);
  bool SetUV(std::vector<Vector2> uv);
  bool SetColors(std::vector<Color> colors);
  /// Refused (with an error) when the count is not a multiple of 3 or an index is out of range.
  bool SetTriangles(std::vector<int> triangles);
  void Clear();

  /// Smooth normals: each vertex gets the area-weighted mean of its triangles' normals.
  void RecalculateNormals();
  /// The box around the vertices (empty at the origin for no vertices).
  void RecalculateBounds();
  const Bounds& bounds() const { return m_bounds; }
  void SetBounds(const Bounds& b) { m_bounds = b; }

  /// Hint that the vertices change often.
  void MarkDynamic() { m_dynamic = true; }
  bool isDynamic() const { return m_dynamic; }
  /// Counts changes so a renderer knows when to upload again.
  unsigned version() const { return m_version; }

  /// Unit primitives: cube of side 1, sphere of diameter 1, cylinder and capsule 2 high and 1
  /// wide (along y), plane of 10 x 10 facing up, quad of 1 x 1 facing -z.
  static std::shared_ptr<Mesh> CreatePrimitive(PrimitiveType type);

 private:
  std::vector<Vector3> m_vertices;
  std::vector<Vector3> m_normals;
  std::vector<Vector4> m_tangents;
  std::vector<Vector2> m_uv;
  std::vector<Color> m_colors;
  std::vector<int> m_triangles;
  Bounds m_bounds;
  bool m_dynamic = false;
  unsigned m_version = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace engine
