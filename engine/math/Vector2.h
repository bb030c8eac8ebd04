/*
 * A small value type passed by copy: the compound operators and setters change the object in
 * place, while the free operators and static helpers return new vectors. Simple arithmetic is
 * constexpr and defined here, whereas operations with thresholds, roots or angles are mostly
 * declared here and defined out of line. Lengths feed normalisation, and squared lengths feed the
 * equality test.
 */
#pragma once
// 2D vector of 32-bit floats (x right, y up). Equality is approximate: two vectors are equal when
// their squared distance is below 1e-10.

#include <cassert>
#include <string>

#include "engine/math/Mathf.h"

namespace engine {

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float inX, float inY) : x(inX), y(inY) {}

  // The constants are only declared here because the struct is still incomplete at this point.
  // Their inline constexpr definitions follow it, so several translation units can include the
  // header without clashing definitions.
  static const Vector2 zero;
  static const Vector2 one;
  static const Vector2 up;
  static const Vector2 down;
  static const Vector2 left;
  static const Vector2 right;
  static const Vector2 positiveInfinity;
  static const Vector2 negativeInfinity;

  // The range is checked by assert alone; when asserts are compiled out, every index other than 0
  // selects y.
  float& operator[](int i) {
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
  }
  float operator[](int i) const {
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
  }

  void Set(float inX, float inY) {
    x = inX;
    y = inY;
  }
  float magnitude() const { return Mathf::Sqrt(x * x + y * y); }
  // Avoids the square root, so compare it with a squared limit: (3, 4) gives 25, to be tested
  // against 5 * 5.
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  /// Unit vector of the same direction; zero for a vector shorter than 1e-5.
  Vector2 normalized() const;
  // A vector too short to normalise is overwritten with zero, so do not assume length 1
  // afterwards.
  void Normalize() { *this = normalized(); }
  /// "(x.xx, y.yy)".
  std::string ToString() const;

  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b);
  static Vector2 Lerp(Vector2 a, Vector2 b, float t);
  static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t);
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
  // Expects a unit normal, as the formula does not divide by its length: (1, -1) off (0, 1) gives
  // (1, 1).
  static Vector2 Reflect(Vector2 direction, Vector2 normal);
  /// Perpendicular turned a quarter turn counter-clockwise.
  static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
  /// Unsigned angle in degrees, in [0, 180].
  static float Angle(Vector2 from, Vector2 to);
  /// Angle in degrees, positive counter-clockwise, in [-180, 180].
  static float SignedAngle(Vector2 from, Vector2 to);
  static Vector2 ClampMagnitude(Vector2 v, float maxLength);
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  // Works per component, so the result may be neither input: (1, 5) and (3, 2) give (1, 2).
  static constexpr Vector2 Min(Vector2 a, Vector2 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
  }
  static constexpr Vector2 Max(Vector2 a, Vector2 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
  }
  static Vector2 Normalize(Vector2 v) { return v.normalized(); }
  /// Critically damped approach; see Mathf::SmoothDamp.
  static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime);

  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr Vector2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  // The divisor is not checked; callers must rule out zero first, as normalized() does with its
  // length threshold.
  constexpr Vector2& operator/=(float s) {
    x /= s;
    y /= s;
    return *this;
  }
};

inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};
inline constexpr Vector2 Vector2::positiveInfinity{Mathf::Infinity, Mathf::Infinity};
inline constexpr Vector2 Vector2::negativeInfinity{Mathf::NegativeInfinity, Mathf::NegativeInfinity};

constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator*(Vector2 v, float s) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator*(float s, Vector2 v) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator/(Vector2 v, float s) { return {v.x / s, v.y / s}; }
// The tolerance makes equality non-transitive: points at x 0, 0.000008 and 0.000016 match their
// neighbours, but the outer two differ. Do not base hashing or ordering on it.
constexpr bool operator==(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < 1e-10f; }
constexpr bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

}  // namespace engine
