/*
 * Stores the points of a line and derives its world-space points and bounds from them. Points stay
 * in the space they were given in; WorldPositions converts them on each call when useWorldSpace is
 * off, so a moved object needs no update here.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
  // A negative count empties the line.
  m_positions.resize(static_cast<size_t>(std::max(count, 0)), Vector3::zero);
}

void LineRenderer::SetPosition(int index, Vector3 position) {
  if (index < 0 || index >= positionCount()) {
    Log::Warning("render", name() + ": line point " + std::to_string(index) + " out of range");
    return;
  }
  m_positions[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return Vector3::zero;
  return m_positions[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(const std::vector<Vector3>& positions) { m_positions = positions; }

std::vector<Vector3> LineRenderer::WorldPositions() const {
  if (useWorldSpace) return m_positions;
  std::vector<Vector3> out;
  out.reserve(m_positions.size());
  for (const Vector3& p : m_positions) out.push_back(transform()->TransformPoint(p));
  return out;
}

Bounds LineRenderer::bounds() const {
  auto points = WorldPositions();
  if (points.empty()) return Bounds(transform()->position(), Vector3::zero);
  // Starts from a real point, since a box begun at the origin would always include it.
  Bounds b(points[0], Vector3::zero);
  for (const Vector3& p : points) b.Encapsulate(p);
  // The points trace only the centre line, so the wider end is added.
  b.Expand(std::max(startWidth, endWidth));
  return b;
}

}  // namespace engine
