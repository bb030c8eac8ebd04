/*
 * 2D vector operations built from differences, dot products and lengths. The clamped interpolation
 * limits t and hands on to the unclamped one, the signed angle puts a sign on the unsigned one,
 * and damping is delegated to the 3D version.
 */
#include "engine/math/Vector2.h"

#include "engine/math/Detail.h"
#include "engine/math/Vector3.h"

namespace engine {

Vector2 Vector2::normalized() const {
  const float mag = magnitude();
  return mag > 1e-5f ? *this / mag : zero;
}

std::string Vector2::ToString() const { return detail::FormatTuple({x, y}, 2); }

float Vector2::Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }

Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector2 Vector2::LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
  const Vector2 delta = target - current;
  const float sqrDist = delta.sqrMagnitude();
  // Equal points return here, before the division by the distance. A negative step fails the
  // second test and so moves away from target.
  if (sqrDist == 0.0f ||
      (maxDistanceDelta >= 0.0f && sqrDist <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  return current + delta / Mathf::Sqrt(sqrDist) * maxDistanceDelta;
}

Vector2 Vector2::Reflect(Vector2 direction, Vector2 normal) {
  return direction - 2.0f * Dot(normal, direction) * normal;
}

float Vector2::Angle(Vector2 from, Vector2 to) {
  const float denom = Mathf::Sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the cosine just past 1, outside the domain of the arc cosine, hence the
  // clamp.
  return Mathf::Acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
  // The sign comes from the z part of the cross product: right to up gives 1, so +90.
  return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
  if (v.sqrMagnitude() > maxLength * maxLength) return v.normalized() * maxLength;
  return v;
}

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
  Vector3 velocity(currentVelocity);
  const Vector3 result = Vector3::SmoothDamp(Vector3(current), Vector3(target), velocity,
                                             smoothTime, maxSpeed, deltaTime);
  // The velocity must go back to the caller, since the next step starts from it.
  currentVelocity = Vector2(velocity);
  return Vector2(result);
}

}  // namespace engine
