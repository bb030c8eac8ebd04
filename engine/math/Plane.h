#pragma once
// Plane of the points p with Dot(normal, p) + distance == 0; the side the normal points to is
// the positive side.

#include <string>

#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Plane {
  Vector3 normal = Vector3::up;
  float distance = 0.0f;

  constexpr Plane() = default;
  /// normal is normalised.
  Plane(Vector3 inNormal, float inDistance) : normal(inNormal.normalized()), distance(inDistance) {}
  /// Plane through point with the given normal.
  Plane(Vector3 inNormal, Vector3 point);
  /// Plane through a, b and c; the normal follows Cross(b - a, c - a).
  Plane(Vector3 a, Vector3 b, Vector3 c);

  void SetNormalAndPosition(Vector3 inNormal, Vector3 point) { *this = Plane(inNormal, point); }
  void Set3Points(Vector3 a, Vector3 b, Vector3 c) { *this = Plane(a, b, c); }
  void Flip();
  Plane flipped() const;
  /// Moves the plane by translation.
  void Translate(Vector3 translation);

  /// Signed distance, positive on the normal's side.
  float GetDistanceToPoint(Vector3 point) const { return Vector3::Dot(normal, point) + distance; }
  /// True on the normal's side (strictly).
  bool GetSide(Vector3 point) const { return GetDistanceToPoint(point) > 0.0f; }
  bool SameSide(Vector3 a, Vector3 b) const;
  Vector3 ClosestPointOnPlane(Vector3 point) const;
  /// Distance along the ray to the plane in enter. False for a ray parallel to the plane
  /// (enter 0) or one pointing away from it (enter negative: the hit behind the origin).
  bool Raycast(const Ray& ray, float& enter) const;
  std::string ToString() const;
};

}  // namespace engine
