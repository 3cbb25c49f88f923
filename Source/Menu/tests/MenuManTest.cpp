/*
 * Exercises the menu manager through its numbered state table, its request ring and its records,
 * and then through the debug pages that edit the same data. Fixture tests set states or fields of
 * the links, call Update or a single method, and read the states back. The debug page tests build
 * their own links and root node, because the fixture creates the manager without pages, and they
 * destroy the managers before clearing the links. Many debug lines are addressed by child index,
 * so adding or moving a line in a page shifts the numbers used here.
 */
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Input/ZarnMouseManImp.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuMsgTagMan.h"
#include "Source/Menu/MenuSound.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Event/TalkLinks.h"
#include "Source/Menu/tests/MenuFakes.h"

namespace NS_ZARN {
namespace {

using MenuManTest = MenuManFixture;

// A second Create keeps the existing manager, so the pointer stays the same. The fixture's
// TearDown calls DestroyMenuManagers again after this test, so that call has to cope with nothing
// being left.
TEST_F(MenuManTest, CreateMakesTheCompanionsAndShutdownDropsThem) {
  EXPECT_NE(MenuMsgTagMan::GetInstance(), nullptr);
  EXPECT_NE(MenuSound::GetInstance(), nullptr);
  EXPECT_NE(ZarnMouseManImp::GetInstance(), nullptr);
  EXPECT_NE(menu->GetSlotHolder(), nullptr);
  EXPECT_EQ(menu->GetGenDlgRequest(), &GenDlgCtrl::Get());
  MenuMan::Create();  // once only
  EXPECT_EQ(MenuMan::GetInstance(), menu);
  DestroyMenuManagers();
  EXPECT_EQ(MenuMan::GetInstance(), nullptr);
  EXPECT_EQ(MenuMsgTagMan::GetInstance(), nullptr);
  EXPECT_EQ(MenuSound::GetInstance(), nullptr);
  EXPECT_EQ(ZarnMouseManImp::GetInstance(), nullptr);
}

// Valid states are 0 to 499. A write outside is dropped and a read outside gives 0, so callers
// cannot tell a bad index from a state that is 0.
TEST_F(MenuManTest, StatesOutsideTheRangeAreIgnoredAndReadAsZero) {
  menu->SetState(499, 7);
  menu->SetState(500, 9);
  menu->SetState(-1, 9);
  EXPECT_EQ(menu->GetState(499), 7);
  EXPECT_EQ(menu->GetState(500), 0);
  EXPECT_EQ(menu->GetState(-1), 0);
  EXPECT_EQ(menu->GetState(0x7FFFFFFF), 0);
}

// The ring has 17 slots. The write index starts at 1 and the read index at 0, and neither checks
// for the other. Push 17 lands on (1 + 16) mod 17 = 0, and push 18 replaces code 1 in slot 1,
// which nobody has read yet.
TEST_F(MenuManTest, SeventeenPushesFillEverySlotAndTheEighteenthOverwritesTheOldestUnread) {
  for (tl_int32 code = 1; code <= 17; ++code) ASSERT_TRUE(menu->PushMenuRequest(code));
  for (tl_int32 i = 0; i < MenuMan::kTextEffectSlots; ++i) EXPECT_NE(menu->GetTextEffectSlot(i), 0) << i;
  // The first push went to slot 1, the 17th to slot 0; the 18th lands on slot 1.
  ASSERT_TRUE(menu->PushMenuRequest(8));
  EXPECT_EQ(menu->GetTextEffectSlot(1), 8);
  // Pops follow the slots, not the order of the pushes: slot 0 holds 17, slot 1 the new 8, slot 2
  // the code 2.
  EXPECT_EQ(menu->PopMenuRequest(), 17);
  EXPECT_EQ(menu->PopMenuRequest(), 8);
  EXPECT_EQ(menu->PopMenuRequest(), 2);
}

// Since reading starts one slot behind writing, the first pop of a new manager finds the empty
// slot 0. The pop still moves on, and only so does the next one meet the code pushed to slot 1.
TEST_F(MenuManTest, APopOfAnEmptyQueueGivesZeroAndAdvances) {
  EXPECT_TRUE(menu->IsMenuRequestQueueEmpty());
  EXPECT_EQ(menu->PopMenuRequest(), 0);
  EXPECT_EQ(menu->GetTextEffectReadIndex(), 1);
  ASSERT_TRUE(menu->PushMenuRequest(3));  // write index 1
  EXPECT_FALSE(menu->IsMenuRequestQueueEmpty());
  EXPECT_EQ(menu->PopMenuRequest(), 3);
  EXPECT_TRUE(menu->IsMenuRequestQueueEmpty());
}

// The range check comes before the dialog is touched: the refused 18 leaves state 17 at 2, while
// the accepted 5 sets it to 0.
TEST_F(MenuManTest, PushRefusesCodesAbove17AndClosesAnOpenGeneralDialog) {
  menu->SetState(17, 2);
  EXPECT_FALSE(menu->PushMenuRequest(18));
  EXPECT_EQ(menu->GetState(17), 2);
  EXPECT_TRUE(menu->IsMenuRequestQueueEmpty());
  EXPECT_TRUE(menu->PushMenuRequest(5));
  EXPECT_EQ(menu->GetState(17), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(MenuMan::GetTextEffectName(8)),
               reinterpret_cast<const char*>(u"F23_MapName"));
  // Names exist for codes 1 to 17; 0 is the value of an empty slot.
  EXPECT_EQ(MenuMan::GetTextEffectName(0), nullptr);
  EXPECT_EQ(MenuMan::GetTextEffectName(18), nullptr);
}

TEST_F(MenuManTest, MapNameOfABlockIsAnnouncedOnceThroughItsNegativeId) {
  links.player = true;
  links.region = true;
  links.regionNameId = -1;
  // The area sits in the top byte and the block in the next one. With no name id from the region,
  // area 12 and block 1 give 12 * 100 + 1 * 10 = 1210.
  links.regionMapId = (12u << 24) | (1u << 16);  // m12_01_00_00
  menu->Update(1.0f / 30.0f);
  EXPECT_EQ(menu->GetMapNameToAnnounce(), 1210);
  EXPECT_EQ(menu->GetLastAnnouncedMapName(), 1210);
  EXPECT_EQ(menu->GetSaveMapNameId(), 1210);
  // The code 8 pushed by Update is the one that GetTextEffectName calls F23_MapName.
  EXPECT_EQ(menu->PopMenuRequest(), 0);  // read index 0; the push went to slot 1
  EXPECT_EQ(menu->PopMenuRequest(), 8);
  menu->Update(1.0f / 30.0f);  // the same block again: nothing new
  EXPECT_TRUE(menu->IsMenuRequestQueueEmpty());
}

// Suppression lasts for one announcement: Update skips the push, remembers 1210 as if it had been
// shown, and clears the flag itself. Staying in the block therefore does not bring the name up
// later.
TEST_F(MenuManTest, SuppressedMapNamePushesNothingButRemembersTheId) {
  links.player = true;
  links.region = true;
  links.regionNameId = -1;
  links.regionMapId = (12u << 24) | (1u << 16);
  menu->SetMapNameSuppressed(true);
  menu->Update(1.0f / 30.0f);
  EXPECT_TRUE(menu->IsMenuRequestQueueEmpty());
  EXPECT_EQ(menu->GetLastAnnouncedMapName(), 1210);
  EXPECT_FALSE(menu->IsMapNameSuppressed());
  // A positive id after a suppressed one: last announced becomes 0.
  links.regionNameId = 3000;
  // Forgets the remembered ids, so that the next Update treats the region's name as new.
  menu->SetMapNameIds(-1, -1);
  menu->SetMapNameSuppressed(true);
  menu->Update(1.0f / 30.0f);
  EXPECT_EQ(menu->GetLastAnnouncedMapName(), 0);
  EXPECT_EQ(menu->GetMapNameToAnnounce(), 3000);
}

// The whole mask is compared after setting a single state, which also shows that no other bit
// comes along. The value can matter as well: state 9 gives 0x80 for 4, 0x80000 for 1 or 2, and
// nothing for 5. States 42 and 177 share a bit, and 176 has none.
TEST_F(MenuManTest, MenuStateFlagsFollowTheirStates) {
  struct Case {
    tl_int32 state;
    tl_int32 value;
    tl_uint32 mask;
  };
  const Case cases[] = {
      {9, 4, 0x80},        {9, 2, 0x80000},     {9, 1, 0x80000},    {9, 5, 0},          {3, 1, 0x1},
      {17, 1, 0x8},        {40, 1, 0x40000},    {52, 1, 0x100000},  {26, 1, 0x1000000}, {42, 1, 0x8000000},
      {177, 1, 0x8000000}, {47, 1, 0x10000000}, {51, 1, 0x40000000}, {176, 1, 0},
  };
  for (const Case& c : cases) {
    menu->ClearAllStates();
    menu->SetState(c.state, c.value);
    EXPECT_EQ(menu->GetMenuStateFlags(), c.mask) << "state " << c.state << " = " << c.value;
  }
  menu->ClearAllStates();
  menu->SetState(17, 1);
  menu->SetState(40, 1);
  // Bits of several states are combined: 0x40000 | 0x8.
  EXPECT_EQ(menu->GetMenuStateFlags(), 0x40008u);
  menu->ClearAllStates();
  // An open general owner reported by the links raises the same bit as state 17, without any state
  // being set.
  links.generalOwner = true;
  EXPECT_EQ(menu->GetMenuStateFlags(), 0x8u);
}

// Each state index has a float record with a flag that tells a stored 0.0 from one never written.
// ClearAllStates resets the records too, so a value must be read before the states are cleared.
TEST_F(MenuManTest, ValueRecordsHoldTheLastTrackedValueUntilTheStatesAreCleared) {
  // Start values that differ from the defaults, so the checks below prove that both outputs are
  // written.
  tl_float32 held = -1.0f;
  bool tracked = true;
  ASSERT_TRUE(menu->GetValueRecord(28, &held, &tracked));
  EXPECT_EQ(held, 0.0f);
  EXPECT_FALSE(tracked);
  menu->SetValueRecord(28, 433.0f);
  ASSERT_TRUE(menu->GetValueRecord(28, &held, &tracked));
  EXPECT_EQ(held, 433.0f);
  EXPECT_TRUE(tracked);
  // Outside the records nothing is held and nothing is written.
  EXPECT_FALSE(menu->GetValueRecord(-1, &held, &tracked));
  EXPECT_FALSE(menu->GetValueRecord(MenuMan::kStates, &held, &tracked));
  menu->SetValueRecord(MenuMan::kStates, 1.0f);
  menu->ClearAllStates();
  ASSERT_TRUE(menu->GetValueRecord(28, &held, &tracked));
  EXPECT_EQ(held, 0.0f);
  EXPECT_FALSE(tracked);
}

// An override of 255 means none, and the states decide; 0 and 1 force the answer whatever state 26
// says. It is set through a static method, so the test ends by putting it back to 255.
TEST_F(MenuManTest, FullscreenOverrideDecidesWhenSet) {
  menu->SetState(26, 1);
  MenuMan::SetFullscreenOverride(255);
  EXPECT_TRUE(menu->IsFullscreenMenu());
  MenuMan::SetFullscreenOverride(0);
  EXPECT_FALSE(menu->IsFullscreenMenu());
  menu->SetState(26, 0);
  MenuMan::SetFullscreenOverride(1);
  EXPECT_TRUE(menu->IsFullscreenMenu());
  MenuMan::SetFullscreenOverride(255);
  EXPECT_FALSE(menu->IsFullscreenMenu());
}

// The vector is allocated on the default heap and handed to an info slot. The tests do not delete
// it themselves.
MenuInfoData::LineVector* Lines(tl_size n) {
  MenuInfoData::LineVector* lines = new (TLGetDefaultHeap()) MenuInfoData::LineVector();
  lines->resize(n);
  return lines;
}

// Among the slots in use the highest userId wins, and an equal one does not replace an earlier
// slot. The winner's contents then pick the mode in state 35: one line record gives 3, two give 4,
// three give 1, and no vectors at all give 2.
TEST_F(MenuManTest, SelectMapActionTakesTheHighestUserIdAndSetsTheInfoMode) {
  MenuInfoData& info = menu->GetInfoData();
  info.GetSlot(0).isUsing = 1;
  info.GetSlot(0).userId = 3;
  info.GetSlot(2).isUsing = 1;
  info.GetSlot(2).userId = 3;  // a tie keeps the lower slot
  info.GetSlot(0).lineRecords = Lines(1);
  menu->SelectMapAction();
  EXPECT_EQ(info.GetCurrentIndex(), 0);
  EXPECT_EQ(menu->GetState(35), 3);

  // Indexed by the number of line records. Entry 1 was checked above and entry 0 is only a filler.
  const tl_int32 expected[] = {0, 3, 4, 1};
  for (tl_size n = 2; n <= 3; ++n) {
    // The reset drops the previous vector before a new one is attached, and it also clears the
    // in-use mark, which is why the fields are set again.
    info.ResetSlot(0);
    info.GetSlot(0).isUsing = 1;
    info.GetSlot(0).userId = 3;
    info.GetSlot(0).lineRecords = Lines(n);
    menu->SelectMapAction();
    EXPECT_EQ(menu->GetState(35), expected[n]) << n << " line records";
  }

  info.GetSlot(2).userId = 4;  // strictly higher wins; no vectors
  menu->SelectMapAction();
  EXPECT_EQ(info.GetCurrentIndex(), 2);
  EXPECT_EQ(menu->GetState(35), 2);

  // Cleared first, so the 0 checked below shows that text lines with useTosMenu go to state 57 and
  // leave state 35 alone.
  menu->SetState(35, 0);
  info.GetSlot(2).textLines = new (TLGetDefaultHeap()) MenuInfoData::TextVector();
  info.GetSlot(2).textLines->resize(1);
  info.GetSlot(2).useTosMenu = 1;
  menu->SelectMapAction();
  EXPECT_EQ(menu->GetState(57), 1);
  EXPECT_EQ(menu->GetState(35), 0);
  // Works on the slot chosen last, here 2. It drops the text lines and sets the userId to -1, so
  // the slot no longer competes.
  menu->ReleaseMapActionEntry();
  EXPECT_EQ(info.GetSlot(2).textLines, nullptr);
  EXPECT_EQ(info.GetSlot(2).userId, -1);
}

// A request is not lost while state 57 is set; it waits in its slot until the first Update that
// finds the state back at 0. A userId of 0 is enough to win against unused slots.
TEST_F(MenuManTest, UpdateSelectsAnInfoRequestOnlyWhileNoInfoModeIsSet) {
  MenuInfoData& info = menu->GetInfoData();
  menu->Update(1.0f / 30.0f);
  EXPECT_EQ(menu->GetState(35), 0);
  info.GetSlot(1).isUsing = 1;
  info.GetSlot(1).userId = 0;
  menu->SetState(57, 1);
  menu->Update(1.0f / 30.0f);
  EXPECT_EQ(menu->GetState(35), 0);
  menu->SetState(57, 0);
  menu->Update(1.0f / 30.0f);
  EXPECT_EQ(info.GetCurrentIndex(), 1);
  EXPECT_EQ(menu->GetState(35), 2);
}

// Mode 6 keeps 11, 12 and 31 and clears most of the rest, with some states getting a value other
// than 0: 52 becomes 9, 78 becomes -2, and 136 becomes 1 as a record that state 17 was set.
TEST_F(MenuManTest, CloseMenusForMode6LeavesShopsInventoryAndBloodMessages) {
  for (tl_int32 state : {2, 11, 12, 31, 47, 17, 67}) menu->SetState(state, 1);
  menu->SetState(52, 1);
  menu->CloseMenusForMode(6);
  EXPECT_EQ(menu->GetState(11), 1);
  EXPECT_EQ(menu->GetState(12), 1);
  EXPECT_EQ(menu->GetState(31), 1);
  EXPECT_EQ(menu->GetState(2), 0);  // only the transient reset clears it
  EXPECT_EQ(menu->GetState(136), 1);  // the general dialog was open
  EXPECT_EQ(menu->GetState(47), 0);
  EXPECT_EQ(menu->GetState(17), 0);
  EXPECT_EQ(menu->GetState(52), 9);
  EXPECT_EQ(menu->GetState(67), 0);
  EXPECT_EQ(menu->GetState(78), -2);
}

// Here 11 and 12 do not drop to 0 but move to 6, and 31, kept by mode 6, is cleared. Among the
// states set here, the two modes differ only in 63 and 53.
TEST_F(MenuManTest, CloseMenusForOtherModesClosesShopsAndKeepsEffectsOnlyForMode0) {
  for (tl_int32 mode : {0, 1}) {
    // Without this the second mode would start from what the first one left behind.
    menu->ClearAllStates();
    for (tl_int32 state : {11, 12, 13, 31, 63, 53, 26, 9}) menu->SetState(state, 1);
    menu->CloseMenusForMode(mode);
    EXPECT_EQ(menu->GetState(11), 6);
    EXPECT_EQ(menu->GetState(12), 6);
    EXPECT_EQ(menu->GetState(13), 0);
    EXPECT_EQ(menu->GetState(31), 0);
    EXPECT_EQ(menu->GetState(26), 0);
    EXPECT_EQ(menu->GetState(9), 0);
    EXPECT_EQ(menu->GetState(63), mode == 0 ? 1 : 0);
    EXPECT_EQ(menu->GetState(53), mode == 0 ? 1 : 0);
  }
}

// A local player with 0 hp makes Update close the menus, but state 33 holds that off. The check is
// repeated on each Update, so the closing follows as soon as 33 is back at 0.
TEST_F(MenuManTest, DeadPlayerClosesMenusUnlessAssessingOrRevenge) {
  links.player = true;
  links.playerHp = 0;
  menu->SetState(26, 1);
  menu->SetState(33, 1);
  menu->Update(1.0f / 30.0f);
  EXPECT_EQ(menu->GetState(26), 1);
  menu->SetState(33, 0);
  menu->Update(1.0f / 30.0f);
  EXPECT_EQ(menu->GetState(26), 0);
}

// The first Update stores the new pad as desired and asks for a device update. The second one
// makes it current and withdraws the request, so code that reads the current pad sees -1 for one
// frame longer.
TEST_F(MenuManTest, PadChangeBecomesCurrentOneFrameAfterItIsSeen) {
  struct PadLinks : FakeMenuLinks {
    tl_int32 pad = 2;
    tl_int32 GetUserPadIndex() override { return pad; }
  } padLinks;
  SetMenuManLinks(&padLinks);
  menu->Update(1.0f / 30.0f);
  EXPECT_EQ(menu->GetDesiredPadIndex(), 2);
  EXPECT_EQ(menu->GetCurrentPadIndex(), -1);
  EXPECT_TRUE(menu->IsPadDeviceUpdateRequested());
  menu->Update(1.0f / 30.0f);
  EXPECT_EQ(menu->GetCurrentPadIndex(), 2);
  EXPECT_FALSE(menu->IsPadDeviceUpdateRequested());
  // The local links go out of scope here, so the fixture's own must be installed again before
  // TearDown calls into them.
  SetMenuManLinks(&links);
}

// The 21 characters are cut after the 16th, P, and the name still ends with a terminator. The last
// argument is the kind, of which only "is it 7" is kept.
TEST_F(MenuManTest, PlayerNoticeNamesKeepAtMost16Characters) {
  menu->SetPlayerNoticeFromRecord(5, u"ABCDEFGHIJKLMNOPQRSTU", 7);
  const MenuMan::PlayerNotice& notice = menu->GetPlayerNotice(0);
  EXPECT_EQ(std::u16string(notice.name), u"ABCDEFGHIJKLMNOP");
  EXPECT_EQ(notice.isKind7, 1);
  EXPECT_EQ(notice.value, 5);
  // A full 16-byte network name without terminator, converted as text.
  const char name[16] = {'p', 'l', 'a', 'y', 'e', 'r', '_', '0', '1', '2', '3', '4', '5', '6', '7', '8'};
  // The array has no zero byte, so the conversion must stop after 16 bytes instead of searching
  // for an end.
  menu->SetPlayerNoticeFromPeer(name, 9);
  EXPECT_EQ(std::u16string(notice.name), u"player_012345678");
  // Five bytes of UTF-8 become three characters, since each accented letter takes two bytes.
  const char utf8[16] = "\xC3\xA9t\xC3\xA9";  // "été"
  menu->SetPlayerNoticeFromPeer(utf8, 9);
  EXPECT_EQ(std::u16string(notice.name), u"\u00E9t\u00E9");
}

// Free ids, values and selections start at -1, because 0 would be a valid entry. The null answers
// come from the first index past the end: 7 for the seven floating gauges, 2 for the two boss
// gauges.
TEST_F(MenuManTest, SlotHolderAndRecordsHaveTheirDefaults) {
  EXPECT_EQ(menu->GetSlotHolder()->GetSlot(18).id, -1);
  EXPECT_EQ(menu->GetTextEffectTime(8), 0.5f);
  EXPECT_EQ(menu->GetTextEffectTime(1), 0.3f);
  EXPECT_EQ(menu->GetStartTabAnimSpeed(), 1.0f);
  EXPECT_EQ(menu->GetFloatingGauge(7), nullptr);
  EXPECT_EQ(menu->GetFloatingGauge(6)->valid, 1);
  EXPECT_EQ(menu->GetBossGauge(2), nullptr);
  EXPECT_EQ(menu->GetNamedEntry(0)->values[2], -1);
  EXPECT_EQ(menu->GetHeldValue(0), -1);
  EXPECT_EQ(menu->GetCommonTabValue(), -1);
  EXPECT_EQ(menu->GetSelectedEquip(3), -1);
  EXPECT_EQ(menu->GetDropData().quantity, 0);
  // The three values set together take the second argument first.
  EXPECT_EQ(menu->GetTripleValue(0), -1);
  menu->SetValueTriple(1, 2, 3);
  // The arguments 1, 2, 3 end up in the order 2, 1, 3.
  EXPECT_EQ(menu->GetTripleValue(0), 2);
  EXPECT_EQ(menu->GetTripleValue(1), 1);
  EXPECT_EQ(menu->GetTripleValue(2), 3);
}

TEST_F(MenuManTest, BlockedAndAnsweredRequests) {
  // A briefing is refused while a menu is up and returns the mask.
  menu->SetState(3, 1);
  // The returned mask is that of GetMenuStateFlags: state 3 gives bit 0x1. A return of 0 means
  // that the briefing was opened.
  EXPECT_EQ(menu->OpenBriefing(100, 0), 0x1u);
  EXPECT_EQ(menu->GetState(56), 0);
  menu->SetState(3, 0);
  EXPECT_EQ(menu->OpenBriefing(100, 0), 0u);
  EXPECT_EQ(menu->GetState(56), 1);
  // With false the closing is only asked for through state 219; with true state 56 itself goes to
  // 0.
  menu->CloseBriefing(false);
  EXPECT_EQ(menu->GetState(219), 1);
  menu->CloseBriefing(true);
  EXPECT_EQ(menu->GetState(56), 0);
  // An event dialog of kind 2 asks for general dialog type 8 with buttons 3 and 4.
  menu->RequestEventDialog(0, 2, u"text");
  EXPECT_EQ(menu->GetState(17), 8);
  EXPECT_EQ(menu->GetGenDlgRequest()->UI_Button0ID, 3);
  EXPECT_EQ(menu->GetGenDlgRequest()->UI_Button1ID, 4);
  EXPECT_EQ(menu->GetGenDlgRequest()->UI_IsUseEventMsgCate, 1);
  EXPECT_EQ(menu->GetState(78), -1);
  EXPECT_FALSE(menu->IsBusy());
  // Plays the part of the user pressing a button. An answer other than -1 is what turns IsBusy
  // from false to true here.
  menu->GetGenDlgRequest()->Result_ButtonID = 1;
  EXPECT_TRUE(menu->IsBusy());
  // The first close reports 1 and the second 0, so a caller can tell a repeated close.
  EXPECT_EQ(menu->CloseGeneralDialog(), 1);
  EXPECT_EQ(menu->GetState(102), -1);
  EXPECT_EQ(menu->CloseGeneralDialog(), 0);
  tl_int32 answer = 0;
  tl_int32 extra = 5;
  // The answer can still be fetched after the dialog was closed. extra starts at 5 to prove that
  // GetAnswer writes its 0.
  EXPECT_EQ(GenDlgCtrl::Get().GetAnswer(&answer, &extra), 1);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(extra, 0);
  EXPECT_EQ(menu->GetState(79), -1);
  menu->SetState(137, 1);
  // Besides the request, this also clears state 137.
  GenDlgCtrl::Get().ClearRequest();
  EXPECT_EQ(menu->GetState(137), 0);
  // The answer stays for the caller to read after the dialog has gone.
  EXPECT_EQ(menu->GetGenDlgRequest()->Result_ButtonID, 1);
  EXPECT_EQ(menu->GetGenDlgRequest()->UI_DlgType, 0);
}

// The request object is reached through the static GenDlgCtrl::Get(), and the test above leaves
// the answer 1 in it. Creating the manager has to put it back to -1, or IsBusy would be true from
// the start.
TEST_F(MenuManTest, EachCreationStartsWithNoGeneralDialogRequest) {
  EXPECT_EQ(menu->GetGenDlgRequest()->Result_ButtonID, -1);
  EXPECT_FALSE(menu->IsBusy());
}

TEST_F(MenuManTest, NamedEntriesAndCaptions) {
  // With 17 letters the name is one too long. It is stored as empty rather than cut, while the
  // four values are kept and the call still succeeds. Index 9 is accepted and 10 is refused.
  const MenuMan::NamedEntrySource tooLong{u"ABCDEFGHIJKLMNOPQ", {1, 2, 3, 4}};
  EXPECT_TRUE(menu->SetNamedEntry(9, &tooLong));
  EXPECT_EQ(menu->GetNamedEntry(9)->name[0], 0);
  EXPECT_EQ(menu->GetNamedEntry(9)->values[3], 4);
  EXPECT_FALSE(menu->SetNamedEntry(10, &tooLong));
  // The lock swallows exactly one SetIdPair. The first call is dropped and uses up the lock, so
  // the identical second call is stored.
  menu->LockCaption();
  menu->SetIdPair({15000001, 5, 0});
  EXPECT_EQ(menu->GetCaption(0).msgId, -1);
  menu->SetIdPair({15000001, 5, 0});
  EXPECT_EQ(menu->GetCaption(0).msgId, 15000001);
}

TEST_F(MenuManTest, TheSlotListKeepsUsedEntriesClearsFreeOnesAndIgnoresOtherSlots) {
  MenuMan::SlotListEntry used;
  used.used = true;
  // Fills all 17 places, including the one for the terminator. The copy keeps 16 letters and
  // forces a zero at index 16.
  for (tl_int32 i = 0; i < 17; ++i) used.name[i] = u'A';  // no terminator of its own
  used.soulLv = 12;
  used.playSeconds = 3661;
  used.mapId = 0x0A000000;
  menu->FillSlotListEntry(3, used);
  const MenuMan::SlotListEntry& e = menu->GetSlotListEntry(3);
  EXPECT_TRUE(e.used);
  EXPECT_EQ(e.name[15], u'A');
  EXPECT_EQ(e.name[16], 0);
  EXPECT_EQ(e.soulLv, 12);
  EXPECT_EQ(e.playSeconds, 3661);
  EXPECT_EQ(e.mapId, 0x0A000000);
  // A free slot's entry is cleared whatever the values handed with it.
  MenuMan::SlotListEntry freed = used;
  // Only the flag differs, so level, name and map id still carry values. The entry must take the
  // cleared defaults instead: an empty name, level 0 and map id -1.
  freed.used = false;
  menu->FillSlotListEntry(3, freed);
  EXPECT_FALSE(menu->GetSlotListEntry(3).used);
  EXPECT_EQ(menu->GetSlotListEntry(3).name[0], 0);
  EXPECT_EQ(menu->GetSlotListEntry(3).soulLv, 0);
  EXPECT_EQ(menu->GetSlotListEntry(3).mapId, -1);
  // Both slots lie outside the list. Entry 3 was freed above, so a used entry found by the loop
  // could only come from these two calls.
  menu->FillSlotListEntry(10, used);
  menu->FillSlotListEntry(-1, used);
  for (tl_int32 slot = 0; slot < MenuMan::kSlotListEntries; ++slot) EXPECT_FALSE(menu->GetSlotListEntry(slot).used);
}

// IsMenuBlockingPlay is more than a question: when it finds that the movie has ended, it sets
// state 41 to 0 and, if state 217 is 1, makes the fade layer black. Until it is called, an ended
// movie still counts as running in state 41.
TEST_F(MenuManTest, EndingMoviesLeaveFadeLayer0OpaqueBlack) {
  menu->StartMovie(true, true, 5, 0);
  EXPECT_EQ(menu->GetState(41), 1);
  EXPECT_EQ(menu->GetState(218), 5);
  EXPECT_EQ(menu->GetState(217), 1);
  links.moviePlaying = true;
  EXPECT_TRUE(menu->IsMenuBlockingPlay());
  EXPECT_TRUE(links.fades.empty());
  links.moviePlaying = false;
  EXPECT_FALSE(menu->IsMenuBlockingPlay());
  EXPECT_EQ(links.fades, (std::vector<tl_float32>{1.0f}));
  EXPECT_EQ(menu->GetState(41), 0);
  // A last argument of 1 leaves state 217 at 0, so the end of this movie adds no second fade.
  menu->StartMovie(true, true, 2, 1);  // the opening: no fade
  EXPECT_EQ(menu->GetState(217), 0);
  EXPECT_FALSE(menu->IsMenuBlockingPlay());
  EXPECT_EQ(links.fades.size(), 1u);
}

// The state runs 0 closed, 1 opening, 2 open, 3 closing. OpenNowLoading is meant to be called
// repeatedly and answers true only in state 2; CloseNowLoading does the same for state 0.
TEST_F(MenuManTest, NowLoadingDrawsAScreenAndKeepsItWhileOpening) {
  links.random = 40;  // 40 mod 17 = 6
  EXPECT_FALSE(menu->OpenNowLoading());
  EXPECT_EQ(menu->GetNowLoadingScreenId(), 6);
  EXPECT_EQ(menu->GetNowLoadingState(), 1);
  links.random = 3;
  EXPECT_FALSE(menu->OpenNowLoading());  // opening: the screen stays
  EXPECT_EQ(menu->GetNowLoadingScreenId(), 6);
  // The texture is requested on both calls, with the id drawn by the first one, so the new random
  // value 3 has no effect.
  EXPECT_EQ(links.loadedScreens, (std::vector<tl_int32>{6, 6}));
  menu->SetNowLoadingState(2);
  EXPECT_TRUE(menu->OpenNowLoading());
  // Closing also sets fade layer 0 to alpha 0.0, so what lies behind the loading screen becomes
  // visible.
  EXPECT_FALSE(menu->CloseNowLoading());
  EXPECT_EQ(menu->GetNowLoadingState(), 3);
  EXPECT_EQ(links.fades, (std::vector<tl_float32>{0.0f}));
  menu->SetNowLoadingState(0);
  EXPECT_TRUE(menu->CloseNowLoading());
}

// The gauge cannot see who caused a loss of hp. The boss drops from 1000 to 900, a loss of 100,
// and taking off our own 60 leaves 40 as network damage.
TEST_F(MenuManTest, BossNetworkDamageIsWhatOthersDealt) {
  links.player = true;
  links.bossHandle = 77;
  MenuMan::BossGauge* boss = menu->GetBossGauge(0);
  boss->nameId = 6010;
  boss->chrHandle = 77;
  menu->SetBossGaugeHp(0, 1000);
  links.bossHp = 900;
  // Has to be set before SubtractOwnBossDamage, which reads it.
  boss->ownDamage = 60;
  menu->SubtractOwnBossDamage(0);  // our own 60 of the 100
  menu->Update(1.0f / 30.0f);
  EXPECT_EQ(boss->netDamage, 40);
  EXPECT_EQ(menu->GetBossGaugeHp(0), 900);
  // The search goes by character handle and returns the entry's index, or -1 when no entry holds
  // the handle, as after the reset below.
  EXPECT_EQ(menu->FindBossGauge(77), 0);
  menu->SubtractOwnBossDamage(2);  // ignored
  menu->ResetBossGauges();
  EXPECT_EQ(boss->chrHandle, -1);
  EXPECT_EQ(menu->FindBossGauge(77), -1);
}

// A bank is listed once, and null is refused; the return value tells whether it was added.
// ClearAllStates hands the banks to the links in the order they were added and empties the list,
// so a further release passes on nothing.
TEST_F(MenuManTest, TalkSoundBanksAreListedOnceAndReleasedOnceByClearingTheStates) {
  // Only the addresses matter: the banks are handed back, never looked into.
  alignas(8) char storage[3];
  // Different elements of one array give different addresses, which is all that the comparison of
  // banks needs.
  VcBankResCap* a = reinterpret_cast<VcBankResCap*>(&storage[0]);
  VcBankResCap* b = reinterpret_cast<VcBankResCap*>(&storage[1]);
  EXPECT_TRUE(menu->AddTalkSoundBank(a));
  EXPECT_FALSE(menu->AddTalkSoundBank(a));
  EXPECT_FALSE(menu->AddTalkSoundBank(nullptr));
  EXPECT_TRUE(menu->AddTalkSoundBank(b));
  EXPECT_EQ(menu->GetTalkSoundBankCount(), 2u);
  menu->SetState(9, 4);
  menu->ClearAllStates();
  EXPECT_EQ(menu->GetState(9), 0);
  EXPECT_EQ(links.releasedBanks, (std::vector<VcBankResCap*>{a, b}));
  EXPECT_EQ(menu->GetTalkSoundBankCount(), 0u);
  menu->ReleaseTalkSoundBanks();
  EXPECT_EQ(links.releasedBanks.size(), 2u);
  // What is still listed at shutdown goes back too.
  EXPECT_TRUE(menu->AddTalkSoundBank(a));
  DestroyMenuManagers();
  EXPECT_EQ(links.releasedBanks, (std::vector<VcBankResCap*>{a, b, a}));
  MenuMan::Create();  // the fixture's tear-down destroys one again
}

// The page's lines read and write the manager's live data, so the test edits through a line and
// checks the manager, or the other way round.
TEST(MenuManDebugPage, StatePageShowsTheFlagsAndItsBootupEntriesOpenMenus) {
  FakeMenuLinks links;
  SetMenuManLinks(&links);
  DbgMenuStaticLabelNode root(u"root");
  MenuMan::Create(&root);
  MenuMan* menu = MenuMan::GetInstance();
  ASSERT_NE(menu, nullptr);
  DbgMenuStaticLabelNode* page = MenuMan::GetStateDebugNode();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetChildCount(), 2u);
  auto* flags = dynamic_cast<DbgMenuItemNode*>(page->GetChild(0));
  auto* bootup = dynamic_cast<DbgMenuItemNode*>(page->GetChild(1));
  ASSERT_NE(flags, nullptr);
  ASSERT_NE(bootup, nullptr);
  EXPECT_EQ(dbgmenutest::Title(*flags), u"\u72B6\u614B\u30D5\u30E9\u30B0|State Flag");
  // 33 of the 35 lines: the warp and logo lines belong to menus not built here.
  ASSERT_EQ(flags->GetChildCount(), 33u);
  const DbgMenuInput increase = dbgmenutest::Input(DbgMenuInput::kIncrease);
  const DbgMenuInput decide = dbgmenutest::Input(DbgMenuInput::kDecide);

  // The forced fullscreen line steps none, off, on; the state line follows it.
  menu->SetState(26, 1);
  // The substr drops the Japanese half of the label, so the comparison starts at the bar.
  EXPECT_EQ(dbgmenutest::DrawnLine(*flags->GetChild(0)).substr(14), u"|IsFullscreenMenu:1");
  // From none (255) the first step gives 0, which makes the line above show 0 although state 26 is
  // 1. The second step gives 1.
  flags->GetChild(1)->Update(increase, 0);
  EXPECT_EQ(MenuMan::GetFullscreenOverride(), 0);
  EXPECT_EQ(dbgmenutest::DrawnLine(*flags->GetChild(0)).substr(14), u"|IsFullscreenMenu:0");
  flags->GetChild(1)->Update(increase, 0);
  EXPECT_EQ(dbgmenutest::DrawnLine(*flags->GetChild(1)).substr(15), u"|Force IsFullscreenMenu:ON");
  flags->GetChild(1)->Update(dbgmenutest::Input(DbgMenuInput::kReset), 0);
  EXPECT_EQ(MenuMan::GetFullscreenOverride(), 255);
  // Custom tab flag 2 is state 333, edited within -9999..9999.
  flags->GetChild(10)->Update(increase, 0);
  EXPECT_EQ(menu->GetState(333), 1);
  EXPECT_EQ(dbgmenutest::DrawnLine(*flags->GetChild(10)), u"Custom TabFlag[2]:1");
  // Starts at the upper limit, where another increase must change nothing.
  menu->SetState(333, 9999);
  flags->GetChild(10)->Update(increase, 0);
  EXPECT_EQ(menu->GetState(333), 9999);
  // The brake line shows state 170; the "IsAnyAct" lines edit states 221..228 within 0..1.
  menu->SetState(170, 1);
  EXPECT_EQ(dbgmenutest::DrawnLine(*flags->GetChild(2)), u"OutMenu_MenuBrake:1");
  EXPECT_EQ(dbgmenutest::DrawnLine(*flags->GetChild(24)), u"IsAnyActBasicShop:0");
  flags->GetChild(31)->Update(increase, 0);
  flags->GetChild(31)->Update(increase, 0);
  EXPECT_EQ(menu->GetState(228), 1);
  EXPECT_EQ(dbgmenutest::DrawnLine(*flags->GetChild(31)), u"IsAnyActSoulLvUp:1");

  // Bootup entries, table of label and effect.
  auto find = [&](const std::u16string& label) -> DbgMenuItem* {
    // A push entry draws its label followed by "(push enter)". Comparing the whole line keeps a
    // label from matching a longer one that starts the same way.
    for (tl_size i = 0; i < bootup->GetChildCount(); ++i) {
      if (dbgmenutest::DrawnLine(*bootup->GetChild(i)) == label + u"(push enter)") return bootup->GetChild(i);
    }
    return nullptr;
  };
  struct Case {
    const char16_t* label;
    tl_int32 state;
    tl_int32 value;
  };
  const Case cases[] = {{u"Repository", 26, 1},      {u"Title", 20, 1},
                        {u"Shop_Fix", 12, 1},        {u"BloodMsg_Assess", 51, 2},
                        {u"BloodMsg_Display_Close", 31, 3}, {u"Progress_Close", 61, 2},
                        {u"BloodMsg_Create", 18, 1}, {u"ContentsHelp", 67, 1},
                        {u"StatusUp", 23, 1},        {u"Ranking_Revenge", 47, 1},
                        {u"Option_PcOption", 177, 1}, {u"Option_KeyOption", 176, 1}};
  for (const Case& c : cases) {
    // Clears what the entry before it set, so the value checked can only come from this entry.
    menu->ClearAllStates();
    DbgMenuItem* entry = find(c.label);
    ASSERT_NE(entry, nullptr) << std::string(c.label, c.label + std::char_traits<char16_t>::length(c.label));
    entry->Update(decide, 0);
    EXPECT_EQ(menu->GetState(c.state), c.value);
  }
  menu->ClearAllStates();
  find(u"Movie_StaffRoll")->Update(decide, 0);
  EXPECT_EQ(menu->GetState(41), 1);
  EXPECT_EQ(menu->GetState(218), 3);
  EXPECT_EQ(menu->GetState(217), 0);
  // Read before the push, because the push stores at this index and then moves it on.
  const tl_int32 write = menu->GetTextEffectWriteIndex();
  find(u"TE_Bonfire")->Update(decide, 0);
  EXPECT_EQ(menu->GetTextEffectSlot(write), 13);
  // The text effect entries open the page, so this one is its first child.
  EXPECT_EQ(find(u"TE_Kill"), bootup->GetChild(0));
  // The magic-equip entry opens the whole lineup; the option entries come last.
  find(u"MagicEquip")->Update(decide, 0);
  EXPECT_EQ(menu->GetShopLineupStart(), 0);
  EXPECT_EQ(menu->GetShopLineupEnd(), 999999);
  EXPECT_EQ(find(u"Option_KeyOption"), bootup->GetChild(bootup->GetChildCount() - 1));
  // The recall entries put their test texts into channels 0 and 1.
  menu->ClearAllStates();
  find(u"Recall_BrakeIn")->Update(decide, 0);
  EXPECT_EQ(menu->GetState(54), 1);
  ASSERT_NE(menu->GetRecallTexts(), nullptr);
  EXPECT_TRUE(menu->GetRecallTexts()->IsChannelEmpty(0));
  // Only channel 1 receives a text from this entry; channel 0 was checked to be still empty.
  EXPECT_TRUE(menu->GetRecallTexts()->GetChannel(1)->texts[0] == u"BrakeInTest");

  // The root must still exist here, since the managers take their pages off it. An empty root
  // proves that no page was left hanging.
  DestroyMenuManagers();
  EXPECT_EQ(root.GetChildCount(), 0u);
  SetMenuManLinks(nullptr);
}

TEST(MenuManDebugPage, TalkAndCaptionPushEntriesWriteTheirRecords) {
  FakeMenuLinks links;
  SetMenuManLinks(&links);
  DbgMenuStaticLabelNode root(u"root");
  MenuMan::Create(&root);
  MenuMan* menu = MenuMan::GetInstance();
  ASSERT_NE(menu, nullptr);
  DbgMenuStaticLabelNode* page = menu->GetDebugNode();
  auto node = [&](const std::u16string& title) -> DbgMenuItemNode* {
    for (tl_size i = 0; i < page->GetChildCount(); ++i) {
      // Children that are not item nodes fail the cast and are skipped. Searching by title keeps
      // the test independent of the order of the page's nodes.
      auto* n = dynamic_cast<DbgMenuItemNode*>(page->GetChild(i));
      if (n && dbgmenutest::Title(*n) == title) return n;
    }
    return nullptr;
  };
  DbgMenuItemNode* talk = node(u"Talk");
  DbgMenuItemNode* caption = node(u"Caption");
  ASSERT_NE(talk, nullptr);
  ASSERT_NE(caption, nullptr);
  const DbgMenuInput decide = dbgmenutest::Input(DbgMenuInput::kDecide);
  EXPECT_EQ(dbgmenutest::DrawnLine(*talk->GetChild(4)), u"Start Shop Scene[push enter]");
  // One press writes two places: the message id of the shop scene and state 9.
  talk->GetChild(4)->Update(decide, 0);
  EXPECT_EQ(menu->GetShopMsgId(), 17400);
  EXPECT_EQ(menu->GetState(9), 1);
  caption->GetChild(0)->Update(decide, 0);
  EXPECT_EQ(menu->GetCaption(0).msgId, 15000001);
  EXPECT_EQ(menu->GetCaption(0).alpha, 5);
  EXPECT_EQ(dbgmenutest::DrawnLine(*caption->GetChild(3)), u"Alpha : 5");
  // Entry 0 fills the caption record and entry 1 empties it again, setting both the message id and
  // the alpha to -1, not 0.
  caption->GetChild(1)->Update(decide, 0);
  EXPECT_EQ(menu->GetCaption(0).msgId, -1);
  EXPECT_EQ(menu->GetCaption(0).alpha, -1);
  DestroyMenuManagers();
  SetMenuManLinks(nullptr);
}

TEST(MenuManDebugPage, CheckGaugeAndBossNodesEditTheirRecords) {
  FakeMenuLinks links;
  // The links return this handle only for entity id 802, so finding 4711 in the boss gauge later
  // shows that the test boss entry looked up that id.
  links.bossHandle = 4711;
  SetMenuManLinks(&links);
  DbgMenuStaticLabelNode root(u"root");
  MenuMan::Create(&root);
  MenuMan* menu = MenuMan::GetInstance();
  ASSERT_NE(menu, nullptr);
  DbgMenuStaticLabelNode* page = menu->GetDebugNode();
  auto node = [&](const std::u16string& title) -> DbgMenuItemNode* {
    for (tl_size i = 0; i < page->GetChildCount(); ++i) {
      auto* n = dynamic_cast<DbgMenuItemNode*>(page->GetChild(i));
      if (n && dbgmenutest::Title(*n) == title) return n;
    }
    return nullptr;
  };
  DbgMenuItemNode* check = node(u"Menu Check");
  DbgMenuItemNode* gauges = node(u"Floating PC Gauge");
  DbgMenuItemNode* site = node(u"Targetting Site");
  DbgMenuItemNode* boss = node(u"Boss Gauge Data");
  ASSERT_NE(check, nullptr);
  ASSERT_NE(gauges, nullptr);
  ASSERT_NE(site, nullptr);
  ASSERT_NE(boss, nullptr);
  const DbgMenuInput decide = dbgmenutest::Input(DbgMenuInput::kDecide);
  const DbgMenuInput increase = dbgmenutest::Input(DbgMenuInput::kIncrease);

  // The tab type picks state 125 from two names.
  EXPECT_EQ(dbgmenutest::DrawnLine(*check->GetChild(0)), u"MenuTab_Type : InGame Menu");
  check->GetChild(0)->Update(increase, 0);
  EXPECT_EQ(menu->GetState(125), 1);
  EXPECT_EQ(dbgmenutest::DrawnLine(*check->GetChild(0)), u"MenuTab_Type : Camp Menu");
  // The two create-message entries set one of states 18 and 28 and clear the other.
  check->GetChild(1)->Update(decide, 0);
  EXPECT_EQ(menu->GetState(18), 1);
  // Selecting one kind must clear the other, or both states would be set at once.
  check->GetChild(2)->Update(decide, 0);
  EXPECT_EQ(menu->GetState(28), 1);
  EXPECT_EQ(menu->GetState(18), 0);
  check->GetChild(1)->Update(decide, 0);
  EXPECT_EQ(menu->GetState(28), 0);
  // Pairs a line of the page with the state that its press sets to 1.
  const struct {
    tl_size child;
    tl_int32 state;
  } pushes[] = {{3, 32}, {4, 33}, {5, 37}};
  for (const auto& p : pushes) {
    check->GetChild(p.child)->Update(decide, 0);
    EXPECT_EQ(menu->GetState(p.state), 1) << p.state;
  }
  EXPECT_EQ(dbgmenutest::DrawnLine(*check->GetChild(5)), u"Start FaceEdit_TitleOnly [push enter]");

  // Seven gauges of five lines, then the site's five; each edits its own record.
  ASSERT_EQ(gauges->GetChildCount(), 35u);
  ASSERT_EQ(site->GetChildCount(), 5u);
  // Five lines per gauge make the index gauge * 5 + line: 6 * 5 + 0 = 30 for x and 6 * 5 + 4 = 34
  // for the forced display, the last of the 35 lines.
  gauges->GetChild(6 * 5 + 0)->Update(increase, 0);   // gauge 6: x by 0.5
  gauges->GetChild(6 * 5 + 4)->Update(increase, 0);   // gauge 6: forced visible
  EXPECT_EQ(menu->GetFloatingGauge(6)->x, 0.5f);
  EXPECT_TRUE(menu->GetFloatingGauge(6)->forceShow);
  // The neighbouring gauge stays at 0, so the lines are bound to their own record.
  EXPECT_EQ(menu->GetFloatingGauge(5)->x, 0.0f);
  // The site moves in steps of 0.01, much finer than the 0.5 of the gauges.
  site->GetChild(2)->Update(increase, 0);
  EXPECT_EQ(menu->GetTargetSite().z, 0.01f);
  EXPECT_EQ(dbgmenutest::DrawnLine(*site->GetChild(2)), u"PosZ : 0.01");

  // The test boss goes into entry 0 and leaves again with both entries.
  ASSERT_EQ(boss->GetChildCount(), 6u);
  // Entry 1 is filled by hand, as the test boss only uses entry 0. Otherwise the check that both
  // are emptied would prove nothing.
  menu->GetBossGauge(1)->nameId = 5;
  boss->GetChild(4)->Update(decide, 0);
  EXPECT_EQ(menu->GetBossGauge(0)->nameId, 6010);
  EXPECT_EQ(menu->GetBossGauge(0)->chrHandle, 4711);
  EXPECT_EQ(dbgmenutest::DrawnLine(*boss->GetChild(0)), u"[0] Boss Name Id : 6010");
  boss->GetChild(5)->Update(decide, 0);
  EXPECT_EQ(menu->GetBossGauge(0)->nameId, -1);
  EXPECT_EQ(menu->GetBossGauge(0)->chrHandle, -1);
  EXPECT_EQ(menu->GetBossGauge(1)->nameId, -1);
  DestroyMenuManagers();
  SetMenuManLinks(nullptr);
}

TEST(MenuManDebugPage, PagesHangUnderTheDebugRootOnly) {
  FakeMenuLinks links;
  SetMenuManLinks(&links);
  DbgMenuStaticLabelNode root(u"root");
  MenuMan::Create(&root);
  MenuMan* menu = MenuMan::GetInstance();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->GetDebugNode(), nullptr);
  EXPECT_NE(menu->GetSubNode(), nullptr);
  EXPECT_NE(menu->GetMenuSysListNode(), nullptr);
  const tl_size withPages = root.GetChildCount();
  EXPECT_GE(withPages, 2u);  // "MENU MAN" and "Menu Man Dbg"
  // "Flag[1]" and "Flag[2]": one editor per state, an increase writes the state.
  auto* flags1 = dynamic_cast<DbgMenuItemNode*>(menu->GetDebugNode()->GetChild(1));
  auto* flags2 = dynamic_cast<DbgMenuItemNode*>(menu->GetDebugNode()->GetChild(2));
  ASSERT_NE(flags1, nullptr);
  ASSERT_NE(flags2, nullptr);
  // The 500 states are split over two pages, so child 249 of the second one is state 250 + 249 =
  // 499, the last valid one.
  EXPECT_EQ(flags1->GetChildCount(), 250u);
  EXPECT_EQ(flags2->GetChildCount(), 250u);
  DbgMenuInput increase;
  increase.flags = DbgMenuInput::kIncrease;
  flags2->GetChild(249)->Update(increase, 0);
  EXPECT_EQ(menu->GetState(499), 1);
  // The menu sound's page: its push entries play the selected number.
  DbgMenuStaticLabelNode* soundPage = MenuSound::GetInstance()->GetDebugNode();
  ASSERT_NE(soundPage, nullptr);
  ASSERT_EQ(soundPage->GetChildCount(), 7u);
  // The number stays selected for the entries below. Music and voice play the same number and
  // differ only in the sound type, 6 and 7.
  MenuSound::GetInstance()->SetSelected(200);
  DbgMenuInput decide;
  decide.flags = DbgMenuInput::kDecide;
  soundPage->GetChild(2)->Update(decide, 0);  // "Test Play BGM[push enter]"
  soundPage->GetChild(4)->Update(decide, 0);  // "Test Play Voice[push enter]"
  EXPECT_EQ(links.soundTypes, (std::vector<tl_int32>{6, 7}));
  soundPage->GetChild(5)->Update(decide, 0);  // "Test Stop Sound[push enter]"
  // Both plays share the slot of number 200, which holds just the latest cue, so one stop reaches
  // the links, not two.
  EXPECT_EQ(links.stopped.size(), 1u);
  DestroyMenuManagers();
  EXPECT_EQ(root.GetChildCount(), 0u);
  // Without a root node the manager is created all the same, but it builds no pages.
  MenuMan::Create();
  EXPECT_EQ(MenuMan::GetInstance()->GetDebugNode(), nullptr);
  DestroyMenuManagers();
  SetMenuManLinks(nullptr);
}

}  // namespace
// The talk's movie request plays an entry of the menu manager's movie table (entries 0
// to 6: movies 0, 1, 2, 3, 4, 5 and 3) at 1280 x 720 and records it in menu states 41,
// 218 and 217 (1 unless the talk's flag is 1); an index outside the table plays nothing.
TEST_F(MenuManFixture, TheTalksMovieRequestPlaysAnEntryOfTheMovieTable) {
  TalkMenuLink* talk = TalkLinks::GetMenu();
  ASSERT_NE(nullptr, talk);
  struct Case {
    tl_int32 index, flag, movie, state217;
  } const cases[] = {{0, 0, 0, 1}, {5, 1, 5, 0}, {6, 2, 3, 1}};
  for (const Case& c : cases) {
    // Cleared in each round, so the size of 1 counts this request alone.
    links.movies.clear();
    menu->SetState(41, 0);
    talk->PlayMovie(c.index, c.flag);
    ASSERT_EQ(1u, links.movies.size()) << c.index;
    EXPECT_EQ(c.movie, links.movies[0].id) << c.index;
    EXPECT_EQ(1280, links.movies[0].width);
    EXPECT_EQ(720, links.movies[0].height);
    EXPECT_EQ(1, menu->GetState(41)) << c.index;
    EXPECT_EQ(c.index, menu->GetState(218)) << c.index;
    EXPECT_EQ(c.state217, menu->GetState(217)) << c.index;
  }
  for (tl_int32 outside : {-1, 7}) {
    links.movies.clear();
    // A marker value that no table index could write, so finding 99 afterwards shows that the
    // refused request left the state alone.
    menu->SetState(218, 99);
    talk->PlayMovie(outside, 0);
    EXPECT_TRUE(links.movies.empty()) << outside;
    EXPECT_EQ(99, menu->GetState(218)) << outside;
  }
}

}  // namespace NS_ZARN
