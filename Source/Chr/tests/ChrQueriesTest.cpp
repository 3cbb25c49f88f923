// The character queries: CHR_TYPE tests, the team, short references and actor ids.
#include <gtest/gtest.h>

#include "Source/Chr/ChrFrameLinks.h"
#include "Source/Chr/tests/ChrTestSupport.h"

namespace chrtest {

namespace {

TEST(ChrQueries, ChrTypeTestsAndTeams) {
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 0, nullptr, -1, -1);
  struct Case {
    tl_int32 type;
    bool t1, t2, t4, t8, special, wide;
  };
  // The columns overlap on purpose. Type 4 passes its own test, the special one and the wide one,
  // while type 10 passes only the last two. The wide set takes in 12 but not 13, and -1, 14 and 20
  // must fail every test.
  const Case cases[] = {
      {-1, false, false, false, false, false, false}, {14, false, false, false, false, false, false},
      {20, false, false, false, false, false, false}, {1, true, false, false, false, false, true},
      {2, false, true, false, false, false, true},    {4, false, false, true, false, true, true},
      {8, false, false, false, true, false, true},    {10, false, false, false, false, true, true},
      {12, false, false, false, false, false, true},  {13, false, false, false, false, false, false},
  };
  for (const Case& k : cases) {
    chr->chrType = k.type;
    EXPECT_EQ(chr->IsChrType1(), k.t1) << k.type;
    EXPECT_EQ(chr->IsChrType2(), k.t2) << k.type;
    EXPECT_EQ(chr->IsChrType4(), k.t4) << k.type;
    EXPECT_EQ(chr->IsChrType8(), k.t8) << k.type;
    EXPECT_EQ(chr->IsSpecialChrType(), k.special) << k.type;
    EXPECT_EQ(chr->IsWideSetChrType(), k.wide) << k.type;
  }
  EXPECT_EQ(TeamTypeFor(34, 2), 16);
  EXPECT_EQ(TeamTypeFor(0, 6), 0);
  EXPECT_EQ(TeamTypeFor(0, 99), 0);
  EXPECT_EQ(TeamTypeFor(13, 13), 2);
  chr->teamType = 7;
  // The character still has type 13 from the last row, so the 7 shows that the team is read from
  // its own field and not worked out from the type.
  EXPECT_EQ(chr->GetTeamType(), 7);
  EXPECT_EQ(ChrIns::GetActorId(nullptr), -1);
  chr->eventEntityId = 1234;
  EXPECT_EQ(ChrIns::GetActorId(chr), 1234);
  TLDelete(chr);
}

TEST_F(ChrWorldTest, ShortReferences) {
  std::vector<EnemyIns*> made = FillBlock(0, 6);
  man->RegisterChrTable(0, &man->blocks[0].chrs);
  // The low eleven bits are the index and the bits above them select the table. 0x10005 finds
  // index 5 of the registered table, 6 is one past its six characters, and 1 << 11 asks for a
  // table that was never registered.
  EXPECT_EQ(FindChrByShortRef(0xF800), nullptr);
  EXPECT_EQ(FindChrByShortRef(0x10005), made[5]);
  EXPECT_EQ(FindChrByShortRef(6), nullptr);
  EXPECT_EQ(FindChrByShortRef(1 << 11), nullptr);
  // An unavailable character: its entry not active.
  EXPECT_TRUE(made[0]->IsUnavailable());
  man->blocks[0].chrs.entries[0].state = WorldChrEntry::kStateActive;
  EXPECT_FALSE(made[0]->IsUnavailable());
}

TEST(ChrShortcuts, AnimBlendRandomWalksByItsAddend) {
  class Half : public ChrFrameLinks {
   public:
    // The comma expression counts the draw and then returns 0.5, so every walk in this test starts
    // from 50 percent.
    tl_float32 NextSharedRandom() override { return (void)++draws, 0.5f; }
    tl_int32 draws = 0;
  } half;
  SetChrFrameLinks(&half);
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 0, nullptr, -1, -1);
  // The one draw gives 50 and each call adds 31: 81, then 112, which wraps by 101 to 11, then 42.
  EXPECT_FLOAT_EQ(chr->GetAnimBlendRandom(false, 0), 0.81f);
  EXPECT_FLOAT_EQ(chr->GetAnimBlendRandom(false, 0), 0.11f);
  EXPECT_FLOAT_EQ(chr->GetAnimBlendRandom(false, 0), 0.42f);
  EXPECT_EQ(half.draws, 1);
  EXPECT_FLOAT_EQ(chr->GetAnimBlendRandom(false, 1), 0.73f);  // its own percentage and addend 23
  GetChrAnimBlendState().overrides[0] = 0.3f;
  EXPECT_FLOAT_EQ(chr->GetAnimBlendRandom(false, 0), 0.3f);
  // The override was returned without moving the walk, which would otherwise stand at 73.
  EXPECT_EQ(GetChrAnimBlendState().percents[0], 42);
  // The blend state is shared by all characters, so it is reset for the tests that follow.
  GetChrAnimBlendState() = ChrAnimBlendState();
  SetChrFrameLinks(nullptr);
  TLDelete(chr);
}

}  // namespace
}  // namespace chrtest
