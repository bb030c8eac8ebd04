// TireMarksRenderer: the ring of marks and segments, and its one mesh.

#include "game/vehicles/physics/TireMarksRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

using engine::Vector3;
using engine::Vector4;

namespace Tandrel {

// ---------------------------------------------------------------------------------------------
// Enabling

void TireMarksRenderer::OnEnable() {
  // Marks are stored in world coordinates.
  transform()->SetPositionAndRotation(Vector3::zero, engine::Quaternion::identity);
  engine::MeshFilter* filter = GetComponent<engine::MeshFilter>();
  if (!filter) filter = sceneObject()->AddComponent<engine::MeshFilter>();
  if (!GetComponent<engine::MeshRenderer>()) {
    auto* renderer = sceneObject()->AddComponent<engine::MeshRenderer>();
    renderer->shadowCastingMode = engine::ShadowCastingMode::Off;
    renderer->SetSharedMaterial(material);
  }

  // A strip's first mark makes no segment, so strips of two marks need two marks per segment. The
  // least size, 10, gives 20 marks, 10 segments, 40 vertices and 60 indices.
  if (maxMarks < 10) maxMarks = 10;
  m_markArraySize = maxMarks * 2;
  m_markPoints.assign(static_cast<std::size_t>(m_markArraySize), MarkPoint());
  m_markCount = 0;

  m_segmentArraySize = maxMarks;
  const auto vertices = static_cast<std::size_t>(m_segmentArraySize) * 4;
  m_vertices.assign(vertices, Vector3::zero);
  m_normals.assign(vertices, Vector3::zero);
  m_tangents.assign(vertices, Vector4(0, 0, 0, 0));
  m_colors.assign(vertices, engine::Color(0, 0, 0, 0));
  m_uvs.assign(vertices, engine::Vector2::zero);
  m_triangles.assign(static_cast<std::size_t>(m_segmentArraySize) * 6, 0);
  m_values.assign(static_cast<std::size_t>(m_segmentArraySize), {0.0f, 0.0f});
  m_segmentCount = 0;
  m_segmentsUpdated = false;

  WriteUVs();
  // Slot i owns vertices 4i to 4i + 3 for good, so the indices are written once: slot 1 gets 4, 6,
  // 5 and 6, 7, 5. Slots not yet used have coinciding corners and cover no area.
  for (int i = 0; i < m_segmentArraySize; ++i) {
    const int v = i * 4;
    int* t = &m_triangles[static_cast<std::size_t>(i) * 6];
    t[0] = v;
    t[1] = v + 2;
    t[2] = v + 1;
    t[3] = v + 2;
    t[4] = v + 3;
    t[5] = v + 1;
  }

  m_mesh = std::make_shared<engine::Mesh>();
  m_mesh->name = "TireMarks";
  m_mesh->MarkDynamic();
  m_mesh->SetVertices(m_vertices);
  m_mesh->SetNormals(m_normals);
  m_mesh->SetTangents(m_tangents);
  m_mesh->SetColors(m_colors);
  m_mesh->SetTriangles(m_triangles);
  m_mesh->SetUV(m_uvs);
  m_mesh->RecalculateBounds();
  filter->SetMesh(m_mesh);
}

// Corners 0 and 1 lie at a segment's start, 2 and 3 at its end. The offset trims the texture at
// both: 0.1 gives v from 0.1 to 0.9.
void TireMarksRenderer::WriteUVs() {
  for (int i = 0; i < m_segmentArraySize; ++i) {
    engine::Vector2* uv = &m_uvs[static_cast<std::size_t>(i) * 4];
    uv[0] = {0.0f, textureOffsetY};
    uv[1] = {1.0f, textureOffsetY};
    uv[2] = {0.0f, 1.0f - textureOffsetY};
    uv[3] = {1.0f, 1.0f - textureOffsetY};
  }
}

void TireMarksRenderer::SetTextureOffsetY(float value) {
  textureOffsetY = value;
  if (!m_mesh) return;
  WriteUVs();
  m_mesh->SetUV(m_uvs);
  m_segmentsUpdated = true;
}

// ---------------------------------------------------------------------------------------------
// Marks and segments

int TireMarksRenderer::AddMark(const Vector3& position, const Vector3& normal, float pressure, float skid, float width,
                               int lastIndex) {
  if (!isActiveAndEnabled() || m_markArraySize <= 0) return -1;
  // Boost 0 gives bias 0.5 and leaves pressure as it is; boost 0.5 gives bias 0.75, which lifts a
  // pressure of 0.5 to 0.75.
  float i = CommonTools::BiasedLerp(pressure, pressureBoost * 0.5f + 0.5f, m_biasCtx);
  if (mode == Mode::PressureAndSkid) i *= skid;
  // Written as a negation so a NaN is refused too. The -1, handed back as the next `lastIndex`,
  // starts a new strip.
  if (!(i > 0.0f)) return -1;
  if (i > 1.0f) i = 1.0f;

  const Vector3 p = position + normal * groundOffset;
  // The previous mark of the strip, while the ring still holds it.
  const bool prevInRing = lastIndex >= 0 && lastIndex > m_markCount - m_markArraySize;
  // The strict test leaves out the oldest mark, whose slot is about to be overwritten: with 20
  // slots and 25 marks stored, mark 5 sits in slot 5, where the new mark goes, so 6 is the oldest
  // that can be joined.
  MarkPoint* prev = prevInRing ? &m_markPoints[static_cast<std::size_t>(lastIndex % m_markArraySize)] : nullptr;
  // Too close to the last mark: nothing is stored and the caller gets its index back, so distance
  // adds up until a mark is due.
  if (prev && Vector3::Distance(p, prev->pos) < minDistance) return lastIndex;

  MarkPoint& cur = m_markPoints[static_cast<std::size_t>(m_markCount % m_markArraySize)];
  cur.pos = p;
  cur.normal = normal;
  cur.intensity = i;
  // A strip whose last mark has left the ring starts again here.
  cur.lastIndex = prev ? lastIndex : -1;

  if (prev) {
    // The sideways direction, square to travel and surface normal. Travel along the normal has
    // none, and the zero vector then gives the mark no width.
    Vector3 t = Vector3::Cross(p - prev->pos, normal);
    t = t.magnitude() < 0.00001f ? Vector3::zero : t.normalized();
    const Vector3 half = t * (width * 0.5f);
    cur.tangent = Vector4(t.x, t.y, t.z, 1.0f);
    cur.posl = p + half;
    cur.posr = p - half;
    // A strip's first mark had no direction when it was stored, so it takes that of its second
    // here, before AddSegment copies the edges.
    if (prev->lastIndex < 0) {
      prev->tangent = cur.tangent;
      prev->posl = prev->pos + half;
      prev->posr = prev->pos - half;
    }
    AddSegment(*prev, cur);
  }
  return m_markCount++;
}

void TireMarksRenderer::AddSegment(const MarkPoint& prev, const MarkPoint& cur) {
  const int slot = m_segmentCount % m_segmentArraySize;
  const auto base = static_cast<std::size_t>(slot) * 4;
  m_vertices[base] = prev.posl;
  m_vertices[base + 1] = prev.posr;
  m_vertices[base + 2] = cur.posl;
  m_vertices[base + 3] = cur.posr;
  m_normals[base] = m_normals[base + 1] = prev.normal;
  m_normals[base + 2] = m_normals[base + 3] = cur.normal;
  m_tangents[base] = m_tangents[base + 1] = prev.tangent;
  m_tangents[base + 2] = m_tangents[base + 3] = cur.tangent;
  m_colors[base].a = m_colors[base + 1].a = prev.intensity;
  m_colors[base + 2].a = m_colors[base + 3].a = cur.intensity;
  // The unfaded intensities are kept apart because UpdateFade overwrites the alphas; fading from
  // those would compound with each pass.
  m_values[static_cast<std::size_t>(slot)] = {prev.intensity, cur.intensity};
  // The unused segments collapse onto the first mark, so the mesh's box is where marks are.
  if (m_segmentCount == 0)
    std::fill(m_vertices.begin() + 4, m_vertices.end(), m_vertices[0]);
  ++m_segmentCount;
  m_segmentsUpdated = true;
}

// Zeroed vertices leave every triangle without area, so the old colours may stay; AddSegment
// rewrites a slot's alphas when it is used again.
void TireMarksRenderer::Clear() {
  if (!isActiveAndEnabled() || !m_mesh) return;
  m_markCount = 0;
  m_segmentCount = 0;
  std::fill(m_vertices.begin(), m_vertices.end(), Vector3::zero);
  m_mesh->SetVertices(m_vertices);
  m_segmentsUpdated = true;
}

// ---------------------------------------------------------------------------------------------
// After every frame's marks: fade and upload once

void TireMarksRenderer::LateUpdate() {
  if (!m_segmentsUpdated || !m_mesh) return;
  m_segmentsUpdated = false;
  UpdateFade();
  Upload();
}

void TireMarksRenderer::UpdateFade() {
  const int n = static_cast<int>(std::floor(fadeOutRange * static_cast<float>(m_segmentArraySize)));
  if (n < 1) return;
  const float fn = static_cast<float>(n);
  // Positions count from the oldest place in the ring; the ring's first n positions fade.
  const int p0 = std::max(0, m_segmentArraySize - m_segmentCount);
  const int oldest = std::max(0, m_segmentCount - m_segmentArraySize);
  // With 100 slots and n = 50, 80 segments begin at position 20, so the oldest starts at 20 / 50 =
  // 0.4 of its intensity; with 50 or fewer none fades. From 100 on the oldest starts at 0, so it
  // does not pop when its slot is reused.
  for (int p = p0; p < n; ++p) {
    const int s = (oldest + p - p0) % m_segmentArraySize;
    const auto base = static_cast<std::size_t>(s) * 4;
    const std::pair<float, float>& v = m_values[static_cast<std::size_t>(s)];
    // The end of segment p fades as the start of segment p + 1 does, so a strip's alpha runs on
    // without steps: start p / n, end (p + 1) / n, each times its own intensity.
    const float start = static_cast<float>(p) / fn * v.first;
    const float end = static_cast<float>(p + 1) / fn * v.second;
    m_colors[base].a = m_colors[base + 1].a = start;
    m_colors[base + 2].a = m_colors[base + 3].a = end;
  }
}

// UVs and indices are left out because new marks do not change them. The bounds must follow the
// moved vertices, or culling would go by the old box.
void TireMarksRenderer::Upload() {
  m_mesh->MarkDynamic();
  m_mesh->SetVertices(m_vertices);
  m_mesh->SetNormals(m_normals);
  m_mesh->SetTangents(m_tangents);
  m_mesh->SetColors(m_colors);
  m_mesh->RecalculateBounds();
}

}  // namespace Tandrel
