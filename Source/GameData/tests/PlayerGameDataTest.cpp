/*
 * Checks the player's record and the blocks that hang from it: limits on counters, souls and vow
 * points, the saved form, the name, and the look copied from one player to another. Writing puts
 * out the fixed record, the saved effects, the equipment and the face, and a local player adds the
 * item box and the gestures. Reading takes the pieces in that order and repairs the record
 * afterwards, ending the name, clearing the pads and limiting the soul values. Look values are
 * exported into a plain struct and applied to a remote player's block.
 */
#include <gtest/gtest.h>

#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/tests/GameDataTestSupport.h"

namespace {

// The comparison is unsigned, so a value with the top bit set counts as huge and is stored as
// 60000 instead of passing as negative.
TEST(PlayerGameData, CappedCountersHoldAtMost60000ComparedUnsigned) {
  const struct {
    tl_uint32 value;
    tl_uint32 stored;
  } cases[] = {{0, 0}, {59999, 59999}, {60000, 60000}, {60001, 60000}, {0x80000000u, 60000}, {4294967295u, 60000}};
  for (const auto& c : cases) {
    NS_ZARN::PlayerGameData data;
    data.SetCappedCounterA(c.value);
    EXPECT_EQ(c.stored, static_cast<tl_uint32>(data.param.ZuvazeRankingPoint)) << c.value;
    // B is checked before it is set, which shows that setting A leaves it alone.
    EXPECT_EQ(0, data.param.BountyRankingPoint);
    data.SetCappedCounterB(c.value);
    EXPECT_EQ(c.stored, static_cast<tl_uint32>(data.param.BountyRankingPoint)) << c.value;
  }
}

// -1 and 0 are ordinary values here: they match when a slot holds them and are not treated as
// empty.
TEST(PlayerGameData, HasIdInFiveSlotsLooksAtEachOfTheFive) {
  const tl_int32 ids[5] = {7, -1, 300, 0, 2147483647};
  for (tl_int32 id : {7, -1, 300, 0, 2147483647}) EXPECT_TRUE(NS_ZARN::HasIdInFiveSlots(ids, id)) << id;
  for (tl_int32 id : {8, -2, 301, 1}) EXPECT_FALSE(NS_ZARN::HasIdInFiveSlots(ids, id)) << id;
}

// Returns the saved form of any block. A failed write is recorded without ending the test, so the
// bytes may then be incomplete.
std::vector<std::uint8_t> Written(NS_ZARN::IGameDataElem& block) {
  gamedatatest::MemoryOut out;
  EXPECT_TRUE(block.Write(out));
  return out.bytes;
}

// The record is 288 bytes and the nine saved effects of 16 bytes make 144. The variable parts are
// measured by writing them alone, so the sums hold even if those blocks change size.
TEST(PlayerGameData, RemoteBlockWritesRecordEffectsEquipmentAndFaceOnly) {
  NS_ZARN::PlayerGameData remote(false);
  NS_ZARN::PlayerGameData local(true);
  EXPECT_FALSE(remote.IsLocal());
  EXPECT_EQ(nullptr, remote.GetItemBox());
  EXPECT_EQ(nullptr, remote.GetGestures());
  ASSERT_NE(nullptr, local.GetItemBox());
  ASSERT_NE(nullptr, local.GetGestures());
  const size_t remoteSize = Written(remote).size();
  EXPECT_EQ(288u + 144u + Written(remote.equipGameData).size() + Written(remote.faceData).size(), remoteSize);
  EXPECT_EQ(288u + 144u + Written(local.equipGameData).size() + Written(local.faceData).size() +
                Written(*local.GetItemBox()).size() + Written(*local.GetGestures()).size(),
            Written(local).size());
}

TEST(PlayerGameData, RecordDefaultsAndRoundTrip) {
  NS_ZARN::PlayerGameData data;
  EXPECT_EQ(-1, data.param.PlayerNo);
  EXPECT_EQ(100, data.param.MaxHp);
  EXPECT_EQ(1, data.param.Gender);
  EXPECT_EQ(-1, data.param.CurseResist);
  for (const auto& slot : data.savedSpEffects) EXPECT_EQ(-1, slot.id);
  EXPECT_EQ(3, NS_ZARN::gamedata::GetI32(data.displayRecord + 136));
  data.param.SoulLv = 42;
  data.param.vitality = 12;
  data.param.humanity = 7;
  data.param.VowType = 5;
  // Category 6 lands in the seventh 16-byte slot after the record, at byte 288 + 96, where it is
  // looked for below.
  data.SetSavedSpEffect(6, 3000, 12.5f);
  data.SetSavedSpEffect(9, 4000, 1.0f);  // no such category
  const std::vector<std::uint8_t> bytes = Written(data);
  // These fixed offsets pin the saved layout. A round trip alone would not notice two fields that
  // had changed places in both directions.
  EXPECT_EQ(42, NS_ZARN::gamedata::GetI32(bytes.data() + 0x80));
  EXPECT_EQ(12, NS_ZARN::gamedata::GetI32(bytes.data() + 0x30));
  EXPECT_EQ(7, NS_ZARN::gamedata::GetI32(bytes.data() + 0x74));
  EXPECT_EQ(5, bytes[0x103]);
  EXPECT_EQ(3000, NS_ZARN::gamedata::GetI32(bytes.data() + 288 + 16 * 6));
  NS_ZARN::PlayerGameData back;
  gamedatatest::MemoryIn in(bytes);
  ASSERT_TRUE(back.Read(in, 58));
  EXPECT_EQ(42, back.param.SoulLv);
  EXPECT_EQ(12, back.param.vitality);
  EXPECT_EQ(3000, back.savedSpEffects[6].id);
  EXPECT_FLOAT_EQ(12.5f, back.savedSpEffects[6].remaining);
  EXPECT_EQ(bytes, Written(back));
  // Every piece cut short fails.
  for (size_t cut : {size_t{0}, size_t{287}, size_t{288 + 143}, bytes.size() - 1}) {
    NS_ZARN::PlayerGameData partial;
    gamedatatest::MemoryIn shortIn(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
    EXPECT_FALSE(partial.Read(shortIn, 58)) << cut;
    gamedatatest::MemoryOut shortOut(cut);
    EXPECT_FALSE(data.Write(shortOut)) << cut;
  }
}

TEST(PlayerGameData, ReadTerminatesTheNameClearsPadsAndKeepsSoulInRange) {
  NS_ZARN::PlayerGameData data;
  std::vector<std::uint8_t> bytes = Written(data);
  // The name field has 17 characters of 2 bytes, from 0x98 up to 0xBA. Filling all of it leaves no
  // terminator, so Read must put one in the last character and keep the 16 before it.
  for (size_t i = 0x98; i < 0xBA; ++i) bytes[i] = 'A';
  // The souls held are at 0x84 and the running total at 0x88. One is set below the range and the
  // other above it, giving 0 and 999999999.
  NS_ZARN::gamedata::PutI32(bytes.data() + 0x84, -5);
  NS_ZARN::gamedata::PutI32(bytes.data() + 0x88, 2000000000);
  for (size_t i : {size_t{0xBB}, size_t{0xC1}, size_t{0xC2}, size_t{0xC3}, size_t{0x11C}, size_t{0x11F}}) bytes[i] = 0x5A;
  NS_ZARN::PlayerGameData back;
  gamedatatest::MemoryIn in(bytes);
  ASSERT_TRUE(back.Read(in, 58));
  EXPECT_EQ(0, back.param.Name[16]);
  EXPECT_EQ(0x4141, back.param.Name[15]);
  EXPECT_EQ(0, back.param.pad0BB);
  for (tl_uint8 b : back.param.pad0C1) EXPECT_EQ(0, b);
  for (tl_uint8 b : back.param.pad11C) EXPECT_EQ(0, b);
  EXPECT_EQ(0, back.GetSoul());
  EXPECT_EQ(999999999, back.param.TotalGetSoul);
}

// The result is the length of the given name, not of the stored one: 17 characters return 17, but
// 16 are kept.
TEST(PlayerGameData, SetNameTakesAtMostSixteenCharacters) {
  NS_ZARN::PlayerGameData data;
  std::u16string sixteen(16, u'k');
  std::u16string seventeen(17, u'x');
  EXPECT_EQ(16, data.SetName(reinterpret_cast<const tl_uint16*>(sixteen.c_str())));
  EXPECT_EQ(sixteen, std::u16string(reinterpret_cast<const char16_t*>(data.param.Name)));
  EXPECT_EQ(17, data.SetName(reinterpret_cast<const tl_uint16*>(seventeen.c_str())));
  EXPECT_EQ(sixteen, std::u16string(reinterpret_cast<const char16_t*>(data.param.Name)));
  // A short name after a long one shows that the terminator is written, since the old letters
  // would otherwise follow.
  EXPECT_EQ(2, data.SetName(reinterpret_cast<const tl_uint16*>(u"ab")));
  EXPECT_EQ(u"ab", std::u16string(reinterpret_cast<const char16_t*>(data.param.Name)));
}

// AddSoul returns the change really made and adds gains, not losses, to the total. From 999999995,
// adding 10 stops at 999999999, returns 4 and raises the total from 100 to 104.
TEST(PlayerGameData, SoulStaysInRange) {
  const struct {
    tl_int32 soul;
    tl_int64 total;
    tl_int32 delta;
    tl_int32 stored;
    tl_int32 answer;
    tl_int64 totalAfter;
  } cases[] = {
      {3, 0, -5, 0, -3, 0},
      {999999995, 100, 10, 999999999, 4, 104},
      {0, 999999998, 5, 5, 5, 999999999},
      {10, 0, 2147483647, 999999999, 999999989, 999999989},
      {10, 0, -2147483647 - 1, 0, -10, 0},
  };
  for (const auto& c : cases) {
    NS_ZARN::PlayerGameData data;
    data.SetSoul(c.soul);
    // Set after SetSoul, so the case starts from exactly this total.
    data.param.TotalGetSoul = c.total;
    EXPECT_EQ(c.answer, data.AddSoul(c.delta)) << c.soul << " " << c.delta;
    EXPECT_EQ(c.stored, data.GetSoul());
    EXPECT_EQ(c.totalAfter, data.param.TotalGetSoul);
  }
  NS_ZARN::PlayerGameData data;
  data.SetSoul(-7);
  EXPECT_EQ(0, data.GetSoul());
  data.SetSoul(2000000000);
  EXPECT_EQ(NS_ZARN::PlayerGameData::kMaxSoul, data.GetSoul());
}

TEST(PlayerGameData, VowPointsAndRanks) {
  NS_ZARN::PlayerGameData data;
  data.SetVowPoint(0, 250);
  EXPECT_EQ(100, data.param.VowPoint[0]);
  // An unknown vow number falls back to entry 0, so this overwrites the 100 stored above with 7.
  data.SetVowPoint(9, 7);
  EXPECT_EQ(7, data.param.VowPoint[0]);
  data.SetVowPoint(6, 55);
  EXPECT_EQ(55, data.param.VowPoint[6]);
  EXPECT_EQ(55, data.GetVowPoint(6));
  data.SetVowPoint(3, -1);  // huge compared unsigned
  EXPECT_EQ(100, data.GetVowPoint(3));
  // The pairs sit on both sides of each step: rank 1 starts at 10 points, rank 2 at 30 and rank 3
  // at 80.
  const std::pair<tl_int32, tl_int32> ranks[] = {{0, 0}, {9, 0}, {10, 1}, {29, 1}, {30, 2}, {79, 2}, {80, 3}, {100, 3}};
  for (const auto& r : ranks) EXPECT_EQ(r.second, NS_ZARN::PlayerGameData::VowRankOfPoints(r.first)) << r.first;
}

// Each field is first moved away from its default, so a field the reset forgets would show.
// PlayerNo goes back to -1 and not to 0.
TEST(PlayerGameData, ResetToDefaultsRestoresTheRecord) {
  NS_ZARN::PlayerGameData data;
  data.param.ChrType = 8;
  data.SetCappedCounterA(500);
  data.SetCappedCounterB(600);
  data.param.SoulLv = 30;
  data.SetSoul(1234);
  data.ResetToDefaults();
  EXPECT_EQ(0, data.param.ChrType);
  EXPECT_EQ(0, data.param.ZuvazeRankingPoint);
  EXPECT_EQ(0, data.param.BountyRankingPoint);
  EXPECT_EQ(0, data.param.SoulLv);
  EXPECT_EQ(0, data.GetSoul());
  EXPECT_EQ(-1, data.param.PlayerNo);
}

}  // namespace

namespace {

TEST(PlayerGameData, LookExportAndApply) {
  NS_ZARN::PlayerGameData local(true);
  local.param.PlayerNo = 12;
  local.param.Gender = 0;
  local.param.VowType = 3;
  // The arguments are slot, item id and inventory index. The index 4 belongs to this player's own
  // table, so the receiving block must end with -1 there.
  local.equipGameData.SetSlot(1, 200000, 4, true);
  local.equipGameData.GetBodyScale().factors[2] = 0.75f;
  NS_ZARN::PlayerGameData::Look look;
  local.ExportLook(look);
  EXPECT_EQ(look.playerNo, 12);
  EXPECT_EQ(look.gender, 0);
  EXPECT_EQ(look.vowType, 3);
  EXPECT_EQ(look.equipIds[1], 200000);
  EXPECT_EQ(look.bodyScale[2], 0.75f);

  NS_ZARN::PlayerGameData remote(false);
  NS_ZARN::EquipGameData& e = remote.equipGameData;
  // Slot 1 (the right weapon of selection 0) holds the same id through an inventory
  // index, slot 3 another id without one, slot 9 the same id without one.
  e.SetSlot(1, 200000, 2, true);
  e.SetSlot(3, 300000, -1, true);
  e.SetSlot(9, look.equipIds[9], -1, true);
  // Clears the marks left by the SetSlot calls, so the flags checked below come from ApplyLook.
  e.ClearSlotChanged();
  // Starts in a two-handed style so that the return to one hand can be seen.
  e.GetAssembly().armStyle = NS_ZARN::ChrAsm::kRightBothHand;
  remote.ApplyLook(look);
  EXPECT_EQ(remote.param.PlayerNo, 12);
  EXPECT_EQ(remote.param.Gender, 0);
  EXPECT_EQ(remote.param.VowType, 3);
  EXPECT_EQ(e.GetSlotItemId(1), 200000);
  EXPECT_EQ(e.GetSlotInventoryIndex(1), -1);
  EXPECT_TRUE(e.GetSlotChanged(1));      // it had an inventory index
  // The id is replaced although the slot is not marked as changed, so the flag must not be taken
  // as a sign that the id stayed the same.
  EXPECT_EQ(e.GetSlotItemId(3), look.equipIds[3]);
  EXPECT_FALSE(e.GetSlotChanged(3));     // it had none
  EXPECT_EQ(e.GetAssembly().armStyle, NS_ZARN::ChrAsm::kOneHand);  // slot 1 is the selected right weapon
  EXPECT_EQ(e.GetBodyScale().factors[2], 0.75f);
}

}  // namespace
