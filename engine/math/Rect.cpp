/*
 * Edge setters, containment and overlap tests for a rectangle held as a corner and a size. The
 * tests use the edges as stored, so a negative size matches no point, unless the caller asks for
 * the inverse form, which first reorders the edges.
 */
#include "engine/math/Rect.h"

#include "engine/math/Detail.h"

namespace engine {

void Rect::SetXMin(float v) {
  // Read before x changes, because xMax() is computed from x: x 2, width 3 and v 4 give width 1.
  const float oldMax = xMax();
  x = v;
  width = oldMax - x;
}

void Rect::SetYMin(float v) {
  const float oldMax = yMax();
  y = v;
  height = oldMax - y;
}

void Rect::SetCenter(Vector2 c) {
  x = c.x - width * 0.5f;
  y = c.y - height * 0.5f;
}

namespace {

// Same area with non-negative width and height.
Rect Normalised(const Rect& r) {
  // With x 5 and width -3 the edges are 5 and 2, giving x 2 and width 3.
  return Rect::MinMaxRect(Mathf::Min(r.xMin(), r.xMax()), Mathf::Min(r.yMin(), r.yMax()),
                          Mathf::Max(r.xMin(), r.xMax()), Mathf::Max(r.yMin(), r.yMax()));
}

}  // namespace

bool Rect::Contains(Vector2 point) const {
  return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
}

bool Rect::Contains(Vector3 point, bool allowInverse) const {
  const Rect r = allowInverse ? Normalised(*this) : *this;
  return r.Contains(Vector2(point.x, point.y));
}

bool Rect::Overlaps(const Rect& other, bool allowInverse) const {
  const Rect a = allowInverse ? Normalised(*this) : *this;
  const Rect b = allowInverse ? Normalised(other) : other;
  // Strict comparisons, so rectangles that merely share an edge do not overlap.
  return b.xMax() > a.xMin() && b.xMin() < a.xMax() && b.yMax() > a.yMin() && b.yMin() < a.yMax();
}

std::string Rect::ToString() const { return detail::FormatTuple({x, y, width, height}, 2); }

}  // namespace engine
