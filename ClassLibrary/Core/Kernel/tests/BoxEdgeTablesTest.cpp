/*
 * Checks the box edge tables against geometry derived from the corner numbering alone. Rows of
 * corner pairs and rows of directions run in parallel: row i of the one describes the same edge as
 * row i of the other.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ClassLibrary/Core/Kernel/TLBoxEdgeTables.h"
#include "Math/Primitives.h"

namespace {

// Signs of corner k along the three axes (-1 or +1), from the corner numbering.
int CornerSign(int corner, int axis) {
  static const int kSigns[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                   {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  return kSigns[corner][axis];
}

float Component(const Vec4& d, int axis) { return axis == 0 ? d.x : axis == 1 ? d.y : d.z; }

TEST(BoxEdgeTables, TheKernelAccessorsGiveTheMathLibrarysOneCopy) {
  EXPECT_EQ(Aabb::AabbEdgeTable(), TLKR::GetStaticRecordA());
  EXPECT_EQ(Aabb::AabbEdgeDirections(), TLKR::GetStaticRecordB());
}

TEST(BoxEdgeTables, EveryCornerIsInThreeRowsAndEveryRowIsAnEdge) {
  const tl_int32(*edges)[2] = TLKR::GetStaticRecordA();
  int uses[8] = {};
  // Each row counts for two corners, so three uses of each of the 8 corners also fix the number of
  // rows at 12.
  for (int i = 0; i < TLKR::kBoxEdgeCount; ++i) {
    ASSERT_TRUE(edges[i][0] >= 0 && edges[i][0] < 8 && edges[i][1] >= 0 && edges[i][1] < 8) << "row " << i;
    ++uses[edges[i][0]];
    ++uses[edges[i][1]];
    int differing = 0;
    for (int axis = 0; axis < 3; ++axis) differing += CornerSign(edges[i][0], axis) != CornerSign(edges[i][1], axis);
    EXPECT_EQ(1, differing) << "row " << i;
  }
  for (int c = 0; c < 8; ++c) EXPECT_EQ(3, uses[c]) << "corner " << c;
}

TEST(BoxEdgeTables, DirectionsBisectTheFaceNormalsOfTheirEdge) {
  const tl_int32(*edges)[2] = TLKR::GetStaticRecordA();
  const Vec4* dirs = TLKR::GetStaticRecordB();
  for (int i = 0; i < TLKR::kBoxEdgeCount; ++i) {
    EXPECT_EQ(1.0f, dirs[i].w) << "row " << i;
    for (int axis = 0; axis < 3; ++axis) {
      const int a = CornerSign(edges[i][0], axis);
      const int b = CornerSign(edges[i][1], axis);
      const float v = Component(dirs[i], axis);
      // The edge runs along the axis where its ends differ, and the direction has no part there.
      // For corners 0 and 1 that is x; y and z must both be negative.
      if (a != b) {
        EXPECT_EQ(0.0f, v) << "row " << i << " axis " << axis;
        continue;
      }
      const float magnitude = v < 0 ? -v : v;
      tl_uint32 bits;
      // Compares bits rather than values, so a result off by one rounding step fails.
      std::memcpy(&bits, &magnitude, sizeof bits);
      EXPECT_EQ(0x3F3504F3u, bits) << "row " << i << " axis " << axis;
      EXPECT_EQ(a, v < 0 ? -1 : 1) << "row " << i << " axis " << axis;
    }
  }
}

}  // namespace
