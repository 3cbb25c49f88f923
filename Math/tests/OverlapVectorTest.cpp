// The overlap library's vector operations and the two matrix routines they
// stand on.

#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"
#include "Math/Overlap.h"
#include "Math/Primitives.h"

namespace {

Mtx44 Rows(Vec4 r0, Vec4 r1, Vec4 r2, Vec4 r3) {
  Mtx44 m;
  m.Row(0) = r0;
  m.Row(1) = r1;
  m.Row(2) = r2;
  m.Row(3) = r3;
  return m;
}

TEST(TransformVector4, RowVectorWithTheRightNestedSum) {
  const Mtx44 m = Rows(V(1, 2, 3, 4), V(5, 6, 7, 8), V(9, 10, 11, 12), V(13, 14, 15, 16));
  Vec4 v = V(1, -1, 2, 0.5f), out;
  EXPECT_EQ(&out, TransformVector4(&out, &v, &m));
  const Vec4 expected = V(1 - 5 + 18 + 6.5f, 2 - 6 + 20 + 7, 3 - 7 + 22 + 7.5f, 4 - 8 + 24 + 8);
  for (int l = 0; l < 4; ++l) EXPECT_EQ(expected.Lane(l), out.Lane(l)) << l;

  // m[1][0] v.y + (m[2][0] v.z + m[3][0] v.w) is summed first: the 2 is lost
  // against 1e8 before -1e8 cancels it (left to right would give 2).
  const Mtx44 cancel = Rows(V(-1e8f, 0, 0, 0), V(1e8f, 0, 0, 0), V(1, 0, 0, 0), V(1, 0, 0, 0));
  const Vec4 ones = V(1, 1, 1, 1);
  TransformVector4(&out, &ones, &cancel);
  EXPECT_EQ(0.0f, out.x);

  // In place.
  TransformVector4(&v, &v, &m);
  EXPECT_EQ(0, std::memcmp(&v, &expected, sizeof v));
}

TEST(InverseRigidMatrix44, TransposedBlockAndTranslation) {
  // A quarter turn about z, then a move by (1, 2, 3).
  const Mtx44 frame = Rows(V(0, 1, 0, 0), V(-1, 0, 0, 0), V(0, 0, 1, 0), V(1, 2, 3, 1));
  Mtx44 inverse;
  EXPECT_EQ(&inverse, InverseRigidMatrix44(&inverse, &frame));
  const Mtx44 expected = Rows(V(0, -1, 0, 0), V(1, 0, 0, 0), V(0, 0, 1, 0), V(-2, 1, -3, 1));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(expected.m[r][c], inverse.m[r][c]) << r << "," << c;

  // A turned frame: frame x inverse is the identity up to rounding; the
  // last column is exact and in place gives the same bits.
  const float c = 0.6f, s = 0.8f;
  const Mtx44 turned = Rows(V(c, 0, -s, 0), V(0, 1, 0, 0), V(s, 0, c, 0), V(-4, 7.5f, 2, 1));
  InverseRigidMatrix44(&inverse, &turned);
  Mtx44 product;
  turned.Mtx44MultiplyTo(&product, &inverse);
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(r == k ? 1.0f : 0.0f, product.m[r][k], 1e-6f) << r << "," << k;
  for (int r = 0; r < 3; ++r) EXPECT_EQ(0u, Bits(inverse.m[r][3]));
  EXPECT_EQ(1.0f, inverse.m[3][3]);
  Mtx44 same = turned;
  InverseRigidMatrix44(&same, &same);
  EXPECT_EQ(0, std::memcmp(&same, &inverse, sizeof same));
}

TEST(TransformPlanes6, InPlaceAndIntoABoxFrame) {
  // The face planes of a turned box, carried by the transposed frame into
  // the box's own coordinates, become the faces of -h..+h.
  const float c = 0.6f, s = 0.8f;
  Obb box;
  box.halfExtents = V(1, 2, 3, 1);
  box.frame = Rows(V(c, s, 0, 0), V(-s, c, 0, 0), V(0, 0, 1, 0), V(10, -20, 5, 1));
  Frustum planes;
  ASSERT_TRUE(box.ObbFacePlanes(planes.planes));
  Mtx44 transposed;
  TransposeMatrix44(&transposed, &box.frame);

  Frustum separate;
  EXPECT_EQ(separate.planes, planes.TransformPlanes6(separate.planes, &transposed));
  const Vec4 local[6] = {V(1, 0, 0, -1),  V(-1, 0, 0, -1), V(0, 1, 0, -2),
                         V(0, -1, 0, -2), V(0, 0, 1, -3),  V(0, 0, -1, -3)};
  for (int k = 0; k < 6; ++k)
    for (int l = 0; l < 4; ++l) EXPECT_NEAR(local[k].Lane(l), separate.planes[k].Lane(l), 1e-5f) << k << " lane " << l;

  // Each plane is TransformVector4 of its row; in place gives the same bits.
  for (int k = 0; k < 6; ++k) {
    Vec4 row;
    TransformVector4(&row, &planes.planes[k], &transposed);
    EXPECT_EQ(0, std::memcmp(&row, &separate.planes[k], sizeof row)) << k;
  }
  Frustum inPlace = planes;
  EXPECT_EQ(inPlace.planes, inPlace.TransformPlanes6(inPlace.planes, &transposed));
  EXPECT_EQ(0, std::memcmp(&inPlace, &separate, sizeof inPlace));
  Frustum viaMethod;
  EXPECT_EQ(&viaMethod, planes.FrustumTransform(&viaMethod, &transposed));
  EXPECT_EQ(0, std::memcmp(&viaMethod, &separate, sizeof viaMethod));

  // The identity copies the values (a -0 may come back as +0).
  Frustum copied;
  planes.TransformPlanes6(copied.planes, &Mtx44Identity);
  for (int k = 0; k < 6; ++k)
    for (int l = 0; l < 4; ++l) EXPECT_EQ(planes.planes[k].Lane(l), copied.planes[k].Lane(l)) << k << " lane " << l;
}

TEST(Vec3WithinTolerance, LanesXYZXAndTheAllLanesFlag) {
  const struct {
    Vec4 a, b, tolerance;
    tl_uint32 lanes[4];
    tl_uint32 flag;
  } cases[] = {
      {V(1, 2, 3, 4), V(1, 2, 3, 4), V(0, 0, 0, 0), {~0u, ~0u, ~0u, ~0u}, 0x20},
      {V(1, 2, 3, 4), V(1.5f, 2, 3, 4), V(0.25f, 1, 1, 1), {0, ~0u, ~0u, 0}, 0},  // x clears two lanes
      {V(1, 2, 3, 4), V(1, 2.5f, 3, 4), V(1, 0.25f, 1, 1), {~0u, 0, ~0u, ~0u}, 0},
      {V(1, 2, 3, 4), V(1, 2, 2, 4), V(1, 1, 0.5f, 1), {~0u, ~0u, 0, ~0u}, 0},
      {V(1, 2, 3, 4), V(1.5f, 1.5f, 3.5f, 4), V(0.5f, 0.5f, 0.5f, 0), {~0u, ~0u, ~0u, ~0u}, 0x20},  // equal
      {V(1, 2, 3, 4), V(1, 2, 3, -100), V(0, 0, 0, -1), {~0u, ~0u, ~0u, ~0u}, 0x20},                // w never read
      {V(kNaN, 2, 3, 0), V(1, 2, 3, 0), V(0, 0, 0, 0), {~0u, ~0u, ~0u, ~0u}, 0x20},                 // NaN passes
      {V(1, 2, 3, 0), V(1, 2, 3, 0), V(1, kNaN, -1, 0), {~0u, ~0u, 0, ~0u}, 0},                     // tolerance below 0
  };
  for (const auto& c : cases) {
    Vec4 mask;
    tl_uint32 flag = 0xDEAD;
    EXPECT_EQ(&mask, Vec3WithinTolerance(&mask, &flag, &c.a, &c.b, &c.tolerance));
    for (int l = 0; l < 4; ++l)
      EXPECT_EQ(c.lanes[l], Bits(mask.Lane(l))) << "lane " << l << " of " << c.b.x << "," << c.b.y;
    EXPECT_EQ(c.flag, flag);
  }
}

TEST(Vec4DivideTo, ReciprocalsOfZerosAndInfinities) {
  const Vec4 dividend = V(1, 1, 2, 2);
  const Vec4 divisor = V(kInf, -kInf, 0.0f, -0.0f);
  Vec4 out;
  EXPECT_EQ(&out, dividend.Vec4DivideTo(&out, &divisor));
  EXPECT_EQ(0x00000000u, Bits(out.x));
  EXPECT_EQ(0x80000000u, Bits(out.y));
  EXPECT_EQ(kInf, out.z);
  EXPECT_EQ(-kInf, out.w);

  // 0 / 0 is 0 times infinity; 5 / 3 is 5 times the rounded third.
  const Vec4 second = V(0, 5, -6, 7);
  const Vec4 divisors = V(0, 3, 3, kNaN);
  second.Vec4DivideTo(&out, &divisors);
  EXPECT_TRUE(std::isnan(out.x));
  EXPECT_EQ(1.66666675f, out.y);
  EXPECT_NE(5.0f / 3.0f, out.y);
  EXPECT_EQ(-2.0f, out.z);
  EXPECT_TRUE(std::isnan(out.w));

  // The output may be the divisor.
  Vec4 shared = V(4, 0.5f, -kInf, 8);
  second.Vec4DivideTo(&shared, &shared);
  EXPECT_EQ(0.0f, shared.x);
  EXPECT_EQ(10.0f, shared.y);
  EXPECT_EQ(0x00000000u, Bits(shared.z));  // -6 times -0
  EXPECT_EQ(0.875f, shared.w);
}

}  // namespace
