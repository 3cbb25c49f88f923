// The text strips: the scrolling message's pan with its pauses, the key guide and the
// one-line help showing the texts of the ids in their menu states.
#include <string>
#include <vector>

#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/Widgets/ZarnMenuDlgKeyGuide.h"
#include "Source/Menu/Widgets/tests/MenuWidgetFixture.h"
#include "Source/Res/Msg/MsgMan.h"
#include "tools/paramgen/ParamWriter.h"

namespace NS_ZARN::widgettest {
namespace {

using VaRerez::VaRerezValue;

const char kStripLayout[] =
    "shape n Null i16:0 i16:0 i16:400 i16:40\n"
    "shape txt Text i16:0 i16:0 i16:100 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:64\n"
    "control st Static\n"
    "dialog guide n st 0 0 400 40 65535 65535 65535 65535 65535\n"
    "object text_key-guide txt st\n"
    "dialog help n st 0 0 400 40 65535 65535 65535 65535 65535\n"
    "object text_help txt st\n";

// Every text is 130 units wide: 30 more than a 100-unit box.
float WideText(tl_int32, const tl_wchar*, tl_int32) { return 130.0f; }
float NarrowText(tl_int32, const tl_wchar*, tl_int32) { return 60.0f; }

std::u16string TextOf(const EzMenu::EzMenuDlgObj* o) {
  tl_wchar buffer[128] = {};
  o->GetText(buffer, 128);
  return buffer;
}

class KeyGuideTest : public MenuWidgetTest {
 protected:
  void SetUp() override {
    MenuWidgetTest::SetUp();
    ASSERT_TRUE(MsgMan::Create());
    Bank(79, {{41000, true, "Press A"}, {41001, true, "Back"}});
    Bank(80, {{300, true, "A sword"}});
    Load(kStripLayout);
  }
  void TearDown() override {
    SetMenuTextMeasurer(nullptr);
    MenuWidgetTest::TearDown();
    MsgMan::Shutdown();
  }
  static void Bank(tl_int32 number, const std::vector<paramgen::MsgEntry>& entries) {
    paramgen::MsgBankFile f;
    f.entries = entries;
    const paramgen::Bytes b = paramgen::WriteMsgBank(f);
    ASSERT_TRUE(MsgMan::GetInstance()->SetBank(number, b.data(), static_cast<tl_uint32>(b.size()), u"test"));
  }
};

TEST_F(KeyGuideTest, ALineTooWideHoldsPansHoldsAndStartsOver) {
  SetMenuTextMeasurer(&WideText);
  ZarnMenuDlgObjScrollMsg message;
  message.SetProperty(6002, VaRerezValue(5));
  std::vector<float> shifts;
  for (int frame = 0; frame < 150; ++frame) {
    message.Update(1.0f / 30.0f);
    EzMenu::EzMenuRect r{0.0f, 0.0f, 100.0f, 20.0f};
    message.AdjustRect(r);
    shifts.push_back(r.left);
  }
  for (int i = 0; i <= 60; ++i) EXPECT_EQ(shifts[i], 0.0f) << i;
  EXPECT_FLOAT_EQ(shifts[61], -1.5f);
  EXPECT_FLOAT_EQ(shifts[70], -15.0f);
  for (int i = 80; i < 140; ++i) EXPECT_FLOAT_EQ(shifts[i], -30.0f) << i;
  EXPECT_EQ(shifts[140], 0.0f);
  EXPECT_EQ(shifts[141], 0.0f);
  // A new id starts over at once.
  message.SetProperty(6002, VaRerezValue(6));
  message.Update(1.0f / 30.0f);
  EXPECT_EQ(message.m_scrollOffset, 0.0f);
  // A line that fits never moves.
  SetMenuTextMeasurer(&NarrowText);
  for (int frame = 0; frame < 200; ++frame) {
    message.Update(1.0f / 30.0f);
    EzMenu::EzMenuRect r{0.0f, 0.0f, 100.0f, 20.0f};
    message.AdjustRect(r);
    ASSERT_EQ(r.left, 0.0f) << frame;
  }
}

// 200 units: 100 more than a 100-unit box.
float LongText(tl_int32, const tl_wchar*, tl_int32) { return 200.0f; }

TEST_F(KeyGuideTest, TheScrollTextStandsScrollsStandsAndJumpsBackInA220UpdateCycle) {
  SetMenuTextMeasurer(&LongText);
  DmeCtrlScrollText text;
  text.m_speed = 1.0f;  // a scroll setting of 10, without a shape to read it from
  std::vector<float> shifts;
  for (int frame = 0; frame < 460; ++frame) {
    EzMenu::EzMenuRect r{0.0f, 0.0f, 100.0f, 20.0f};
    text.AdjustRect(r);
    shifts.push_back(r.left);
    text.Update(1.0f / 30.0f);
  }
  for (int i = 0; i <= 60; ++i) EXPECT_EQ(shifts[i], 0.0f) << i;
  EXPECT_FLOAT_EQ(shifts[61], -1.0f);
  EXPECT_FLOAT_EQ(shifts[160], -100.0f);
  for (int i = 160; i < 220; ++i) EXPECT_FLOAT_EQ(shifts[i], -100.0f) << i;
  EXPECT_EQ(shifts[220], 0.0f);
  for (int i = 0; i < 220; ++i) EXPECT_FLOAT_EQ(shifts[i + 220], shifts[i]) << i;
  // Speed 0: the start stays.
  DmeCtrlScrollText still;
  for (int frame = 0; frame < 300; ++frame) {
    EzMenu::EzMenuRect r{0.0f, 0.0f, 100.0f, 20.0f};
    still.AdjustRect(r);
    ASSERT_EQ(r.left, 0.0f);
    still.Update(1.0f / 30.0f);
  }
  // A text that fits keeps the offset at 0.
  SetMenuTextMeasurer(&NarrowText);
  text.Update(1.0f / 30.0f);
  EzMenu::EzMenuRect r{0.0f, 0.0f, 100.0f, 20.0f};
  text.AdjustRect(r);
  EXPECT_EQ(r.left, 0.0f);
  EXPECT_EQ(text.m_offset, 0.0f);
}

TEST_F(KeyGuideTest, TheKeyGuideShowsItsIdsTextUnlessAGeneralDialogIsRequested) {
  auto* guide = Open<ZarnMenuDlgKeyGuide>(u"K", u"guide", u"ZarnMenuDlgKeyGuide");
  ASSERT_NE(guide, nullptr);
  ZarnMenuDlgObjScrollMsg* text = guide->GetTextObject();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text, guide->FindDlgObj(u"text_key-guide"));
  guide->Update(1.0f / 30.0f);
  EXPECT_FALSE(guide->IsVisible());
  menu->SetState(79, 41000);
  // The text object takes the text in its next update.
  guide->Update(1.0f / 30.0f);
  guide->Update(1.0f / 30.0f);
  EXPECT_TRUE(guide->IsVisible());
  EXPECT_EQ(TextOf(text), u"Press A");
  menu->SetState(17, 2);
  guide->Update(1.0f / 30.0f);
  EXPECT_FALSE(guide->IsVisible());
  menu->SetState(17, 0);
  // The general dialog's owner still up after the request ended (its closing runs).
  SetGeneralDialogOwnerPresent(true);
  guide->Update(1.0f / 30.0f);
  EXPECT_FALSE(guide->IsVisible());
  SetGeneralDialogOwnerPresent(false);
  guide->Update(1.0f / 30.0f);
  EXPECT_TRUE(guide->IsVisible());
  // Id 0 with the hold counter up: still shown with the old text.
  menu->SetState(79, 0);
  menu->SetState(98, 3);
  guide->Update(1.0f / 30.0f);
  EXPECT_TRUE(guide->IsVisible());
  EXPECT_EQ(TextOf(text), u"Press A");
  // A missing text shows the bank's placeholder.
  menu->SetState(79, 9);
  guide->Update(1.0f / 30.0f);
  guide->Update(1.0f / 30.0f);
  EXPECT_EQ(TextOf(text), u"?KeyGuide?");
  guide->SetProperty(1002, VaRerezValue(79));  // ignored
  EXPECT_EQ(guide->GetWatchedIndex(), -1);
}

TEST_F(KeyGuideTest, TheOneLineHelpShowsItsTextAndCountsTheHoldDown) {
  auto* help = Open<ZarnMenuDlgOneLineHelp>(u"H", u"help", u"ZarnMenuDlgOneLineHelp");
  ASSERT_NE(help, nullptr);
  ASSERT_NE(help->GetTextObject(), nullptr);
  menu->SetState(78, 300);
  menu->SetState(98, 2);
  help->Update(1.0f / 30.0f);
  EXPECT_EQ(menu->GetState(98), 1);
  help->Update(1.0f / 30.0f);
  EXPECT_EQ(TextOf(help->GetTextObject()), u"A sword");
  help->Update(1.0f / 30.0f);
  EXPECT_EQ(menu->GetState(98), 0);
  help->SetProperty(1001, VaRerezValue());
  EXPECT_EQ(menu->GetState(58), 0);
  menu->SetState(58, 1);
  help->SetProperty(1001, VaRerezValue());
  EXPECT_EQ(menu->GetState(58), 2);
  // Hidden: nothing counts.
  menu->SetState(98, 5);
  help->SetVisible(false);
  help->Update(1.0f / 30.0f);
  EXPECT_EQ(menu->GetState(98), 5);
  // The contents-help and line-help placeholders.
  ZarnMenuDlgObjScrollMsg message;
  message.SetProperty(6003, VaRerezValue(1));
  EXPECT_EQ(std::u16string(message.GetMessageText().c_str()), u"?ContentsHelp?");
  message.SetProperty(6000, VaRerezValue(2.5f));
  EXPECT_EQ(message.m_messageId, 2);
  EXPECT_EQ(std::u16string(message.GetMessageText().c_str()), u"?LineHelp?");
}

}  // namespace
}  // namespace NS_ZARN::widgettest
