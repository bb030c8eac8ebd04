/*
 * Edits and queries an axis-aligned box that is stored as centre and extents but mostly handled
 * through its two corners. Growing to hold a point goes through SetMinMax, which turns corners
 * back into the stored form, while the tests work axis by axis on min() and max(). SqrDistance
 * builds on ClosestPoint.
 */
#include "engine/math/Bounds.h"

#include <utility>

namespace engine {

void Bounds::SetMinMax(Vector3 minCorner, Vector3 maxCorner) {
  // The corners are not reordered, so a maxCorner below minCorner gives negative extents.
  extents = (maxCorner - minCorner) * 0.5f;
  center = minCorner + extents;
}

void Bounds::Encapsulate(Vector3 point) {
  SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
  Encapsulate(other.min());
  Encapsulate(other.max());
}

// Half goes to each side: an amount of 2 moves each face out by 1.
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
    // A ray parallel to this slab never crosses its faces, and dividing by zero could give NaN; it
    // misses unless the origin lies between them.
    if (d == 0.0f) {
      if (o < lo[axis] || o > hi[axis]) {
        distance = 0.0f;
        return false;
      }
      continue;
    }
    float t0 = (lo[axis] - o) / d;
    float t1 = (hi[axis] - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    tEnter = Mathf::Max(tEnter, t0);
    tExit = Mathf::Min(tExit, t1);
  }
  // Either the slabs are not all occupied at one moment, or the box lies wholly behind the origin.
  if (tEnter > tExit || tExit < 0.0f) {
    distance = 0.0f;
    return false;
  }
  distance = Mathf::Max(tEnter, 0.0f);
  return true;
}

Vector3 Bounds::ClosestPoint(Vector3 point) const { return Vector3::Max(min(), Vector3::Min(point, max())); }

float Bounds::SqrDistance(Vector3 point) const { return (ClosestPoint(point) - point).sqrMagnitude(); }

std::string Bounds::ToString() const {
  return "Center: " + center.ToString() + ", Extents: " + extents.ToString();
}

}  // namespace engine
