/*
 * Builds projection matrices and box transforms, pushes known points through them and compares the
 * results with values worked out by hand. Points are row vectors multiplied from the left, so a
 * 4x4 translation sits in row 3. Near checks absorb rounding, while exact ones cover elements that
 * are copied or come out without error.
 */
#include "Math/Projection.h"

#include <gtest/gtest.h>

#include "Math/Matrix.h"
#include "Math/Primitives.h"
#include "Math/tests/MathTestSupport.h"

namespace projection_test {

// clip = v x m, then divided by w.
Vec4 Project(const Mtx44& m, Vec4 v) {
  // The fourth lane returns the undivided w, so a caller can still check the depth that was
  // divided by.
  Vec4 c;
  TransformVector4(&c, &v, &m);
  return Vec4{c.x / c.w, c.y / c.w, c.z / c.w, c.w};
}

TEST(Projection, PerspectiveElementsAndTheViewVolume) {
  const float fov = std::bit_cast<float>(0x3FC90FDBu);  // pi / 2
  const float aspect = std::bit_cast<float>(0x3FE38E39u);  // 16 / 9
  Mtx44 m;
  MakePerspectiveMatrix(&m, fov, aspect, 0.1f, 1000.0f);
  EXPECT_NEAR(m.m[1][1], 1.0f, 2e-7f);  // cot(pi / 4)
  EXPECT_NEAR(m.m[0][0], 0.5625f, 2e-7f);
  // With n = 0.1 and f = 1000 the depth is (z * f - n * f) / (f - n) / z, which gives 0 at z = 0.1
  // and 1 at z = 1000.
  EXPECT_FLOAT_EQ(m.m[2][2], 1000.0f / 999.9f);
  EXPECT_FLOAT_EQ(m.m[3][2], -100.0f / 999.9f);
  EXPECT_EQ(m.m[2][3], 1.0f);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      const bool set = (r == c && r < 3) || (r == 2 && c == 3) || (r == 3 && c == 2);
      if (!set) {
        // Comparing bits rejects a negative zero, which a float comparison with 0 would accept.
        EXPECT_EQ(Bits(m.m[r][c]), 0u) << r << "," << c;
      }
    }
  }
  // Depth 0 at the near plane, 1 at the far plane; the side planes at +-1.
  EXPECT_NEAR(Project(m, P(0, 0, 0.1f)).z, 0.0f, 1e-6f);
  EXPECT_NEAR(Project(m, P(0, 0, 1000.0f)).z, 1.0f, 1e-6f);
  // A 90 degree field of view has a half height of 10 at depth 10 and a half width of 10 * 16 / 9,
  // so this point lies on the right and bottom planes.
  const Vec4 corner = Project(m, P(10.0f * aspect, -10.0f, 10.0f));
  EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
  EXPECT_NEAR(corner.y, -1.0f, 1e-5f);
  EXPECT_EQ(corner.w, 10.0f);
}

TEST(Projection, OrthographicMapsTheBoxToTheUnitVolume) {
  struct Case {
    float left, right, bottom, top, zNear, zFar;
  };
  const Case cases[] = {
      {-2, 2, -1, 1, 0, 10},
      {10, 30, 5, 25, 1, 3},
      {0, 640, 480, 0, 0, 1},  // top < bottom: y flipped, nothing refused
  };
  for (const Case& k : cases) {
    Mtx44 m;
    MakeOrthographicMatrix(&m, k.left, k.right, k.bottom, k.top, k.zNear, k.zFar);
    // In the second case x maps to 2 * x / 20 - 2, which takes 10 to -1 and 30 to 1.
    const Vec4 lo = Project(m, P(k.left, k.bottom, k.zNear));
    const Vec4 hi = Project(m, P(k.right, k.top, k.zFar));
    EXPECT_NEAR(lo.x, -1, 1e-6f);
    EXPECT_NEAR(lo.y, -1, 1e-6f);
    EXPECT_NEAR(lo.z, 0, 1e-6f);
    EXPECT_NEAR(hi.x, 1, 1e-6f);
    EXPECT_NEAR(hi.y, 1, 1e-6f);
    EXPECT_NEAR(hi.z, 1, 1e-6f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    EXPECT_EQ(m.m[0][3] + m.m[1][3] + m.m[2][3], 0.0f);
  }
  Mtx44 flipped;
  MakeOrthographicMatrix(&flipped, 0, 640, 480, 0, 0, 1);
  // The y scale is 2 / (top - bottom) = 2 / (0 - 480), hence negative.
  EXPECT_LT(flipped.m[1][1], 0.0f);
}

TEST(Projection, TransformedBoxEnclosesTheMovedCorners) {
  Aabb box;
  box.minimum = P(0, 0, 0);
  box.maximum = P(1, 2, 3);
  Aabb out;
  AabbTransformed(&out, &box, &Mtx44Identity);
  EXPECT_TRUE(out.minimum.Vec4Equal(&box.minimum));
  EXPECT_TRUE(out.maximum.Vec4Equal(&box.maximum));

  // A quarter turn about z (x -> y, y -> -x), then moved by (10, 20, 30).
  Mtx44 m = Mtx44Identity;
  m.m[0][0] = 0;
  m.m[0][1] = 1;
  m.m[1][0] = -1;
  m.m[1][1] = 0;
  m.Row(3) = P(10, 20, 30);
  // Source and destination are one object, so both corners must be read before either is
  // overwritten. The old y range 0..2 becomes x = -2..0 and moves to 8..10.
  AabbTransformed(&box, &box, &m);  // in place
  const Vec4 lo = P(8, 20, 30);
  const Vec4 hi = P(10, 21, 33);
  EXPECT_TRUE(box.minimum.Vec4Equal(&lo));
  EXPECT_TRUE(box.maximum.Vec4Equal(&hi));

  // A turn of 45 degrees grows the box: the unit cube's xy extent becomes sqrt(2).
  Aabb unit;
  unit.minimum = P(-0.5f, -0.5f, -0.5f);
  unit.maximum = P(0.5f, 0.5f, 0.5f);
  const float h = 0.70710677f;
  Mtx44 r = Mtx44Identity;
  r.m[0][0] = h;
  r.m[0][1] = h;
  r.m[1][0] = -h;
  r.m[1][1] = h;
  AabbTransformed(&out, &unit, &r);
  // The corner (0.5, -0.5) lands at x = 0.5h + 0.5h = h.
  EXPECT_NEAR(out.maximum.x, h, 1e-6f);
  EXPECT_NEAR(out.minimum.y, -h, 1e-6f);
  EXPECT_EQ(out.maximum.z, 0.5f);
  EXPECT_EQ(out.minimum.w, 1.0f);
}

TEST(AabbTransformedByRows, TranslationAndAQuarterTurnAboutY) {
  Aabb box;
  box.minimum = P(1.0f, 2.0f, 3.0f);
  box.maximum = P(2.0f, 4.0f, 6.0f);
  Mtx44 t = Mtx44Identity;
  t.m[3][0] = 10.0f;
  t.m[3][2] = -1.0f;
  Aabb out;
  // This overload takes source, matrix, destination; AabbTransformed takes the destination first.
  Aabb::Transformed(&box, &t, &out);
  EXPECT_EQ(11.0f, out.minimum.x);
  EXPECT_EQ(2.0f, out.minimum.y);
  EXPECT_EQ(2.0f, out.minimum.z);
  EXPECT_EQ(12.0f, out.maximum.x);
  EXPECT_EQ(5.0f, out.maximum.z);
  EXPECT_EQ(1.0f, out.maximum.w);
  // 90 degrees about Y (row vectors: x -> -z, z -> x): extents 1 x 2 x 3 become 3 x 2 x 1.
  Mtx44 r = Mtx44Identity;
  r.m[0][0] = 0.0f;
  r.m[0][2] = -1.0f;
  r.m[2][0] = 1.0f;
  r.m[2][2] = 0.0f;
  Aabb::Transformed(&box, &r, &out);
  EXPECT_EQ(3.0f, out.minimum.x);
  EXPECT_EQ(6.0f, out.maximum.x);
  // The new z is -x, so the old maximum x = 2 supplies the minimum -2 and the corners must be
  // sorted again.
  EXPECT_EQ(-2.0f, out.minimum.z);
  EXPECT_EQ(-1.0f, out.maximum.z);
  EXPECT_EQ(2.0f, out.minimum.y);
  EXPECT_EQ(4.0f, out.maximum.y);
  // The same turn as a 3x4 matrix (column vectors) with a translation.
  Mtx34 c = {};
  // The layout is transposed against r: r.m[2][0] becomes c.m[0][2], and the translation moves to
  // column 3.
  c.m[0][2] = 1.0f;
  c.m[1][1] = 1.0f;
  c.m[2][0] = -1.0f;
  c.m[0][3] = 100.0f;
  Aabb out34;
  Aabb::TransformedByMatrix34(&box, &c, &out34);
  EXPECT_EQ(103.0f, out34.minimum.x);
  EXPECT_EQ(106.0f, out34.maximum.x);
  EXPECT_EQ(-2.0f, out34.minimum.z);
  EXPECT_EQ(-1.0f, out34.maximum.z);
}

}  // namespace projection_test
