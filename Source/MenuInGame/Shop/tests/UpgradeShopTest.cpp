// The upgrade shop driven in a real menu system through the menu-script driver: the
// group table's tabs and icons, which weapons are candidates, the listed options per mode,
// the price and material test, the decide messages and states, the upgrade with its
// payment (inventory first, then the item box) and the refusal when the payment no longer
// suffices at the yes; the weapon set of state 252; and a fuzz run of the dialog's events.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/RepositoryData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Shop/ShopLinks.h"
#include "Source/MenuInGame/Shop/UpgradeShopRules.h"
#include "Source/MenuInGame/Shop/ZarnMenuDlgEquipCustomShop.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "Source/Menu/UpgradeShopRequest.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN {
namespace upgradeshoptest {

using paramgen::RowBuilder;
namespace us = upgradeshop;

// Weapons: 1000 upgrades by material set 5 (three shards) for 100 souls a level, up to
// level 2; 2000 has no material set and link id 0 of -1 with a next level; 3000 has a
// link id 0 and no material set (no candidate); 4000 refuses group-15 conversions; 6000
// is 2000's like in the alternative weapon set (bit 0 of byte 257).
constexpr tl_int32 kSword = 1000, kBareBlade = 2000, kLinked = 3000, kLocked = 4000, kLong = 5000, kArmour = 50000;
constexpr tl_int32 kSilvered = 6000;
constexpr tl_int32 kShard = 300, kShardSet = 5;

// Link id k is the id of level k (base + k, 0 when no base is given; another id at the
// current level is a conversion into it), -1 past the last level.
RowBuilder Weapon(std::int32_t price, std::int32_t materialSet, std::int32_t link0, std::int32_t levels,
                  std::uint8_t flags258 = 0, std::int32_t base = 0) {
  RowBuilder r;
  r.Size(264).At(4).S32(10).At(24).S32(price).At(88).S32(materialSet).At(92).S32(link0);
  for (std::int32_t k = 1; k <= 15; ++k) r.At(92 + 4 * k).S32(k <= levels ? (base ? base + k : 0) : -1);
  r.At(190).U16(100).At(258).U8(flags258);
  return r;
}

struct Links : ShopLinks {
  void MarkPlayerEquipmentChanged() override { ++marked; }
  int marked = 0;
};

const char kLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r0 Null i16:0 i16:100 i16:400 i16:140\n"
    "shape r1 Null i16:0 i16:140 i16:400 i16:180\n"
    "control st Static\n"
    "dialog shop n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r0 st\nobject list_cursor r0 st\nobject repair_tab_select n st\n"
    "object cursor0_0 r0 st\nobject cursor1_0 r1 st\nobject list_cursor0_0 r0 st\nobject list_cursor1_0 r1 st\n";

constexpr const char16_t* kShop = u"Ins_S02-00";

class UpgradeShopTest : public solotest::SoloTest {
 protected:
  void SetUp() override {
    SoloTest::SetUp();
    ASSERT_NE(nullptr, Load(u"EquipParamWeapon",
                            solotest::Table({{kSword, Weapon(100, kShardSet, 0, 2)},
                                             {kBareBlade, Weapon(40, -1, -1, 3)},
                                             {kLinked, Weapon(40, -1, 7, 3)},
                                             {kLocked, Weapon(10, -1, -1, 3, 0x04)},
                                             {kLong, Weapon(10, -1, -1, 10, 0, kLong)},
                                             {kSilvered, Weapon(30, -1, -1, 3).At(257).U8(1)}},
                                            3, "EQUIP_PARAM_WEAPON_ST")));
    RowBuilder armour;
    armour.Size(228).At(0).S32(3).At(24).S32(70).At(48).S32(-1).At(60).S32(0).At(64).S32(0).At(172).U16(50);
    ASSERT_NE(nullptr, Load(u"EquipParamProtector", solotest::Table({{kArmour, armour}}, 3, "EQUIP_PARAM_PROTECTOR_ST")));
    RowBuilder shard;
    shard.Size(72).At(28).S32(1).At(54).S16(99).At(58).U8(0);
    ASSERT_NE(nullptr, Load(u"EquipParamGoods", solotest::Table({{kShard, shard}}, 3, "EQUIP_PARAM_GOODS_ST")));
    RowBuilder set;
    set.Size(26).At(0).S32(kShard).At(4).S32(-1).At(8).S32(-1).At(12).S32(-1).At(16).S32(-1).At(20).U8(3);
    ASSERT_NE(nullptr, Load(u"EquipMtrlSetParam", solotest::Table({{kShardSet, set}}, 1, "EQUIP_MTRL_SET_PARAM_ST")));
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kLayout);
    ASSERT_TRUE(layout.ok) << layout.error;
    ASSERT_TRUE(d.AddLayout(u"s02-00", layout.bytes));
    RegisterLocalPlayerGameData(&player);
    SetShopLinks(&links);
    GenDlgCtrl::Get().Init(nullptr);
    player.SetSoul(250);
  }
  void TearDown() override {
    SetShopLinks(nullptr);
    RegisterLocalPlayerGameData(nullptr);
    SoloTest::TearDown();
  }
  ZarnMenuDlgEquipCustomShop* Open() {
    shop = dynamic_cast<ZarnMenuDlgEquipCustomShop*>(d.Open(kShop, u"shop", u"ZarnMenuDlgEquipCustomShop"));
    if (!shop) return nullptr;
    d.SendProperty(kShop, 3001, 1);
    d.SendProperty(kShop, 3000, 2);
    d.SendProperty(kShop, 1004, 0);
    d.system.ActivateDialog(kShop, true);
    d.Frame();
    return shop;
  }
  tl_int32 Add(tl_int32 category, tl_int32 id, tl_int32 count = 1) {
    return player.equipGameData.AddItem(category, id, count, false, true);
  }
  tl_int32 Carried(tl_int32 index) {
    const InventoryEntry* e = player.equipGameData.GetInventory().GetEntry(index);
    return e && e->enabled ? e->itemId : -1;
  }
  tl_int32 Shards() { return player.equipGameData.GetItemCount(kItemGoods, kShard); }
  // The confirmation answered: yes (1) or no (0).
  void Answer(tl_int32 button) {
    d.SendProperty(kShop, 1017, 0);
    GenDlgCtrl::Get().Result_ButtonID = button;
    d.SetState(17, 0);
    d.Frame();
  }

  // The child of a debug node by its text; null without one.
  static DbgMenuItem* ChildNamed(DbgMenuItem* item, const std::u16string& text) {
    auto* node = dynamic_cast<DbgMenuItemNode*>(item);
    for (tl_size i = 0; node && i < node->GetChildCount(); ++i) {
      auto* child = dynamic_cast<DbgMenuNode*>(node->GetChild(i));
      DbgMenuString t;
      if (child) child->GetText(t);
      if (child && std::u16string(t.data(), t.size()) == text) return child;
    }
    return nullptr;
  }

  DbgMenuStaticLabelNode debugRoot{u"root"};
  menudriver::MenuScriptDriver d{&debugRoot};
  PlayerGameData player{true};
  Links links;
  ZarnMenuDlgEquipCustomShop* shop = nullptr;
};

TEST_F(UpgradeShopTest, TheGroupTableGivesTheTabsOfEachModeAndTheirIcons) {
  std::vector<tl_int32> tabs;
  const struct {
    tl_int32 mode, side, permission;
    std::vector<tl_int32> tabs;
  } cases[] = {{us::kModeCustomize, 0, -1, {}},
               {us::kModeCustomize, 0, 331, {0}},
               {us::kModeCustomize, 0, 346, {15}},
               {us::kModeUpgrade, us::kSideWeapons, -1, {17}},
               {us::kModeUpgrade, us::kSideArmour, -1, {18}},
               {us::kModeUpgrade, us::kSideAny, 331, {}},
               {us::kModeConversion, 0, 331, {}}};
  for (const auto& c : cases) {
    for (tl_int32 s = 331; s <= 349; ++s) d.SetState(s, 0);
    if (c.permission > 0) d.SetState(c.permission, 1);
    us::BuildUpgradeTabs(c.mode, c.side, tabs);
    EXPECT_EQ(tabs, c.tabs) << c.mode << " " << c.side << " " << c.permission;
  }
  EXPECT_EQ(us::TabIconId(0, true), 8004);
  EXPECT_EQ(us::TabIconId(0, false), 8104);
  EXPECT_EQ(us::TabIconId(18, true), 8001);
  EXPECT_EQ(us::TabIconId(19, true), -1);
  EXPECT_EQ(us::TabIconId(-1, false), -1);
  // Categories: mode 0 by side; mode 2 by the row's armour flag; outside the list goods.
  EXPECT_EQ(us::GetTabCategory(us::kModeUpgrade, us::kSideArmour, {}, 0), kItemProtector);
  EXPECT_EQ(us::GetTabCategory(us::kModeUpgrade, us::kSideAny, {}, 0), kItemWeapon);
  EXPECT_EQ(us::GetTabCategory(us::kModeCustomize, 0, {0, 16}, 0), kItemWeapon);
  EXPECT_EQ(us::GetTabCategory(us::kModeCustomize, 0, {0, 16}, 1), kItemProtector);
  EXPECT_EQ(us::GetTabCategory(us::kModeCustomize, 0, {0, 16}, 2), kItemGoods);
  EXPECT_EQ(us::GetTabCategory(us::kModeConversion, 0, {}, 1), kItemProtector);
}

TEST_F(UpgradeShopTest, CandidatesOptionsPricesAndMaterials) {
  const struct {
    tl_int32 category, id;
    bool candidate;
  } candidates[] = {{kItemWeapon, kSword, true},          {kItemWeapon, kBareBlade, true},
                    {kItemWeapon, kBareBlade + 3, false}, {kItemWeapon, kLinked, false},
                    {kItemWeapon, 777700, false},         {kItemProtector, kArmour, true},
                    {kItemProtector, 123400, true},       {kItemGoods, kShard, false}};
  for (const auto& c : candidates) EXPECT_EQ(us::IsUpgradeCandidate(c.category, c.id), c.candidate) << c.id;
  // Level steps in mode 0: the next level with the result's material set.
  std::vector<us::UpgradeOption> options;
  ASSERT_TRUE(us::CollectWeaponOptions(us::kModeUpgrade, 17, kSword, options));
  ASSERT_EQ(options.size(), 1u);
  EXPECT_EQ(options[0].resultId, kSword + 1);
  EXPECT_EQ(options[0].MaterialSetId(), kShardSet);
  EXPECT_TRUE(options[0].IsLevelStep());
  EXPECT_FALSE(us::CollectWeaponOptions(us::kModeUpgrade, 17, kSword + 2, options));
  // A mode above 2 keeps nothing.
  EXPECT_FALSE(us::CollectWeaponOptions(3, -1, kSword, options));
  us::UpgradeOption found;
  EXPECT_TRUE(us::FindWeaponOption(us::kModeUpgrade, 17, kSword + 1, found));
  EXPECT_EQ(found.resultId, kSword + 2);
  // Prices: the result's row (weapon category 0, protector 1); 0 otherwise.
  EXPECT_EQ(us::GetUpgradePrice(kSword + 1), 100);
  EXPECT_EQ(us::GetUpgradePrice(0x10000000 | kArmour), 70);
  EXPECT_EQ(us::GetUpgradePrice(0x40000000 | kShard), 0);
  EXPECT_EQ(us::GetUpgradePrice(777700), 0);
  EXPECT_EQ(us::GetUpgradePrice(0x0FFFFFFF), 0);
  // Materials: split between inventory and box they suffice; the set -1 and a missing
  // row always do.
  EXPECT_TRUE(us::HasUpgradeMaterials(&player, -1));
  EXPECT_TRUE(us::HasUpgradeMaterials(&player, 99));
  EXPECT_FALSE(us::HasUpgradeMaterials(&player, kShardSet));
  Add(kItemGoods, kShard, 2);
  EXPECT_FALSE(us::HasUpgradeMaterials(&player, kShardSet));
  RepositoryEntry boxed;
  boxed.key = kItemGoods | kShard;
  ASSERT_GE(player.GetItemBox()->AddEntry(boxed, 1), 0);
  EXPECT_TRUE(us::HasUpgradeMaterials(&player, kShardSet));
  EXPECT_EQ(us::OwnedMaterialCount(&player, kShard), 3);
  // Material ids: the millions name the category.
  tl_int32 category = 0, item = 0;
  ASSERT_TRUE(us::DecodeMaterial(2000123, category, item));
  EXPECT_EQ(category, kItemProtector);
  EXPECT_EQ(item, 123);
  EXPECT_FALSE(us::DecodeMaterial(4000000, category, item));
  EXPECT_FALSE(us::DecodeMaterial(-5, category, item));
  // Affording: soul, materials, and the group-15 conversion refusal of the source weapon.
  EXPECT_TRUE(us::CanAffordUpgrade(&player, 17, kItemWeapon, kSword + 1, kSword, kShardSet));
  EXPECT_TRUE(us::CanAffordUpgrade(&player, 0, kItemWeapon, kBareBlade + 1, kLocked, -1));
  EXPECT_FALSE(us::CanAffordUpgrade(&player, us::kNoConversionRow, kItemWeapon, kBareBlade + 1, kLocked, -1));
  EXPECT_FALSE(us::CanAffordUpgrade(&player, 17, kItemWeapon, kSword + 1, -1, kShardSet));
  player.SetSoul(99);
  EXPECT_FALSE(us::CanAffordUpgrade(&player, 17, kItemWeapon, kSword + 1, kSword, kShardSet));
  // Taking them: the inventory first, then the box.
  us::TakeMaterials(&player, kShardSet);
  EXPECT_EQ(Shards(), 0);
  EXPECT_EQ(player.GetItemBox()->CountItem(kShard, kItemGoods), 0);
}

TEST_F(UpgradeShopTest, EachModeAndTabKeepsItsKindOfOption) {
  // Level 5 of the long weapon goes on as a step of group 1; level 4 as a plain level.
  const struct {
    tl_int32 mode, tabRow, id;
    std::vector<tl_int32> results;
  } cases[] = {{us::kModeUpgrade, 17, kLong + 4, {kLong + 5}},
               {us::kModeUpgrade, 17, kLong + 5, {}},
               {us::kModeCustomize, 0, kLong + 5, {kLong + 6}},
               {us::kModeCustomize, 1, kLong + 5, {}},
               {us::kModeCustomize, us::kNoConversionRow, kLong + 5, {}},
               {us::kModeCustomize, -1, kLong + 5, {kLong + 6}},
               {us::kModeConversion, -1, kLong + 5, {}},
               // Link id 0 of the linked weapon is another item: a conversion.
               {us::kModeCustomize, us::kNoConversionRow, kLinked, {7}},
               {us::kModeCustomize, 0, kLinked, {}},
               {us::kModeConversion, -1, kLinked, {7}},
               {us::kModeUpgrade, 17, kLinked, {kLinked + 1}}};
  for (const auto& c : cases) {
    std::vector<us::UpgradeOption> options;
    EXPECT_EQ(us::CollectWeaponOptions(c.mode, c.tabRow, c.id, options), !c.results.empty()) << c.mode << " " << c.tabRow;
    std::vector<tl_int32> results;
    for (const us::UpgradeOption& o : options) results.push_back(o.resultId);
    EXPECT_EQ(results, c.results) << c.mode << " " << c.tabRow << " " << c.id;
  }
  std::vector<us::UpgradeOption> options;
  ASSERT_TRUE(us::CollectWeaponOptions(us::kModeCustomize, 0, kLong + 5, options));
  EXPECT_TRUE(options[0].IsGroupStep());
  EXPECT_EQ(options[0].GroupCode(), 1);
  EXPECT_EQ(options[0].MaterialSetId(), -1);
}

TEST_F(UpgradeShopTest, AWeaponUpgradeTakesItsPriceAndMaterialsAndGivesTheResult) {
  const tl_int32 sword = Add(kItemWeapon, kSword);
  Add(kItemWeapon, kLinked);
  Add(kItemGoods, kShard, 2);
  RepositoryEntry boxed;
  boxed.key = kItemGoods | kShard;
  ASSERT_GE(player.GetItemBox()->AddEntry(boxed, 4), 0);
  d.SetState(223, 1);
  RequestWeaponUpgradeShop();
  EXPECT_EQ(d.State(13), 1);
  EXPECT_EQ(d.State(223), 0);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(d.State(13), 3);
  ASSERT_EQ(shop->EntryCount(), 1);
  EXPECT_EQ(shop->UpgradeEntries()[0].slot, sword);
  EXPECT_EQ(shop->UpgradeEntries()[0].resultId, kSword + 1);
  d.Frame({150});
  EXPECT_EQ(d.State(13), 4);
  EXPECT_EQ(shop->m_msgId, 32000);
  EXPECT_EQ(d.State(115), kSword);
  EXPECT_EQ(d.State(208), kSword + 1);
  Answer(1);
  EXPECT_EQ(Carried(sword), kSword + 1);
  EXPECT_EQ(player.GetSoul(), 150);
  EXPECT_EQ(Shards(), 0);
  EXPECT_EQ(player.GetItemBox()->CountItem(kShard, kItemGoods), 3);
  EXPECT_EQ(links.marked, 1);
  EXPECT_EQ(d.State(223), 1);
  EXPECT_EQ(d.State(13), 5);
  EXPECT_EQ(shop->m_msgId, 32020);
  EXPECT_EQ(d.State(200), -1);
  EXPECT_EQ(d.State(208), -1);
  // The message answered: back to the list, which holds the next level.
  d.SendProperty(kShop, 1017, 2);
  EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, 32020);
  GenDlgCtrl::Get().Result_ButtonID = 1;
  d.SetState(17, 0);
  d.Frame();
  EXPECT_EQ(d.State(13), 3);
  ASSERT_EQ(shop->EntryCount(), 1);
  EXPECT_EQ(shop->UpgradeEntries()[0].resultId, kSword + 2);
  // Soul short now: 100 asked, 150 held; materials: 3 in the box suffice.
  player.SetSoul(60);
  d.Frame({150});
  EXPECT_EQ(d.State(13), 7);
  EXPECT_EQ(shop->m_msgId, 32001);
  EXPECT_EQ(Carried(sword), kSword + 1);
  EXPECT_EQ(player.GetSoul(), 60);
  // Materials short.
  player.SetSoul(500);
  player.GetItemBox()->AddQuantity(-2, player.GetItemBox()->FindItemIndex(kItemGoods, kShard));
  d.SetState(13, 3);
  d.Frame({150});
  EXPECT_EQ(d.State(13), 7);
  EXPECT_EQ(shop->m_msgId, 32002);
}

TEST_F(UpgradeShopTest, ThePointerDecidesARowOnlyInTheListView) {
  Add(kItemWeapon, kSword);
  Add(kItemGoods, kShard, 3);
  RequestWeaponUpgradeShop();
  ASSERT_NE(Open(), nullptr);
  ASSERT_EQ(d.State(13), 3);
  MenuPointerInfo info;
  // The detail view on: a click on the row does nothing.
  d.Frame({162});
  ASSERT_TRUE(shop->m_detailView);
  shop->OnInput(ZarnMenuDialog::kLeftClick, 100, info);
  EXPECT_EQ(d.State(13), 3);
  // A click past the rows does nothing either; on the row it decides.
  d.Frame({162});
  ASSERT_FALSE(shop->m_detailView);
  shop->OnInput(ZarnMenuDialog::kLeftClick, 101, info);
  EXPECT_EQ(d.State(13), 3);
  shop->OnInput(ZarnMenuDialog::kLeftClick, 100, info);
  EXPECT_EQ(d.State(13), 4);
  // The tab strip's held right end moves the tab.
  d.SetState(13, 3);
  info.relative[0] = 0.95f;
  shop->OnInput(ZarnMenuDialog::kLeftRepeat, 0, info);
  EXPECT_TRUE(shop->m_isMovingTab);
}

TEST_F(UpgradeShopTest, TheYesRefusesAnUpgradeWhosePaymentNoLongerSuffices) {
  const tl_int32 sword = Add(kItemWeapon, kSword);
  Add(kItemGoods, kShard, 3);
  RequestWeaponUpgradeShop();
  ASSERT_NE(Open(), nullptr);
  d.Frame({150});
  ASSERT_EQ(d.State(13), 4);
  // Between the question and the yes the soul went.
  player.SetSoul(10);
  Answer(1);
  EXPECT_EQ(d.State(13), 7);
  EXPECT_EQ(shop->m_msgId, 32001);
  EXPECT_EQ(Carried(sword), kSword);
  EXPECT_EQ(player.GetSoul(), 10);
  EXPECT_EQ(Shards(), 3);
  EXPECT_EQ(d.State(223), 0);
  // A no changes nothing either.
  player.SetSoul(250);
  d.SetState(13, 3);
  d.Frame({150});
  Answer(0);
  EXPECT_EQ(d.State(13), 3);
  EXPECT_EQ(Carried(sword), kSword);
  // A state 200 the script wrote outside the list: nothing happens.
  d.Frame({150});
  d.SetState(200, 57);
  Answer(1);
  EXPECT_EQ(Carried(sword), kSword);
  EXPECT_EQ(player.GetSoul(), 250);
}

TEST_F(UpgradeShopTest, ACustomiseShopWithoutPermissionHasNothingAndCloseClearsTheStates) {
  Add(kItemWeapon, kSword);
  RequestCustomizeShop();
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(shop->Tabs().empty());
  EXPECT_EQ(d.State(13), 8);
  d.SendProperty(kShop, 1017, 3);
  EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, 32011);
  GenDlgCtrl::Get().Result_ButtonID = 1;
  d.Frame();
  // Not while the dialog is still up.
  EXPECT_EQ(d.State(13), 8);
  d.SetState(17, 0);
  d.Frame();
  EXPECT_EQ(d.State(13), 0);
  d.SetState(331, 1);
  d.SetState(349, 1);
  d.SetState(252, 1);
  d.SendProperty(kShop, 1005, 0);
  EXPECT_EQ(d.State(331), 0);
  EXPECT_EQ(d.State(349), 0);
  EXPECT_EQ(d.State(252), 0);
  // With a permission: one tab of row 0.
  d.SetState(331, 1);
  RequestCustomizeShop();
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(shop->Tabs(), std::vector<tl_int32>{0});
}

TEST_F(UpgradeShopTest, TheWeaponSetStateChoosesTheWeaponLinesListed) {
  // The sword's next level (1001) and its conversion into id 0 (no row) are of the usual
  // set, the silvered blade's next level (6001) of the alternative set; the armour is
  // listed whatever the set.
  Add(kItemWeapon, kSword);
  Add(kItemWeapon, kSilvered);
  Add(kItemProtector, kArmour);
  const struct {
    void (*request)();
    tl_int32 weaponSet;
    std::vector<tl_int32> results;
  } cases[] = {
      {RequestWeaponUpgradeShop, 0, {kSword + 1}},
      {RequestWeaponUpgradeShop, -1, {kSword + 1}},
      {RequestWeaponUpgradeShop, 1, {kSilvered + 1}},
      {RequestWeaponUpgradeShop, 7, {kSilvered + 1}},
      // Conversions: one into a missing row is never of the alternative set.
      {RequestConversionShop, 0, {0}},
      {RequestConversionShop, 1, {}},
      {RequestArmorUpgradeShop, 1, {kArmour + 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.weaponSet);
    c.request();
    d.SetState(252, c.weaponSet);
    ASSERT_NE(Open(), nullptr);
    std::vector<tl_int32> results;
    for (const UpgradeListEntry& u : shop->UpgradeEntries()) results.push_back(u.resultId);
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, c.results);
    // The set is the talk's for one opening: the close clears it.
    d.SendProperty(kShop, 1005, 0);
    EXPECT_EQ(d.State(252), 0);
  }
}

TEST_F(UpgradeShopTest, TheDebugPageBootsTheShop) {
  RequestWeaponUpgradeShop();
  ASSERT_NE(Open(), nullptr);
  DbgMenuItem* page = ChildNamed(ChildNamed(&debugRoot, u"MENU MAN"), u"ZarnMenuDlgEquipCustomShop");
  ASSERT_NE(page, nullptr);
  // The boot label ("Boot Shop[push enter]").
  auto* boot = dynamic_cast<DbgMenuCbLabel<ShopDialogFrame>*>(dynamic_cast<DbgMenuItemNode*>(page)->GetChild(0));
  ASSERT_NE(boot, nullptr);
  // Opened again: still one page with one label.
  d.SendProperty(kShop, 1004, 0);
  EXPECT_EQ(dynamic_cast<DbgMenuItemNode*>(page)->GetChildCount(), 1u);
  d.SetState(13, 0);
  DbgMenuInput input;
  input.flags = DbgMenuInput::kDecide;
  boot->Update(input, 0);
  EXPECT_EQ(d.State(13), 1);
}

TEST_F(UpgradeShopTest, FuzzedEventsNeverUpgradeUnpaid) {
  const tl_int32 sword = Add(kItemWeapon, kSword);
  Add(kItemGoods, kShard, 4);
  player.SetSoul(150);
  RequestWeaponUpgradeShop();
  ASSERT_NE(Open(), nullptr);
  d.Fuzz(7, 10000, {kShop}, {1001, 1004, 1016, 1017, 2505, 2316, 200, 201, 208, 13, 17, 136},
         [&](menudriver::MenuScriptDriver&) { Open(); });
  const tl_int32 level = Carried(sword) - kSword;
  // One level at most: 150 souls and four shards pay for one.
  EXPECT_TRUE(level == 0 || level == 1) << level;
  EXPECT_EQ(player.GetSoul(), 150 - 100 * level);
  EXPECT_EQ(Shards(), 4 - 3 * level);
}

}  // namespace upgradeshoptest
}  // namespace NS_ZARN
