/*
 * Checks the helper objects around the menu manager: a cache that filters tag values, a sound
 * player with cue slots, a priority slot table and rotating recall texts. Tests built on
 * MenuManFixture use the instances that MenuMan::Create makes and read the outcome from the
 * vectors of the fixture's links. The debug page test creates the cache alone under its own root
 * node, so it also has to destroy it and clear the links. The slot table and recall tests need
 * neither links nor a manager.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Menu/MenuManSlotHolder.h"
#include "Source/Menu/MenuMsgTagMan.h"
#include "Source/Menu/MenuRecallTexts.h"
#include "Source/Menu/MenuSound.h"
#include "Source/Menu/tests/MenuFakes.h"

namespace NS_ZARN {
namespace {

using MenuTagCacheTest = MenuManFixture;

TEST_F(MenuTagCacheTest, AValueIsPassedOnOnlyWhenItOrItsColourChanges) {
  MenuMsgTagMan* cache = MenuMsgTagMan::GetInstance();
  ASSERT_NE(cache, nullptr);
  cache->SetTagFloat(7, 1.5f, -1);
  cache->SetTagFloat(7, 1.5f, -1);
  ASSERT_EQ(links.tags.size(), 1u);
  EXPECT_TRUE(links.tags[0].isFloat);
  EXPECT_EQ(links.tags[0].row, 7);
  EXPECT_EQ(links.tags[0].colour, -1);
  EXPECT_EQ(links.tags[0].f, 1.5f);
  cache->SetTagFloat(7, 1.5f, 3);
  ASSERT_EQ(links.tags.size(), 2u);
  EXPECT_EQ(links.tags[1].colour, 3);
  cache->SetTagInt(8, 42, -1);
  cache->SetTagInt(8, 42, -1);
  cache->SetTagInt(8, 43, -1);
  EXPECT_EQ(links.tags.size(), 4u);
  // A NaN never equals what the entry holds: always passed on.
  cache->SetTagFloat(9, std::nanf(""), -1);
  cache->SetTagFloat(9, std::nanf(""), -1);
  EXPECT_EQ(links.tags.size(), 6u);
}

// There are fewer entries (254) than rows (502), so a valid row can find no free entry. Row 254 is
// such a row: its value is dropped and it stays at kNoEntry instead of pushing another row out.
TEST_F(MenuTagCacheTest, AFullCacheDropsNewRowsAndRowsOutsideTheTableAreIgnored) {
  MenuMsgTagMan* cache = MenuMsgTagMan::GetInstance();
  for (tl_int32 row = 0; row < MenuMsgTagMan::kEntries; ++row) cache->SetTagInt(row, 1, -1);
  EXPECT_EQ(links.tags.size(), 254u);
  cache->SetTagInt(254, 1, -1);
  EXPECT_EQ(links.tags.size(), 254u);
  EXPECT_EQ(cache->GetRowEntry(254), MenuMsgTagMan::kNoEntry);
  cache->SetTagInt(0, 2, -1);  // rows that hold an entry still pass
  EXPECT_EQ(links.tags.size(), 255u);
  // The values -1 and 502 lie just outside the valid rows 0 to 501.
  for (tl_int32 row : {-1, 502, 100000}) cache->SetTagInt(row, 5, -1);
  EXPECT_EQ(links.tags.size(), 255u);
}

// While disabled, a call takes no entry either, so row 3 stays unassigned. Create answers false
// when an instance exists and leaves that one in place.
TEST_F(MenuTagCacheTest, DisabledCachePassesNothing) {
  MenuMsgTagMan* cache = MenuMsgTagMan::GetInstance();
  cache->SetDisabled(true);
  cache->SetTagInt(3, 1, -1);
  EXPECT_TRUE(links.tags.empty());
  EXPECT_EQ(cache->GetRowEntry(3), MenuMsgTagMan::kNoEntry);
  EXPECT_FALSE(MenuMsgTagMan::Create());  // exists already
}

TEST(MenuTagCacheDebugPage, RowEditorsAndEntryLinesShowTheCache) {
  FakeMenuLinks links;
  SetMenuManLinks(&links);
  DbgMenuStaticLabelNode root(u"root");
  ASSERT_TRUE(MenuMsgTagMan::Create(&root));
  MenuMsgTagMan* cache = MenuMsgTagMan::GetInstance();
  DbgMenuStaticLabelNode* page = cache->GetDebugNode();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetChildCount(), 3u);  // the switch, "Cache Idx Array", "Cache Array"
  auto* rows = dynamic_cast<DbgMenuItemNode*>(page->GetChild(1));
  auto* entries = dynamic_cast<DbgMenuItemNode*>(page->GetChild(2));
  ASSERT_NE(rows, nullptr);
  ASSERT_NE(entries, nullptr);
  EXPECT_EQ(dbgmenutest::Title(*rows), u"Cache Idx Array");
  ASSERT_EQ(rows->GetChildCount(), 502u);
  ASSERT_EQ(entries->GetChildCount(), 254u);

  cache->SetTagFloat(7, 1.5f, -1);
  EXPECT_EQ(dbgmenutest::DrawnLine(*rows->GetChild(7)), u"CacheIdx[7]=0");
  EXPECT_EQ(dbgmenutest::DrawnLine(*rows->GetChild(8)), u"CacheIdx[8]=255");
  // An entry shows the same four bytes as float and as integer: 1.5f has the bit pattern
  // 0x3FC00000, which is 1069547520.
  EXPECT_EQ(dbgmenutest::DrawnLine(*entries->GetChild(0)), u"\u25CF|No:0|F32:1.5|I32:1069547520|ColorId:-1");
  // A free entry holds 0x7FFFFFFF, a NaN pattern when read as a float, so no float compares equal
  // to it.
  EXPECT_EQ(dbgmenutest::DrawnLine(*entries->GetChild(1)), u"\u25CB|No:1|F32:nan|I32:2147483647|ColorId:-1");

  // The reset gives 255 back; an index edited past the entries counts as none, so the
  // row takes a free entry instead of reading past the cache.
  rows->GetChild(7)->Update(dbgmenutest::Input(DbgMenuInput::kReset), 0);
  EXPECT_EQ(cache->GetRowEntry(7), MenuMsgTagMan::kNoEntry);
  // One step down from 255 gives 254, which is still past the last entry, 253.
  rows->GetChild(9)->Update(dbgmenutest::Input(DbgMenuInput::kDecrease | DbgMenuInput::kWrapDown), 0);
  EXPECT_EQ(cache->GetRowEntry(9), 254);
  cache->SetTagInt(9, 4, 2);
  // Row 9 gets entry 1, not 0: entry 0 stays taken although the reset made row 7 forget it.
  EXPECT_EQ(cache->GetRowEntry(9), 1);
  EXPECT_EQ(links.tags.size(), 2u);
  // The integer 4 read as a float is a tiny denormal, hence the printed 0.0.
  EXPECT_EQ(dbgmenutest::DrawnLine(*entries->GetChild(1)), u"\u25CF|No:1|F32:0.0|I32:4|ColorId:2");

  MenuMsgTagMan::Destroy();
  EXPECT_EQ(root.GetChildCount(), 0u);
  SetMenuManLinks(nullptr);
}

using MenuSoundTest = MenuManFixture;

// A number without a slot answers -1, while the number -1 itself is accepted as "no sound" and
// answers 0. Neither reaches the links.
TEST_F(MenuSoundTest, NumbersWithoutSlotAndMinusOne) {
  EXPECT_EQ(MenuSound::Play(150, 2), -1);
  EXPECT_EQ(MenuSound::Play(-1, 2), 0);
  EXPECT_TRUE(links.soundTypes.empty());
  // The position in this array is the slot that the number must map to.
  const tl_int32 numbers[] = {0, 100, 200, 300, 999999999, 11111, 888888888, 400, 500};
  for (tl_int32 slot = 0; slot < MenuSound::kSlots; ++slot) EXPECT_EQ(MenuSound::SlotOf(numbers[slot]), slot);
}

// The links number their cues upwards, so a second play shows as the id first + 1 in the same
// slot. By default the slot just forgets the older cue, which is never stopped.
TEST_F(MenuSoundTest, PlayingTwiceKeepsTheFirstCueRunningUnlessAskedToStop) {
  MenuSound* sound = MenuSound::GetInstance();
  ASSERT_EQ(MenuSound::Play(100, 2), 0);
  const tl_uint32 first = sound->GetSlotCue(1).GetId();
  ASSERT_EQ(MenuSound::Play(100, 2), 0);
  EXPECT_TRUE(links.stopped.empty());
  EXPECT_NE(sound->GetSlotCue(1).GetId(), first);
  EXPECT_EQ(sound->GetSlotCue(1).GetId(), first + 1);

  // With the switch on, Play stops the cue held by the slot before storing the new one, so the
  // stopped id is the one read just before the call.
  sound->SetStopBeforePlay(true);
  const tl_uint32 second = sound->GetSlotCue(1).GetId();
  MenuSound::Play(100, 2);
  ASSERT_EQ(links.stopped.size(), 1u);
  EXPECT_EQ(links.stopped[0], second);
  MenuSound::Stop(100);
  EXPECT_EQ(links.stopped.size(), 2u);
  MenuSound::Stop(150);
  MenuSound::Stop(-1);
  EXPECT_EQ(links.stopped.size(), 2u);
}

TEST_F(MenuSoundTest, VoiceMusicAndFrontEndTypes) {
  MenuSound::PlayVoice(200);
  MenuSound::PlayMusic(300);
  MenuSound::PlayFrontEnd(400);
  EXPECT_EQ(links.soundTypes, (std::vector<tl_int32>{7, 6, 2}));
}

// No fixture here, so no instance exists. The missing player is noticed before the slot lookup:
// 150 answers 0 instead of the -1 it gives with a player.
TEST(MenuSoundWithoutPlayer, AnswersZero) {
  ASSERT_EQ(MenuSound::GetInstance(), nullptr);
  EXPECT_EQ(MenuSound::Play(100, 2), 0);
  EXPECT_EQ(MenuSound::Play(150, 2), 0);
  MenuSound::Stop(100);
}

MenuManSlotRecord Record(tl_int32 id, tl_int8 priority, tl_int32 value = 0) {
  MenuManSlotRecord r;
  r.id = id;
  r.priority = priority;
  r.value = value;
  return r;
}

// An id of -1 marks a free slot, so a record with that id is not stored and Put hands back the
// caller's own pointer. Otherwise a slot with the same id is overwritten, and only without one is
// the first free slot taken.
TEST(MenuManSlotHolderTest, PutFindsTheSameIdThenAFreeSlot) {
  MenuManSlotHolder holder;
  const MenuManSlotRecord none = Record(-1, 9);
  EXPECT_EQ(holder.Put(&none), &none);
  EXPECT_EQ(holder.GetSlot(0).id, -1);
  EXPECT_EQ(holder.GetSlot(0).priority, 0);
  const MenuManSlotRecord a = Record(5, 1, 10);
  const MenuManSlotRecord b = Record(5, 2, 20);
  EXPECT_EQ(holder.Put(&a), &holder.GetSlot(0));
  EXPECT_EQ(holder.Put(&b), &holder.GetSlot(0));
  EXPECT_EQ(holder.GetSlot(0).value, 20);
  EXPECT_EQ(holder.GetSlot(1).id, -1);
  holder.Reset();
  EXPECT_EQ(holder.GetSlot(0).id, -1);
  const MenuManSlotRecord c = Record(6, 0);
  EXPECT_EQ(holder.Put(&c), &holder.GetSlot(0));
}

// With no matching id and no free slot, the largest priority value loses its place. Slots 4 and 9
// both hold 7 and the earlier one goes; the newcomer's own -2 plays no part.
TEST(MenuManSlotHolderTest, AFullHolderLosesTheFirstOfItsHighestPriority) {
  MenuManSlotHolder holder;
  for (tl_int32 i = 0; i < MenuManSlotHolder::kSlots; ++i) {
    const MenuManSlotRecord r = Record(100 + i, static_cast<tl_int8>(i == 4 || i == 9 ? 7 : 1));
    holder.Put(&r);
  }
  const MenuManSlotRecord newcomer = Record(500, -2);
  EXPECT_EQ(holder.Put(&newcomer), &holder.GetSlot(4));
  EXPECT_EQ(holder.GetSlot(4).id, 500);
  EXPECT_EQ(holder.GetSlot(9).id, 109);
}

// Free slots count with priority 0, so they land above negative priorities. Of 19 slots, two hold
// 5, then come sixteen zeros (record 10 and fifteen free slots), and -3 ends in slot 18. Equal
// priorities keep their order: 11 stays before 13.
TEST(MenuManSlotHolderTest, SortPutsHigherPrioritiesFirstWithFreeSlotsTakingPart) {
  MenuManSlotHolder holder;
  const tl_int8 priorities[] = {0, 5, -3, 5};
  for (tl_int32 i = 0; i < 4; ++i) {
    const MenuManSlotRecord r = Record(10 + i, priorities[i]);
    holder.Put(&r);
  }
  holder.SortByPriority();
  EXPECT_EQ(holder.GetSlot(0).priority, 5);
  EXPECT_EQ(holder.GetSlot(1).priority, 5);
  EXPECT_EQ(holder.GetSlot(0).id, 11);
  EXPECT_EQ(holder.GetSlot(1).id, 13);
  for (tl_int32 i = 2; i < 18; ++i) EXPECT_EQ(holder.GetSlot(i).priority, 0) << i;
  EXPECT_EQ(holder.GetSlot(18).priority, -3);
  EXPECT_EQ(holder.GetSlot(18).id, 12);
}

// A newer text replaces the shown one at once; the last one leaves after the limit;
// an emptied channel starts over at its first text; a push while a text waits replaces
// the waiting one (the buffer after the shown text).
TEST(RecallTextsTest, TextsRotateThroughThreeBuffersPerChannel) {
  RecallTexts recall;
  RecallChannel& sos = *recall.GetChannel(0);
  EXPECT_EQ(recall.GetChannel(2), nullptr);
  EXPECT_FALSE(recall.PushRotatingText3(2, u"ignored"));
  recall.PushRotatingText3(0, u"A");
  recall.PushRotatingText3(0, u"B");
  EXPECT_TRUE(sos.texts[0] == u"A" && sos.texts[1] == u"B");
  EXPECT_EQ(sos.isNew[1], 1);
  EXPECT_TRUE(recall.IsChannelEmpty(1));
  recall.Update(3);  // B waits behind A: A goes at once
  EXPECT_EQ(sos.head, 1);
  EXPECT_TRUE(sos.texts[0].empty());
  // B is now alone, so the calls count 1 and 2, and the third reaches the limit of 3 and empties
  // its buffer.
  recall.Update(3);
  recall.Update(3);
  EXPECT_EQ(sos.frameCount, 2);
  recall.Update(3);  // the limit
  EXPECT_EQ(sos.head, 2);
  EXPECT_TRUE(recall.IsChannelEmpty(0));
  recall.Update(3);  // nothing shown: nothing counts
  EXPECT_EQ(sos.frameCount, 0);
  recall.PushRotatingText3(0, u"C");
  EXPECT_EQ(sos.head, 0);
  EXPECT_TRUE(sos.texts[0] == u"C");
  // With C shown in buffer 0, each of these goes to buffer 1, so only F is left there and buffer 2
  // stays unused.
  for (const char16_t* text : {u"D", u"E", u"F"}) EXPECT_TRUE(recall.PushRotatingText3(0, text));
  EXPECT_TRUE(sos.texts[0] == u"C" && sos.texts[1] == u"F" && sos.texts[2].empty());
  recall.Advance(0);
  EXPECT_EQ(sos.head, 1);
  EXPECT_TRUE(sos.texts[0].empty());
  recall.PushRotatingText3(0, u"G");  // behind the shown F
  EXPECT_TRUE(sos.texts[1] == u"F" && sos.texts[2] == u"G");
  recall.ClearAll();
  EXPECT_TRUE(recall.IsChannelEmpty(0));
  EXPECT_EQ(sos.isNew[1], 0);
}

}  // namespace
}  // namespace NS_ZARN
