// Dummy polygons: the table sorted by id, the frames, the bone each dummy follows and the
// queries with their capacities.
#include <gtest/gtest.h>

#include <vector>

#include "Source/Model/FlverImage.h"
#include "Source/Model/MdlDmy.h"
#include "Source/Model/MdlMtx.h"
#include "Source/Model/MdlObj.h"
#include "tools/flverwrite/FlverWriter.h"

namespace mdl_dmy_test {

using namespace NS_ZARN;

// The word comes back as the table's fileValue, so a test can tag dummies that share an id and
// tell them apart; what is not set here keeps the writer's defaults, forward (0, 0, 1) among them.
GWTools::FlverDummy Dummy(std::int16_t id, std::uint32_t word) {
  GWTools::FlverDummy d;
  d.id = id;
  d.word = word;
  return d;
}

class MdlDmyTest : public ::testing::Test {
 protected:
  void Build(const GWTools::FlverDescription& d) {
    bytes_ = GWTools::WriteFlver(d);
    const FlverImage image(bytes_.data(), bytes_.size());
    ASSERT_TRUE(image.Check());
    bind_.Resize(static_cast<tl_int32>(image.GetBoneCount()));
    // With an identity bind pose for each bone, a dummy's place in the results comes from its own
    // position and the posed bone alone.
    for (tl_int32 i = 0; i < bind_.matrixCount; ++i) bind_.matrices[i] = Mtx34Identity;
    table_.Build(image, bind_);
  }
  // A world-space set of n bones, bone i moved by i along x.
  static void Pose(MdlMtx* set, tl_int32 n) {
    // The x read from a result names the bone the dummy followed: 2.0 means bone 2. The set is
    // sized before its matrices are written.
    set->Resize(n);
    for (tl_int32 i = 0; i < n; ++i) {
      set->matrices[i] = Mtx34Identity;
      set->matrices[i].m[0][3] = static_cast<float>(i);
    }
    set->mode = MdlMtx::kModeWorld;
  }

  std::vector<std::uint8_t> bytes_;
  MdlMtx bind_;
  MdlDmy table_;
};

TEST_F(MdlDmyTest, DummiesAreSortedByIdAndKeepTheirFileOrderWithinAnId) {
  GWTools::FlverDescription d = GWTools::SampleFlver(0, 2);
  d.dummies = {Dummy(5, 1), Dummy(3, 2), Dummy(5, 3)};
  Build(d);
  ASSERT_EQ(3, table_.dummyCount);
  EXPECT_EQ(3, table_.dummies[0].refId);
  // The two dummies of id 5 carry the words 1 and 3 in file order, and the sort must not swap
  // them.
  EXPECT_EQ(1u, table_.dummies[1].fileValue);
  EXPECT_EQ(3u, table_.dummies[2].fileValue);
  ASSERT_EQ(2, table_.idCount);
  // An entry gives an id and the index of its first dummy; the next entry's index ends the range,
  // so id 5 covers 1 and 2. The closing {-1, 3} ends the last range and is not part of idCount.
  const MdlDmyId expected[] = {{3, 0}, {5, 1}, {-1, 3}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(expected[k].refId, table_.idTable[k].refId) << k;
    EXPECT_EQ(expected[k].firstIndex, table_.idTable[k].firstIndex) << k;
  }
  EXPECT_EQ(nullptr, table_.FindId(4));
  EXPECT_EQ(&table_.idTable[1], table_.FindId(5));
  // No id reaches 6 and none is as low as 2, so both bounds give null. For 9 the upper bound is
  // the closing entry, whose index 3 is the end of the dummies.
  EXPECT_EQ(nullptr, table_.LowerBoundId(6));
  EXPECT_EQ(nullptr, table_.UpperBoundId(2));
  EXPECT_EQ(&table_.idTable[2], table_.UpperBoundId(9));
  MdlDmy empty;
  EXPECT_EQ(nullptr, empty.FindId(3));
}

TEST_F(MdlDmyTest, FramesFollowTheirBones) {
  GWTools::FlverDescription d = GWTools::SampleFlver(0, 3);
  GWTools::FlverDummy zero = Dummy(1, 0);
  zero.forward[2] = 0.0f;
  GWTools::FlverDummy steep = Dummy(2, 0);
  steep.forward[1] = 1.0f;  // (0, 1, 1): a vertical component
  steep.parent = -4;        // negative: bone 0
  GWTools::FlverDummy onBone = Dummy(3, 0);
  onBone.parent = 2;
  onBone.position[1] = 0.5f;
  d.dummies = {zero, steep, onBone};
  Build(d);
  const MdlDmyRecord& z = table_.dummies[0];
  EXPECT_EQ(0.0f, z.forwardLength);
  // A forward of length 0 has no direction to normalise; the row must hold plain zeros, not the
  // NaN a division by zero would give.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(0.0f, z.localMatrix.m[2][c]);
  EXPECT_EQ(0, table_.dummies[1].parentBone);

  MdlMtx pose, inverse;
  Pose(&pose, 3);
  // The inverse set is posed like the pose, so a query that multiplied both in would put bone 2's
  // dummy at x = 4 instead of 2.
  Pose(&inverse, 3);
  Mtx44 out[2];
  ASSERT_EQ(1, table_.GetMatrices44(2, out, 2, pose, inverse));
  EXPECT_EQ(0.0f, out[0].m[1][0]);
  EXPECT_EQ(1.0f, out[0].m[1][1]);  // Y is exactly the world up axis
  EXPECT_EQ(0.0f, out[0].m[1][2]);
  EXPECT_EQ(0.0f, out[0].m[1][3]);
  ASSERT_EQ(1, table_.GetMatrices44(3, out, 2, pose, inverse));
  // A Mtx44 result has its translation in row 3, the Mtx34 below in column 3: the same x is
  // m[3][0] here and m[0][3] there.
  EXPECT_EQ(2.0f, out[0].m[3][0]);  // bone 2 stands at x = 2
  EXPECT_EQ(0.5f, out[0].m[3][1]);
  Mtx34 frame;
  ASSERT_EQ(1, table_.GetFirstOrthoMatrix34(3, &frame, pose, inverse));
  EXPECT_EQ(2.0f, frame.m[0][3]);

  // A part bone without a body bone stands at the identity.
  MdlObj none;
  // Built from two empty bone tables, the translation has no entry for bone 2, so the dummy keeps
  // its own x of 0.
  MdlObjIdxTrans trans(none, none);
  ASSERT_EQ(1, table_.GetFirstMatrix44Trans(3, out, &trans, pose, inverse));
  EXPECT_EQ(0.0f, out[0].m[3][0]);
}

TEST_F(MdlDmyTest, QueriesKeepToTheCapacityAndCountWithoutOutput) {
  GWTools::FlverDescription d = GWTools::SampleFlver(0, 1);
  // The words 0 to 4 go to five dummies of one id; the dummy of id 9 then sorts to index 5.
  for (std::uint32_t i = 0; i < 5; ++i) d.dummies.push_back(Dummy(7, i));
  d.dummies.push_back(Dummy(9, 9));
  Build(d);
  MdlMtx pose, inverse;
  Pose(&pose, 1);
  Pose(&inverse, 1);
  Mtx44 out[5];
  // The return value is the number written, 2 of the 5 that match. Without an output the matches
  // are still counted, and a capacity of 0 gives 0 even with a buffer.
  EXPECT_EQ(2, table_.GetMatrices44(7, out, 2, pose, inverse));
  EXPECT_EQ(5, table_.GetMatrices44(7, nullptr, 5, pose, inverse));
  EXPECT_EQ(0, table_.GetMatrices44(7, out, 0, pose, inverse));
  EXPECT_EQ(0, table_.GetMatrices44(8, out, 5, pose, inverse));
  Mtx34 frames[5];
  EXPECT_EQ(3, table_.GetFrameMatrices34Trans(7, frames, 3, nullptr, pose, inverse));

  TLUT::TLVector<Mtx44> all;
  EXPECT_EQ(5, table_.AppendMatrices44(7, &all, pose, inverse));
  EXPECT_EQ(5u, all.size());
  // Both ends of the range belong to it: 0 to 100 appends all six after the five already held, and
  // 8 to 9 below finds id 9. The result points at the first dummy in the range, or is null when
  // there is none.
  EXPECT_EQ(&table_.dummies[0], table_.AppendRangeMatrices44(0, 100, &all, pose, inverse));
  EXPECT_EQ(11u, all.size());
  EXPECT_EQ(nullptr, table_.AppendRangeMatrices44(10, 100, &all, pose, inverse));  // above every id
  EXPECT_EQ(11u, all.size());
  TLUT::TLVector<Mtx34> some;
  EXPECT_EQ(&table_.dummies[5], table_.AppendRangeMatrices34(8, 9, &some, pose, inverse));
  EXPECT_EQ(1u, some.size());
}

// The attachment points of an equipment part: every dummy of id 206, in dummy order, on
// the body bone its own bone translates to, appended after what the vector held.
TEST_F(MdlDmyTest, Id206DummiesAppendOnTheirTranslatedBones) {
  GWTools::FlverDescription d = GWTools::SampleFlver(0, 3);
  GWTools::FlverDummy first = Dummy(206, 1);
  first.parent = 1;
  GWTools::FlverDummy second = Dummy(206, 2);
  second.parent = 2;
  second.forward[1] = 1.0f;  // a vertical component: the plain form keeps Y the world up
  d.dummies = {first, Dummy(4, 3), second};
  Build(d);
  MdlMtx pose, inverse;
  Pose(&pose, 3);
  Pose(&inverse, 3);
  // The map swaps bones 1 and 2. The first dummy, on bone 1, lands at x = 2 and the second at x =
  // 1; with no translation they stay on their own bones, at 1 and 2.
  tl_int16 map[3] = {0, 2, 1};
  MdlObjIdxTrans trans;
  trans.entryCount = 3;
  trans.sourceIndices = map;

  struct Case {
    const MdlObjIdxTrans* trans;
    float x0, x1;
  } const cases[] = {{&trans, 2.0f, 1.0f}, {nullptr, 1.0f, 2.0f}};
  for (const Case& c : cases) {
    TLUT::TLVector<Mtx44> out;
    out.push_back(Mtx44Identity);
    ASSERT_EQ(2, table_.AppendId206Matrices44Trans(&out, c.trans, pose, inverse));
    ASSERT_EQ(3u, out.size());
    EXPECT_EQ(1.0f, out[0].m[0][0]);  // what the vector held stays first
    EXPECT_EQ(c.x0, out[1].m[3][0]);
    EXPECT_EQ(c.x1, out[2].m[3][0]);
    EXPECT_EQ(1.0f, out[2].m[1][1]);
    EXPECT_EQ(0.0f, out[2].m[1][2]);
  }
  EXPECT_EQ(2, table_.AppendId206Matrices44Trans(nullptr, &trans, pose, inverse));  // counted only
  // The index array is a local of this test, so trans drops the pointer and its count together
  // before it is destroyed.
  trans.sourceIndices = nullptr;
  trans.entryCount = 0;

  GWTools::FlverDescription none = GWTools::SampleFlver(0, 1);
  // The ids on either side of 206 must not match. Building again replaces the table, or the two
  // dummies from before would still be counted.
  none.dummies = {Dummy(205, 0), Dummy(207, 0)};
  Build(none);
  TLUT::TLVector<Mtx44> out;
  EXPECT_EQ(0, table_.AppendId206Matrices44Trans(&out, nullptr, pose, inverse));
  EXPECT_TRUE(out.empty());
}

}  // namespace mdl_dmy_test
