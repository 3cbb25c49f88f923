// The engine matrices as the kit's transforms.
#include <gtest/gtest.h>

#include "Math/MathTypes.h"
#include "Platform/Physics/hkBase.h"
#include "Source/Havok/ZarnHavokMatrix.h"

namespace {

void ExpectVector(const hkVector4& v, float x, float y, float z, float w, const char* what) {
  EXPECT_EQ(x, v.x) << what;
  EXPECT_EQ(y, v.y) << what;
  EXPECT_EQ(z, v.z) << what;
  EXPECT_EQ(w, v.w) << what;
}

TEST(ZarnHavokMatrix, RowsOfA4x4BecomeTheKitColumns) {
  Mtx44 m;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) m.m[r][c] = static_cast<float>(10 * r + c + 1);
  }
  hkTransform t;
  NS_ZARN::Mtx44ToHkTransform(&m, &t);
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
  ExpectVector(t.m_col[0], 1, 11, 21, 0, "column 0");
  ExpectVector(t.m_col[1], 2, 12, 22, 0, "column 1");
  ExpectVector(t.m_col[2], 3, 13, 23, 0, "column 2");
  ExpectVector(t.m_translation, 4, 14, 24, 1, "translation");
}

}  // namespace
