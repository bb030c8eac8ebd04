#pragma once
// Axis-aligned box by centre and extents (half the size). Containment and intersection include
// the faces.

#include <string>

#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Bounds {
  Vector3 center;
  Vector3 extents;

  constexpr Bounds() = default;
  constexpr Bounds(Vector3 inCenter, Vector3 size) : center(inCenter), extents(size * 0.5f) {}

  constexpr Vector3 size() const { return extents * 2.0f; }
  void SetSize(Vector3 s) { extents = s * 0.5f; }
  constexpr Vector3 min() const { return center - extents; }
  constexpr Vector3 max() const { return center + extents; }
  void SetMin(Vector3 v) { SetMinMax(v, max()); }
  void SetMax(Vector3 v) { SetMinMax(min(), v); }
  void SetMinMax(Vector3 min, Vector3 max);

  /// Grows the box to hold point.
  void Encapsulate(Vector3 point);
  /// Grows the box to hold other.
  void Encapsulate(const Bounds& other);
  /// Grows the size by amount on every axis.
  void Expand(float amount);
  void Expand(Vector3 amount);

  bool Contains(Vector3 point) const;
  bool Intersects(const Bounds& other) const;
  /// True when the ray meets the box.
  bool IntersectRay(const Ray& ray) const;
  /// As IntersectRay; distance is where the ray enters the box (0 when the origin is inside).
  bool IntersectRay(const Ray& ray, float& distance) const;
  /// Point of the box nearest point (point itself when inside).
  Vector3 ClosestPoint(Vector3 point) const;
  float SqrDistance(Vector3 point) const;
  std::string ToString() const;
};

constexpr bool operator==(const Bounds& a, const Bounds& b) {
  return a.center == b.center && a.extents == b.extents;
}
constexpr bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }

}  // namespace engine
