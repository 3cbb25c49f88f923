#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Menu/Messages/tests/MessagesTestSupport.h"

namespace NS_ZARN::msgtest {
namespace {

using VaRerez::VaRerezValue;

class InfoTest : public MessagesTest {
 protected:
  void SetUp() override {
    MessagesTest::SetUp();
    Bank(30, {{7, true, "A lantern"}, {8, true, "Lantern oil"}});
    Bank(BaseBank(kMsgDialog), {{40, true, "Saved."}});
  }
  // The current request (slot 0): text lines and/or line records.
  MenuInfoData::Slot& Request() {
    MenuInfoData::Slot& slot = menu->GetInfoData().GetSlot(0);
    slot.isUsing = 1;
    return slot;
  }
  static void AddText(MenuInfoData::Slot& slot, const char16_t* text) {
    if (!slot.textLines) slot.textLines = new (TLKR::TLDefaultMemoryAllocTraits::GetAllocator()) MenuInfoData::TextVector();
    slot.textLines->push_back(TLIO::TLWString(text));
  }
  static void AddRecord(MenuInfoData::Slot& slot, const MenuInfoData::tag_LINE_DATA& line) {
    if (!slot.lineRecords) slot.lineRecords = new (TLKR::TLDefaultMemoryAllocTraits::GetAllocator()) MenuInfoData::LineVector();
    slot.lineRecords->push_back(line);
  }
  // The body "multi" (its dialog named so the info dialog finds it) with three lines.
  ZarnMenuDlgInfoMultiLine* OpenBody(const tl_wchar* name) {
    auto* body = Open<ZarnMenuDlgInfoMultiLine>(name, u"F10_MultiLine", u"ZarnMenuDlgInfoMultiLine");
    if (!body) return nullptr;
    body->SetProperty(3000, VaRerezValue(3));
    body->SetProperty(1004, VaRerezValue(0));
    return body;
  }
  EzMenu::EzMenuDlgObj* LineText(const tl_wchar* body, int line, int kind, const tl_wchar* object) {
    const std::u16string set = u"Ins_" + std::u16string(body) + u"_line0" + char16_t(u'0' + line);
    const std::u16string name = u"Ins_" + set + u"_text_line_0" + char16_t(u'0' + kind);
    return Obj(name.c_str(), object);
  }
};

// Text lines win over line records; a line past the end shows an empty text and still
// refreshes; the row count is the number of text lines.
TEST_F(InfoTest, TextLinesWinAndALinePastTheEndIsEmpty) {
  MenuInfoData::Slot& slot = Request();
  AddText(slot, u"The gate is shut.");
  AddText(slot, u"Find the bell.");
  MenuInfoData::tag_LINE_DATA record;
  record.kind = 2;
  record.msgCategory = 30;
  record.msgId = 7;
  AddRecord(slot, record);
  ZarnMenuDlgInfoMultiLine* body = OpenBody(u"Ins_F10_MultiLine");
  ASSERT_NE(body, nullptr);
  menu->SelectMapAction();
  EXPECT_EQ(menu->GetState(35), 3);  // one record: mode 3 (the records decide the mode)
  menu->SetState(35, 1);
  auto* info = Open<ZarnMenuDlgInfo>(u"info", u"info", u"ZarnMenuDlgInfo");
  ASSERT_NE(info, nullptr);
  info->SetProperty(ZarnMenuDlgListbox::kColumnsProperty, VaRerezValue(1));
  info->SetProperty(ZarnMenuDlgListbox::kVisibleRowsProperty, VaRerezValue(3));
  info->SetProperty(1004, VaRerezValue(0));
  Step(info);
  EXPECT_EQ(info->m_rowCount, 2);
  EXPECT_EQ(Text(LineText(u"Ins_F10_MultiLine", 0, 0, u"text")), u"The gate is shut.");
  EXPECT_EQ(Text(LineText(u"Ins_F10_MultiLine", 1, 0, u"text")), u"Find the bell.");
  // Line 2 lies past the texts: empty, and refreshed (kind 0's frame shown).
  EXPECT_EQ(Text(LineText(u"Ins_F10_MultiLine", 2, 0, u"text")), u"");
  EzMenu::EzMenuDialog* set2 = system->FindDialog(u"Ins_Ins_F10_MultiLine_line02");
  ASSERT_NE(set2, nullptr);
  EXPECT_TRUE(set2->FindDlgObj(u"F10_text_line_00")->IsVisible());
  EXPECT_FALSE(set2->FindDlgObj(u"F10_text_line_02")->IsVisible());
  // Two visible rows with mode 1 refresh no body.
  LineText(u"Ins_F10_MultiLine", 0, 0, u"text")->SetText(u"stale");
  info->SetProperty(ZarnMenuDlgListbox::kVisibleRowsProperty, VaRerezValue(2));
  Step(info);
  EXPECT_EQ(Text(LineText(u"Ins_F10_MultiLine", 0, 0, u"text")), u"stale");
  // 1006 rewinds and always plays its sound.
  const size_t sounds = links.sounds.size();
  info->SetProperty(1006, VaRerezValue(0));
  EXPECT_EQ(links.sounds.size(), sounds + 1);
  EXPECT_EQ(links.sounds.back(), (std::pair<tl_int32, tl_int32>{2, 300}));
  // 1005 releases the request.
  info->SetProperty(1005, VaRerezValue(0));
  EXPECT_EQ(menu->GetInfoData().GetSlot(0).textLines, nullptr);
}

// The answers: 150 answers 1; with use-any-pad input 0 answers 2 and 151 alone nothing;
// the menu-visible state answers 1; the simple info answers with state 35 = 6.
TEST_F(InfoTest, AnswersThroughStates35And160) {
  MenuInfoData::Slot& slot = Request();
  AddText(slot, u"Line");
  auto* info = Open<ZarnMenuDlgInfo>(u"info", u"info", u"ZarnMenuDlgInfo");
  ASSERT_NE(info, nullptr);
  info->SetProperty(ZarnMenuDlgListbox::kColumnsProperty, VaRerezValue(1));
  info->SetProperty(ZarnMenuDlgListbox::kVisibleRowsProperty, VaRerezValue(3));
  struct Case {
    bool anyPad;
    tl_int32 input;
    tl_int32 state160, state35;
  };
  const Case cases[] = {{false, 150, 1, 5}, {false, 151, 2, 5}, {true, 0, 2, 5},
                        {true, 45, 2, 5},   {true, 151, 0, 1},  {true, 150, 1, 5}};
  for (const Case& c : cases) {
    slot.useAnyPad = c.anyPad ? 1 : 0;
    menu->SetState(35, 1);
    menu->SetState(160, 0);
    Press({c.input});
    Step(info);
    Press({});
    EXPECT_EQ(menu->GetState(160), c.state160) << c.anyPad << " " << c.input;
    EXPECT_EQ(menu->GetState(35), c.state35) << c.anyPad << " " << c.input;
  }
  menu->SetState(35, 1);
  menu->SetState(173, 1);
  Step(info);
  EXPECT_EQ(menu->GetState(160), 1);
  EXPECT_EQ(menu->GetState(35), 5);
  menu->SetState(173, 0);
  InfoAnswerSimple(2);
  EXPECT_EQ(menu->GetState(160), 2);
  EXPECT_EQ(menu->GetState(35), 6);
  EXPECT_TRUE(IsInfoModeSet());
  auto* simple = Open<ZarnMenuDlgSimpleInfo>(u"simple", u"simple", u"ZarnMenuDlgSimpleInfo");
  ASSERT_NE(simple, nullptr);
  slot.systemMsgId = 40;
  menu->SetState(35, 2);
  Press({151});
  Step(simple);
  Press({});
  EXPECT_EQ(menu->GetState(160), 2);
  EXPECT_EQ(menu->GetState(35), 6);
  EXPECT_EQ(Text(simple->FindDlgObj(u"system_text")), u"Saved.");
}

// An item line: weight 1.5 -> -1.0 -> 2.0 shows 2.0 with the unit again; item index -1
// keeps count and weight; index 4 takes them from the event item list; bank 512 shows
// an empty text; a direct text after kind 2 shows the text line.
TEST_F(InfoTest, LineSetsAndItemLines) {
  auto* set = Open<ZarnMenuDlgInfoLineSet>(u"set", u"F10_LineSet", u"ZarnMenuDlgInfoLineSet");
  ASSERT_NE(set, nullptr);
  set->SetProperty(1004, VaRerezValue(0));
  EzMenu::EzMenuDlgObj* weight = Obj(u"Ins_set_text_line_02", u"text_weight");
  EzMenu::EzMenuDlgObj* unit = Obj(u"Ins_set_text_line_02", u"text_kg");
  ASSERT_NE(weight, nullptr);
  ASSERT_NE(unit, nullptr);
  auto show = [&](float w) {
    set->SetProperty(1009, VaRerezValue(2));
    set->SetProperty(1001, VaRerezValue(30));
    set->SetProperty(1000, VaRerezValue(8));
    set->SetProperty(6501, VaRerezValue(3));
    set->SetProperty(6500, VaRerezValue(w));
    set->SetProperty(1007, VaRerezValue(0));
  };
  show(1.5f);
  EXPECT_EQ(Text(weight), u"1.5");
  EXPECT_TRUE(weight->IsVisible() && unit->IsVisible());
  show(-1.0f);
  EXPECT_FALSE(weight->IsVisible() || unit->IsVisible());
  show(2.0f);
  EXPECT_EQ(Text(weight), u"2.0");
  EXPECT_TRUE(weight->IsVisible() && unit->IsVisible());
  EXPECT_EQ(Text(Obj(u"Ins_set_text_line_02", u"text_name")), u"Lantern oil");
  EXPECT_EQ(Text(Obj(u"Ins_set_text_line_02", u"text_num")), u"3");
  // Item index -1 keeps count and weight as last sent; 4 reads the event item list.
  set->SetProperty(1003, VaRerezValue(-1));
  set->SetProperty(1007, VaRerezValue(0));
  EXPECT_EQ(Text(Obj(u"Ins_set_text_line_02", u"text_num")), u"3");
  set->SetProperty(1003, VaRerezValue(4));
  set->SetProperty(1007, VaRerezValue(0));
  EXPECT_EQ(Text(Obj(u"Ins_set_text_line_02", u"text_num")), u"9");
  EXPECT_EQ(Text(weight), u"0.5");
  // Bank 512: empty, not an error.
  auto* line = Find<ZarnMenuDlgInfoTextLine>(u"Ins_set_text_line_00");
  ASSERT_NE(line, nullptr);
  line->SetProperty(1001, VaRerezValue(512));
  line->SetProperty(1000, VaRerezValue(7));
  EXPECT_EQ(Text(line->FindDlgObj(u"text")), u"");
  line->SetProperty(1001, VaRerezValue(30));
  EXPECT_EQ(Text(line->FindDlgObj(u"text")), u"A lantern");
  // A direct text after kind 2 switches the set to the text line.
  set->SetProperty(1009, VaRerezValue(2));
  auto* value = VaRerezValue::VaRerezSharedString::Make(TLKR::TLDefaultMemoryAllocTraits::GetAllocator(), u"Direct");
  set->SetProperty(4000, VaRerezValue(value));
  set->SetProperty(1007, VaRerezValue(0));
  EXPECT_EQ(set->kind, 0);
  EXPECT_EQ(Text(line->FindDlgObj(u"text")), u"Direct");
  EXPECT_TRUE(set->FindDlgObj(u"F10_text_line_00")->IsVisible());
  EXPECT_FALSE(set->FindDlgObj(u"F10_text_line_02")->IsVisible());
}

// An info stack index outside 0..4 reads slot 0's title and nothing else.
TEST_F(InfoTest, AnIndexOutsideTheStackReadsOnlyTheTitle) {
  MenuInfoData::Slot& slot = Request();
  slot.title.msgId = 7;
  AddText(slot, u"hidden");
  menu->GetInfoData().SetCurrentIndex(9);
  const InfoRequestView view = GetCurrentInfoRequest();
  ASSERT_NE(view.title, nullptr);
  EXPECT_EQ(view.title->msgId, 7);
  EXPECT_EQ(view.textLines, nullptr);
  EXPECT_FALSE(view.useAnyPad);
  menu->GetInfoData().SetCurrentIndex(0);
  EXPECT_NE(GetCurrentInfoRequest().textLines, nullptr);
}

}  // namespace
}  // namespace NS_ZARN::msgtest
