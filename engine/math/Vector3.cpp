/*
 * Interpolation, projection, angles and damping for 3D vectors. The turning operations share one
 * path: RotateTowards converts its degree limit into a fraction, and SlerpUnclamped turns by that
 * fraction of the angle about the cross-product axis. Vectors too short to have a direction leave
 * that path for straight-line interpolation or stepping. Opposite directions have no unique axis,
 * so they take one from the perpendicular helper that OrthoNormalize also relies on.
 */
#include "engine/math/Vector3.h"

#include "engine/math/Detail.h"

namespace engine {

Vector3 Vector3::normalized() const {
  const float mag = magnitude();
  return mag > 1e-5f ? *this / mag : zero;
}

std::string Vector3::ToString() const { return detail::FormatTuple({x, y, z}, 2); }

float Vector3::Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 Vector3::LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
  const Vector3 delta = target - current;
  const float sqrDist = delta.sqrMagnitude();
  if (sqrDist == 0.0f ||
      (maxDistanceDelta >= 0.0f && sqrDist <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  return current + delta / Mathf::Sqrt(sqrDist) * maxDistanceDelta;
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
  const float sqrMag = Dot(onNormal, onNormal);
  // Guards the division below; ProjectOnPlane then returns v unchanged for a zero normal.
  if (sqrMag < 1e-30f) return zero;
  // Dividing by the squared length lets the normal have other lengths than 1: (3, 4, 0) onto (2,
  // 0, 0) is 6 / 4 times the normal, (3, 0, 0).
  return onNormal * (Dot(v, onNormal) / sqrMag);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
  return v - Project(v, planeNormal);
}

Vector3 Vector3::Reflect(Vector3 direction, Vector3 normal) {
  return direction - 2.0f * Dot(normal, direction) * normal;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  const float denom = Mathf::Sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denom < 1e-15f) return 0.0f;
  return Mathf::Acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  // The axis only decides the sign; the angle itself is not measured in the plane perpendicular to
  // it.
  return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
  if (v.sqrMagnitude() > maxLength * maxLength) return v.normalized() * maxLength;
  return v;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
  // Same damping as Mathf::SmoothDamp, with the speed limit applied to the vector's length.
  if (!(deltaTime > 0.0f)) return current;
  // The floor keeps omega finite when smoothTime is zero or negative.
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Approximates exp(-x) without calling it: x = 1 gives 1 / 2.715, about 0.368.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vector3 originalTarget = target;
  // Speed is limited through the gap to target: maxSpeed 2 and smoothTime 0.5 allow a gap of 1, so
  // a target 10 away is replaced by one 1 away.
  const float maxChange = maxSpeed * smoothTime;
  const Vector3 change = ClampMagnitude(current - target, maxChange);
  target = current - change;
  // Must use the incoming velocity, so it is computed before currentVelocity is overwritten.
  const Vector3 temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * decay;
  Vector3 output = target + (change + temp) * decay;
  // A positive dot product means the step went past the real target; snapping there with zero
  // velocity stops it from swinging back.
  if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    currentVelocity = zero;
  }
  return output;
}

namespace {

// Any unit vector perpendicular to v (v non-zero).
Vector3 AnyPerpendicular(Vector3 v) {
  Vector3 p = Vector3::Cross(v, Vector3::right);
  // A v almost parallel to right gives a vanishing cross product, so up is used instead. Scaling
  // the threshold by v's squared length makes the test independent of its size.
  if (p.sqrMagnitude() < 1e-6f * v.sqrMagnitude()) p = Vector3::Cross(v, Vector3::up);
  return p.normalized();
}

// Rotates unit vector v about unit axis by angle (radians), left-handed sense.
Vector3 RotateAbout(Vector3 v, Vector3 axis, float radians) {
  const float c = Mathf::Cos(radians);
  const float s = Mathf::Sin(radians);
  // Keeps the part of v along axis and turns the rest: forward about up by a quarter turn becomes
  // Cross(up, forward), which is right.
  return v * c + Vector3::Cross(axis, v) * s + axis * (Vector3::Dot(axis, v) * (1.0f - c));
}

}  // namespace

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
  const float magA = a.magnitude();
  const float magB = b.magnitude();
  if (magA < 1e-6f || magB < 1e-6f) return LerpUnclamped(a, b, t);
  const Vector3 dirA = a / magA;
  const Vector3 dirB = b / magB;
  // Length is interpolated apart from direction: lengths 2 and 4 at t 0.5 give 3.
  const float length = magA + (magB - magA) * t;
  const float cosAngle = Mathf::Clamp(Dot(dirA, dirB), -1.0f, 1.0f);
  // For nearly parallel directions the cross product is too small for a dependable axis, and a
  // normalised straight blend is almost the same arc.
  if (cosAngle > 0.9999f) return LerpUnclamped(dirA, dirB, t).normalized() * length;
  const float angle = Mathf::Acos(cosAngle);
  Vector3 axis = Cross(dirA, dirB);
  // Opposite directions: any perpendicular axis gives a shortest path.
  axis = axis.sqrMagnitude() < 1e-8f ? AnyPerpendicular(dirA) : axis.normalized();
  return RotateAbout(dirA, axis, angle * t) * length;
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxDegreesDelta,
                               float maxMagnitudeDelta) {
  const float magCurrent = current.magnitude();
  const float magTarget = target.magnitude();
  if (magCurrent < 1e-6f || magTarget < 1e-6f) {
    return MoveTowards(current, target, maxMagnitudeDelta);
  }
  const float angle = Angle(current, target);
  const float length = Mathf::MoveTowards(magCurrent, magTarget, maxMagnitudeDelta);
  // An angle of 90 with a limit of 30 gives t = 1/3. A zero angle skips the division.
  const float t = angle > 0.0f ? Mathf::Min(1.0f, maxDegreesDelta / angle) : 1.0f;
  // Both inputs are unit length, so the length chosen above is applied once, at the end.
  return SlerpUnclamped(current / magCurrent, target / magTarget, t) * length;
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent) {
  normal.Normalize();
  // The normal must be settled before the tangent is projected against it.
  if (normal == zero) normal = forward;
  tangent = ProjectOnPlane(tangent, normal);
  // A tangent that is zero or parallel to normal vanishes in the projection, so a perpendicular
  // one is substituted.
  if (tangent.sqrMagnitude() < 1e-10f) tangent = AnyPerpendicular(normal);
  tangent.Normalize();
}

}  // namespace engine
