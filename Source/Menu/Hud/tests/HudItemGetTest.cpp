// The item-get display: the queue of obtained items with its display state and prompt,
// the dialog that spreads it over the plates, and the plates' names, counts and icons.
#include <vector>

#include "Source/Menu/Hud/HudItemGet.h"
#include "Source/Menu/Hud/tests/HudTestSupport.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN::hudtest {
namespace {

using VaRerez::VaRerezValue;

class HudItemGetTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    SetMenuManLinks(&sounds);
    ASSERT_TRUE(MsgMan::Create());
    paramgen::MsgBankFile goods;
    goods.entries = {{200, true, "Moss"}, {201, true, "Bead"}, {290, true, "Test A"}};
    const paramgen::Bytes b = paramgen::WriteMsgBank(goods);
    ASSERT_TRUE(MsgMan::GetInstance()->SetBank(10, b.data(), static_cast<tl_uint32>(b.size()), u"goods"));
    LoadTable(paramgen::EquipParamGoodsType(), {{200, paramgen::RuleRow(paramgen::EquipParamGoodsType()).Set("iconId", 77)}});
    LoadTable(paramgen::EquipParamProtectorType(), {{21000, paramgen::RuleRow(paramgen::EquipParamProtectorType())
                                                                 .Set("iconIdM", 501)
                                                                 .Set("iconIdF", 502)}});
    man = ItemGetMenuManImpl::GetInstance();
    ASSERT_NE(man, nullptr);
  }
  void TearDown() override {
    ItemGetMenuManImpl::Destroy();
    MsgMan::Shutdown();
    HudTest::TearDown();
  }
  // The queue as (category | number, count), newest first.
  std::vector<std::pair<tl_int32, tl_int32>> Queue() const {
    std::vector<std::pair<tl_int32, tl_int32>> out;
    for (const ItemGetMenuManImpl::Node* n = man->GetActive(); n; n = n->next) {
      out.push_back({n->category | n->number, n->count});
    }
    return out;
  }
  ZarnMenuDlgItemGet* OpenItemGet() {
    auto* d = Open<ZarnMenuDlgItemGet>(u"ItemGet", u"f25-00", u"ZarnMenuDlgItemGet");
    if (!d) return nullptr;
    const tl_wchar* const plates[] = {u"F25_item0", u"F25_item1", u"F25_item2", u"F25_item3",
                                      u"F25_item4", u"F25_item5", u"F25_item6", u"F25_item7"};
    const tl_wchar* const instances[] = {u"Ins_F25_item0", u"Ins_F25_item1", u"Ins_F25_item2", u"Ins_F25_item3",
                                         u"Ins_F25_item4", u"Ins_F25_item5", u"Ins_F25_item6", u"Ins_F25_item7"};
    for (int i = 0; i < 8; ++i) {
      system.CreateNestedDialog(u"ItemGet", plates[i], u"F25_plate", instances[i], u"ZarnMenuDlgItemGetPlate");
    }
    return d;
  }
  // The item line of a plate slot.
  EzMenu::EzMenuDialog* ItemLine(ZarnMenuDlgItemGet* d, int slot) {
    const tl_wchar name[] = {u'F', u'2', u'5', u'_', u'i', u't', u'e', u'm', static_cast<tl_wchar>(u'0' + slot), 0};
    EzMenu::EzMenuDlgObj* o = d->FindDlgObj(name);
    EzMenu::EzMenuDialog* plate = o ? o->GetNestedDialog() : nullptr;
    EzMenu::EzMenuDlgObj* line = plate ? plate->FindDlgObj(u"line00") : nullptr;
    EzMenu::EzMenuDialog* lines = line ? line->GetNestedDialog() : nullptr;
    EzMenu::EzMenuDlgObj* third = lines ? lines->FindDlgObj(u"F25_text_line_02") : nullptr;
    return third ? third->GetNestedDialog() : nullptr;
  }
  EzMenu::EzMenuDialog* Plate(ZarnMenuDlgItemGet* d, int slot) {
    const tl_wchar name[] = {u'F', u'2', u'5', u'_', u'i', u't', u'e', u'm', static_cast<tl_wchar>(u'0' + slot), 0};
    EzMenu::EzMenuDlgObj* o = d->FindDlgObj(name);
    return o ? o->GetNestedDialog() : nullptr;
  }

  SoundCountLinks sounds;
  ItemGetMenuManImpl* man = nullptr;
};

TEST_F(HudItemGetTest, TheQueueKeepsEightNewestFirstAndPlaysTheSoundForEach) {
  man->Add(0x40000000, 1, 1);
  man->Add(0x40000000, 2, 2);
  EXPECT_EQ(Queue(), (std::vector<std::pair<tl_int32, tl_int32>>{{0x40000002, 2}, {0x40000001, 1}}));
  for (int i = 3; i <= 9; ++i) man->Add(0x40000000, i, i);
  // The ninth replaced the oldest; the newest leads.
  const auto q = Queue();
  ASSERT_EQ(q.size(), 8u);
  EXPECT_EQ(q.front(), std::make_pair(0x40000009, 9));
  EXPECT_EQ(q.back(), std::make_pair(0x40000002, 2));
  EXPECT_EQ(sounds.sounds.size(), 9u);
  for (const auto& s : sounds.sounds) EXPECT_EQ(s, std::make_pair(2, 300));
  man->ReleaseAll();
  EXPECT_TRUE(Queue().empty());
  // The freed nodes serve again.
  for (int i = 0; i < 8; ++i) man->Add(0, 100000 + i, 1);
  EXPECT_EQ(Queue().size(), 8u);
}

TEST_F(HudItemGetTest, TheDisplayStateFollowsTheQueueAndThePromptEmptiesIt) {
  man->Update();
  EXPECT_EQ(menu->GetState(63), 0);
  EXPECT_EQ(world.promptRequests, 0);  // nothing queued: no prompt
  man->Add(0x40000000, 200, 3);
  man->Update();
  EXPECT_EQ(menu->GetState(63), 1);
  EXPECT_EQ(world.promptRequests, 1);
  // While the player's action state carries bit 22 no prompt is offered and the queue stays.
  world.actionFlags = 0x400000;
  world.promptPressed = true;
  man->Update();
  EXPECT_EQ(world.promptRequests, 1);
  EXPECT_EQ(Queue().size(), 1u);
  EXPECT_EQ(menu->GetState(63), 1);
  // The press on the prompt empties the queue; the state goes down in the same update,
  // which started up.
  world.actionFlags = 0;
  man->Update();
  EXPECT_TRUE(Queue().empty());
  EXPECT_EQ(menu->GetState(63), 0);
  // Filled and confirmed within the first frame: the state stays up one more update.
  man->Add(0x40000000, 200, 1);
  man->Update();
  EXPECT_TRUE(Queue().empty());
  EXPECT_EQ(menu->GetState(63), 1);
  world.promptPressed = false;
  man->Update();
  EXPECT_EQ(menu->GetState(63), 0);
  // The manager's end takes the state down.
  man->Add(0x40000000, 200, 1);
  man->Update();
  EXPECT_EQ(menu->GetState(63), 1);
  ItemGetMenuManImpl::Destroy();
  EXPECT_EQ(menu->GetState(63), 0);
  EXPECT_EQ(ItemGetMenuManImpl::Find(), nullptr);
  man = ItemGetMenuManImpl::GetInstance();
}

TEST_F(HudItemGetTest, ThePlatesShowTheQueueNewestOnSlotZero) {
  ZarnMenuDlgItemGet* d = OpenItemGet();
  ASSERT_NE(d, nullptr);
  ASSERT_NE(dynamic_cast<ZarnMenuDlgItemGetPlate*>(Plate(d, 0)), nullptr);
  man->Add(0x40000000, 200, 3);  // A
  man->Add(0x40000000, 201, 1);  // B
  Step(d);
  ASSERT_NE(ItemLine(d, 0), nullptr);
  EXPECT_EQ(Text(ItemLine(d, 0)->FindDlgObj(u"text_name")), u"Bead");
  EXPECT_EQ(Text(ItemLine(d, 0)->FindDlgObj(u"text_num")), u"1");
  EXPECT_EQ(Text(ItemLine(d, 1)->FindDlgObj(u"text_name")), u"Moss");
  EXPECT_EQ(Text(ItemLine(d, 1)->FindDlgObj(u"text_num")), u"3");
  EXPECT_TRUE(Plate(d, 0)->IsVisible());
  EXPECT_TRUE(Plate(d, 1)->IsVisible());
  for (int i = 2; i < 8; ++i) EXPECT_FALSE(Plate(d, i)->IsVisible()) << i;
  // The plate's two other lines are hidden.
  EzMenu::EzMenuDialog* lines = Plate(d, 0)->FindDlgObj(u"line00")->GetNestedDialog();
  EXPECT_FALSE(lines->FindDlgObj(u"F25_text_line_00")->IsVisible());
  EXPECT_FALSE(lines->FindDlgObj(u"F25_text_line_01")->IsVisible());
  // Confirmed: the plates hide on the next update.
  man->ReleaseAll();
  Step(d);
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(Plate(d, i)->IsVisible()) << i;
}

TEST_F(HudItemGetTest, ThePlateLooksUpIconsAndNamesByCategory) {
  struct Case {
    tl_int32 itemId;
    tl_uint8 gender;
    tl_int32 icon;
    const char16_t* name;
  } cases[] = {
      {0x40000000 | 200, 1, 77, u"Moss"},
      {0x10000000 | 21000, 1, 501, u"?ProtectorName?"},  // the player's gender byte set: the first icon
      {0x10000000 | 21000, 0, 502, u"?ProtectorName?"},
      {0x40000000 | 999, 1, -1, u"?GoodsName?"},         // no row
      {0x30000000 | 5, 1, -1, u"?謎?"},                  // no such category
      {0x50000000, 1, -1, u"?謎?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.itemId);
    player.param.Gender = c.gender;
    EXPECT_EQ(ItemGetIconId(c.itemId), c.icon);
    tl_wchar name[128];
    ItemGetNameText(name, c.itemId);
    EXPECT_EQ(std::u16string(name), c.name);
  }
}

TEST_F(HudItemGetTest, ANameIsShownAsLiteralText) {
  paramgen::MsgBankFile goods;
  goods.entries = {{300, true, "#c[FF00FF00]x<?y?>"}};
  const paramgen::Bytes b = paramgen::WriteMsgBank(goods);
  ASSERT_TRUE(MsgMan::GetInstance()->SetBank(111, b.data(), static_cast<tl_uint32>(b.size()), u"patch"));
  ZarnMenuDlgItemGet* d = OpenItemGet();
  ASSERT_NE(d, nullptr);
  man->Add(0x40000000, 300, -2);
  Step(d);
  const std::u16string shown = Text(ItemLine(d, 0)->FindDlgObj(u"text_name"));
  EXPECT_EQ(shown.substr(0, 3), u"##c");
  EXPECT_EQ(shown.find(u"<?"), std::u16string::npos);
  EXPECT_EQ(Text(ItemLine(d, 0)->FindDlgObj(u"text_num")), u"-2");
}

}  // namespace
}  // namespace NS_ZARN::hudtest
