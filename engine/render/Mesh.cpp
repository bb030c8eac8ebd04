/*
 * Guards the arrays of a mesh so that they fit each other, and builds the primitive shapes.
 * Vertices come first: the other setters are checked against the current vertex count and leave
 * the mesh untouched when they refuse. Accepted geometry changes raise m_version, while bounds
 * change only when recalculated, set or cleared. Primitives are assembled in a Builder, which
 * generates grids and discs and orients each triangle by its vertex normals, and then go through
 * those same setters.
 */
#include "engine/render/Mesh.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

namespace engine {

void Mesh::SetVertices(std::vector<Vector3> vertices) {
  const size_t n = vertices.size();
  m_vertices = std::move(vertices);
  // An array of another length could no longer be matched to the vertices, so it is dropped; one
  // of equal length is kept even though the positions changed.
  if (m_normals.size() != n) m_normals.clear();
  if (m_tangents.size() != n) m_tangents.clear();
  if (m_uv.size() != n) m_uv.clear();
  if (m_colors.size() != n) m_colors.clear();
  ++m_version;
}

template <class T>
static bool SetPerVertex(std::vector<T>& target, std::vector<T> values, size_t count,
                         const std::string& mesh, const char* what) {
  // An empty list is accepted and removes the attribute.
  if (!values.empty() && values.size() != count) {
    Log::Error("render", mesh + ": " + what + " count does not match the vertex count");
    return false;
  }
  target = std::move(values);
  return true;
}

bool Mesh::SetNormals(std::vector<Vector3> v) {
  if (!SetPerVertex(m_normals, std::move(v), m_vertices.size(), name, "normal")) return false;
  ++m_version;
  return true;
}
bool Mesh::SetTangents(std::vector<Vector4> v) {
  if (!SetPerVertex(m_tangents, std::move(v), m_vertices.size(), name, "tangent")) return false;
  ++m_version;
  return true;
}
bool Mesh::SetUV(std::vector<Vector2> v) {
  if (!SetPerVertex(m_uv, std::move(v), m_vertices.size(), name, "uv")) return false;
  ++m_version;
  return true;
}
bool Mesh::SetColors(std::vector<Color> v) {
  if (!SetPerVertex(m_colors, std::move(v), m_vertices.size(), name, "colour")) return false;
  ++m_version;
  return true;
}

bool Mesh::SetTriangles(std::vector<int> triangles) {
  if (triangles.size() % 3 != 0) {
    Log::Error("render", name + ": triangle index count is not a multiple of 3");
    return false;
  }
  const int n = vertexCount();
  // All indices are checked before anything is stored, so a refused list leaves the old triangles
  // in place.
  for (int i : triangles) {
    if (i < 0 || i >= n) {
      Log::Error("render", name + ": triangle index " + std::to_string(i) + " out of range");
      return false;
    }
  }
  m_triangles = std::move(triangles);
  ++m_version;
  return true;
}

void Mesh::Clear() {
  // The name and the dynamic hint survive; only geometry and bounds are reset.
  m_vertices.clear();
  m_normals.clear();
  m_tangents.clear();
  m_uv.clear();
  m_colors.clear();
  m_triangles.clear();
  m_bounds = Bounds();
  ++m_version;
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> normals(m_vertices.size(), Vector3::zero);
  // Written as t + 2 < size because size() - 2 would wrap around for an empty list.
  for (size_t t = 0; t + 2 < m_triangles.size(); t += 3) {
    const int a = m_triangles[t], b = m_triangles[t + 1], c = m_triangles[t + 2];
    // Cross product length is twice the area: larger faces weigh more.
    Vector3 n = Vector3::Cross(m_vertices[b] - m_vertices[a], m_vertices[c] - m_vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  // The sums are scaled to unit length only here, after the face areas have had their weight.
  for (auto& n : normals) n = n.normalized();
  m_normals = std::move(normals);
  ++m_version;
}

void Mesh::RecalculateBounds() {
  if (m_vertices.empty()) {
    m_bounds = Bounds();
    return;
  }
  // Starting from the first vertex keeps the origin out of the box unless the mesh reaches it.
  Vector3 lo = m_vertices[0], hi = m_vertices[0];
  for (const Vector3& v : m_vertices) {
    lo = Vector3::Min(lo, v);
    hi = Vector3::Max(hi, v);
  }
  m_bounds.SetMinMax(lo, hi);
}

// ---------------------------------------------------------------------------------------------
// Primitives

namespace {

// Growing vertex and index lists for one primitive. v, n and uv stay the same length because Add
// is what appends to them, so one index serves all three.
struct Builder {
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<int> tris;

  int Add(Vector3 p, Vector3 normal, Vector2 t) {
    v.push_back(p);
    n.push_back(normal);
    uv.push_back(t);
    return static_cast<int>(v.size()) - 1;
  }
  // Adds the triangle facing the way its vertex normals point; drops degenerate ones (poles).
  void Tri(int a, int b, int c) {
    Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
    // The face vector's length is twice the area, and its square is compared. At a sphere's pole,
    // where a whole row of grid vertices meets in one point, this removes one triangle of each
    // quad.
    if (face.sqrMagnitude() < 1e-12f) return;
    Vector3 outward = n[a] + n[b] + n[c];
    // Swapping two corners reverses the winding, so callers may list corners in either direction.
    if (Vector3::Dot(face, outward) < 0) std::swap(b, c);
    tris.insert(tris.end(), {a, b, c});
  }
  void Quad(int a, int b, int c, int d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
  // A rows x cols grid of vertices made by f(u, v) -> position, normal (u, v in [0, 1]).
  template <class F>
  void Grid(int rows, int cols, F f) {
    // Several grids can share one builder, so indices are offset by the vertices already there.
    const int base = static_cast<int>(v.size());
    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c <= cols; ++c) {
        // Both loops run one past the cell count. On a closed shape the last column repeats the
        // first one's positions but has u = 1 instead of 0, so the texture does not run backwards
        // across the seam.
        float fu = static_cast<float>(c) / cols, fv = static_cast<float>(r) / rows;
        Vector3 p, normal;
        f(fu, fv, p, normal);
        Add(p, normal, {fu, fv});
      }
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        int i = base + r * (cols + 1) + c;
        // With cols = 2 a row holds 3 vertices, so cell 0 uses 0, 1, 4 and 3, in order around its
        // edge.
        Quad(i, i + 1, i + cols + 2, i + cols + 1);
      }
  }
  void Disc(float y, float radius, Vector3 normal, int segments) {
    int centre = Add({0, y, 0}, normal, {0.5f, 0.5f});
    int first = static_cast<int>(v.size());
    // The rim has segments + 1 vertices, the last on top of the first, so first + s + 1 stays
    // valid for the final triangle.
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * Mathf::PI * s / segments;
      Add({radius * std::cos(a), y, radius * std::sin(a)}, normal,
          {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int s = 0; s < segments; ++s) Tri(centre, first + s, first + s + 1);
  }
};

void Cube(Builder& b) {
  const Vector3 axes[6] = {Vector3::right, Vector3::left, Vector3::up, Vector3::down,
                           Vector3::forward, Vector3::back};
  for (Vector3 normal : axes) {
    // Two unit axes across the face.
    Vector3 u = std::fabs(normal.y) > 0.5f ? Vector3::right : Vector3::up;
    // Perpendicular unit vectors give a unit result. For the right face u is up and w is forward,
    // so i0 is (0.5, -0.5, -0.5). Each face adds its own four corners, 24 in all, which keeps the
    // edges hard.
    Vector3 w = Vector3::Cross(normal, u);
    int i0 = b.Add(normal * 0.5f - u * 0.5f - w * 0.5f, normal, {0, 0});
    int i1 = b.Add(normal * 0.5f + u * 0.5f - w * 0.5f, normal, {1, 0});
    int i2 = b.Add(normal * 0.5f + u * 0.5f + w * 0.5f, normal, {1, 1});
    int i3 = b.Add(normal * 0.5f - u * 0.5f + w * 0.5f, normal, {0, 1});
    b.Quad(i0, i1, i2, i3);
  }
}

// Sphere of radius r whose upper half is lifted by `lift` and lower half lowered by it.
void Capsuleish(Builder& b, float r, float lift, int lon, int lat) {
  auto point = [&](float u, float v, Vector3& p, Vector3& n) {
    float theta = u * 2 * Mathf::PI;
    float phi = (v - 0.5f) * Mathf::PI;  // -90 (bottom) to +90 degrees
    // A point on the unit sphere is its own normal, so the position is just this scaled by r.
    n = Vector3(std::cos(phi) * std::cos(theta), std::sin(phi), std::cos(phi) * std::sin(theta));
    p = n * r;
  };
  if (lift <= 0) {
    b.Grid(lat, lon, point);
    return;
  }
  // Three bands from the bottom up: lower half, straight side, upper half. With r and lift both
  // 0.5 they cover y from -1 to -0.5, to 0.5, to 1. Where bands meet, both rings have the same
  // horizontal normals, so the joint shades smoothly.
  b.Grid(lat / 2, lon, [&](float u, float v, Vector3& p, Vector3& n) {
    point(u, v * 0.5f, p, n);
    p.y -= lift;
  });
  b.Grid(1, lon, [&](float u, float v, Vector3& p, Vector3& n) {
    point(u, 0.5f, p, n);
    p.y += (v * 2 - 1) * lift;
  });
  b.Grid(lat / 2, lon, [&](float u, float v, Vector3& p, Vector3& n) {
    point(u, 0.5f + v * 0.5f, p, n);
    p.y += lift;
  });
}

}  // namespace

std::shared_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type) {
  Builder b;
  const char* label = "Cube";
  switch (type) {
    case PrimitiveType::Cube: Cube(b); break;
    case PrimitiveType::Sphere:
      label = "Sphere";
      Capsuleish(b, 0.5f, 0, 24, 16);
      break;
    case PrimitiveType::Capsule:
      label = "Capsule";
      Capsuleish(b, 0.5f, 0.5f, 24, 16);
      break;
    case PrimitiveType::Cylinder:
      label = "Cylinder";
      b.Grid(1, 24, [](float u, float v, Vector3& p, Vector3& n) {
        float a = u * 2 * Mathf::PI;
        n = Vector3(std::cos(a), 0, std::sin(a));
        p = Vector3(0.5f * n.x, v * 2 - 1, 0.5f * n.z);
      });
      // The caps get rim vertices of their own, because their normals point along y while the
      // side's point outwards.
      b.Disc(1, 0.5f, Vector3::up, 24);
      b.Disc(-1, 0.5f, Vector3::down, 24);
      break;
    case PrimitiveType::Plane:
      label = "Plane";
      b.Grid(10, 10, [](float u, float v, Vector3& p, Vector3& n) {
        p = Vector3(5 - 10 * u, 0, 5 - 10 * v);
        n = Vector3::up;
      });
      break;
    case PrimitiveType::Quad:
      label = "Quad";
      b.Grid(1, 1, [](float u, float v, Vector3& p, Vector3& n) {
        p = Vector3(u - 0.5f, v - 0.5f, 0);
        n = Vector3::back;
      });
      break;
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->name = label;
  // Vertices must go in before the rest, whose lengths and indices are checked against them.
  mesh->SetVertices(std::move(b.v));
  mesh->SetNormals(std::move(b.n));
  mesh->SetUV(std::move(b.uv));
  mesh->SetTriangles(std::move(b.tris));
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace engine
