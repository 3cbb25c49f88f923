// The shared character rules: the generator's unit float, the gain products over the
// play-through count, the packed replay position, claims, the character order, the vow
// rank, the chain step, the attack-instance lookup and the draw record's change word.
#include <gtest/gtest.h>

#include <cmath>

#include "Source/Chr/ChrRules.h"
#include "Source/Chr/tests/ChrTestSupport.h"
#include "Source/GameRule/MenuRefSpecialEffect.h"
#include "Source/GameRule/tests/RuleTestSupport.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace chrtest {

// The seeds and the expected numbers are fixed, so a change to the generator's arithmetic fails
// here at once. The value is written as an integer over 2^32. 540 and a power of two are both
// exact in a float, which is why plain equality can be used.
TEST(ChrRules, RandomUnitFloat) {
  struct Case {
    tl_uint32 s0, s1;
    tl_float32 value;
    tl_uint32 s0After, s1After;
  };
  // From state (1, 0) one draw gives 540 / 2^32 and leaves (133, 665). State (0, 0) is a fixed
  // point: it yields 0.0 and stays (0, 0), so a generator seeded that way repeats zero forever.
  const Case cases[] = {{1, 0, 540.0f / 4294967296.0f, 133, 665}, {0, 0, 0.0f, 0, 0}};
  for (const Case& c : cases) {
    SimpleRandom r;
    r.a = c.s0;
    r.b = c.s1;
    EXPECT_EQ(RandomUnitFloat(r), c.value);
    EXPECT_EQ(r.a, c.s0After);
    EXPECT_EQ(r.b, c.s1After);
  }
}

class GainProductTest : public ruletest::RuleTest {};

TEST_F(GainProductTest, FlaggedRatesFollowThePlayThroughCount) {
  // Row 80 carries 1.5 at offsets 16 and 20 and sets a bit in byte 350. Row 81 has only the value
  // at 16 and its bit in byte 352.
  LoadRows({{80, paramgen::SpEffectRow().Duration(-1.0f).F32(16, 1.5f).F32(20, 1.5f).U8(350, 0x40)},
            {81, paramgen::SpEffectRow().Duration(-1.0f).F32(16, 3.0f).U8(352, 0x02)}});
  ruletest::FakeOwner owner;
  ASSERT_GE(owner.list.AddEffect(80, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  owner.list.Update(1.0f / 30.0f, false);
  ruletest::ClearCountLink link;
  SetRuleGameDataLink(&link);
  const struct {
    tl_int32 count;
    tl_float32 product;
  } cases[] = {{0, 1.0f}, {3, 1.65f}, {7, 1.875f}};
  // The rate 1.5 is not counted at count 0, which leaves the neutral 1.0. At count 3 it is scaled
  // by 1.1 (1.5 * 1.1 = 1.65), at count 7 by 1.25 (1.5 * 1.25 = 1.875).
  for (const auto& c : cases) {
    link.clearCount = c.count;
    EXPECT_FLOAT_EQ(MenuRefSpecialEffect::GainRateProductA(&owner.list), c.product) << c.count;
    EXPECT_FLOAT_EQ(MenuRefSpecialEffect::GainRateProductB(&owner.list), c.product) << c.count;
  }
  // An effect that raises only the maximum counts 1.0 in the gain product.
  ruletest::FakeOwner other;
  // The link still holds count 7 from the last pass of the loop, so the 1.0 expected below comes
  // from the row itself and not from a count of zero. ProductOfRateA does see the row's 3.0.
  ASSERT_GE(other.list.AddEffect(81, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  other.list.Update(1.0f / 30.0f, false);
  EXPECT_FLOAT_EQ(MenuRefSpecialEffect::GainRateProductA(&other.list), 1.0f);
  EXPECT_FLOAT_EQ(MenuRefSpecialEffect::ProductOfRateA(&other.list), 3.0f);
  // No list counts as no effects: the neutral factor comes back.
  EXPECT_FLOAT_EQ(MenuRefSpecialEffect::GainRateProductA(nullptr), 1.0f);
}

TEST(ChrRules, ReplayPositions) {
  const tl_float32 kPi = 3.14159265358979323846f;
  struct Case {
    tl_float32 x, y, z, heading;
    tl_float32 ux, uy, uz;
    tl_uint32 headingBits;
  };
  // x is held to 1300 and y to 650 either way, and positions are kept in steps of 0.01, so -0.004
  // becomes 0. Heading 0 is code 64, pi is 0, and -pi would be 128 but is held at 127, the most
  // seven bits take. Half a step to either side of 0 still gives 64.
  const Case cases[] = {
      {1400.0f, 0.0f, 0.0f, 0.0f, 1300.0f, 0.0f, 0.0f, 64},
      {0.0f, -0.004f, 0.0f, kPi, 0.0f, 0.0f, 0.0f, 0},
      {0.0f, 0.0f, -2.5f, -kPi, 0.0f, 0.0f, -2.5f, 127},
      {-12.34f, 650.5f, 7.0f, kPi / 64.0f * 0.5f, -12.34f, 650.0f, 7.0f, 64},
      {0.0f, -700.0f, 0.0f, -kPi / 64.0f * 0.5f, 0.0f, -650.0f, 0.0f, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z << " " << c.heading);
    ReplayPosition record;
    const tl_float32 p[3] = {c.x, c.y, c.z};
    // The surface is passed as the same y, so its step must be 0. That also has to hold for 650.5,
    // whose stored y is limited to 650.
    ReplayData::PackPosition(p, record, c.y, c.heading);
    tl_float32 out[3];
    ReplayData::UnpackPosition(record, out);
    // Rounding to 0.01 is off by at most 0.005; the rest of the tolerance covers float error.
    EXPECT_NEAR(out[0], c.ux, 0.006f);
    EXPECT_NEAR(out[1], c.uy, 0.006f);
    EXPECT_NEAR(out[2], c.uz, 0.006f);
    // The second word keeps the heading in its top seven bits and the surface step in the four
    // bits below them.
    EXPECT_EQ(record.w1 >> 25, c.headingBits);
    EXPECT_EQ((record.w1 >> 21) & 0xF, 0u);  // surface at y: step 0
  }
  ReplayPosition x;
  const tl_float32 far[3] = {1400.0f, 0.0f, 0.0f};
  ReplayData::PackPosition(far, x, 0.0f, 0.0f);
  // 1300 / 0.01 = 130000, which fits the positive half of a signed 18-bit field (at most 131071).
  EXPECT_EQ(x.w0 & 0x3FFFF, 130000u);
  ReplayPosition pi;
  const tl_float32 origin[3] = {0.0f, 0.0f, 0.0f};
  ReplayData::PackPosition(origin, pi, 0.0f, kPi);
  // Code 0 reads back as -pi and code 127 as 63 * pi / 64, one step short of pi, so the 128 codes
  // cover a full turn without naming one direction twice.
  EXPECT_FLOAT_EQ(ReplayData::UnpackHeading(pi), -kPi);
  ReplayData::PackPosition(origin, pi, 0.0f, -kPi);
  EXPECT_FLOAT_EQ(ReplayData::UnpackHeading(pi), 63.0f * kPi / 64.0f);
  ReplayPosition raw;
  // All 18 bits of x set is -1 in two's complement, hence -0.01. y staying 0 shows that the sign
  // of x does not spill into its neighbour.
  raw.w0 = 0x0003FFFFu;
  tl_float32 out[3];
  ReplayData::UnpackPosition(raw, out);
  EXPECT_FLOAT_EQ(out[0], -0.01f);
  EXPECT_FLOAT_EQ(out[1], 0.0f);
  // The surface step: (surface - y) / 0.07, 0..15.
  ReplayPosition stepped;
  // 0.2 / 0.07 is about 2.86 and is cut to 2, not rounded. 50 / 0.07 is about 714 and is held at
  // 15.
  ReplayData::PackPosition(origin, stepped, 0.2f, 0.0f);
  EXPECT_EQ((stepped.w1 >> 21) & 0xF, 2u);
  ReplayData::PackPosition(origin, stepped, 50.0f, 0.0f);
  EXPECT_EQ((stepped.w1 >> 21) & 0xF, 15u);
}

TEST(ChrRules, ClaimConflicts) {
  // A claim packs its key in the low 16 bits and its strength above them.
  auto claim = [](tl_uint32 key, tl_uint32 strength) { return key | (strength << 16); };
  struct Case {
    std::vector<tl_uint32> a, b;
    tl_int32 aAfter, bAfter;
  };
  const Case cases[] = {
      {{claim(1, 5)}, {claim(1, 5)}, 0, 1},               // equal strengths and lengths: A gives way
      {{claim(1, 0)}, {claim(1, 0)}, 1, 1},               // B's strength 0: A keeps even with 0
      {{claim(1, 9)}, {claim(1, 5), claim(1, 2)}, 1, 0},  // A stronger: every claim of the key leaves B
      {{claim(1, 5)}, {claim(1, 5), claim(2, 1)}, 1, 1},  // equal, A shorter: A takes the key
      {{claim(1, 3), claim(2, 3)}, {claim(1, 4)}, 1, 1},  // B stronger on 1, nothing of B on 2
  };
  // Resolving changes both records in one call, so both counts are checked. In the fourth row B is
  // left with key 2, in the fifth A is.
  for (const Case& c : cases) {
    ClaimRecord a(1), b(2);
    a.SetClaims(static_cast<tl_int32>(c.a.size()), c.a.data());
    b.SetClaims(static_cast<tl_int32>(c.b.size()), c.b.data());
    a.ResolveAgainst(&b);
    EXPECT_EQ(a.GetCount(), c.aAfter);
    EXPECT_EQ(b.GetCount(), c.bAfter);
  }
  ClaimRecord a(1);
  const tl_uint32 claims[] = {claim(4, 1), claim(5, 1), claim(4, 2)};
  a.SetClaims(3, claims);
  // The flat form is the claim count followed by the claims in their order. Three claims take 4 +
  // 3 * 4 = 16 bytes, and the extra element leaves room for the count.
  tl_uint32 flat[ClaimRecord::kMaxClaims + 1];
  EXPECT_EQ(a.ToArray(flat), 16u);
  EXPECT_EQ(flat[0], 3u);
  EXPECT_EQ(flat[3], claim(4, 2));
  // Both claims of key 4 go, whatever their strength; only key 5 is left.
  a.RemoveKey(4);
  EXPECT_EQ(a.GetCount(), 1);
  a.ResolveAgainst(nullptr);
  EXPECT_EQ(a.GetCount(), 1);
}

TEST(ChrRules, TablesRanksAndThrowStates) {
  // The range runs past the listed types on both sides, so an unexpected type or a negative one is
  // caught too.
  for (tl_int32 t = -1; t <= 16; ++t) {
    EXPECT_EQ(IsSpecialChrTypeValue(t), t == 3 || t == 4 || t == 10 || t == 11) << t;
    EXPECT_EQ(IsChrType8Value(t), t == 8) << t;
  }
  const struct {
    tl_uint8 points;
    // The rows sit on both sides of the limits 10, 30 and 80, where an off-by-one would show.
    tl_int32 rank;
  } ranks[] = {{0, 0}, {9, 0}, {10, 1}, {29, 1}, {30, 2}, {79, 2}, {80, 3}, {255, 3}};
  for (const auto& r : ranks) EXPECT_EQ(GetVowRank(r.points), r.rank) << int(r.points);
  // States 3 and 4 answer to two tests: 3 is attacker and escape, 4 is defender and escape. 0 and
  // 7 belong to none.
  for (tl_uint8 s = 0; s <= 7; ++s) {
    EXPECT_EQ(IsThrowAttackerState(s), s == 1 || s == 3 || s == 5);
    EXPECT_EQ(IsThrowDefenderState(s), s == 2 || s == 4 || s == 6);
    EXPECT_EQ(IsThrowEscapeState(s), s == 3 || s == 4);
  }
}

TEST(ChrRules, ThePlayerLookRecord) {
  PlayerLookRecord record;
  record.bodyScaleIdentity = 0xABCD;
  record.bodyScale[4] = 1.5f;
  record.Init();
  EXPECT_EQ(record.bodyScaleIdentity, 0xABCDu);  // not the export's
  EXPECT_EQ(record.bodyScale[4], 0.0f);
  // The ids start at byte 8 with four bytes each, so index 19 lands at 8 + 19 * 4 = 84, low byte
  // first.
  record.equipIds[19] = 0x01020304;
  tl_uint8 bytes[112];
  ASSERT_EQ(record.Write(bytes), 112u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[4], 1);
  EXPECT_EQ(bytes[5], 0);
  EXPECT_EQ(bytes[8], 0xFF);
  EXPECT_EQ(bytes[84], 0x04);
  EXPECT_EQ(bytes[87], 0x01);
  EXPECT_EQ(bytes[88], 0xCD);
  EXPECT_EQ(bytes[111], 0);
}

TEST(ChrRules, TheChainStepStopsAt255) {
  WorldChrEntry entry;
  PlayerIns player(&entry, nullptr, 0x10000000, 0, nullptr, -1, -1);
  // Starting at 253, the first step gives 254, the second 255, and the third must leave it there.
  player.chainCount = 253;
  player.StepChain();
  EXPECT_EQ(player.chainCount, 254);
  EXPECT_FLOAT_EQ(player.chainTimer, 2.0f);
  player.StepChain();
  player.StepChain();
  EXPECT_EQ(player.chainCount, 255);
}

TEST(ChrRules, EntryTests) {
  WorldChrEntry entry;
  EnemyIns chr(&entry, nullptr, 0x10000000, u"c2300", 0, nullptr, -1, -1);
  ChrActionFlagBlock block;
  entry.state = WorldChrEntry::kStateActive;
  EXPECT_FALSE(IsChrInactive(chr));
  EXPECT_TRUE(IsChrVisibleAndActive(chr));
  entry.flags = WorldChrEntry::kHide;
  EXPECT_TRUE(IsChrInactive(chr));
  EXPECT_TRUE(IsChrVisibleAndActive(chr));  // the hide bit is not tested here
  entry.flags = WorldChrEntry::kGenerate;
  EXPECT_TRUE(IsChrInactive(chr));
  // kGenerate stays set from here on. A block with flags 1 makes the character count as active all
  // the same, and bit 21 of the block's first word takes that back.
  entry.actionFlags = &block;
  block.flags = 1;
  EXPECT_FALSE(IsChrInactive(chr));
  block.actionFlags[0] = 1u << 21;
  EXPECT_TRUE(IsChrInactive(chr));
  chr.stateFlags2 = 0;
  EXPECT_FALSE(IsChrVisibleAndActive(chr));
  EXPECT_TRUE(CanChrRespawn(chr));  // an enemy's NPC reference without a row
  WorldChrEntry other;
  ChrIns plain(&other, nullptr, 0x10000001, u"c2300", 5, 0, nullptr, -1, -1, 0);
  EXPECT_FALSE(CanChrRespawn(plain));  // no NPC parameters
  EXPECT_EQ(GetOwnVowRank(chr), 0);
  EXPECT_FALSE(IsSpecialChrType(chr));
  chr.chrType = 10;
  EXPECT_TRUE(IsSpecialChrType(chr));
}

TEST_F(ChrWorldTest, TheCharacterOrder) {
  std::vector<EnemyIns*> b0 = FillBlock(0, 3);
  tl_float32 positions[3][4] = {{1, 0, 0, 1}, {5, 0, 0, 1}, {5, 0, 0, 1}};
  // The order reads the position through the controller pointer, so four floats per character are
  // enough. They are local, which is why the pointers are taken back at the end.
  for (int i = 0; i < 3; ++i) b0[i]->SetCtrl(reinterpret_cast<ChrCtrl*>(positions[i]));
  const tl_float32 origin[4] = {0, 0, 0, 1};
  EXPECT_FALSE(ChrDistanceOrderLess(b0[0], b0[0], origin));  // strict
  // A null character sorts behind a real one.
  EXPECT_FALSE(ChrDistanceOrderLess(nullptr, b0[0], origin));
  EXPECT_TRUE(ChrDistanceOrderLess(b0[0], nullptr, origin));
  EXPECT_TRUE(ChrDistanceOrderLess(b0[0], b0[1], origin));  // nearer first
  EXPECT_FALSE(ChrDistanceOrderLess(b0[1], b0[2], origin));  // equal distances
  EXPECT_FALSE(ChrDistanceOrderLess(b0[2], b0[1], origin));
  b0[1]->stateFlags |= 0x10;  // inside the frustum beats distance
  EXPECT_TRUE(ChrDistanceOrderLess(b0[1], b0[0], origin));
  man->CreatePlayerTables();
  PlayerIns* local = man->CreateLocalPlayer(0, 0);
  // b0[1] still has its frustum bit here, so the local player goes before even that.
  EXPECT_TRUE(ChrDistanceOrderLess(local, b0[1], origin));
  EXPECT_FALSE(ChrDistanceOrderLess(b0[1], local, origin));
  for (EnemyIns* chr : b0) chr->SetCtrl(nullptr);
}

TEST(ChrRules, FindAttackInstance) {
  AttackInstanceTable table;
  // A handle is the slot in the high half and a serial in the low half, and an instance begins
  // with its own handle. Slot 3 is looked up directly in the pooled table; slot 128 sends the
  // search through the list.
  const tl_int32 pooled[] = {(3 << 16) | 7};
  table.pooled[3] = pooled;
  const tl_int32 listed[] = {(128 << 16) | 1};
  const tl_int32 far[] = {(129 << 16) | 1};
  const tl_int32* list[] = {listed, far};
  table.list = list;
  table.listCount = 2;
  EXPECT_EQ(FindAttackInstance((3 << 16) | 7, table), pooled);
  EXPECT_EQ(FindAttackInstance((3 << 16) | 8, table), nullptr);  // a stale serial
  EXPECT_EQ(FindAttackInstance((128 << 16) | 1, table), listed);
  EXPECT_EQ(FindAttackInstance((129 << 16) | 1, table), nullptr);  // in the list, but slot 129
  EXPECT_EQ(FindAttackInstance(-1, table), nullptr);
}

}  // namespace chrtest
