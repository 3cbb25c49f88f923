// The back plate and the title tab closing themselves once nobody asks for them, and the
// tab keys with their idle-frame override.
#include "Source/Menu/Frames/ZarnMenuDlgCommonFrames.h"
#include "Source/Menu/Widgets/tests/MenuWidgetFixture.h"

namespace NS_ZARN::widgettest {
namespace {

const char kFramesLayout[] =
    "shape n Null i16:0 i16:0 i16:400 i16:40\n"
    "shape txt Text i16:0 i16:0 i16:100 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:64\n"
    "control st Static\n"
    "dialog plate n st 0 0 400 40 65535 65535 65535 65535 65535\n"
    "dialog tab n st 0 0 400 40 65535 65535 65535 65535 65535\n"
    "object icon_select n st\n"
    "object text_title txt st\n";

constexpr float kDt = 1.0f / 30.0f;

class CommonFramesTest : public MenuWidgetTest {
 protected:
  void SetUp() override {
    MenuWidgetTest::SetUp();
    Load(kFramesLayout);
    plate = Open<ZarnMenuDlgCommonBackPlate>(u"P", u"plate", u"ZarnMenuDlgCommonBackPlate");
    tab = Open<ZarnMenuDlgCommonTab>(u"T", u"tab", u"ZarnMenuDlgCommonTab");
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(tab, nullptr);
    plate->SetVisible(true);
    tab->SetVisible(true);
  }
  // The frame on which the tab closed (state 58 = 2) after one request of the key, or -1
  // within 40 idle frames.
  tl_int32 TabClosesAfter(tl_int32 key) {
    menu->SetState(58, 1);
    menu->RequestCommonTab(key);
    tab->Update(kDt);
    for (tl_int32 frame = 1; frame <= 40; ++frame) {
      tab->Update(kDt);
      if (menu->GetState(58) == 2) return frame;
    }
    return -1;
  }
  ZarnMenuDlgCommonBackPlate* plate = nullptr;
  ZarnMenuDlgCommonTab* tab = nullptr;
};

TEST_F(CommonFramesTest, ThePlateStaysWhileAskedEverySecondFrameAndClosesOnTheSeventhIdleFrame) {
  for (int frame = 0; frame < 40; ++frame) {
    if (frame % 2 == 1) menu->SetBackPlateKeepAlive(true);  // the last frame asks
    plate->Update(kDt);
    EXPECT_FALSE(menu->GetBackPlateKeepAlive()) << "the plate takes the keep-alive";
  }
  EXPECT_EQ(menu->GetState(62), 0);
  for (int frame = 1; frame <= 6; ++frame) {
    plate->Update(kDt);
    EXPECT_EQ(menu->GetState(62), 0) << frame;
  }
  plate->Update(kDt);
  EXPECT_EQ(menu->GetState(62), 2);
  EXPECT_EQ(plate->idleFrames, 0);
  // Once closing it counts nothing; the menu that opens it again sets the state back.
  for (int frame = 0; frame < 10; ++frame) plate->Update(kDt);
  EXPECT_EQ(plate->idleFrames, 0);
  menu->SetState(62, 0);
  for (int frame = 0; frame < 6; ++frame) plate->Update(kDt);
  EXPECT_EQ(menu->GetState(62), 0);
  // Hidden it counts nothing either.
  plate->SetVisible(false);
  for (int frame = 0; frame < 10; ++frame) plate->Update(kDt);
  EXPECT_EQ(menu->GetState(62), 0);
}

TEST_F(CommonFramesTest, TabKeysGiveIconCaptionAndIdleLimit) {
  struct Case {
    tl_int32 key;
    bool known;
    tl_int32 icon, msg, closesAfter;
  };
  const Case cases[] = {{11, true, 5006, 20001, 7}, {24, true, 5007, 20006, 16}, {49, true, 5000, 14003, 7},
                        {46, true, 5009, 20005, 7}, {99, false, -1, -1, 6}};  // no request at all: the first frame counts too
  for (const Case& c : cases) {
    tl_int32 icon = -1, msg = -1;
    EXPECT_EQ(CommonTabLookup(c.key, icon, msg), c.known) << c.key;
    EXPECT_EQ(icon, c.icon) << c.key;
    EXPECT_EQ(msg, c.msg) << c.key;
    EXPECT_EQ(GetTabDelayOverride(), c.key == 24 ? 15 : 0) << c.key;
    EXPECT_EQ(TabClosesAfter(c.key), c.closesAfter) << c.key;
  }
  // The request of a key through the menu manager, in category 77.
  menu->RequestCommonTab(24);
  EXPECT_EQ(menu->GetCommonTabIcon(), 5007);
  EXPECT_EQ(menu->GetCommonTabMsg(), 20006);
  EXPECT_EQ(menu->GetCommonTabCategory(), 77);
}

TEST_F(CommonFramesTest, State147ClosesTheTabAtOnceAndLowersState98) {
  menu->SetState(58, 1);
  menu->SetState(98, 3);
  menu->RequestCommonTab(24);
  tab->Update(kDt);
  tab->Update(kDt);
  EXPECT_EQ(menu->GetState(58), 1);
  menu->SetState(147, 1);
  tab->Update(kDt);
  EXPECT_EQ(menu->GetState(58), 2);
  EXPECT_EQ(menu->GetState(147), 0);
  EXPECT_EQ(menu->GetState(98), 1);
  // State 58 at 0 (never shown) is left alone.
  menu->SetState(58, 0);
  menu->SetState(147, 1);
  tab->Update(kDt);
  EXPECT_EQ(menu->GetState(58), 0);
}

TEST_F(CommonFramesTest, ARequestSwapsIconAndCaptionThroughCloseAndOpen) {
  menu->SetState(58, 1);
  EXPECT_EQ(tab->exchangeState, ZarnMenuDlgCommonTab::kShown);
  const tl_int32 expected[][3] = {
      {ZarnMenuDlgCommonTab::kClosed, -1, -1},
      {ZarnMenuDlgCommonTab::kOpening, 5006, 20001},
      {ZarnMenuDlgCommonTab::kShown, 5006, 20001},
      {ZarnMenuDlgCommonTab::kShown, 5006, 20001},
  };
  for (const auto& e : expected) {
    menu->RequestCommonTab(11);
    tab->Update(kDt);
    EXPECT_EQ(tab->exchangeState, e[0]);
    EXPECT_EQ(tab->m_iconId, e[1]);
    EXPECT_EQ(tab->m_msgId, e[2]);
    // The request is taken every frame.
    EXPECT_EQ(menu->GetCommonTabMsg(), -1);
    EXPECT_EQ(menu->GetCommonTabCategory(), 0);
  }
  EXPECT_EQ(tab->msgCategory, 77);
  EXPECT_EQ(tab->m_delayCnt, 0);
  // "icon_select" became the item-select object when the tab opened.
  EXPECT_NE(tab->FindDlgObj(u"icon_select"), nullptr);
  EXPECT_STREQ(tab->FindDlgObj(u"icon_select")->GetRuntimeClass()->GetName(), "ZarnMenuDlgObjItemSelect");
}

}  // namespace
}  // namespace NS_ZARN::widgettest
