// Ray, Plane, Rect and Bounds.

#include <cmath>
#include <utility>

#include "engine/math/Bounds.h"
#include "engine/math/Detail.h"
#include "engine/math/Plane.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"

namespace engine {

std::string Ray::ToString() const {
  return "Origin: " + origin.ToString() + ", Dir: " + direction.ToString();
}

// Points p on the plane satisfy Dot(normal, p) + distance = 0. Normal (0, 2, 0) through (0, 3, 0)
// is stored as (0, 1, 0) with distance -3. The distance reads the normal member, so normal has to
// be initialised first.
Plane::Plane(Vector3 inNormal, Vector3 point)
    : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, point)) {}

// The order of the points sets the facing: swapping b and c reverses the normal. They must not lie
// on one line, where the cross product is zero.
Plane::Plane(Vector3 a, Vector3 b, Vector3 c)
    : normal(Vector3::Cross(b - a, c - a).normalized()), distance(-Vector3::Dot(normal, a)) {}

// Negating both parts keeps the same points on the plane and swaps its sides.
void Plane::Flip() {
  normal = -normal;
  distance = -distance;
}

Plane Plane::flipped() const {
  Plane p = *this;
  p.Flip();
  return p;
}

// Only the part of the move along the normal counts; sliding within the plane changes nothing.
void Plane::Translate(Vector3 translation) { distance -= Vector3::Dot(normal, translation); }

bool Plane::SameSide(Vector3 a, Vector3 b) const {
  const float da = GetDistanceToPoint(a);
  const float db = GetDistanceToPoint(b);
  // A point exactly on the plane counts as being on the negative side.
  return (da > 0.0f && db > 0.0f) || (da <= 0.0f && db <= 0.0f);
}

Vector3 Plane::ClosestPointOnPlane(Vector3 point) const {
  return point - normal * GetDistanceToPoint(point);
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
  const float along = Vector3::Dot(ray.direction, normal);
  const float toPlane = -Vector3::Dot(ray.origin, normal) - distance;
  // A ray parallel to the plane has no single crossing, and the division below needs a non-zero
  // divisor.
  if (Mathf::Approximately(along, 0.0f)) {
    enter = 0.0f;
    return false;
  }
  // From (0, 5, 0) heading (0, -1, 0) to the plane y = 0 with its normal up, -5 / -1 gives 5. A
  // plane behind the origin returns false but leaves a negative enter.
  enter = toPlane / along;
  return enter > 0.0f;
}

std::string Plane::ToString() const {
  // The tuple's opening bracket is cut off, and its closing one ends the whole text.
  return "(normal:" + normal.ToString() + ", distance:" + detail::FormatTuple({distance}, 2).substr(1);
}

void Rect::SetXMin(float v) {
  // The far edge is read before x changes so that it stays put; moving past it makes the width
  // negative.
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
  return Rect::MinMaxRect(Mathf::Min(r.xMin(), r.xMax()), Mathf::Min(r.yMin(), r.yMax()),
                          Mathf::Max(r.xMin(), r.xMax()), Mathf::Max(r.yMin(), r.yMax()));
}

}  // namespace

bool Rect::Contains(Vector2 point) const {
  // The minimum edges are inside and the maximum edges outside, so a point on the border shared by
  // two adjoining rectangles belongs to one of them.
  return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
}

bool Rect::Contains(Vector3 point, bool allowInverse) const {
  // Without allowInverse, a rectangle of negative width or height contains no point. The z
  // coordinate is ignored.
  const Rect r = allowInverse ? Normalised(*this) : *this;
  return r.Contains(Vector2(point.x, point.y));
}

bool Rect::Overlaps(const Rect& other, bool allowInverse) const {
  const Rect a = allowInverse ? Normalised(*this) : *this;
  const Rect b = allowInverse ? Normalised(other) : other;
  // Strict comparisons mean that rectangles which only touch along an edge do not overlap.
  return b.xMax() > a.xMin() && b.xMin() < a.xMax() && b.yMax() > a.yMin() && b.yMin() < a.yMax();
}

std::string Rect::ToString() const { return detail::FormatTuple({x, y, width, height}, 2); }

void Bounds::SetMinMax(Vector3 minCorner, Vector3 maxCorner) {
  extents = (maxCorner - minCorner) * 0.5f;
  // Uses the extents just computed, so the two assignments must keep this order.
  center = minCorner + extents;
}

void Bounds::Encapsulate(Vector3 point) {
  SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point));
}

// Adding two opposite corners is enough, since the minimum and maximum are taken per component.
void Bounds::Encapsulate(const Bounds& other) {
  Encapsulate(other.min());
  Encapsulate(other.max());
}

void Bounds::Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }

void Bounds::Expand(Vector3 amount) { extents += amount * 0.5f; }

bool Bounds::Contains(Vector3 p) const {
  const Vector3 lo = min();
  const Vector3 hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
  const Vector3 aLo = min(), aHi = max(), bLo = o.min(), bHi = o.max();
  return aLo.x <= bHi.x && aHi.x >= bLo.x && aLo.y <= bHi.y && aHi.y >= bLo.y &&
         aLo.z <= bHi.z && aHi.z >= bLo.z;
}

bool Bounds::IntersectRay(const Ray& ray) const {
  float distance = 0.0f;
  return IntersectRay(ray, distance);
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
  // Slab test: the ray is inside the box between the latest entry and the earliest exit.
  const Vector3 lo = min();
  const Vector3 hi = max();
  float tEnter = -Mathf::Infinity;
  float tExit = Mathf::Infinity;
  for (int axis = 0; axis < 3; ++axis) {
    const float o = ray.origin[axis];
    const float d = ray.direction[axis];
    if (d == 0.0f) {
      if (o < lo[axis] || o > hi[axis]) {
        distance = 0.0f;
        return false;
      }
      continue;
    }
    float t0 = (lo[axis] - o) / d;
    float t1 = (hi[axis] - o) / d;
    // A negative direction meets the high face first; the swap keeps t0 as the entry.
    if (t0 > t1) std::swap(t0, t1);
    tEnter = Mathf::Max(tEnter, t0);
    tExit = Mathf::Min(tExit, t1);
  }
  if (tEnter > tExit || tExit < 0.0f) {
    distance = 0.0f;
    return false;
  }
  // The result counts lengths of ray.direction. For a box from -1 to 1 on each axis, a ray from
  // (-3, 0, 0) along (1, 0, 0) enters at 2 and leaves at 4, giving 2.
  distance = Mathf::Max(tEnter, 0.0f);
  return true;
}

Vector3 Bounds::ClosestPoint(Vector3 point) const { return Vector3::Max(min(), Vector3::Min(point, max())); }

// Zero inside the box. For a box from -1 to 1 on each axis, (4, 5, 0) is nearest to (1, 1, 0),
// giving 9 + 16 = 25.
float Bounds::SqrDistance(Vector3 point) const { return (ClosestPoint(point) - point).sqrMagnitude(); }

std::string Bounds::ToString() const {
  return "Center: " + center.ToString() + ", Extents: " + extents.ToString();
}

}  // namespace engine
