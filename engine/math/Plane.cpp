/*
 * Builds and moves planes and answers side, projection and ray queries, all through the signed
 * distance Dot(normal, p) + distance, which measures real length while normal is a unit vector.
 */
#include "engine/math/Plane.h"

#include "engine/math/Detail.h"

namespace engine {

// distance uses the already normalised member, which is initialised first.
Plane::Plane(Vector3 inNormal, Vector3 point)
    : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, point)) {}

Plane::Plane(Vector3 a, Vector3 b, Vector3 c)
    : normal(Vector3::Cross(b - a, c - a).normalized()), distance(-Vector3::Dot(normal, a)) {}

// Negating both keeps the same points but swaps the positive side.
void Plane::Flip() {
  normal = -normal;
  distance = -distance;
}

Plane Plane::flipped() const {
  Plane p = *this;
  p.Flip();
  return p;
}

// Moving an upward-facing plane at 0 up by 5 gives distance -5.
void Plane::Translate(Vector3 translation) { distance -= Vector3::Dot(normal, translation); }

// Points on the plane count as the negative side, matching GetSide.
bool Plane::SameSide(Vector3 a, Vector3 b) const {
  const float da = GetDistanceToPoint(a);
  const float db = GetDistanceToPoint(b);
  return (da > 0.0f && db > 0.0f) || (da <= 0.0f && db <= 0.0f);
}

Vector3 Plane::ClosestPointOnPlane(Vector3 point) const {
  return point - normal * GetDistanceToPoint(point);
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
  const float along = Vector3::Dot(ray.direction, normal);
  const float toPlane = -Vector3::Dot(ray.origin, normal) - distance;
  if (Mathf::Approximately(along, 0.0f)) {
    enter = 0.0f;
    return false;
  }
  // From height 5 straight down to y = 0: -5 / -1 = 5.
  enter = toPlane / along;
  return enter > 0.0f;
}

std::string Plane::ToString() const {
  return "(normal:" + normal.ToString() + ", distance:" + detail::FormatTuple({distance}, 2).substr(1);
}

}  // namespace engine
