/*
 * Creates, blends, applies and decomposes rotations held as quaternions. Most results pass through
 * Normalize, because the angle, comparison and vector formulas assume unit length. A quaternion
 * and its negation are the same rotation, so Angle, equality and the blends account for the sign
 * of the dot product. Degenerate input, such as a zero axis or direction, gives identity instead
 * of a division by zero.
 */
#include "engine/math/Quaternion.h"

#include <cassert>
#include <cmath>

#include "engine/math/Detail.h"

namespace engine {

namespace {

// Two unit quaternions closer than this (|dot| above 1 - 1e-6) are the same rotation.
bool SameUsingDot(float dot) { return dot > 1.0f - 1e-6f; }

// Angle in degrees wrapped into [0, 360).
float WrapDegrees(double deg) {
  // fmod keeps the sign, so -90 needs the added turn to become 270. A tiny negative angle can
  // round up to 360 when narrowed to float, hence the last check.
  double r = std::fmod(deg, 360.0);
  if (r < 0.0) r += 360.0;
  float f = static_cast<float>(r);
  return f >= 360.0f ? 0.0f : f;
}

}  // namespace

namespace detail {

// The columns must be perpendicular unit vectors without mirroring. In each branch s is four times
// the component being solved for, so picking a large one avoids dividing by nearly zero. A half
// turn about x has diagonal 1, -1, -1: the trace is -1, the second branch gets s = 4, and x = 1.
Quaternion QuaternionFromBasis(const Vector3& c0, const Vector3& c1, const Vector3& c2) {
  // Matrix element m_rc = column c, row r. Branch on the largest diagonal term for precision.
  const float m00 = c0.x, m10 = c0.y, m20 = c0.z;
  const float m01 = c1.x, m11 = c1.y, m21 = c1.z;
  const float m02 = c2.x, m12 = c2.y, m22 = c2.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return Quaternion::Normalize(q);
}

}  // namespace detail

// The axis may have any length, since its magnitude is divided out with the sine: 90 degrees about
// (0, 2, 0) gives y = w = 0.7071.
Quaternion Quaternion::AngleAxis(float angleDeg, Vector3 axis) {
  const float mag = axis.magnitude();
  if (mag < 1e-6f) return identity;
  const float half = angleDeg * Mathf::Deg2Rad * 0.5f;
  const float s = std::sin(half) / mag;
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

// The rightmost factor acts first: z, then x, then y. eulerAngles relies on this order.
Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  return AngleAxis(yDeg, Vector3::up) * AngleAxis(xDeg, Vector3::right) *
         AngleAxis(zDeg, Vector3::forward);
}

// cosX is a non-negative root, so x is recovered within a quarter turn of zero and the triple may
// differ from the one given to Euler. Euler(100, 0, 0) reads back as (80, 180, 180), the same
// rotation.
Vector3 Quaternion::eulerAngles() const {
  // Rotation matrix of R = Ry * Rx * Rz gives m12 = -sin x, m02 / m22 = tan y, m10 / m11 = tan z.
  // Worked in double so angles near the gimbal lock keep their precision.
  const Quaternion q = normalized();
  const double qx = q.x, qy = q.y, qz = q.z, qw = q.w;
  const double m12 = 2.0 * (qy * qz - qw * qx);
  const double m10 = 2.0 * (qx * qy + qw * qz);
  const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
  const double cosX = std::sqrt(m10 * m10 + m11 * m11);
  const double rx = std::atan2(-m12, cosX);
  double ry = 0.0;
  double rz = 0.0;
  if (cosX > 1e-6) {
    const double m02 = 2.0 * (qx * qz + qw * qy);
    const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    ry = std::atan2(m02, m22);
    rz = std::atan2(m10, m11);
  } else {
    // Gimbal lock: y and z turn about the same axis; give it all to y.
    const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    const double m20 = 2.0 * (qx * qz - qw * qy);
    ry = std::atan2(-m20, m00);
  }
  constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;
  return {WrapDegrees(rx * kRad2Deg), WrapDegrees(ry * kRad2Deg), WrapDegrees(rz * kRad2Deg)};
}

void Quaternion::ToAngleAxis(float& angleDeg, Vector3& axis) const {
  const Quaternion q = normalized();
  // Rounding can push w just past 1, where acos returns NaN.
  const float w = Mathf::Clamp(q.w, -1.0f, 1.0f);
  angleDeg = 2.0f * std::acos(w) * Mathf::Rad2Deg;
  const float s = std::sqrt(1.0f - w * w);
  // The sine of the half angle is nearly zero, for no turn or a full one, so the axis is
  // undetermined; report no rotation about a fixed axis.
  if (s < 1e-6f) {
    angleDeg = 0.0f;
    axis = Vector3::right;
    return;
  }
  axis = Vector3(q.x / s, q.y / s, q.z / s);
}

// forward is matched exactly and up is a hint: the y axis is rebuilt from the other two, which
// makes it perpendicular and already unit length. If up is parallel to forward, the shortest turn
// from +z is used.
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  const Vector3 zAxis = forward.normalized();
  if (zAxis == Vector3::zero) return identity;
  Vector3 xAxis = Vector3::Cross(up, zAxis);
  if (xAxis.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward, zAxis);
  xAxis.Normalize();
  const Vector3 yAxis = Vector3::Cross(zAxis, xAxis);
  return detail::QuaternionFromBasis(xAxis, yAxis, zAxis);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  const Vector3 a = from.normalized();
  const Vector3 b = to.normalized();
  if (a == Vector3::zero || b == Vector3::zero) return identity;
  const float d = Vector3::Dot(a, b);
  if (d >= 1.0f - 1e-6f) return identity;
  if (d <= -1.0f + 1e-6f) {
    // Opposite directions: half a turn about any perpendicular axis.
    Vector3 axis = Vector3::Cross(Vector3::right, a);
    // The first cross product vanishes when a lies along x, so another helper axis is needed.
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up, a);
    return AngleAxis(180.0f, axis);
  }
  const Vector3 c = Vector3::Cross(a, b);
  // The cross product has length sin and 1 + d is 1 + cos; their ratio is the tangent of the half
  // angle, so normalising gives the rotation without trigonometry.
  return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = Dot(a, b);
  // Take the shorter arc.
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Nearly equal rotations make sinTheta approach zero in the weights below; a straight blend is
  // practically identical there.
  if (d > 0.9995f) return LerpUnclamped(a, b, t);
  const float theta = std::acos(Mathf::Clamp(d, -1.0f, 1.0f));
  const float sinTheta = std::sin(theta);
  const float wa = std::sin((1.0f - t) * theta) / sinTheta;
  const float wb = std::sin(t * theta) / sinTheta;
  return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                    a.w * wa + b.w * wb});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

// The sign on b's weight selects the shorter arc. The angular speed is not constant across t,
// unlike SlerpUnclamped.
Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
  const float u = 1.0f - t;
  const float v = t * sign;
  return Normalize({a.x * u + b.x * v, a.y * u + b.y * v, a.z * u + b.z * v, a.w * u + b.w * v});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

// Turns the step into a fraction: 30 degrees of a 90 degree gap is t = 1/3. The cap at 1 prevents
// overshoot, while a negative step turns away from to. The early return also avoids dividing by
// zero.
Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

// Dividing by the squared length makes this correct for non-unit quaternions as well.
Quaternion Quaternion::Inverse(Quaternion q) {
  const float n = Dot(q, q);
  if (n < 1e-30f) return identity;
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

// Differences below roughly 0.16 degrees count as 0, so RotateTowards jumps to its target at that
// point.
float Quaternion::Angle(Quaternion a, Quaternion b) {
  const float d = Mathf::Min(std::fabs(Dot(a, b)), 1.0f);
  return SameUsingDot(d) ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Normalize(Quaternion q) {
  const float mag = std::sqrt(Dot(q, q));
  if (mag < 1e-12f) return identity;
  return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

float& Quaternion::operator[](int i) {
  assert(i >= 0 && i < 4);
  return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
}

float Quaternion::operator[](int i) const {
  assert(i >= 0 && i < 4);
  return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
}

std::string Quaternion::ToString() const { return detail::FormatTuple({x, y, z, w}, 5); }

// Assumes a unit quaternion and avoids building a matrix. For 90 degrees about z and v = (1, 0,
// 0), t is (0, 1.414, 0) and the sum is (1, 0, 0) + (0, 1, 0) + (-1, 0, 0) = (0, 1, 0).
Vector3 operator*(Quaternion q, Vector3 v) {
  // v + 2w (u x v) + 2 u x (u x v), with u the vector part.
  const Vector3 u(q.x, q.y, q.z);
  const Vector3 t = 2.0f * Vector3::Cross(u, v);
  return v + q.w * t + Vector3::Cross(u, t);
}

// Taking the absolute value makes q and -q compare equal.
bool operator==(Quaternion a, Quaternion b) {
  return SameUsingDot(std::fabs(Quaternion::Dot(a, b)));
}

}  // namespace engine
