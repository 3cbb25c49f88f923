#include <gtest/gtest.h>

#include "Source/Event/TalkLinks.h"
#include "Source/GameData/OptionData.h"
#include "Source/Menu/MenuTalkLink.h"
#include "Source/Menu/Messages/tests/MessagesTestSupport.h"

namespace NS_ZARN::msgtest {
namespace {

using VaRerez::VaRerezValue;

class TalkTest : public MessagesTest {
 protected:
  void SetUp() override {
    MessagesTest::SetUp();
    Bank(BaseBank(kMsgTalk), {{10100, true, "Well met, traveller."}, {10101, true, "The road is long."}});
    Bank(BaseBank(kMsgActionEventInfo), {{500, true, "Ask about the road"}, {501, true, "Ask about the bell"},
                                         {502, true, "Leave"}});
  }
  ZarnMenuDlgTalk* OpenTalk() { return Open<ZarnMenuDlgTalk>(u"talk", u"talk", u"ZarnMenuDlgTalk"); }
  // The list with four visible rows, set up over the menu manager's choices.
  ZarnMenuDlgTalkMsgbox* OpenList() {
    auto* list = Open<ZarnMenuDlgTalkMsgbox>(u"list", u"list", u"ZarnMenuDlgTalkMsgbox");
    if (!list) return nullptr;
    list->SetProperty(ZarnMenuDlgListbox::kVisibleRowsProperty, VaRerezValue(4));
    list->SetProperty(ZarnMenuDlgListbox::kColumnsProperty, VaRerezValue(1));
    list->SetProperty(1004, VaRerezValue(0));
    return list;
  }
  // The talk's three choices through the link: values 10, 20, 30.
  void OfferThree() {
    TalkMenuLink* link = TalkLinks::GetMenu();
    ASSERT_NE(link, nullptr);
    link->ClearTalkList();
    EXPECT_TRUE(link->AddTalkListEntry(500, 10));
    EXPECT_TRUE(link->AddTalkListEntry(501, 20));
    EXPECT_TRUE(link->AddTalkListEntry(502, 30));
    link->OpenTalkMessageBox(0, -1, 0);
  }
};

// A line shows in the window with its next-page icon; two lines back to back open the
// background once; the end of the lines closes it after 0.1 s and state 9 goes back to 0.
TEST_F(TalkTest, LinesShowAndTheBackgroundClosesAfterTheDelay) {
  ZarnMenuDlgTalk* talk = OpenTalk();
  ASSERT_NE(talk, nullptr);
  TalkMenuLink* link = TalkLinks::GetMenu();
  link->RequestTalkMessage(10100);
  link->SetIconEnable(1);
  EXPECT_EQ(menu->GetState(9), 4);
  EXPECT_EQ(menu->GetState(147), 1);
  Step(talk);
  EXPECT_EQ(talk->bgState, 1);  // opening: the text waits for the background
  EXPECT_EQ(menu->GetTalkMsgId(), -1);  // consumed
  int opens = 1;
  for (int frame = 0; frame < 20; ++frame) {
    const int before = talk->bgState;
    link->RequestTalkMessage(frame < 10 ? 10100 : 10101);
    Step(talk);
    if (before != 1 && talk->bgState == 1) ++opens;
  }
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(Text(talk->FindDlgObj(u"text_message")), u"The road is long.");
  EXPECT_FALSE(talk->FindDlgObj(u"icon_nextpage")->IsVisible());  // the request clears the icon byte
  link->EndTalkMessage();
  EXPECT_EQ(menu->GetState(147), 0);
  // 0.1 s: three frames of delay, then the closing animation, then state 9 = 0.
  int frames = 0;
  while (menu->GetState(9) == 4 && frames < 60) {
    Step(talk);
    ++frames;
  }
  EXPECT_EQ(menu->GetState(9), 0);
  EXPECT_GE(frames, 4);
  EXPECT_LT(frames, 20);
  EXPECT_EQ(Text(talk->FindDlgObj(u"text_message")), u"");
}

// A new line within the delay keeps the background open.
TEST_F(TalkTest, ALineWithinTheDelayKeepsTheBackground) {
  ZarnMenuDlgTalk* talk = OpenTalk();
  ASSERT_NE(talk, nullptr);
  TalkMenuLink* link = TalkLinks::GetMenu();
  for (int i = 0; i < 8; ++i) {
    link->RequestTalkMessage(10100);
    Step(talk);
  }
  Step(talk);  // the line ended
  EXPECT_GT(talk->closeDelay, 0.0f);
  link->RequestTalkMessage(10101);
  Step(talk);
  EXPECT_EQ(talk->closeDelay, 0.0f);
  EXPECT_EQ(talk->requestedBgState, 0);
  EXPECT_EQ(menu->GetState(9), 4);
}

// Captions off: nothing is shown, but the talk state still returns to 0.
TEST_F(TalkTest, CaptionsOffShowNothingAndStateNineStillEnds) {
  OptionData options;
  options.bytes[OptionData::kCaptionsVisible] = 0;
  RegisterOptionData(&options);
  ZarnMenuDlgTalk* talk = OpenTalk();
  ASSERT_NE(talk, nullptr);
  // Shown by its watched state as the layout's script sets it up: still hidden.
  talk->SetProperty(ZarnMenuDialog::kWatchIndexProperty, VaRerezValue(9));
  talk->SetProperty(ZarnMenuDialog::kWatchValueProperty, VaRerezValue(4));
  TalkMenuLink* link = TalkLinks::GetMenu();
  for (int i = 0; i < 6; ++i) {
    link->RequestTalkMessage(10100);
    Step(talk);
  }
  EXPECT_FALSE(talk->IsVisible());
  EXPECT_EQ(Text(talk->FindDlgObj(u"text_message")), u"");
  for (int i = 0; i < 30 && menu->GetState(9) == 4; ++i) Step(talk);
  EXPECT_EQ(menu->GetState(9), 0);
  RegisterOptionData(nullptr);
}

// A line id without a text shows the bank's fallback, never nothing.
TEST_F(TalkTest, AMissingLineShowsTheFallbackText) {
  ZarnMenuDlgTalk* talk = OpenTalk();
  ASSERT_NE(talk, nullptr);
  TalkMenuLink* link = TalkLinks::GetMenu();
  for (int i = 0; i < 8; ++i) {
    link->RequestTalkMessage(424242);
    Step(talk);
  }
  EXPECT_EQ(Text(talk->FindDlgObj(u"text_message")), std::u16string(MsgGetKindBanks(kMsgTalk)->fallback));
}

// Three choices in a four-row list: rows 0-2 show their texts, row 3 is greyed and a click
// on it (or past the list) is ignored; down and decide answer the second value.
TEST_F(TalkTest, ThreeChoicesInFourRowsAnswerTheSecondValue) {
  OfferThree();
  EXPECT_EQ(menu->GetState(9), 1);
  ZarnMenuDlgTalkMsgbox* list = OpenList();
  ASSERT_NE(list, nullptr);
  // The hit areas: rows 100 + r, the scroll bar 99, the dialog 99999999 (a key already
  // registered answers its entry).
  EXPECT_EQ(system->GetLayoutCheckCount(), 6u);
  for (int r = 0; r < 4; ++r) {
    const std::u16string row = u"button" + std::u16string(1, char16_t(u'0' + r)) + u"_0";
    LayoutCheckEntry* e = system->AddLayoutCheckEntry(nullptr, list, ZarnMenuDlgTalkMsgbox::kRowKeyBase + r, 0.0f, 0.0f);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->object, list->FindDlgObj(row.c_str())) << r;
  }
  LayoutCheckEntry* bar = system->AddLayoutCheckEntry(nullptr, list, ZarnMenuDlgTalkMsgbox::kScrollBarKey, 0.0f, 0.0f);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->object, list->FindDlgObj(u"scrollbar"));
  EXPECT_FLOAT_EQ(bar->settings.marginX, 10.0f);
  EXPECT_FLOAT_EQ(bar->settings.marginY, 20.0f);
  EXPECT_EQ(system->GetLayoutCheckCount(), 6u);
  list->SetProperty(1016, VaRerezValue(0));
  Step(list);
  EXPECT_EQ(Text(list->FindDlgObj(u"button0_0")), u"Ask about the road");
  EXPECT_EQ(Text(list->FindDlgObj(u"button2_0")), u"Leave");
  EXPECT_EQ(Text(list->FindDlgObj(u"button3_0")), u"");
  EXPECT_TRUE(list->FindDlgObj(u"grayout_drop3")->IsVisible());
  EXPECT_FALSE(list->FindDlgObj(u"grayout_drop1")->IsVisible());
  Step(list);  // no open animation in the layout: the menu is open
  EXPECT_EQ(menu->GetState(9), 2);
  MenuPointerInfo info;
  list->OnInput(ZarnMenuDialog::kLeftClick, ZarnMenuDlgTalkMsgbox::kRowKeyBase + 3, info);
  list->OnInput(ZarnMenuDialog::kLeftClick, ZarnMenuDlgTalkMsgbox::kRowKeyBase + 7, info);
  EXPECT_EQ(menu->GetState(9), 2);
  EXPECT_EQ(list->chosenValue, -1);
  Press({135});
  Step(list);
  Press({});
  Step(list);
  Press({150});
  Step(list);
  Press({});
  EXPECT_EQ(list->chosenValue, 20);
  EXPECT_EQ(menu->GetState(9), 0);
  EXPECT_EQ(TalkLinks::GetMenu()->GetTalkListValue(), 20);
  EXPECT_FALSE(links.sounds.empty());
  EXPECT_EQ(links.sounds.back(), (std::pair<tl_int32, tl_int32>{2, 100}));
  // The tear-down stores the chosen value again.
  menu->GetTalkChoiceList().SetResult(-1);
  list->SetProperty(1005, VaRerezValue(0));
  EXPECT_EQ(menu->GetTalkChoiceList().GetResult(), 20);
  EXPECT_EQ(system->GetLayoutCheckCount(), 0u);
}

// A click on a row with an entry decides it; a right click cancels only once the menu has
// been open (state 9 = 2) for two updates, never while it opens (state 9 = 1).
TEST_F(TalkTest, PointerDecidesAndRightClickCancelsOnlyWhenOpen) {
  OfferThree();
  ZarnMenuDlgTalkMsgbox* list = OpenList();
  ASSERT_NE(list, nullptr);
  MenuPointerInfo info;
  Step(list);  // state 9 still 1
  list->OnInput(ZarnMenuDialog::kRightClick, ZarnMenuDlgTalkMsgbox::kDialogKey, info);
  EXPECT_EQ(menu->GetState(9), 1);
  menu->SetState(9, 2);
  Step(list, 2);
  list->OnInput(ZarnMenuDialog::kRightClick, ZarnMenuDlgTalkMsgbox::kDialogKey, info);
  EXPECT_EQ(menu->GetState(9), 3);
  EXPECT_EQ(list->chosenValue, 0);
  menu->SetState(9, 2);
  list->OnInput(ZarnMenuDialog::kLeftClick, ZarnMenuDlgTalkMsgbox::kRowKeyBase + 2, info);
  EXPECT_EQ(list->chosenValue, 30);
  EXPECT_EQ(menu->GetState(9), 0);
}

// An absent list shows four greyed rows; decide does nothing, cancel still answers.
TEST_F(TalkTest, AnAbsentListIsGreyedAndOnlyCancels) {
  menu->GetTalkChoiceList().Clear();
  ZarnMenuDlgTalkMsgbox* list = OpenList();
  ASSERT_NE(list, nullptr);
  Step(list);
  for (const char16_t* grey : {u"grayout_drop0", u"grayout_drop1", u"grayout_drop2", u"grayout_drop3"}) {
    EXPECT_TRUE(list->FindDlgObj(grey)->IsVisible());
  }
  menu->SetState(9, 2);
  list->Decide();
  EXPECT_EQ(menu->GetState(9), 2);
  list->Cancel();
  EXPECT_EQ(menu->GetState(9), 3);
}

// The choice list: a duplicate value is refused with the result reset; lookups by value;
// Clear makes the list absent; the states' clearing clears it too.
TEST_F(TalkTest, ChoiceListRefusesDuplicateValues) {
  TalkChoiceList& list = menu->GetTalkChoiceList();
  EXPECT_TRUE(list.IsAbsent());
  EXPECT_EQ(list.FindByValue(1), nullptr);
  EXPECT_TRUE(list.Add({500, 1}));
  list.SetResult(1);
  EXPECT_FALSE(list.Add({501, 1}));
  EXPECT_EQ(list.GetResult(), -1);
  EXPECT_EQ(list.GetCount(), 1);
  ASSERT_NE(list.FindByValue(1), nullptr);
  EXPECT_EQ(list.FindByValue(1)->msgId, 500);
  EXPECT_EQ(list.GetAt(1), nullptr);
  EXPECT_EQ(list.GetAt(-1), nullptr);
  menu->ClearAllStates();
  EXPECT_TRUE(list.IsAbsent());
}

// The talk link reaches the menu manager: states within 0..499 only, the flags, the talk
// id, the shop range, the general dialog, the text effects and the closing of menus.
TEST_F(TalkTest, TheLinkWritesTheMenuManager) {
  TalkMenuLink* link = TalkLinks::GetMenu();
  ASSERT_NE(link, nullptr);
  link->SetMenuState(12, 5);
  EXPECT_EQ(menu->GetState(12), 5);
  EXPECT_EQ(link->GetMenuStateFlags(), menu->GetMenuStateFlags());
  EXPECT_NE(link->GetMenuStateFlags() & 0x2000u, 0u);
  link->SetTalkId(100000);
  EXPECT_EQ(menu->GetLastTalkId(), 100000);
  link->SetShopRange(1000, 1015);
  EXPECT_EQ(menu->GetShopLineupStart(), 1000);
  EXPECT_EQ(menu->GetShopLineupEnd(), 1015);
  link->SetGeneralDialogMessage(12030, 1, 2);
  link->RequestGeneralDialog(2);
  EXPECT_EQ(menu->GetState(17), 2);
  EXPECT_TRUE(link->IsMenuOrDialogOpen());
  EXPECT_EQ(link->GetGeneralDialogAnswer(), -1);
  link->PushMenuRequest(8);
  EXPECT_EQ(menu->GetState(17), 0);  // a text effect closes the general dialog
  EXPECT_FALSE(menu->IsMenuRequestQueueEmpty());
  link->SetDropRequest(0x40000000, 200, -1, 3);
  EXPECT_EQ(menu->GetDropData().quantity, 3);
  link->CloseMenusForMode(4);
  EXPECT_EQ(menu->GetState(12), 6);
  // The buy shop: its menu state asks for it, with the shop's common tab.
  link->OpenBasicShop();
  EXPECT_EQ(menu->GetState(11), 1);
  EXPECT_EQ(menu->GetCommonTabIcon(), 5006);
  EXPECT_EQ(menu->GetCommonTabMsg(), 20001);
}

// Calls with ids outside their tables change nothing (a table of cases).
TEST_F(TalkTest, OutOfTableCallsChangeNothing) {
  TalkMenuLink* link = TalkLinks::GetMenu();
  ASSERT_NE(link, nullptr);
  struct Case {
    const char* what;
    void (*call)(TalkMenuLink*);
  };
  const Case cases[] = {
      {"state 500", [](TalkMenuLink* l) { l->SetMenuState(500, 7); }},
      {"state -1", [](TalkMenuLink* l) { l->SetMenuState(-1, 7); }},
      {"state 100000", [](TalkMenuLink* l) { l->SetMenuState(100000, 7); }},
      {"movie 7", [](TalkMenuLink* l) { l->PlayMovie(7, 0); }},
      {"movie -1", [](TalkMenuLink* l) { l->PlayMovie(-1, 0); }},
      {"text effect 18", [](TalkMenuLink* l) { l->PushMenuRequest(18); }},
      {"text effect 0", [](TalkMenuLink* l) { l->PushMenuRequest(0); }},
      {"menus not there", [](TalkMenuLink* l) {
         l->OpenMagicEquip();
         l->SelectTab(1, 2);
         l->PushItemGet(0x40000000, 200, 1);
       }},
  };
  for (const Case& c : cases) {
    tl_int32 states[MenuMan::kStates];
    for (tl_int32 i = 0; i < MenuMan::kStates; ++i) states[i] = menu->GetState(i);
    c.call(link);
    for (tl_int32 i = 0; i < MenuMan::kStates; ++i) EXPECT_EQ(menu->GetState(i), states[i]) << c.what << " " << i;
    EXPECT_TRUE(menu->IsMenuRequestQueueEmpty()) << c.what;
    EXPECT_EQ(link->GetMenuState(500), 0) << c.what;
  }
  // A value offered a hundred times is listed once.
  link->ClearTalkList();
  EXPECT_TRUE(link->AddTalkListEntry(500, 1));
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(link->AddTalkListEntry(500 + i, 1));
  EXPECT_EQ(menu->GetTalkChoiceList().GetCount(), 1);
}

}  // namespace
}  // namespace NS_ZARN::msgtest
