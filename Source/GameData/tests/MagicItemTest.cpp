/*
 * Checks the attuned magic slots and the quick item slots, including what their saved selections
 * become on reading. Magic uses are kept per slot but counted and spent per magic, so operations
 * on one magic run across all slots holding it. Attunement capacity comes from the installed game
 * data links, which the magic fixture removes again after each test. Quick slots hold inventory
 * indices, so their valid range depends on whether the player is local or remote.
 */
#include <gtest/gtest.h>

#include "Source/GameData/EquipMagicData.h"
#include "Source/GameData/GameDataLinks.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/tests/GameDataTestSupport.h"

using namespace NS_ZARN;
using gamedatatest::MemoryIn;
using gamedatatest::MemoryOut;
using gamedatatest::PutWord;
using paramgen::RuleRow;

namespace magicitemtest {

constexpr tl_int32 kX = 3000;
constexpr tl_int32 kY = 3100;
constexpr tl_int32 kZ = 3200;
constexpr tl_int32 kFive = 4000;       // five uses per attunement
constexpr tl_int32 kUnlimited = 4100;
constexpr tl_int32 kCost2 = 4200;

// Stands in for the capacity rule, so a test sets the number of attunement slots directly through
// the field.
class SlotsLinks : public GameDataLinks {
 public:
  tl_int32 GetMagicSlotCount(const PlayerGameData&, const SpecialEffect*) override { return slots; }
  tl_int32 slots = 3;
};

class MagicTest : public gamedatatest::ParamTest {
 protected:
  void SetUp() override {
    ParamTest::SetUp();
    const auto& m = paramgen::MagicType();
    // A slot's full uses are three times useCount: 3 gives 9 and 5 gives 15. A useCount of -1
    // stays -1 and means unlimited.
    LoadTable(m, {{kX, RuleRow(m).Set("useCount", 1).Set("slotCost", 1)},
                  {kY, RuleRow(m).Set("useCount", 2).Set("slotCost", 1)},
                  {kZ, RuleRow(m).Set("useCount", 3).Set("slotCost", 1)},
                  {kFive, RuleRow(m).Set("useCount", 5).Set("slotCost", 1)},
                  {kUnlimited, RuleRow(m).Set("useCount", -1)},
                  {kCost2, RuleRow(m).Set("useCount", 1).Set("slotCost", 2)}});
  }
  void TearDown() override {
    // The links object is a local of the test body and is already destroyed here, so the global
    // pointer to it has to be cleared.
    SetGameDataLinks(nullptr);
    ParamTest::TearDown();
  }
};

TEST_F(MagicTest, CompactingKeepsTheOrderAndReselectsBySlot) {
  EquipMagicData m(nullptr);
  // Slot 1 is left empty, and the selection starts on the Y in slot 2.
  m.m_slots[0] = {kX, 3};
  m.m_slots[2] = {kY, 6};
  m.m_slots[3] = {kX, 3};
  m.m_selectedSlot = 2;
  m.Compact();
  EXPECT_EQ(kX, m.GetMagicId(0));
  EXPECT_EQ(kY, m.GetMagicId(1));
  EXPECT_EQ(kX, m.GetMagicId(2));
  EXPECT_EQ(6, m.GetUses(1));
  for (tl_int32 i = 3; i < 12; ++i) EXPECT_EQ(-1, m.GetMagicId(i));
  // The selection does not follow Y to slot 1. Slot 2 now holds an X, and the first slot with X is
  // 0.
  EXPECT_EQ(0, m.GetSelectedSlot());

  EXPECT_TRUE(m.SetMagicSlot(3, kZ));
  EXPECT_EQ(9, m.GetUses(3));
  // The search wraps past the empty slots and skips slots with the same magic. Starting from -1
  // gives the same answer as starting from slot 0.
  EXPECT_EQ(0, m.NextDistinctMagicSlot(3));  // from Z to the first X
  EXPECT_EQ(1, m.NextDistinctMagicSlot(0));
  EXPECT_EQ(1, m.NextDistinctMagicSlot(-1));
  m.SelectMagic(kZ);
  EXPECT_EQ(3, m.GetSelectedSlot());
  m.SelectNextMagic();
  EXPECT_EQ(0, m.GetSelectedSlot());
  // Removal also closes the gap, so Z moves from slot 3 to slot 2.
  EXPECT_TRUE(m.RemoveMagic(kX));  // the last X, slot 2
  EXPECT_EQ(kZ, m.GetMagicId(2));
  EXPECT_FALSE(m.SetMagicSlot(12, kX));
  EXPECT_FALSE(m.ClearMagicSlot(-1));
  m.ClearAllMagic();
  EXPECT_EQ(-1, m.GetSelectedSlot());
  EXPECT_FALSE(m.HasAnyMagic());
}

TEST_F(MagicTest, UsesAreSpentSlotBySlot) {
  EquipMagicData m(nullptr);
  m.SetMagicSlot(0, kFive);
  m.SetMagicSlot(1, kFive);
  const MagicParamRef five(kFive);
  EXPECT_EQ(15, m.GetUses(0));
  EXPECT_EQ(30, m.TotalMaxUses(five));
  // Sixteen casts use up the 15 in slot 0 and take one from slot 1, leaving 14.
  for (int cast = 0; cast < 16; ++cast) m.AddMagicUses(five, -1);
  EXPECT_EQ(0, m.GetUses(0));
  EXPECT_EQ(14, m.GetUses(1));
  EXPECT_TRUE(m.HasMagicUses(five, 14));
  EXPECT_FALSE(m.HasMagicUses(five, 15));

  m.m_slots[0].uses = 1;
  m.m_slots[1].uses = 15;
  // One change may span slots: of the 3 uses, 1 comes from slot 0 and 2 from slot 1. The result is
  // the total left, 13.
  EXPECT_EQ(13, m.AddMagicUses(five, -3));
  EXPECT_EQ(0, m.GetUses(0));
  EXPECT_EQ(13, m.GetUses(1));
  m.RefillMagicUses();
  EXPECT_EQ(30, m.CountMagicUses(five));

  m.SetMagicSlot(2, kUnlimited);
  const MagicParamRef unlimited(kUnlimited);
  // For unlimited magic -1 is a marker and not a count, so spending leaves it alone and any demand
  // is met.
  EXPECT_EQ(-1, m.GetUses(2));
  EXPECT_EQ(-1, m.CountMagicUses(unlimited));
  EXPECT_EQ(-1, m.TotalMaxUses(unlimited));
  EXPECT_EQ(-1, m.AddMagicUses(unlimited, -1));
  EXPECT_TRUE(m.HasMagicUses(unlimited, 1000));
  std::vector<MagicSlot> list;
  m.CollectMagicUses(list);
  // The two slots of the same magic are merged into one item of 15 + 15 uses.
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ(30, list[0].uses);
  EXPECT_EQ(-1, list[1].uses);
}

TEST_F(MagicTest, ReplacingMagicRespectsTheAttunementCapacity) {
  SlotsLinks links;
  SetGameDataLinks(&links);
  PlayerGameData player;
  // The player's own magic data is used because capacity is asked for per player. A block made
  // without a player has capacity 0, as the end of the test shows.
  EquipMagicData& m = *player.equipGameData.GetMagicData();
  m.SetMagicSlot(0, kX);
  m.SetMagicSlot(1, kY);
  m.SetMagicSlot(2, kZ);
  EXPECT_EQ(3, m.UsedAttunementSlots());
  EXPECT_TRUE(m.IsWithinCapacity());
  EXPECT_EQ(0, m.FreeAttunementSlots(nullptr));
  // The slots are full at 3 of 3. Replacing X, cost 1, with a magic of cost 2 would need 4, while
  // Y costs the same as X and fits.
  EXPECT_FALSE(m.CanReplaceMagic(kX, kCost2));
  EXPECT_TRUE(m.CanReplaceMagic(kX, kY));
  EquipMagicData orphan(nullptr);
  EXPECT_EQ(0, orphan.AttunementSlotCapacity(nullptr));
}

TEST(QuickItems, NextAndEmptyQuickSlots) {
  EquipItemData q(nullptr);
  const tl_int32 list[5] = {-1, 7, -1, 9, -1};
  for (tl_int32 p = 0; p < 5; ++p) q.SetQuickSlot(p, list[p]);
  // The search skips empty slots and wraps around, so 1 leads to 3 and 3 back to 1. Starting at -1
  // finds the first filled slot, and 5 is out of range and gives -1.
  EXPECT_EQ(3, q.NextQuickSlot(1));
  EXPECT_EQ(1, q.NextQuickSlot(3));
  EXPECT_EQ(1, q.NextQuickSlot(-1));
  EXPECT_EQ(-1, q.NextQuickSlot(5));
  EXPECT_EQ(0, q.FirstEmptyQuickSlot());
  EXPECT_FALSE(q.SetQuickSlot(5, 1));
  q.SelectNextQuickItem();
  // m_selected holds the inventory index stored in the slot, 7 here, and not the slot position 1.
  EXPECT_EQ(7, q.m_selected);
  q.SelectNextQuickItem();
  EXPECT_EQ(9, q.m_selected);
  q.SelectNextQuickItem();
  EXPECT_EQ(7, q.m_selected);
}

// Saved indices that would address outside their tables read as none.
TEST(QuickItems, SavedIndicesOutsideTheTablesReadAsNone) {
  // A local table has 2048 entries and a remote one 32, so 32 is the first index that just the
  // local player keeps.
  const struct {
    tl_int32 saved;
    tl_int32 localRead;
    tl_int32 remoteRead;
  } cases[] = {{0, 0, 0}, {31, 31, 31}, {32, 32, -1}, {2047, 2047, -1}, {2048, -1, -1}, {-2, -1, -1},
               {0x7FFFFFFF, -1, -1}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bytes(24, 0);
    // The 24 bytes are five quick slots followed by the selection, all given the same index.
    for (int p = 0; p < 6; ++p) PutWord(bytes, static_cast<size_t>(4 * p), c.saved);
    for (bool local : {true, false}) {
      PlayerGameData player(local);
      EquipItemData& q = player.equipGameData.GetQuickItems();
      MemoryIn in(bytes);
      ASSERT_TRUE(q.Read(in, 58));
      const tl_int32 expected = local ? c.localRead : c.remoteRead;
      for (tl_int32 p = 0; p < 5; ++p) EXPECT_EQ(expected, q.GetQuickIndex(p)) << c.saved;
      EXPECT_EQ(expected, q.m_selected);
      EXPECT_EQ(-1, q.FindQuickIndexByItemId(12345));
    }
    std::vector<std::uint8_t> magic(100, 0);
    // Twelve slots of 8 bytes come first, so the selected slot is at byte 96. It must be 0 to 11,
    // otherwise it reads as -1.
    PutWord(magic, 96, c.saved);
    EquipMagicData m(nullptr);
    MemoryIn in(magic);
    ASSERT_TRUE(m.Read(in, 58));
    EXPECT_EQ(c.saved >= 0 && c.saved < 12 ? c.saved : -1, m.GetSelectedSlot());
  }
}

}  // namespace magicitemtest
