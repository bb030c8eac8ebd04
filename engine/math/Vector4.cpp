/*
 * The out-of-line part of the vector: normalising, text, interpolation, stepping and projection,
 * all built on the operators and magnitudes that the header defines inline.
 */
#include "engine/math/Vector4.h"

#include "engine/math/Detail.h"

namespace engine {

Vector4 Vector4::normalized() const {
  const float mag = magnitude();
  return mag > 1e-5f ? *this / mag : zero;
}

std::string Vector4::ToString() const { return detail::FormatTuple({x, y, z, w}, 2); }

float Vector4::Distance(Vector4 a, Vector4 b) { return (a - b).magnitude(); }

Vector4 Vector4::Lerp(Vector4 a, Vector4 b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector4 Vector4::LerpUnclamped(Vector4 a, Vector4 b, float t) { return a + (b - a) * t; }

Vector4 Vector4::MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
  const Vector4 delta = target - current;
  const float sqrDist = delta.sqrMagnitude();
  // Squaring loses the sign of the step, hence the separate test: from distance 1 a step of -2
  // moves away instead of snapping to the target.
  if (sqrDist == 0.0f ||
      (maxDistanceDelta >= 0.0f && sqrDist <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  return current + delta / Mathf::Sqrt(sqrDist) * maxDistanceDelta;
}

Vector4 Vector4::Project(Vector4 a, Vector4 b) {
  const float sqrMag = Dot(b, b);
  if (sqrMag < 1e-30f) return zero;
  return b * (Dot(a, b) / sqrMag);
}

}  // namespace engine
