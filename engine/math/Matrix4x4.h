#pragma once
// 4x4 matrix of 32-bit floats, stored column by column (element mRC is row R, column C).
// Points are columns: M * p, so (A * B) applies B first. Projections produce GL clip space
// (depth -1..1) and look down +z, matching the left-handed axes of the rest of the maths.

#include <string>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

struct Matrix4x4 {
  // Column-major: the first four floats are column 0.
  float m00 = 1.0f, m10 = 0.0f, m20 = 0.0f, m30 = 0.0f;
  float m01 = 0.0f, m11 = 1.0f, m21 = 0.0f, m31 = 0.0f;
  float m02 = 0.0f, m12 = 0.0f, m22 = 1.0f, m32 = 0.0f;
  float m03 = 0.0f, m13 = 0.0f, m23 = 0.0f, m33 = 1.0f;

  /// Identity.
  constexpr Matrix4x4() = default;
  constexpr Matrix4x4(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3)
      : m00(c0.x), m10(c0.y), m20(c0.z), m30(c0.w),
        m01(c1.x), m11(c1.y), m21(c1.z), m31(c1.w),
        m02(c2.x), m12(c2.y), m22(c2.z), m32(c2.w),
        m03(c3.x), m13(c3.y), m23(c3.z), m33(c3.w) {}

  static const Matrix4x4 identity;
  static const Matrix4x4 zero;

  /// Element by column-major index (0..15).
  float& operator[](int index);
  float operator[](int index) const;
  float& operator()(int row, int column) { return (*this)[row + column * 4]; }
  float operator()(int row, int column) const { return (*this)[row + column * 4]; }

  Vector4 GetColumn(int index) const;
  Vector4 GetRow(int index) const;
  void SetColumn(int index, Vector4 column);
  void SetRow(int index, Vector4 row);

  /// Inverse; the zero matrix when this one is singular.
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
  float determinant() const;
  bool isIdentity() const;
  /// Rotation part of a TRS matrix (scale divided out).
  Quaternion rotation() const;
  /// Scale part of a TRS matrix (column lengths; x negated when the matrix mirrors).
  Vector3 lossyScale() const;
  /// Position part of a TRS matrix.
  Vector3 GetPosition() const { return {m03, m13, m23}; }

  static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
  static Matrix4x4 Transpose(const Matrix4x4& m) { return m.transpose(); }
  static float Determinant(const Matrix4x4& m) { return m.determinant(); }

  /// Full projective transform of a point (divides by w).
  Vector3 MultiplyPoint(Vector3 p) const;
  /// Affine transform of a point (ignores the bottom row; faster, for TRS matrices).
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  /// Transforms a direction: rotation and scale, no translation.
  Vector3 MultiplyVector(Vector3 v) const;

  static Matrix4x4 Translate(Vector3 t);
  static Matrix4x4 Rotate(Quaternion q);
  static Matrix4x4 Scale(Vector3 s);
  /// Translate(t) * Rotate(r) * Scale(s): scales first, then rotates, then moves.
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  void SetTRS(Vector3 t, Quaternion r, Vector3 s) { *this = TRS(t, r, s); }

  /// Perspective projection: vertical field of view in degrees, width / height, clip distances.
  /// Looks along +z; depth maps near -> -1 and far -> +1.
  static Matrix4x4 Perspective(float fovDeg, float aspect, float zNear, float zFar);
  /// Orthographic projection of the box [left, right] x [bottom, top] x [zNear, zFar] onto
  /// -1..1 on every axis.
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear,
                         float zFar);
  /// Object-to-world pose at from whose +z points at to and whose y is as close to up as it can.
  static Matrix4x4 LookAt(Vector3 from, Vector3 to, Vector3 up);

  std::string ToString() const;
};

inline constexpr Matrix4x4 Matrix4x4::identity{};
inline constexpr Matrix4x4 Matrix4x4::zero{Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0),
                                           Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0)};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& m, Vector4 v);
/// Approximate, column by column, with the vectors' tolerance.
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

}  // namespace engine
