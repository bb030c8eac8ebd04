/*
 * Evaluates quadratic (three-point) and cubic (four-point) Bezier curves: position, first
 * derivative and approximate length. Both length overloads pass their GetPoint to one shared
 * template that adds up straight chords.
 */
#include "game/world/Bezier.h"

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

using engine::Mathf;
using engine::Vector3;

Vector3 Bezier::GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, float t) {
  t = Mathf::Clamp01(t);
  const float u = 1 - t;
  return u * u * p0 + 2 * u * t * p1 + t * t * p2;
}

// Uses t as given, unlike the cubic overload, so values outside 0 to 1 extrapolate.
Vector3 Bezier::GetFirstDerivative(Vector3 p0, Vector3 p1, Vector3 p2, float t) {
  return 2 * (1 - t) * (p1 - p0) + 2 * t * (p2 - p1);
}

// At t = 0.5 the four points weigh 0.125, 0.375, 0.375 and 0.125.
Vector3 Bezier::GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  t = Mathf::Clamp01(t);
  const float u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

Vector3 Bezier::GetFirstDerivative(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  t = Mathf::Clamp01(t);
  const float u = 1 - t;
  return 3 * u * u * (p1 - p0) + 6 * u * t * (p2 - p1) + 3 * t * t * (p3 - p2);
}

namespace {

template <class PointAt>
float ChordLength(int Accuracy, PointAt pointAt) {
  // Too low an Accuracy returns 0, the same value as a curve whose points all coincide.
  if (Accuracy <= 1) {
    engine::Log::Error("world", "GetLength accuracy must be higher than 1!");
    return 0;
  }
  float length = 0;
  Vector3 last = pointAt(0.0f);
  for (int i = 1; i < Accuracy; ++i) {
    const Vector3 next = pointAt(static_cast<float>(i) / static_cast<float>(Accuracy));
    length += Vector3::Distance(last, next);
    last = next;
  }
  return length;
}

}  // namespace

float Bezier::GetLength(Vector3 p0, Vector3 p1, Vector3 p2, int Accuracy) {
  return ChordLength(Accuracy, [&](float t) { return GetPoint(p0, p1, p2, t); });
}

float Bezier::GetLength(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, int Accuracy) {
  return ChordLength(Accuracy, [&](float t) { return GetPoint(p0, p1, p2, p3, t); });
}
