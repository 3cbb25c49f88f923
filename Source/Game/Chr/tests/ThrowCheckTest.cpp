// The throw attempt check over a small row table and two parties.
#include <gtest/gtest.h>

#include <vector>

#include "Source/Game/Chr/ThrowCheck.h"

namespace chrtest {
namespace throwtest {

using namespace NS_ZARN;

// One flag answers all casts, and StartThrow echoes the row id, so a test can tell which row was
// started.
class World : public ThrowWorld {
 public:
  bool SphereCastClear(const Vec4&, const Vec4&, tl_float32, tl_float32) override {
    ++casts;
    return clear;
  }
  tl_int32 StartThrow(tl_int32 rowId) override {
    started.push_back(rowId);
    return rowId;
  }
  bool clear = true;
  int casts = 0;
  std::vector<tl_int32> started;
};

// Fits the parties of Pair as they stand, so a test that changes one field or one party knows what
// made the check fail.
ThrowRow Row(tl_int32 id) {
  ThrowRow r;
  r.rowId = id;
  r.throwerChrId = 1;
  r.targetChrId = 2;
  r.maxDistance = 2.0f;
  r.yawDiffMin = 0.0f;
  r.yawDiffMax = 180.0f;
  r.maxHeight = 1.0f;
  r.maxDepth = 1.0f;
  r.coneHalfAngle = 45.0f;
  r.upperRadiusPercent = r.lowerRadiusPercent = 50;
  r.conditionCode = 7;  // leaves the mask at 255
  return r;
}

// The ids match those in Row, and the target stands 1.0 away, inside the maximum distance of 2.0.
struct Pair {
  Pair() {
    thrower.chrId = 1;
    target.chrId = 2;
    target.position = Vec4{0.0f, 0.0f, -1.0f, 0.0f};  // in front
    thrower.radius = target.radius = 0.4f;
    thrower.height = target.height = 1.8f;
  }
  ThrowParty thrower, target;
};

TEST(ThrowCheck, FirstFittingRowStartsTheThrow) {
  Pair p;
  World w;
  const ThrowRow rows[] = {Row(10), Row(11)};
  EXPECT_EQ(CheckThrow(rows, 2, p.thrower, p.target, 3, 0, w), 10);
  // Both casts belong to row 10; the search ends there and row 11 is not started.
  EXPECT_EQ(w.casts, 2);
  EXPECT_EQ(w.started, std::vector<tl_int32>{10});
}

TEST(ThrowCheck, RolesAndDistanceEdges) {
  Pair p;
  World w;
  const ThrowRow rows[] = {Row(10)};
  // Role 3 fits the rows as built, while 4 and 2 do not; a row with its own role of 5 is reached
  // by asking for 5.
  EXPECT_EQ(CheckThrow(rows, 1, p.thrower, p.target, 4, 0, w), -1);
  EXPECT_EQ(CheckThrow(rows, 1, p.thrower, p.target, 2, 0, w), -1);
  ThrowRow byteRole = Row(12);
  byteRole.role = 5;
  EXPECT_EQ(CheckThrow(&byteRole, 1, p.thrower, p.target, 5, 0, w), 12);
  // Exactly at the maximum distance fails; just inside passes.
  p.target.position = Vec4{0.0f, 0.0f, -2.0f, 0.0f};
  EXPECT_EQ(CheckThrow(rows, 1, p.thrower, p.target, 3, 0, w), -1);
  p.target.position = Vec4{0.0f, 0.0f, -1.99f, 0.0f};
  EXPECT_EQ(CheckThrow(rows, 1, p.thrower, p.target, 3, 0, w), 10);
  // Behind the thrower is outside the cone.
  p.target.position = Vec4{0.0f, 0.0f, 1.0f, 0.0f};
  // The distance is 1.0, well within reach, so it is the 45 degree half angle that rejects the
  // target.
  EXPECT_EQ(CheckThrow(rows, 1, p.thrower, p.target, 3, 0, w), -1);
}

TEST(ThrowCheck, AnObstructionOnTheFirstFittingRowEndsTheSearch) {
  Pair p;
  World w;
  w.clear = false;
  ThrowRow open = Row(11);
  open.flags = 4;  // would need no line test
  const ThrowRow rows[] = {Row(10), open};
  // Had the search gone on, row 11 would have passed and returned 11.
  EXPECT_EQ(CheckThrow(rows, 2, p.thrower, p.target, 3, 0, w), -1);
  EXPECT_EQ(w.casts, 1);  // the second cast is skipped
  EXPECT_TRUE(w.started.empty());
}

TEST(ThrowCheck, ConditionCodeZeroFailsWhenEitherSideZeroesTheMask) {
  Pair p;
  World w;
  ThrowRow row = Row(10);
  row.conditionCode = 0;
  EXPECT_EQ(CheckThrow(&row, 1, p.thrower, p.target, 3, 0, w), 10);
  struct Case {
    tl_uint32 targetKinds, throwerKinds;
  };
  // Each case sets a single bit on one side and overwrites both parties, so nothing carries over
  // from the case before.
  for (const Case& k : {Case{1u << 1, 0u}, Case{0u, 1u << 1}, Case{0u, 1u << 5}, Case{1u << 3, 0u}}) {
    p.target.effectConditionKinds = k.targetKinds;
    p.thrower.effectConditionKinds = k.throwerKinds;
    EXPECT_EQ(CheckThrow(&row, 1, p.thrower, p.target, 3, 0, w), -1);
  }
  // Bit 2 on one side and bit 4 on the other keep the low nine bits and add bit 10, giving 0x5FF.
  EXPECT_EQ(ThrowPairConditionMask(1u << 2, 1u << 4), 0x1FFu | 0x400u);
  // Code 11 adds bit 24 to the 255 that code 7 leaves alone.
  EXPECT_EQ(ThrowRowConditionMask(11), 0x10000FFu);
}

// Each pair breaks one condition on an otherwise fitting throw: the thrower's node state, the
// target's throw defence state, or the target's missing node.
TEST(ThrowCheck, BusyOrForbiddenPartiesNeverThrow) {
  World w;
  const ThrowRow rows[] = {Row(10)};
  Pair busy;
  busy.thrower.nodeState = 2;
  EXPECT_EQ(CheckThrow(rows, 1, busy.thrower, busy.target, 3, 0, w), -1);
  Pair guarded;
  guarded.target.throwDefState = 255;
  EXPECT_EQ(CheckThrow(rows, 1, guarded.thrower, guarded.target, 3, 0, w), -1);
  Pair noNode;
  noNode.target.hasNode = false;
  EXPECT_EQ(CheckThrow(rows, 1, noNode.thrower, noNode.target, 3, 0, w), -1);
  // The world is shared by the three checks, so this covers them all.
  EXPECT_TRUE(w.started.empty());
}

}  // namespace
}  // namespace chrtest
