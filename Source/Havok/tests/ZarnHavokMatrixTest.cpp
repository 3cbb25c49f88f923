// The engine matrices as the kit's transforms.
#include <gtest/gtest.h>

#include "Math/MathTypes.h"
#include "Platform/Physics/hkBase.h"
#include "Platform/Physics/hkaAnimation.h"
#include "Source/Havok/ZarnHavokMatrix.h"

namespace {

// Exact comparison is right here: the inputs are small whole numbers, which a float holds exactly,
// and the conversion moves them without arithmetic.
void ExpectVector(const hkVector4& v, float x, float y, float z, float w, const char* what) {
  EXPECT_EQ(x, v.x) << what;
  EXPECT_EQ(y, v.y) << what;
  EXPECT_EQ(z, v.z) << what;
  EXPECT_EQ(w, v.w) << what;
}

TEST(ZarnHavokMatrix, RowsOfA4x4BecomeTheKitColumns) {
  Mtx44 m;
  for (int r = 0; r < 4; ++r) {
    // The value names its place: m[2][1] is 22 and m[1][2] is 13, so a swapped row and column
    // shows at once.
    for (int c = 0; c < 4; ++c) m.m[r][c] = static_cast<float>(10 * r + c + 1);
  }
  hkTransform t;
  NS_ZARN::Mtx44ToHkTransform(&m, &t);
  // The fourth column, 4, 14, 24 and 34, is not carried over. The w of the axes is 0 and that of
  // the translation is 1, whatever the matrix holds there.
  ExpectVector(t.m_col[0], 1, 2, 3, 0, "axis 0");
  ExpectVector(t.m_col[1], 11, 12, 13, 0, "axis 1");
  ExpectVector(t.m_col[2], 21, 22, 23, 0, "axis 2");
  ExpectVector(t.m_translation, 31, 32, 33, 1, "translation");
}

TEST(ZarnHavokMatrix, A3x4IsTransposedWithItsTranslationInColumn3) {
  Mtx34 m;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) m.m[r][c] = static_cast<float>(10 * r + c + 1);
  }
  hkTransform t;
  NS_ZARN::Mtx34ToHkTransform(&m, &t);
  // With the same numbering as above, the first column now reads downwards: m[0][0], m[1][0],
  // m[2][0] are 1, 11, 21.
  ExpectVector(t.m_col[0], 1, 11, 21, 0, "column 0");
  ExpectVector(t.m_col[1], 2, 12, 22, 0, "column 1");
  ExpectVector(t.m_col[2], 3, 13, 23, 0, "column 2");
  ExpectVector(t.m_translation, 4, 14, 24, 1, "translation");
}

// A 3x4 matrix made from a known translation, rotation and scale comes apart into the
// same three: rotations through every branch of the quaternion extraction, and a
// mirrored (left-handed) matrix whose x scale comes back negative.
TEST(ZarnHavokMatrix, A3x4TakenApartGivesItsTranslationRotationAndScale) {
  struct Case {
    float ax, ay, az, angle;
    float sx, sy, sz;
  };
  // Angles near pi about x, y and z bring the trace, 1 + 2cos(angle), close to -1, with a
  // different diagonal element largest each time. A mirrored matrix does not tell which axis was
  // flipped, and the result puts the sign on x, so a negative scale in this table has to be the x
  // one.
  const Case cases[] = {
      {0, 0, 1, 0.0f, 1, 1, 1},      {0, 1, 0, 0.7f, 2, 3, 0.5f},  {1, 0, 0, 3.1f, 1, 2, 3},
      {0, 1, 0, 3.0f, 0.25f, 1, 4}, {0, 0, 1, 3.14159f, 5, 1, 1}, {1, 2, 3, 2.0f, -2, 1.5f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "axis " << c.ax << "," << c.ay << "," << c.az << " angle " << c.angle
                                    << " scale " << c.sx << "," << c.sy << "," << c.sz);
    hkQsTransform source;
    source.m_translation.set(4, -5, 6, 0);
    source.m_rotation = hkQuatAxisAngle(c.ax, c.ay, c.az, c.angle);
    source.m_scale.set(c.sx, c.sy, c.sz, 0);
    hkReal columns[16];
    source.get4x4ColumnMajor(columns);
    Mtx34 m;
    for (int r = 0; r < 3; ++r) {
      // The source array runs down the columns, so its element 12 = 3 * 4 + 0, the x of the
      // translation, lands in m[0][3].
      for (int col = 0; col < 4; ++col) m.m[r][col] = columns[col * 4 + r];
    }
    hkQsTransform out;
    NS_ZARN::Mtx34ToHkQsTransform(&m, &out);
    EXPECT_FLOAT_EQ(4, out.m_translation.x);
    EXPECT_FLOAT_EQ(-5, out.m_translation.y);
    EXPECT_FLOAT_EQ(6, out.m_translation.z);
    EXPECT_NEAR(c.sx, out.m_scale.x, 1e-5);
    EXPECT_NEAR(c.sy, out.m_scale.y, 1e-5);
    EXPECT_NEAR(c.sz, out.m_scale.z, 1e-5);
    // q and -q are the same rotation.
    const hkVector4& a = source.m_rotation.m_vec;
    const hkVector4& b = out.m_rotation.m_vec;
    const float sign = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(a.x, sign * b.x, 1e-5);
    EXPECT_NEAR(a.y, sign * b.y, 1e-5);
    EXPECT_NEAR(a.z, sign * b.z, 1e-5);
    EXPECT_NEAR(a.w, sign * b.w, 1e-5);
    // And it makes the same matrix again.
    hkReal again[16];
    out.get4x4ColumnMajor(again);
    // The tolerance is wider than for the parts, since an element is a product of rotation and
    // scale and the scale, up to 5, enlarges the rotation's error.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(columns[i], again[i], 1e-4) << "element " << i;
  }
}

}  // namespace
