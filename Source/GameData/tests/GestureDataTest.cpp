/*
 * Checks the gesture list and the equipped gesture slots through their saved words and their
 * look-ups. A gesture word carries the learnt flag in bit 0, the id from bit 1 and the display
 * index from bit 16, and both blocks share this layout. Acquiring goes from a gesture number
 * through the gesture table to an id and then to the entry holding that id. The last test fills
 * the slots from a character row, which also marks the same gestures as learnt in the list passed
 * in.
 */
#include <gtest/gtest.h>

#include "Source/GameData/GestureData.h"
#include "Source/GameData/tests/GameDataTestSupport.h"

using namespace NS_ZARN;
using gamedatatest::GetWord;
using gamedatatest::MemoryOut;

namespace gesturedatatest {

// Entry k holds id k + 1 at display index k. For k = 14 that is 14 << 16 | 15 << 1, or 0x000E001E,
// with bit 0 clear because nothing is learnt yet.
TEST(GestureGameData, NewDataListsGesturesOneToFifteenInDisplayOrderNoneLearnt) {
  GestureGameData g;
  MemoryOut out;
  ASSERT_TRUE(g.Write(out));
  ASSERT_EQ(64u, out.bytes.size());
  for (tl_int32 k = 0; k < 15; ++k) {
    EXPECT_EQ(static_cast<tl_int32>((static_cast<tl_uint32>(k) << 16) | (static_cast<tl_uint32>(k + 1) << 1)),
              GetWord(out.bytes, 4 * k))
        << k;
    EXPECT_FALSE(g.GetEntry(k).IsLearnt());
  }
  EXPECT_EQ(0x00000002, GetWord(out.bytes, 0));
  EXPECT_EQ(0x000E001E, GetWord(out.bytes, 56));
  // The sixteenth entry is empty: id and display index are both -1, which sets every bit except
  // the learnt flag.
  EXPECT_EQ(static_cast<tl_int32>(0xFFFFFFFE), GetWord(out.bytes, 60));
  EXPECT_FALSE(g.GetEntry(15).IsValid());
}

// Acquire takes a gesture number, not an id: 22 leads to id 4, which a new list keeps in entry 3.
TEST(GestureGameData, LearningSwappingAndLookUps) {
  GestureGameData g;
  EXPECT_TRUE(g.Acquire(22));  // gesture id 4 in the table
  EXPECT_TRUE(g.GetEntry(3).IsLearnt());
  EXPECT_EQ(4, g.GetEntry(3).GetId());
  for (tl_int32 k = 0; k < 16; ++k) EXPECT_EQ(k == 3, g.GetEntry(k).IsLearnt()) << k;
  // The talk's argument 4 names action number 26: table row 9's gesture.
  EXPECT_TRUE(g.Acquire(22 + 4));
  for (tl_int32 i = 0; i < GestureGameData::kEntries; ++i) {
    if (g.GetEntry(i).IsValid() && g.GetEntry(i).GetId() == 9) {
      EXPECT_TRUE(g.GetEntry(i).IsLearnt());
    }
  }
  EXPECT_FALSE(g.Acquire(99));
  EXPECT_FALSE(g.Acquire(-1));  // gesture 0's number, but no entry holds id 0

  // Swapping with an absent display index changes nothing.
  const tl_uint32 before = g.GetEntry(2).word;
  EXPECT_FALSE(g.SwapDisplayIndices(2, 40));
  EXPECT_EQ(before, g.GetEntry(2).word);
  EXPECT_TRUE(g.SwapDisplayIndices(2, 5));
  EXPECT_EQ(5, g.GetEntry(2).GetDisplayIndex());
  EXPECT_EQ(2, g.GetEntry(5).GetDisplayIndex());
  EXPECT_EQ(3, g.GetEntry(2).GetId());  // ids stay, only display indices move
  EXPECT_EQ(&g.GetEntry(5), g.FindByDisplayIndex(2));

  EXPECT_TRUE(g.LearnById(15));
  EXPECT_TRUE(g.LearnById(-1));  // the empty entry 15 counts as id -1
  g.ForgetAll();
  for (tl_int32 k = 0; k < 16; ++k) EXPECT_FALSE(g.GetEntry(k).IsLearnt());
}

// Eight words of 4 bytes make the 32-byte form. IsEquipped compares ids, so 8 is found in the last
// slot and 9 nowhere.
TEST(GestureEquipData, DefaultSavedFormHoldsIdsOneToEightAtDisplaysZeroToSeven) {
  GestureEquipData e;
  MemoryOut out;
  ASSERT_TRUE(e.Write(out));
  ASSERT_EQ(32u, out.bytes.size());
  for (tl_int32 k = 0; k < 8; ++k) {
    EXPECT_EQ(static_cast<tl_int32>((static_cast<tl_uint32>(k) << 16) | (static_cast<tl_uint32>(k + 1) << 1)),
              GetWord(out.bytes, 4 * k));
  }
  EXPECT_TRUE(e.IsEquipped(8));
  EXPECT_FALSE(e.IsEquipped(9));
}

// Saved words whose ids or display indices lie outside the gesture table.
TEST(GestureGameData, SavedIdsOutsideTheTableFindNoRow) {
  // In order the ids are -1, -1, 16, 16, 4 and 3. The last two are in the table but carry display
  // indices outside it, which must not stop them from being learnt.
  const tl_uint32 words[] = {0xFFFFFFFEu, 0x7FFFFFFFu, 0x00000020u, 0x00010000u | (16u << 1), 0xFFFF0000u | (4u << 1),
                             0x80000000u | (3u << 1)};
  for (tl_uint32 w : words) {
    std::vector<std::uint8_t> bytes(64, 0);
    // All 16 entries get the same word, so the outcome of Acquire depends on that word and not on
    // which entry is reached first.
    for (int k = 0; k < 16; ++k) gamedatatest::PutWord(bytes, static_cast<size_t>(4 * k), static_cast<tl_int32>(w));
    GestureGameData g;
    gamedatatest::MemoryIn in(bytes);
    ASSERT_TRUE(g.Read(in, 52));
    const GestureWord& e = g.GetEntry(0);
    const bool inTable = e.IsValid() && FindGestureRow(e.GetId()) != nullptr;
    // Only a valid entry whose id has a row can be learnt by its gesture number.
    const bool learnt = g.Acquire(inTable ? FindGestureRow(e.GetId())->gestureNumber : 23);
    EXPECT_EQ(inTable && FindGestureRow(e.GetId())->gestureNumber >= 0, learnt) << std::hex << w;
  }
  EXPECT_EQ(nullptr, FindGestureRow(16));
  EXPECT_EQ(nullptr, FindGestureRow(-1));
}

class GestureInitTest : public gamedatatest::ParamTest {};

// The row counts gestures from 0 and the slots count ids from 1, so 5 is stored as id 6 and -1
// becomes the empty id 0. The row has seven gestures, and slot 7 loses its default id 8.
TEST_F(GestureInitTest, SetFromInitParamTakesSevenGesturesAndLeavesSlotSevenEmpty) {
  const auto& c = paramgen::CharaInitParamType();
  LoadTable(c, {{3000, paramgen::RuleRow(c)
                           .Set("gesture0", 0)
                           .Set("gesture1", 5)
                           .Set("gesture2", -1)
                           .Set("gesture3", 13)
                           .Set("gesture4", 1)
                           .Set("gesture5", 2)
                           .Set("gesture6", 3)}});
  CharaInitParamRef row;
  row.Set(3000);
  ASSERT_TRUE(row.row);
  GestureGameData learnt;
  GestureEquipData e;
  // Slot 2 receives the row's -1, so this shows that the flag survives even when the slot is
  // emptied.
  e.m_slots[2].SetLearnt(true);  // bit 0 is kept
  e.SetFromInitParam(&learnt, &row);
  const tl_int32 ids[8] = {1, 6, 0, 14, 2, 3, 4, 0};
  for (tl_int32 i = 0; i < 8; ++i) {
    EXPECT_EQ(ids[i], e.GetSlot(i).GetId()) << i;
    EXPECT_EQ(i, e.GetSlot(i).GetDisplayIndex()) << i;
  }
  EXPECT_EQ(1u, e.GetSlot(2).word & 1u);
  // The row's gestures are learnt by id: 1, 6, 14, 2, 3, 4.
  for (tl_int32 id = 1; id <= 15; ++id) {
    const bool expected = id == 1 || id == 6 || id == 14 || id == 2 || id == 3 || id == 4;
    // A new list holds id n in entry n - 1, which makes the index direct.
    EXPECT_EQ(expected, learnt.GetEntry(id - 1).IsLearnt()) << id;
  }
  // Without a row nothing changes.
  GestureEquipData untouched;
  // Slot 7 is the telling one, because a real row would have cleared its default id 8.
  untouched.SetFromInitParam(&learnt, nullptr);
  EXPECT_EQ(8, untouched.GetSlot(7).GetId());
}

}  // namespace gesturedatatest
