#pragma once
// Draws a strip through a list of points (ropes, guides), with a width and colour that run from
// start to end.

#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Renderer.h"

namespace engine {

class LineRenderer : public Renderer {
  ENGINE_COMPONENT(LineRenderer)

 public:
  LineRenderer() = default;

  float startWidth = 1;   // m
  float endWidth = 1;     // m
  Color startColor = Color::white;
  Color endColor = Color::white;
  bool useWorldSpace = true;  // false: points are in this object's local space
  bool loop = false;

  int positionCount() const { return static_cast<int>(m_positions.size()); }
  /// New points are at the origin; extra ones are dropped.
  void SetPositionCount(int count);
  /// Out-of-range indices are ignored (with a warning) / read as zero.
  void SetPosition(int index, Vector3 position);
  Vector3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vector3>& positions);
  const std::vector<Vector3>& positions() const { return m_positions; }
  /// The points in world space.
  std::vector<Vector3> WorldPositions() const;

  Bounds bounds() const override;

 private:
  std::vector<Vector3> m_positions;
};

}  // namespace engine
