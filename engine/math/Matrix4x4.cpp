/*
 * Builds, combines, inverts and takes apart 4x4 transforms. Element access by index or by row and
 * column ends in one table of member pointers, which fixes the column-major order for the loops
 * here. The factories start from an identity or zero matrix and fill in the elements that differ,
 * while TRS and LookAt build on Rotate. Going the other way, lossyScale takes its sign from the
 * determinant and rotation divides that scale out, so the two must agree on which axis carries a
 * mirror.
 */
#include "engine/math/Matrix4x4.h"

#include <cassert>
#include <cmath>

#include "engine/math/Detail.h"

namespace engine {

namespace {

// Column-major order of the named elements.
constexpr float Matrix4x4::*kElements[16] = {
    &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30,
    &Matrix4x4::m01, &Matrix4x4::m11, &Matrix4x4::m21, &Matrix4x4::m31,
    &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
    &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33};

}  // namespace

// Goes through member pointers because the elements are separate named floats, and stepping a
// pointer from one member to the next is not defined behaviour. The (row, column) form passes row
// + column * 4, so this assert sees the combined index alone: row 4, column 0 passes as element
// (0, 1).
float& Matrix4x4::operator[](int index) {
  assert(index >= 0 && index < 16);
  return this->*kElements[index];
}

float Matrix4x4::operator[](int index) const {
  assert(index >= 0 && index < 16);
  return this->*kElements[index];
}

// index must be 0..3; the columns of a TRS matrix are its scaled x, y and z axes, then its
// position.
Vector4 Matrix4x4::GetColumn(int index) const {
  const Matrix4x4& m = *this;
  return {m(0, index), m(1, index), m(2, index), m(3, index)};
}

Vector4 Matrix4x4::GetRow(int index) const {
  const Matrix4x4& m = *this;
  return {m(index, 0), m(index, 1), m(index, 2), m(index, 3)};
}

void Matrix4x4::SetColumn(int index, Vector4 column) {
  for (int r = 0; r < 4; ++r) (*this)(r, index) = column[r];
}

void Matrix4x4::SetRow(int index, Vector4 row) {
  for (int c = 0; c < 4; ++c) (*this)(index, c) = row[c];
}

// Writes into a separate matrix, since swapping in place with this loop would read elements
// already overwritten.
Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 t;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) t(r, c) = (*this)(c, r);
  }
  return t;
}

namespace {

// Cofactor expansion in double: TRS chains with small scales lose too much in float.
struct Cofactors {
  // Adjugate in column-major order, meaning the inverse before division by det.
  double inv[16];
  double det;
};

// Does no division, so it is valid for singular matrices too and determinant can use it alone.
// Each entry is a signed 3x3 minor, already transposed, which is why inverse can copy the array
// straight across.
Cofactors ComputeCofactors(const Matrix4x4& mat) {
  double m[16];
  for (int i = 0; i < 16; ++i) m[i] = mat[i];
  Cofactors c{};
  double* inv = c.inv;
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
           m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
           m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
           m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
            m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
           m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
           m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
           m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
            m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] +
           m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
           m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
            m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
            m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
           m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] +
           m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] -
            m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] +
            m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // Row 0 of the adjugate times column 0 of the matrix; the other rows and columns would give the
  // same value.
  c.det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  return c;
}

}  // namespace

float Matrix4x4::determinant() const { return static_cast<float>(ComputeCofactors(*this).det); }

Matrix4x4 Matrix4x4::inverse() const {
  const Cofactors c = ComputeCofactors(*this);
  // A singular matrix has no inverse; hand back zero rather than infinities.
  if (c.det == 0.0 || !std::isfinite(c.det)) return zero;
  Matrix4x4 out;
  // Divides once and multiplies in double, narrowing to float as the last step.
  const double invDet = 1.0 / c.det;
  for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(c.inv[i] * invDet);
  return out;
}

// Inherits the tolerance of operator==, so a matrix with slight rounding error still counts as
// identity.
bool Matrix4x4::isIdentity() const { return *this == identity; }

// Column lengths lose their signs, and the determinant reveals just whether an odd number of axes
// is mirrored. Scale(2, -3, 4) therefore comes back as (-2, 3, 4), with rotation supplying a half
// turn about z to make up the difference.
Vector3 Matrix4x4::lossyScale() const {
  const Vector3 c0(m00, m10, m20);
  const Vector3 c1(m01, m11, m21);
  const Vector3 c2(m02, m12, m22);
  const float sx = determinant() < 0.0f ? -c0.magnitude() : c0.magnitude();
  return {sx, c1.magnitude(), c2.magnitude()};
}

// Dividing by the signed x scale turns a mirrored basis back into a proper rotation, which
// QuaternionFromBasis needs. A collapsed axis has no direction to recover, so a zero scale yields
// identity. Shear is not separated out.
Quaternion Matrix4x4::rotation() const {
  const Vector3 s = lossyScale();
  if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f) return Quaternion::identity;
  return detail::QuaternionFromBasis(Vector3(m00, m10, m20) / s.x, Vector3(m01, m11, m21) / s.y,
                                     Vector3(m02, m12, m22) / s.z);
}

// Needs a nonzero w. For a TRS matrix w is 1 and the result equals MultiplyPoint3x4; for a
// Perspective matrix w is the point's z.
Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  const float x = m00 * p.x + m01 * p.y + m02 * p.z + m03;
  const float y = m10 * p.x + m11 * p.y + m12 * p.z + m13;
  const float z = m20 * p.x + m21 * p.y + m22 * p.z + m23;
  const float w = m30 * p.x + m31 * p.y + m32 * p.z + m33;
  const float invW = 1.0f / w;
  return {x * invW, y * invW, z * invW};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
          m20 * p.x + m21 * p.y + m22 * p.z + m23};
}

// Leaves out the fourth column, as if w were 0. The result keeps the scale, so a unit direction
// may not stay unit length.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
          m20 * v.x + m21 * v.y + m22 * v.z};
}

Matrix4x4 Matrix4x4::Translate(Vector3 t) {
  Matrix4x4 m;
  m.m03 = t.x;
  m.m13 = t.y;
  m.m23 = t.z;
  return m;
}

// Expects a unit quaternion; another length would distort the axes. Doubling the components first
// shares the factor 2 among the products. For 90 degrees about z, z = w = 0.7071, so zz and wz are
// 1: column 0 becomes (0, 1, 0) and x turns into y.
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
  const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
  const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  Matrix4x4 m;
  m.m00 = 1.0f - (yy + zz);
  m.m10 = xy + wz;
  m.m20 = xz - wy;
  m.m01 = xy - wz;
  m.m11 = 1.0f - (xx + zz);
  m.m21 = yz + wx;
  m.m02 = xz + wy;
  m.m12 = yz - wx;
  m.m22 = 1.0f - (xx + yy);
  return m;
}

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
  Matrix4x4 m;
  m.m00 = s.x;
  m.m11 = s.y;
  m.m22 = s.z;
  return m;
}

// Multiplying by a scale on the right scales whole columns, and a translation on the left fills
// just the last column. Writing both directly gives the same matrix as the three-way product
// without two full multiplications.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
  Matrix4x4 m = Rotate(r);
  m.m00 *= s.x;
  m.m10 *= s.x;
  m.m20 *= s.x;
  m.m01 *= s.y;
  m.m11 *= s.y;
  m.m21 *= s.y;
  m.m02 *= s.z;
  m.m12 *= s.z;
  m.m22 *= s.z;
  m.m03 = t.x;
  m.m13 = t.y;
  m.m23 = t.z;
  return m;
}

// Requires different clip distances, nonzero zNear and a nonzero aspect. With zNear 1 and zFar 3,
// m22 is 2 and m23 is -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 = 1.
Matrix4x4 Matrix4x4::Perspective(float fovDeg, float aspect, float zNear, float zFar) {
  const float f = 1.0f / std::tan(fovDeg * Mathf::Deg2Rad * 0.5f);
  const float depth = zFar - zNear;
  Matrix4x4 m = zero;
  m.m00 = f / aspect;
  m.m11 = f;
  m.m22 = (zFar + zNear) / depth;
  m.m23 = -2.0f * zFar * zNear / depth;
  // Copies z into w for the perspective divide. Starting from zero also leaves m33 at 0, so w is
  // exactly z.
  m.m32 = 1.0f;
  return m;
}

// Opposite sides of the box must differ. For left 0 and right 10 the x scale is 0.2 and the offset
// -1, so 0 maps to -1 and 10 to 1. The identity start keeps w at 1.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar) {
  Matrix4x4 m;
  m.m00 = 2.0f / (right - left);
  m.m11 = 2.0f / (top - bottom);
  m.m22 = 2.0f / (zFar - zNear);
  m.m03 = -(right + left) / (right - left);
  m.m13 = -(top + bottom) / (top - bottom);
  m.m23 = -(zFar + zNear) / (zFar - zNear);
  return m;
}

// This places an object or camera in the world; a view matrix is its inverse. When from equals to
// there is no direction, and LookRotation falls back to identity.
Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up) {
  Matrix4x4 m = Rotate(Quaternion::LookRotation(to - from, up));
  m.m03 = from.x;
  m.m13 = from.y;
  m.m23 = from.z;
  return m;
}

std::string Matrix4x4::ToString() const {
  // Rows as "a\tb\tc\td\n".
  std::string out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      const std::string cell = detail::FormatTuple({(*this)(r, c)}, 5);
      // Each element is formatted as a one-value tuple; this drops the tuple's first and last
      // characters, leaving the number.
      out.append(cell, 1, cell.size() - 2);
      out += c == 3 ? '\n' : '\t';
    }
  }
  return out;
}

// Accumulates in a separate matrix, so either operand may be the variable the result is assigned
// to.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 out = Matrix4x4::zero;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      out(r, c) = a(r, 0) * b(0, c) + a(r, 1) * b(1, c) + a(r, 2) * b(2, c) + a(r, 3) * b(3, c);
    }
  }
  return out;
}

// Keeps w as computed, without the divide that MultiplyPoint does, so clip-space results stay
// intact.
Vector4 operator*(const Matrix4x4& m, Vector4 v) {
  return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w,
          m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
          m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w,
          m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int c = 0; c < 4; ++c) {
    if (a.GetColumn(c) != b.GetColumn(c)) return false;
  }
  return true;
}

}  // namespace engine
