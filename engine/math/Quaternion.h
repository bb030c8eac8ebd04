#pragma once
// Unit quaternion for rotations. Left-handed axes (x right, y up, z forward), angles in degrees:
// a positive angle about an axis turns clockwise seen from the axis tip, so
// AngleAxis(90, up) * forward = right. Euler angles apply z first, then x, then y
// (Euler(x, y, z) = AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward)), and
// eulerAngles() reads each back in [0, 360).

#include <string>

#include "engine/math/Vector3.h"

namespace engine {

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float inX, float inY, float inZ, float inW)
      : x(inX), y(inY), z(inZ), w(inW) {}

  static const Quaternion identity;

  /// Rotation by the Euler angles in degrees: z first, then x, then y.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 eulerDeg) { return Euler(eulerDeg.x, eulerDeg.y, eulerDeg.z); }
  /// Euler angles in degrees, each in [0, 360); x lies in [0, 90] or [270, 360). At x = +-90
  /// (gimbal lock) z reads 0 and y carries the whole turn about the vertical.
  Vector3 eulerAngles() const;
  void SetEulerAngles(Vector3 eulerDeg) { *this = Euler(eulerDeg); }

  /// Rotation of angleDeg degrees about axis (need not be unit; identity for a zero axis).
  static Quaternion AngleAxis(float angleDeg, Vector3 axis);
  /// Angle in [0, 360] degrees and unit axis; (1, 0, 0) when there is no rotation.
  void ToAngleAxis(float& angleDeg, Vector3& axis) const;
  /// Rotation whose forward (z) axis points along forward and whose up (y) axis lies in the
  /// plane of forward and up. Identity for a zero forward; when up is parallel to forward the
  /// shortest turn from Vector3::forward is used.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up);
  void SetLookRotation(Vector3 view, Vector3 up = Vector3::up) { *this = LookRotation(view, up); }
  /// Shortest rotation taking direction from to direction to.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  void SetFromToRotation(Vector3 from, Vector3 to) { *this = FromToRotation(from, to); }

  /// Spherical interpolation along the shorter arc; t limited to [0, 1].
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  /// Normalised linear interpolation along the shorter arc; t limited to [0, 1].
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
  /// Turns from towards to by at most maxDegreesDelta degrees.
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
  static Quaternion Inverse(Quaternion q);
  /// Angle in degrees, in [0, 180], between two rotations.
  static float Angle(Quaternion a, Quaternion b);
  static constexpr float Dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  /// Unit quaternion of q; identity for a (near) zero q.
  static Quaternion Normalize(Quaternion q);
  void Normalize() { *this = Normalize(*this); }
  Quaternion normalized() const { return Normalize(*this); }

  void Set(float inX, float inY, float inZ, float inW) {
    x = inX;
    y = inY;
    z = inZ;
    w = inW;
  }
  float& operator[](int i);
  float operator[](int i) const;
  /// "(x.xxxxx, y.yyyyy, z.zzzzz, w.wwwww)".
  std::string ToString() const;
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

/// Composition: (a * b) rotates by b first, then by a.
constexpr Quaternion operator*(Quaternion a, Quaternion b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

/// Rotates the point (or direction) v by q.
Vector3 operator*(Quaternion q, Vector3 v);

/// Same rotation: q and -q are equal, as they turn every vector alike.
bool operator==(Quaternion a, Quaternion b);
inline bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }

}  // namespace engine
