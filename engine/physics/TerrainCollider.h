#pragma once
// A height field: a grid of heights over the object's local x-z plane, from the object's
// origin to (size.x, *, size.z). Always static.

#include <memory>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

struct HeightField {
  int resolutionX = 0;         ///< samples along x (>= 2)
  int resolutionZ = 0;         ///< samples along z (>= 2)
  Vector3 size{0, 0, 0};       ///< extent in x and z (m); y is unused
  std::vector<float> heights;  ///< m, row by row: heights[z * resolutionX + x]

  /// Height at a local (x, z) by bilinear interpolation, clamped to the grid.
  float SampleHeight(float x, float z) const;
};

class TerrainCollider : public Collider {
  ENGINE_COMPONENT(TerrainCollider)

 public:
  TerrainCollider() = default;
  const std::shared_ptr<const HeightField>& terrainData() const { return m_data; }
  void SetTerrainData(std::shared_ptr<const HeightField> data);

 private:
  std::shared_ptr<const HeightField> m_data;
};

}  // namespace engine
