#include <gtest/gtest.h>

#include <cstring>

#include "ClassLibrary/Core/Kernel/TLBoxEdgeTables.h"

namespace {

// Signs of corner k along the three axes (-1 or +1), from the corner numbering.
int CornerSign(int corner, int axis) {
  static const int kSigns[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                   {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  return kSigns[corner][axis];
}

float Component(const TLKR::TLBoxEdgeDirection& d, int axis) { return axis == 0 ? d.x : axis == 1 ? d.y : d.z; }

TEST(BoxEdgeTables, EdgeRowsAsGivenAndEveryCornerInThreeRows) {
  const TLKR::TLBoxEdge* edges = TLKR::GetStaticRecordA();
  const int expected[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {7, 6}, {6, 5},
                               {5, 4}, {4, 7}, {1, 5}, {6, 2}, {3, 7}, {4, 0}};
  int uses[8] = {};
  for (int i = 0; i < TLKR::kBoxEdgeCount; ++i) {
    EXPECT_EQ(edges[i].first, expected[i][0]) << "row " << i;
    EXPECT_EQ(edges[i].second, expected[i][1]) << "row " << i;
    ASSERT_GE(edges[i].first, 0);
    ASSERT_LT(edges[i].first, 8);
    ASSERT_GE(edges[i].second, 0);
    ASSERT_LT(edges[i].second, 8);
    ++uses[edges[i].first];
    ++uses[edges[i].second];
  }
  for (int c = 0; c < 8; ++c) EXPECT_EQ(uses[c], 3) << "corner " << c;
}

TEST(BoxEdgeTables, EveryEdgeJoinsCornersThatDifferOnOneAxis) {
  const TLKR::TLBoxEdge* edges = TLKR::GetStaticRecordA();
  for (int i = 0; i < TLKR::kBoxEdgeCount; ++i) {
    int differing = 0;
    for (int axis = 0; axis < 3; ++axis) differing += CornerSign(edges[i].first, axis) != CornerSign(edges[i].second, axis);
    EXPECT_EQ(differing, 1) << "row " << i;
  }
}

TEST(BoxEdgeTables, DirectionsBisectTheFaceNormalsOfTheirEdge) {
  const TLKR::TLBoxEdge* edges = TLKR::GetStaticRecordA();
  const TLKR::TLBoxEdgeDirection* dirs = TLKR::GetStaticRecordB();
  const tl_uint32 sBits = 0x3F3504F3u;
  for (int i = 0; i < TLKR::kBoxEdgeCount; ++i) {
    EXPECT_EQ(dirs[i].w, 1.0f) << "row " << i;
    for (int axis = 0; axis < 3; ++axis) {
      int a = CornerSign(edges[i].first, axis);
      int b = CornerSign(edges[i].second, axis);
      float v = Component(dirs[i], axis);
      if (a != b) {
        EXPECT_EQ(v, 0.0f) << "row " << i << " axis " << axis;
      } else {
        float magnitude = v < 0 ? -v : v;
        tl_uint32 bits;
        std::memcpy(&bits, &magnitude, sizeof bits);
        EXPECT_EQ(bits, sBits) << "row " << i << " axis " << axis;
        EXPECT_EQ(v < 0 ? -1 : 1, a) << "row " << i << " axis " << axis;
      }
    }
  }
}

}  // namespace
