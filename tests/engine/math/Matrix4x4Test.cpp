/*
 * Builds transform, projection and look-at matrices and checks them by the points they move and
 * the parts read back from them. A shared table of poses drives both the composition and the
 * inverse cases. The conventions fixed here are column vectors, column-major storage, and a view
 * direction along positive z.
 */
#include "engine/math/Matrix4x4.h"

#include <gtest/gtest.h>

#include "tests/engine/math/Near.h"

namespace engine {
namespace {

using testing::RotNear;
using testing::VecNear;

::testing::AssertionResult MatNear(const Matrix4x4& a, const Matrix4x4& b, float tol = 1e-4f) {
  // The flat index runs down the columns, so a reported element i is row i % 4 of column i / 4.
  for (int i = 0; i < 16; ++i) {
    if (std::fabs(a[i] - b[i]) > tol) {
      return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i]
                                           << "\n" << a.ToString() << "vs\n" << b.ToString();
    }
  }
  return ::testing::AssertionSuccess();
}

// Arguments for TRS in order: translation, rotation as Euler angles in degrees, and scale.
struct Pose {
  Vector3 t;
  Vector3 euler;
  Vector3 s;
};

// Goes from identity to harder input: uneven scale, a pitch of 89 degrees close to the 90 where
// yaw and roll merge, a mirrored axis, and large offsets with angles beyond 180.
const Pose kPoses[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{1, 2, 3}, {0, 90, 0}, {2, 2, 2}},
    {{-5, 0.5f, 100}, {30, -45, 170}, {0.01f, 3, 1}},
    {{0, -7, 2}, {89, 10, 0}, {-1, 1, 1}},
    {{1e3f, 1e3f, -1e3f}, {200, 300, 10}, {0.5f, 0.25f, 4}},
};

TEST(Matrix4x4, TrsScalesThenRotatesThenTranslates) {
  const Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
  // (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2), then moved to (1, 2, 1). Another order
  // would land elsewhere.
  EXPECT_TRUE(VecNear(m.MultiplyPoint3x4({1, 0, 0}), {1, 2, 1}));
  EXPECT_TRUE(VecNear(m.MultiplyPoint({1, 0, 0}), {1, 2, 1}));
  // A vector has no position, so the translation is left out.
  EXPECT_TRUE(VecNear(m.MultiplyVector({1, 0, 0}), {0, 0, -2}));
  EXPECT_TRUE(VecNear(m.GetPosition(), {1, 2, 3}));
  for (const Pose& p : kPoses) {
    const Quaternion r = Quaternion::Euler(p.euler);
    const Matrix4x4 trs = Matrix4x4::TRS(p.t, r, p.s);
    // The product applies from right to left: scale first, translation last.
    EXPECT_TRUE(MatNear(trs, Matrix4x4::Translate(p.t) * Matrix4x4::Rotate(r) * Matrix4x4::Scale(p.s),
                        1e-3f));
    const Vector3 v(0.3f, -2, 5);
    EXPECT_TRUE(VecNear(trs.MultiplyPoint3x4(v), p.t + r * Vector3::Scale(p.s, v), 1e-2f));
    // The matrix shows that an axis is mirrored but not which one, so this match relies on the
    // pose carrying its -1 on x.
    EXPECT_TRUE(VecNear(trs.lossyScale(), p.s, 1e-3f)) << p.s.ToString();
    EXPECT_TRUE(RotNear(trs.rotation(), r, 0.05f)) << p.euler.ToString();
  }
}

TEST(Matrix4x4, InverseUndoesTrs) {
  for (const Pose& p : kPoses) {
    const Matrix4x4 m = Matrix4x4::TRS(p.t, Quaternion::Euler(p.euler), p.s);
    const Matrix4x4 inv = m.inverse();
    EXPECT_TRUE(MatNear(m * inv, Matrix4x4::identity, 1e-3f)) << p.t.ToString();
    // Looser than above, because two inversions add up their rounding and the entries reach 1000.
    EXPECT_TRUE(MatNear(Matrix4x4::Inverse(inv), m, 1e-2f));
    const Vector3 pt(4, -1, 0.5f);
    EXPECT_TRUE(VecNear(inv.MultiplyPoint3x4(m.MultiplyPoint3x4(pt)), pt, 1e-2f));
  }
  // A singular matrix has no inverse: zero rather than infinities.
  EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).inverse(), Matrix4x4::zero);
  EXPECT_EQ(Matrix4x4::zero.inverse(), Matrix4x4::zero);
  EXPECT_FLOAT_EQ(Matrix4x4::Scale({2, 3, 4}).determinant(), 24.0f);
}

TEST(Matrix4x4, RowsColumnsAndTranspose) {
  // Starts as identity, which supplies the other entries expected below.
  Matrix4x4 m;
  m.SetColumn(3, {5, 6, 7, 1});
  EXPECT_EQ(m.m03, 5.0f);
  EXPECT_EQ(m.m23, 7.0f);
  EXPECT_EQ(m[12], 5.0f);  // column-major storage
  // The two-argument form takes the row first and then the column.
  EXPECT_EQ(m(1, 3), 6.0f);
  EXPECT_EQ(m.GetRow(0), Vector4(1, 0, 0, 5));
  EXPECT_EQ(m.GetColumn(3), Vector4(5, 6, 7, 1));
  EXPECT_EQ(m.transpose().GetRow(3), Vector4(5, 6, 7, 1));
  EXPECT_TRUE(VecNear(m.MultiplyPoint({1, 1, 1}), {6, 7, 8}));
  EXPECT_TRUE(Matrix4x4().isIdentity());
  EXPECT_EQ(m * Vector4(0, 0, 0, 1), Vector4(5, 6, 7, 1));
}

TEST(Matrix4x4, ProjectionsMapToGlClipSpace) {
  const float n = 0.5f;
  const float f = 100.0f;
  const Matrix4x4 p = Matrix4x4::Perspective(90.0f, 2.0f, n, f);
  // The near plane goes to -1 and the far plane to 1, with visible points at positive z.
  EXPECT_NEAR(p.MultiplyPoint({0, 0, n}).z, -1.0f, 1e-4f);
  EXPECT_NEAR(p.MultiplyPoint({0, 0, f}).z, 1.0f, 1e-3f);
  // 90 degrees vertically: the top edge at the near plane is y = n; half-width is 2n.
  EXPECT_TRUE(VecNear(p.MultiplyPoint({2 * n, n, n}), {1, 1, -1}));
  // At depth 10 the view is 10 high and 20 wide on each side of the centre, so this is a corner
  // again. Depth is not linear, so the expected z is taken from the matrix itself.
  EXPECT_TRUE(VecNear(p.MultiplyPoint({-20, -10, 10}), {-1, -1, p.MultiplyPoint({0, 0, 10}).z}));

  const Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 1, 11);
  EXPECT_TRUE(VecNear(o.MultiplyPoint({-4, -2, 1}), {-1, -1, -1}));
  EXPECT_TRUE(VecNear(o.MultiplyPoint({4, 2, 11}), {1, 1, 1}));
  // Orthographic depth is linear, so 6, halfway between 1 and 11, maps to 0.
  EXPECT_TRUE(VecNear(o.MultiplyPoint({0, 0, 6}), {0, 0, 0}));
}

TEST(Matrix4x4, LookAtPlacesAndAims) {
  const Vector3 from(1, 2, 3);
  const Vector3 to(4, 2, 7);
  // The offset (3, 0, 4) has length 5, so five units along the local forward axis arrive at the
  // target. Both points share the same height, which is why the local up axis stays exactly
  // vertical.
  const Matrix4x4 m = Matrix4x4::LookAt(from, to, Vector3::up);
  EXPECT_TRUE(VecNear(m.MultiplyPoint3x4(Vector3::zero), from));
  EXPECT_TRUE(VecNear(m.MultiplyVector(Vector3::forward), (to - from).normalized()));
  EXPECT_TRUE(VecNear(m.MultiplyVector(Vector3::up), Vector3::up));
  EXPECT_TRUE(VecNear(m.MultiplyPoint3x4({0, 0, 5}), to));
}

}  // namespace
}  // namespace engine
