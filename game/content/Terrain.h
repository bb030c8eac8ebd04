#pragma once
// Ground of a map: a height field of grass rolling gently away from the roads, built as one
// coloured mesh. Heights are sampled by the map builders so roads, buildings and water sit on it.

#include <functional>
#include <memory>

#include "engine/math/Color.h"
#include "engine/render/Mesh.h"

namespace engine {
struct HeightField;
}

namespace content {

struct TerrainSettings {
  float size = 800;          // m, square, centred on the map's origin
  int cells = 80;            // per side
  float hillHeight = 14;     // m, at the far edge of the map
  float flatRadius = 345;    // m from the centre along either axis kept level: the streets reach 338
  float noiseScale = 0.006f; // per m
  float seaLevel = -1;       // m; ground below it is shore sand
  float seaSide = 0;         // 0: no sea; >0: land falls into the sea past this x, m
  engine::Color grass{0.32f, 0.55f, 0.25f, 1};
  engine::Color sand{0.82f, 0.76f, 0.55f, 1};
};

/// Height of the ground at map-local (x, z), metres.
float TerrainHeight(const TerrainSettings& settings, float x, float z);

/// The ground mesh, in map-local metres, with normals and vertex colours.
std::shared_ptr<engine::Mesh> BuildTerrainMesh(const TerrainSettings& settings);

/// The same ground as a height field for a terrain collider, sampled at the mesh's grid points.
/// It starts at the map-local corner (-size / 2, -size / 2), where its collider object must sit.
std::shared_ptr<engine::HeightField> BuildTerrainHeightField(const TerrainSettings& settings);

}  // namespace content
