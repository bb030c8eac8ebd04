/*
 * Computes the ground height of a map from a few settings and samples it on a square grid, once as
 * a coloured mesh and once as a collision height field. Both builders derive the same grid and
 * call the same height function, so the drawn and the solid ground agree at the grid points. A
 * change to the grid in one has to be made in the other.
 */
#include "game/content/Terrain.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/physics/TerrainCollider.h"

namespace content {

float TerrainHeight(const TerrainSettings& s, float x, float z) {
  // Level over the square of streets in the middle, then hills rising towards the edge.
  const float r = std::max(std::abs(x), std::abs(z));
  // Runs from 0 at the flat square's edge to 1 at the map's edge. With the default 800 m size and
  // 345 m radius, r = 372.5 gives 27.5 / 55 = 0.5, which squares to a quarter of the hill height
  // before noise. The lower bound of 1 prevents a division by zero when the flat area fills the
  // map.
  const float rise = std::clamp((r - s.flatRadius) / std::max(1.0f, s.size * 0.5f - s.flatRadius), 0.0f, 1.0f);
  float h = rise * rise * s.hillHeight *
            (0.4f + engine::Mathf::PerlinNoise(x * s.noiseScale + 31.7f, z * s.noiseScale + 11.3f));
  if (s.seaSide > 0 && x > s.seaSide) {
    // The coast slopes down into the sea.
    h = std::min(h, -(x - s.seaSide) * 0.2f);
  }
  return h;
}

std::shared_ptr<engine::Mesh> BuildTerrainMesh(const TerrainSettings& s) {
  // At least one cell, since the step and the texture coordinates divide by n.
  const int n = std::max(1, s.cells);
  const float step = s.size / static_cast<float>(n);
  const float origin = -s.size * 0.5f;
  std::vector<engine::Vector3> vertices;
  std::vector<engine::Vector2> uv;
  std::vector<engine::Color> colors;
  vertices.reserve(static_cast<std::size_t>((n + 1) * (n + 1)));
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      float x = origin + i * step, z = origin + j * step;
      float h = TerrainHeight(s, x, z);
      vertices.emplace_back(x, h, z);
      uv.emplace_back(static_cast<float>(i) / n, static_cast<float>(j) / n);
      // A little variation in the grass so the ground does not read as one flat colour.
      float shade = 0.9f + 0.2f * engine::Mathf::PerlinNoise(x * 0.05f, z * 0.05f);
      // Sand reaches 0.6 m above sea level, so at the default level of -1 it covers ground below
      // -0.4.
      engine::Color c = h < s.seaLevel + 0.6f ? s.sand : s.grass;
      colors.emplace_back(c.r * shade, c.g * shade, c.b * shade, 1);
    }
  }
  std::vector<int> triangles;
  triangles.reserve(static_cast<std::size_t>(n * n * 6));
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      // A row holds n + 1 vertices, so c lies one row beyond a. With n = 80, the first cell of row
      // 1 has corners 81, 82, 162 and 163.
      int a = j * (n + 1) + i, b = a + 1, c = a + (n + 1), d = c + 1;
      // Clockwise seen from above.
      triangles.insert(triangles.end(), {a, c, d, a, d, b});
    }
  }
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "Terrain";
  mesh->SetVertices(std::move(vertices));
  mesh->SetUV(std::move(uv));
  mesh->SetColors(std::move(colors));
  mesh->SetTriangles(std::move(triangles));
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

std::shared_ptr<engine::HeightField> BuildTerrainHeightField(const TerrainSettings& s) {
  const int n = std::max(1, s.cells);
  const float step = s.size / static_cast<float>(n);
  const float origin = -s.size * 0.5f;
  auto field = std::make_shared<engine::HeightField>();
  field->resolutionX = n + 1;
  field->resolutionZ = n + 1;
  field->size = {s.size, 0, s.size};
  field->heights.reserve(static_cast<std::size_t>((n + 1) * (n + 1)));
  // Row by row along z with x running fastest, the same order as the mesh vertices.
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) field->heights.push_back(TerrainHeight(s, origin + i * step, origin + j * step));
  return field;
}

}  // namespace content
