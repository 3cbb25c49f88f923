// The shops driven in a real menu system through the menu-script driver: which lineup
// rows the buy shop lists and in which order, the stock counted in event flags, the
// prices, the purchase check and its messages, the number dialog's bound, the purchase
// with its refusal of a quantity beyond the bound; the sell list, the sale's pay for the
// count actually removed; the repair list, its cost and the repair.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/RepositoryData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Shop/ShopLinks.h"
#include "Source/MenuInGame/Shop/ShopRules.h"
#include "Source/MenuInGame/Shop/ZarnMenuDlgBasicShop.h"
#include "Source/MenuInGame/Shop/ZarnMenuDlgFixShop.h"
#include "Source/MenuInGame/Shop/ZarnMenuDlgSellShop.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN {
namespace shoptest {

using paramgen::RowBuilder;

// The tests expect the shop rules to single out goods 1021, priced by level, and 1033, kept when
// sold, so these two values must stay. The others only link the item rows to the lineup and to the
// inventory.
constexpr tl_int32 kHerb = 200, kKey = 201, kSpell = 202, kBolt = 203, kLevelGoods = 1021, kCharm = 204;
constexpr tl_int32 kKeptGoods = 205, kFlask = 206, kEmptyFlask = 207, kBell = 1033;
constexpr tl_int32 kSword = 1000, kArrow = 3000, kBow = 2000;
constexpr tl_int32 kHelm = 50000;
constexpr tl_int32 kRing = 400;

// Builds a goods row by byte offset: sell value at 16, replacement at 24, sort key at 28, tendency
// at 32, maximum at 54, type at 58. Byte 70 is set only when a replacement is given. The default
// 0x80 in byte 68 is what kKeptGoods lacks, and that row is the one expected to stay in the
// inventory when sold.
RowBuilder Goods(std::uint8_t type, std::int16_t max, std::int32_t sort, std::int32_t sell = 10,
                 std::uint8_t flags68 = 0x80, std::int32_t tendency = -1, std::int32_t replacement = -1) {
  RowBuilder r;
  r.Size(72).At(16).S32(sell).At(24).S32(replacement).At(28).S32(sort).At(32).S32(tendency).At(54).S16(max);
  r.At(58).U8(type).At(68).U8(flags68).At(69).U8(0x10).At(70).U8(replacement >= 0 ? 1 : 0);
  return r;
}
// The sell value is fixed at 40, which the rules test expects for the sword and the arrow. The
// kind sorts the weapon into its tab: 3 and 10 are used for the sword and the bow, 13 for the
// arrow.
RowBuilder Weapon(std::uint8_t kind, std::int32_t sort, std::int32_t repair = 300, std::uint16_t maxDurability = 100,
                  std::uint8_t flags258 = 0) {
  RowBuilder r;
  r.Size(264).At(4).S32(sort).At(20).S32(repair).At(28).S32(40).At(190).U16(maxDurability).At(226).U8(kind);
  r.At(258).U8(flags258).At(259).U8(0x80);
  return r;
}
RowBuilder Protector(std::int32_t sort) {
  RowBuilder r;
  r.Size(228).At(0).S32(sort).At(20).S32(200).At(28).S32(30).At(156).S32(-1).At(172).U16(50).At(216).U8(1);
  return r;
}
// The item type says which table the item id belongs to: 0 weapon, 1 protector, 2 accessory, 3
// goods. With the default flag of -1 no purchases are counted, so the stock number has no effect.
RowBuilder Lineup(std::int32_t item, std::int32_t price, std::uint8_t itemType, std::int32_t flag = -1,
                  std::int16_t stock = 0, std::uint8_t shopType = 0) {
  RowBuilder r;
  r.Size(24).At(0).S32(item).At(4).S32(price).At(8).S32(-1).At(12).S32(flag).At(20).S16(stock).At(22).U8(shopType).At(23).U8(itemType);
  return r;
}

// Repair costs: weapon rows 5000 + 100 k of these maxima and bases, worn to a durability.
const struct {
  // The cost is the worn share of the base: 50 of 100 at base 300 gives 150. Fractions go to the
  // next whole number, 150.5 to 151 and 6.67 to 7. A durability below 0 costs the full base, one
  // at or above the maximum costs nothing, and so does a maximum of 0 or a base of 0 or less.
  tl_int32 durability, maximum, base, cost;
} kCosts[] = {{0, 100, 300, 300}, {50, 100, 300, 150}, {50, 100, 301, 151}, {100, 100, 300, 0}, {120, 100, 300, 0},
              {-5, 100, 300, 300}, {10, 0, 300, 0},   {10, 100, 0, 0},     {10, 100, -1, 0},   {1, 3, 10, 7}};

// The flags: every flag reads 0 until set.
struct Links : ShopLinks {
  tl_int32 GetEventFlag(tl_int32 flag) override {
    // Returns -1 for "can't be read", which the purchase count has to keep apart from a flag that
    // is 0.
    if (!ready) return -1;
    // Looks the flag up with find because operator[] would insert an entry, and a test counts
    // entries to prove that a flag was never written.
    auto it = flags.find(flag);
    return it != flags.end() && it->second ? 1 : 0;
  }
  bool SetEventFlag(tl_int32 flag, bool on) override {
    if (!ready) return false;
    flags[flag] = on;
    return true;
  }
  void ApplyTendencyChange(tl_int32 id) override { tendencies.push_back(id); }
  void StartSoulFlow(tl_int32 merchant) override { flows.push_back(merchant); }
  std::map<tl_int32, bool> flags;
  // Calls are kept in order and with repeats, so a test that compares the whole vector also proves
  // how often a call came.
  std::vector<tl_int32> tendencies, flows;
  bool ready = true;
};

// One dialog carries the cursor objects and the tab strips of all three shops, so each shop class
// can open on the same layout. The four rows are 40 units high and stacked from y 100 to 260.
const char kLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r0 Null i16:0 i16:100 i16:400 i16:140\n"
    "shape r1 Null i16:0 i16:140 i16:400 i16:180\n"
    "shape r2 Null i16:0 i16:180 i16:400 i16:220\n"
    "shape r3 Null i16:0 i16:220 i16:400 i16:260\n"
    "control st Static\n"
    "dialog shop n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r0 st\nobject list_cursor r0 st\nobject sort_cursor r0 st\nobject sort_list_cursor r0 st\n"
    "object tab_select n st\nobject repository_tab_select n st\nobject repair_tab_select n st\n"
    "object cursor0_0 r0 st\nobject cursor1_0 r1 st\nobject cursor2_0 r2 st\nobject cursor3_0 r3 st\n";

constexpr const char16_t* kBuy = u"Ins_S00-00";
constexpr const char16_t* kSell = u"Ins_S06-00";
constexpr const char16_t* kFix = u"Ins_S00-01";

class ShopTest : public solotest::SoloTest {
 protected:
  void SetUp() override {
    SoloTest::SetUp();
    ASSERT_NE(nullptr, Load(u"EquipParamGoods",
                            solotest::Table({{kHerb, Goods(0, 99, 5)},
                                             {kKey, Goods(1, 1, 1)},
                                             {kSpell, Goods(5, 99, 8)},
                                             {kBolt, Goods(3, 99, 2)},
                                             {kCharm, Goods(0, 99, 1, 10, 0x80, 77)},
                                             {kKeptGoods, Goods(0, 99, 20, 10, 0x00)},
                                             {kFlask, Goods(0, 99, 21, 10, 0x80, -1, kEmptyFlask)},
                                             {kEmptyFlask, Goods(0, 5, 22, 10)},
                                             {kBell, Goods(0, 99, 23, 10)},
                                             {kLevelGoods, Goods(0, 99, 9)}},
                                            3, "EQUIP_PARAM_GOODS_ST")));
    std::vector<solotest::Row> weapons = {{kSword, Weapon(3, 10)}, {kBow, Weapon(10, 5)}, {kArrow, Weapon(13, 1)}};
    for (tl_size k = 0; k < sizeof(kCosts) / sizeof(kCosts[0]); ++k) {
      // Cost case k becomes weapon 5000 + 100 k, so the ten cases take ids 5000 to 5900. The
      // repair tests compute the same ids again; a change here has to be made there too.
      weapons.push_back({static_cast<std::uint32_t>(5000 + 100 * k),
                         Weapon(3, 10, kCosts[k].base, static_cast<std::uint16_t>(kCosts[k].maximum))});
    }
    // Never repaired: bit 3 of byte 258.
    weapons.push_back({6000, Weapon(3, 10, 300, 100, 0x08)});
    // The ids are ascending as written (1000, 2000, 3000, 5000 to 5900, 6000); the sort keeps them
    // so if a row is added elsewhere.
    std::sort(weapons.begin(), weapons.end(), [](const solotest::Row& x, const solotest::Row& y) { return x.id < y.id; });
    ASSERT_NE(nullptr, Load(u"EquipParamWeapon", solotest::Table(weapons, 3, "EQUIP_PARAM_WEAPON_ST")));
    ASSERT_NE(nullptr, Load(u"EquipParamProtector", solotest::Table({{kHelm, Protector(3)}}, 3, "EQUIP_PARAM_PROTECTOR_ST")));
    RowBuilder ring;
    ring.Size(64).At(20).S32(25).At(24).S32(1).At(28).S32(-1).At(60).U8(1);
    ASSERT_NE(nullptr, Load(u"EquipParamAccessory", solotest::Table({{kRing, ring}}, 3, "EQUIP_PARAM_ACCESSORY_ST")));
    // The lineup range set below is 1000 to 1015, so rows 1, 2 and 500 are out of the shop's reach
    // unless a test asks for them. Rows 1009, of shop type 1, and 1010, whose item has no row, lie
    // inside the range and are there to be left out of the list. The range test counts all 14
    // rows.
    LoadLineup({{1, Lineup(kLevelGoods, 7, 3)},
                {2, Lineup(kLevelGoods, 7, 0)},
                {500, Lineup(kHerb, 0, 3)},
                {1000, Lineup(kHerb, 100, 3)},
                {1001, Lineup(kSword, 500, 0)},
                {1002, Lineup(kArrow, 5, 0)},
                {1003, Lineup(kHelm, 300, 1)},
                {1004, Lineup(kRing, 700, 2)},
                {1005, Lineup(kSpell, 50, 3)},
                {1006, Lineup(kBolt, 20, 3)},
                {1007, Lineup(kKey, 10, 3)},
                {1008, Lineup(kCharm, 30, 3, 11000235, 2)},
                {1009, Lineup(kHerb, 1, 3, -1, 0, 1)},
                {1010, Lineup(999999, 1, 3)}});
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kLayout);
    ASSERT_TRUE(layout.ok) << layout.error;
    ASSERT_TRUE(d.AddLayout(u"s00-00", layout.bytes));
    RegisterLocalPlayerGameData(&player);
    SetShopLinks(&links);
    GenDlgCtrl::Get().Init(nullptr);
    d.menu->SetShopLineup(1000, 1015);
    // 250 souls pay for two herbs at 100 but not three, and fall short of the sword at 500. The
    // purchase tests count on both.
    player.SetSoul(250);
  }
  void TearDown() override {
    // The links and the player are members of the fixture and die with it, so the global pointers
    // to them are cleared first. The merchant id is global as well and would carry over into the
    // next test.
    SetShopLinks(nullptr);
    SetSellShopMerchant(-1);
    RegisterLocalPlayerGameData(nullptr);
    SoloTest::TearDown();
  }
  void LoadLineup(const std::vector<solotest::Row>& rows) {
    ASSERT_NE(nullptr, Load(u"ShopLineupParam", solotest::Table(rows, 3, "SHOP_LINEUP_PARAM")));
  }
  // Opens a shop, sends its opening properties and runs a frame, after which the tests read the
  // list. A dialog of another class gives null instead of a failed assertion, because ASSERT
  // macros work only in functions that return void; the caller asserts on the pointer.
  template <class T>
  T* OpenShop(const char16_t* name, const char16_t* className) {
    T* shop = dynamic_cast<T*>(d.Open(name, u"shop", className));
    if (!shop) return nullptr;
    d.SendProperty(name, 3001, 1);
    d.SendProperty(name, 3000, 4);
    d.SendProperty(name, 1004, 0);
    d.system.ActivateDialog(name, true);
    d.Frame();
    return shop;
  }
  // Reads through KeyAtPosition, so the result is in display order and holds whatever the shop
  // uses as a key: an inventory index in the repair shop, an encoded index in the sell shop.
  std::vector<tl_int32> ListedOf(const ShopDialogFrame* shop) {
    std::vector<tl_int32> keys;
    for (tl_int32 p = 0; p < shop->EntryCount(); ++p) keys.push_back(shop->KeyAtPosition(p));
    return keys;
  }
  // The result is the inventory index of the entry, which the tests use to work out the keys of
  // the sell and repair lists.
  tl_int32 Add(tl_int32 category, tl_int32 id, tl_int32 count = 1) {
    return player.equipGameData.AddItem(category, id, count, false, true);
  }
  // Keeps the dialog in buy, which Listed and the tests read, so it has to run again whenever the
  // shop is opened anew, as the fuzz test does in its callback.
  ZarnMenuDlgBasicShop* OpenBuy() {
    buy = dynamic_cast<ZarnMenuDlgBasicShop*>(d.Open(kBuy, u"shop", u"ZarnMenuDlgBasicShop"));
    if (!buy) return nullptr;
    d.SendProperty(kBuy, 3001, 1);
    d.SendProperty(kBuy, 3000, 4);
    d.SendProperty(kBuy, 1004, 0);
    d.system.ActivateDialog(kBuy, true);
    d.Frame();
    return buy;
  }
  void OnTab(tl_int32 tab) {
    d.SendProperty(kBuy, 2515, tab);
    // The tab event alone is not enough for the tests: they read the list after the frame that
    // follows it.
    d.Frame();
  }
  std::vector<tl_int32> Listed() {
    std::vector<tl_int32> rows;
    for (tl_int32 p = 0; p < buy->EntryCount(); ++p) rows.push_back(buy->KeyAtPosition(p));
    return rows;
  }
  tl_int32 Held(tl_int32 category, tl_int32 id) { return player.equipGameData.GetItemCount(category, id); }

  menudriver::MenuScriptDriver d;
  PlayerGameData player{true};
  Links links;
  ZarnMenuDlgBasicShop* buy = nullptr;
};

// ---- rules

TEST_F(ShopTest, PricesSellValuesAndTabsOfTheItemRows) {
  player.param.SoulLv = 10;
  EXPECT_EQ(shop::GetRowPrice(1000, &player), 100);
  const struct {
    // The levels sit on the edges of the price steps: 10 still costs 1000 and 11 costs 3000, 70
    // costs 30000 and 71 costs 50000.
    tl_int32 level, price;
  } levels[] = {{0, 1000}, {10, 1000}, {11, 3000}, {40, 10000}, {70, 30000}, {71, 50000}};
  for (const auto& c : levels) {
    player.param.SoulLv = c.level;
    EXPECT_EQ(shop::GetRowPrice(1, &player), c.price) << c.level;
  }
  // Without a player the price is that of the lowest level.
  EXPECT_EQ(shop::GetRowPrice(1, nullptr), 1000);
  // Only a goods row's item 1021 follows the level.
  EXPECT_EQ(shop::GetRowPrice(2, &player), 7);
  // The lineup has no row 3, and the price of an unknown row is 0.
  EXPECT_EQ(shop::GetRowPrice(3, &player), 0);
  const struct {
    // An unknown goods id has neither a value nor a tab. An unknown weapon still gets tab 4,
    // because only ammunition is told apart by its row, but its value of -1 makes it unsellable.
    // The last case uses a category outside the four.
    tl_int32 category, id, sellValue, sellTab;
    bool sellable;
  } items[] = {{kItemGoods, kHerb, 10, 0, true},     {kItemGoods, kKey, 10, 2, true},   {kItemGoods, kSpell, 10, 3, true},
               {kItemGoods, kBolt, 10, 0, true},     {kItemGoods, 9999, -1, -1, false}, {kItemWeapon, kSword, 40, 4, true},
               {kItemWeapon, kArrow, 40, 5, true},   {kItemWeapon, 777700, -1, 4, false}, {kItemProtector, kHelm, 30, 6, true},
               {kItemAccessory, kRing, 25, 7, true}, {0x30000000, 1, -1, -1, false}};
  for (const auto& c : items) {
    EXPECT_EQ(shop::GetItemSellValue(c.id, c.category), c.sellValue) << c.id;
    EXPECT_EQ(shop::GetSellTab(c.category, c.id), c.sellTab) << c.id;
    EXPECT_EQ(shop::IsItemSellable(c.id, c.category), c.sellable) << c.id;
  }
}

TEST_F(ShopTest, TheLineupRangeWalksTheTableRowsOnly) {
  // Both ends of the range belong to it.
  EXPECT_EQ(shop::LineupRowsInRange(1000, 1002), (std::vector<tl_int32>{1000, 1001, 1002}));
  // An upper end this high shows that the walk goes over the rows present and not over the numbers
  // between; it finds 1009 and 1010.
  EXPECT_EQ(shop::LineupRowsInRange(1009, 2147483647).size(), 2u);
  // The lowest 32-bit value is written as a subtraction because 2147483648 doesn't fit an int
  // before the minus sign applies.
  EXPECT_EQ(shop::LineupRowsInRange(-2147483647 - 1, 2147483647).size(), 14u);
  EXPECT_TRUE(shop::LineupRowsInRange(1005, 1004).empty());
}

TEST_F(ShopTest, ThePurchaseCountIsEightFlagsFromTheRowsFlag) {
  // Only the low eight bits are stored: 0x1A5 becomes 0xA5, binary 10100101, so flags +0, +2, +5
  // and +7 are on. Bit 8 is dropped, and flag +8 must not even be written.
  shop::SetPurchaseCount(11000235, 0x1A5);
  EXPECT_EQ(shop::GetPurchaseCount(11000235), 0xA5);
  EXPECT_TRUE(links.flags[11000235 + 0]);
  EXPECT_FALSE(links.flags[11000235 + 1]);
  EXPECT_TRUE(links.flags[11000235 + 7]);
  EXPECT_EQ(links.flags.count(11000235 + 8), 0u);
  links.ready = false;
  EXPECT_EQ(shop::GetPurchaseCount(11000235), -1);
  // With the flags not ready this write is lost, so the count read afterwards is still 0xA5 and
  // not 0.
  shop::SetPurchaseCount(11000235, 0);
  links.ready = true;
  EXPECT_EQ(shop::GetPurchaseCount(11000235), 0xA5);
  // Flag id -1: the stock never runs out (the default comes back).
  EXPECT_EQ(shop::GetRemainingStock(1000, 99), 99);
  shop::SetPurchaseCount(11000235, 1);
  // Row 1008 has a stock of 2 and one is bought, which leaves 1. Row 4242 below doesn't exist and
  // gives back the default.
  EXPECT_EQ(shop::GetRemainingStock(1008, 99), 1);
  EXPECT_EQ(shop::GetRemainingStock(4242, 7), 7);
}

// ---- the buy list

TEST_F(ShopTest, EachTabListsTheRowsOfItsKindInOrder) {
  // The keys of the buy list are lineup row ids and not item ids: 1006 stands for the bolt and
  // 1001 for the sword.
  ASSERT_NE(OpenBuy(), nullptr);
  // The first tab with entries is tab 0.
  EXPECT_EQ(d.State(201), 0);
  // Goods types 0 and 4 on tab 0, ordered by their sort keys (the charm's 1 before the
  // herb's 5); the shop type 1 row and the row without an item row are left out.
  EXPECT_EQ(Listed(), (std::vector<tl_int32>{1008, 1000}));
  OnTab(1);
  EXPECT_EQ(Listed(), std::vector<tl_int32>{1006});  // goods type 3
  OnTab(2);
  EXPECT_EQ(Listed(), std::vector<tl_int32>{1007});  // goods type 1
  OnTab(3);
  EXPECT_EQ(Listed(), std::vector<tl_int32>{1005});  // goods type 5 only here
  OnTab(4);
  EXPECT_EQ(Listed(), std::vector<tl_int32>{1001});  // never the arrows
  OnTab(5);
  EXPECT_EQ(Listed(), std::vector<tl_int32>{1002});  // only arrows and bolts
  OnTab(6);
  EXPECT_EQ(Listed(), std::vector<tl_int32>{1003});
  OnTab(7);
  EXPECT_EQ(Listed(), std::vector<tl_int32>{1004});
}

TEST_F(ShopTest, ConfirmHandsTheScriptTheKindAndMessageOfThePurchase) {
  ASSERT_NE(OpenBuy(), nullptr);
  // Kind 1 is a plain message, 2 a yes or no and 3 a number to choose. The last case is one soul
  // below the sword's price of 500, which pins the exact limit.
  const struct {
    const char* what;
    tl_int32 tab, soul, message, kind;
  } cases[] = {
      {"goods: a number", 0, 250, 30000, 3},       {"a weapon: yes or no", 4, 600, 30001, 2},
      {"arrows: a number", 5, 250, 30000, 3},      {"soul short", 4, 499, 30002, 1},
  };
  for (const auto& c : cases) {
    player.SetSoul(c.soul);
    OnTab(c.tab);
    d.Frame({150});
    EXPECT_EQ(d.State(206), c.kind) << c.what;
    EXPECT_EQ(d.State(200), 0) << c.what;
    EXPECT_EQ(buy->m_msgId, c.message) << c.what;
    EXPECT_EQ(buy->m_msgParam1, 1) << c.what;
    // The cancel event puts states 200 and 206 back, so the next case starts clean in the same
    // open shop.
    d.SendProperty(kBuy, 2501, 0);
    EXPECT_EQ(d.State(200), -1) << c.what;
    EXPECT_EQ(d.State(206), 0) << c.what;
  }
  // The sword held already: a weapon is bought one at a time and still passes the count.
  player.SetSoul(600);
  player.equipGameData.AddItem(kItemWeapon, kSword, 1, false, true);
  OnTab(4);
  d.Frame({150});
  EXPECT_EQ(d.State(206), 2);
}

TEST_F(ShopTest, BuyingTwoOfARowPricedAHundredWith250SoulsLeaves50) {
  ASSERT_NE(OpenBuy(), nullptr);
  d.Frame({135});  // the herb, below the charm
  ASSERT_EQ(buy->KeyAtCursor(), 1000);
  d.Frame({150});
  ASSERT_EQ(d.State(206), 3);
  // Event 2502 opens the number dialog. State 122 is its upper bound, here set by the souls, since
  // the herb row has no stock limit and none are held.
  d.SendProperty(kBuy, 2502, 0);
  EXPECT_EQ(d.State(122), 2);  // 250 / 100
  EXPECT_EQ(d.State(123), 1);
  EXPECT_EQ(d.State(124), 1);
  EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, 30000);
  // A quantity above the bound is refused and changes nothing.
  GenDlgCtrl::Get().Result_SpinVal = 3;
  d.SendProperty(kBuy, 2500, 0);
  EXPECT_EQ(player.GetSoul(), 250);
  EXPECT_EQ(Held(kItemGoods, kHerb), 0);
  EXPECT_EQ(d.State(206), 1);
  EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, 30002);
  EXPECT_EQ(d.State(221), 0);
  // The refused purchase left kind 1 behind; this cancels the message before the second try.
  d.SendProperty(kBuy, 2501, 0);
  // Two are bought.
  d.Frame({150});
  d.SendProperty(kBuy, 2502, 0);
  GenDlgCtrl::Get().Result_SpinVal = 2;
  // Event 2500 carries the purchase out with the number in Result_SpinVal: 250 - 2 * 100 = 50.
  // State 221 then goes to 1, where the refusal left it at 0.
  d.SendProperty(kBuy, 2500, 0);
  EXPECT_EQ(player.GetSoul(), 50);
  EXPECT_EQ(Held(kItemGoods, kHerb), 2);
  EXPECT_EQ(d.State(221), 1);
  EXPECT_EQ(d.State(200), -1);
  EXPECT_EQ(d.State(206), 0);
}

TEST_F(ShopTest, AStockedRowLeavesTheListOnceBoughtOutAndItsTendencyApplies) {
  // 1000 souls would pay for 33 charms at 30, so the bound of 2 checked below can come only from
  // the stock.
  player.SetSoul(1000);
  ASSERT_NE(OpenBuy(), nullptr);
  ASSERT_EQ(buy->KeyAtCursor(), 1008);
  d.Frame({150});
  d.SendProperty(kBuy, 2502, 0);
  EXPECT_EQ(d.State(122), 2);  // the stock
  GenDlgCtrl::Get().Result_SpinVal = 2;
  d.SendProperty(kBuy, 2500, 0);
  // The purchase only marks the list as dirty; the sold out row disappears with the refresh in
  // this frame.
  d.Frame();
  EXPECT_EQ(shop::GetPurchaseCount(11000235), 2);
  // Two charms were bought in one go, and the tendency is applied once, not once per piece.
  EXPECT_EQ(links.tendencies, std::vector<tl_int32>{77});
  EXPECT_EQ(player.GetSoul(), 940);
  EXPECT_EQ(Listed(), std::vector<tl_int32>{1000});
  // The cursor stays at position 0, where the herb has moved up into the charm's place.
  EXPECT_EQ(buy->KeyAtCursor(), 1000);
}

TEST_F(ShopTest, AFreeRowIsLimitedByStockRoomAndMaximumOnly) {
  // Narrows the shop to row 500, the herb at price 0, before the dialog is opened and its list
  // collected.
  d.menu->SetShopLineup(500, 500);
  player.SetSoul(0);
  player.equipGameData.AddItem(kItemGoods, kHerb, 90, false, true);
  ASSERT_NE(OpenBuy(), nullptr);
  d.Frame({150});
  ASSERT_EQ(d.State(206), 3);
  d.SendProperty(kBuy, 2502, 0);
  // With a price of 0 the souls set no bound; the herb's maximum of 99 less the 90 held leaves 9.
  EXPECT_EQ(d.State(122), 9);
  GenDlgCtrl::Get().Result_SpinVal = 9;
  d.SendProperty(kBuy, 2500, 0);
  EXPECT_EQ(Held(kItemGoods, kHerb), 99);
  EXPECT_EQ(player.GetSoul(), 0);
  // Full: nothing more may be carried.
  d.Frame({150});
  EXPECT_EQ(d.State(206), 1);
  EXPECT_EQ(buy->m_msgId, 30003);
}

TEST_F(ShopTest, LeavingAndClosingTheBuyShop) {
  ASSERT_NE(OpenBuy(), nullptr);
  // State 11 is the one the buy shop answers through: leaving puts it at 5, closing at 6. It is
  // set back to 1 between the steps so that each change shows.
  d.SetState(11, 1);
  d.Frame({151});
  EXPECT_EQ(d.State(11), 5);
  d.Frame({154});
  EXPECT_EQ(d.State(11), 6);
  d.SetState(11, 1);
  // State 136 asks an open shop to close. The shop answers in its next frame and clears the
  // request, so it can't fire twice.
  d.SetState(136, 1);
  d.Frame();
  EXPECT_EQ(d.State(11), 6);
  EXPECT_EQ(d.State(136), 0);
  ZarnMenuDlgBasicShop::CloseBuyShopRequest();
  EXPECT_EQ(d.State(11), 6);
  // With state 11 at 0 the close request has to leave it there.
  d.SetState(11, 0);
  ZarnMenuDlgBasicShop::CloseBuyShopRequest();
  EXPECT_EQ(d.State(11), 0);
}

TEST_F(ShopTest, FuzzedEventsNeverGiveAnItemUnpaid) {
  ASSERT_NE(OpenBuy(), nullptr);
  const tl_int64 soulBefore = player.GetSoul();
  const menudriver::MenuScriptDriver::FuzzReport report =
      d.Fuzz(7, 10000, {kBuy}, {2500, 2501, 2502, 2503, 2504, 2515, 1001, 1006, 5000},
             [&](menudriver::MenuScriptDriver& driver) { OpenBuy(); (void)driver; });
  EXPECT_GT(report.frames, 0);
  // Whatever was taken was paid: each lineup row's item at its price.
  tl_int64 value = 0;
  for (const auto& [id, price] : std::vector<std::pair<tl_int32, tl_int32>>{{kHerb, 100}, {kCharm, 30}, {kBolt, 20}, {kSpell, 50}, {kKey, 10}}) {
    value += static_cast<tl_int64>(Held(kItemGoods, id)) * price;
  }
  value += static_cast<tl_int64>(Held(kItemWeapon, kArrow)) * 5;
  value += static_cast<tl_int64>(player.equipGameData.GetInventory().CountItem(kItemWeapon, kSword)) * 500;
  value += static_cast<tl_int64>(player.equipGameData.GetInventory().CountItem(kItemProtector, kHelm)) * 300;
  value += static_cast<tl_int64>(player.equipGameData.GetInventory().CountItem(kItemAccessory, kRing)) * 700;
  EXPECT_EQ(soulBefore - player.GetSoul(), value);
  EXPECT_GE(player.GetSoul(), 0);
}

// ---- the sell shop

TEST_F(ShopTest, TheSellListHoldsAStackOnceAndSingleItemsFromBoth) {
  // A key of the sell list is twice the index, plus 1 for an entry of the inventory: index 4 gives
  // 9 there and 8 in the item box.
  const tl_int32 herb = Add(kItemGoods, kHerb, 5);
  const tl_int32 sword = Add(kItemWeapon, kSword);
  RepositoryData& box = *player.GetItemBox();
  RepositoryEntry boxed;
  boxed.key = kItemGoods | kHerb;
  boxed.durability = 0;
  // Five herbs are carried and three are boxed, yet the list shows one herb entry, under its
  // inventory key. The swords don't stack, so each has its own entry.
  ASSERT_GE(box.AddEntry(boxed, 3), 0);
  boxed.key = kItemWeapon | kSword;
  const tl_int32 boxedSword = box.AddEntry(boxed, 1);
  ASSERT_GE(boxedSword, 0);
  auto* sell = OpenShop<ZarnMenuDlgSellShop>(kSell, u"ZarnMenuDlgSellShop");
  ASSERT_NE(sell, nullptr);
  EXPECT_EQ(d.State(64), 3);
  EXPECT_EQ(ListedOf(sell), std::vector<tl_int32>{2 * herb + 1});
  d.SendProperty(kSell, 2515, 4);
  d.Frame();
  std::vector<tl_int32> swords = ListedOf(sell);
  // Two equal swords have no order the test wants to fix, so the keys are sorted before comparing.
  std::sort(swords.begin(), swords.end());
  EXPECT_EQ(swords, (std::vector<tl_int32>{2 * boxedSword, 2 * sword + 1}));
}

TEST_F(ShopTest, ASalePaysForTheCountActuallyRemoved) {
  const tl_int32 herb = Add(kItemGoods, kHerb, 2);
  player.SetSoul(50);
  // The talk that opened the shop named its merchant in the game-wide owner word.
  sellShopOwnerId = 1000210;
  auto* sell = OpenShop<ZarnMenuDlgSellShop>(kSell, u"ZarnMenuDlgSellShop");
  ASSERT_NE(sell, nullptr);
  ASSERT_EQ(sell->KeyAtCursor(), 2 * herb + 1);
  d.Frame({150});
  // State 64 goes from 3, the list, to 5 for an item that can be sold.
  EXPECT_EQ(d.State(64), 5);
  d.SendProperty(kSell, 1017, 0);
  EXPECT_EQ(d.State(122), 2);
  EXPECT_EQ(d.State(17), 3);
  // More than is held: only the two held are sold and paid for.
  GenDlgCtrl::Get().Result_SpinVal = 7;
  // Unlike the buy shop, which refuses a number above its bound, the sale cuts 7 down to the 2
  // held and pays 2 * 10, so 50 becomes 70.
  d.AnswerGeneralDialog(1);
  d.Frame();
  EXPECT_EQ(d.State(64), 3);
  EXPECT_EQ(Held(kItemGoods, kHerb), 0);
  EXPECT_EQ(player.GetSoul(), 70);
  EXPECT_EQ(d.State(226), 1);
  EXPECT_TRUE(sell->GetOrder().empty());
  // The paid sale's soul flows from that merchant.
  EXPECT_EQ(links.flows, std::vector<tl_int32>{1000210});
}

TEST_F(ShopTest, GoodsKeptOrReplacedWhenSoldAndEquippedItemsRefused) {
  const tl_int32 kept = Add(kItemGoods, kKeptGoods, 3);
  const tl_int32 bell = Add(kItemGoods, kBell, 2);
  const tl_int32 flask = Add(kItemGoods, kFlask, 2);
  const tl_int32 sword = Add(kItemWeapon, kSword);
  // Equipped for the last part of the test, where its sale has to be refused.
  player.equipGameData.SetSlot(0, kSword, sword, true);
  player.SetSoul(0);
  auto* sell = OpenShop<ZarnMenuDlgSellShop>(kSell, u"ZarnMenuDlgSellShop");
  ASSERT_NE(sell, nullptr);
  // Walks down to the entry and stops at the last row, so an absent key ends in a failed assertion
  // and not an endless loop. A failure inside leaves only the lambda; the test itself goes on.
  auto sellAt = [&](tl_int32 key, tl_int32 count) {
    while (sell->KeyAtCursor() != key && sell->CursorPosition() < sell->EntryCount() - 1) d.Frame({135});
    ASSERT_EQ(sell->KeyAtCursor(), key);
    d.Frame({150});
    ASSERT_EQ(d.State(64), 5);
    d.SendProperty(kSell, 1017, 0);
    GenDlgCtrl::Get().Result_SpinVal = count;
    d.AnswerGeneralDialog(1);
    d.Frame();
    ASSERT_EQ(d.State(64), 3);
  };
  // Goods that stay in the inventory when sold: nothing removed, nothing paid.
  SetSellShopMerchant(77);
  sellAt(2 * kept + 1, 2);
  EXPECT_EQ(Held(kItemGoods, kKeptGoods), 3);
  EXPECT_EQ(player.GetSoul(), 0);
  EXPECT_TRUE(links.flows.empty());
  // The whole stack of goods with a replacement becomes the replacement: both are paid.
  sellAt(2 * flask + 1, 2);
  EXPECT_EQ(Held(kItemGoods, kFlask), 0);
  // The replacement takes over the same inventory index, so the old index now leads to the empty
  // flask.
  EXPECT_EQ(player.equipGameData.GetInventoryEntry(flask)->itemId, kEmptyFlask);
  EXPECT_EQ(player.GetSoul(), 20);
  EXPECT_EQ(links.flows, std::vector<tl_int32>{77});
  // Goods 1033 are kept on empty: nothing removed, nothing paid.
  sellAt(2 * bell + 1, 2);
  // The row of goods 1033 is built with the same flags as the herb's, so only its id can be what
  // keeps it.
  EXPECT_EQ(Held(kItemGoods, kBell), 2);
  EXPECT_EQ(player.GetSoul(), 20);
  // An equipped weapon is refused.
  d.SendProperty(kSell, 2515, 4);
  d.Frame();
  ASSERT_EQ(sell->KeyAtCursor(), 2 * sword + 1);
  d.Frame({150});
  // A refused item goes to 7 where one that can be sold goes to 5.
  EXPECT_EQ(d.State(64), 7);
  d.SendProperty(kSell, 1017, 2);
  EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, 30101);
  d.AnswerGeneralDialog(1);
  d.Frame();
  EXPECT_EQ(d.State(64), 3);
  EXPECT_EQ(player.equipGameData.GetInventory().CountItem(kItemWeapon, kSword), 1);
  EXPECT_EQ(player.GetSoul(), 20);
}

TEST_F(ShopTest, FuzzedSaleEventsPayOnlyForItemsRemoved) {
  Add(kItemGoods, kHerb, 20);
  Add(kItemGoods, kCharm, 5);
  player.SetSoul(0);
  auto* sell = OpenShop<ZarnMenuDlgSellShop>(kSell, u"ZarnMenuDlgSellShop");
  ASSERT_NE(sell, nullptr);
  d.Fuzz(11, 10000, {kSell}, {1017, 1016, 2503, 2515, 1001, 5000, 200},
         [&](menudriver::MenuScriptDriver&) { OpenShop<ZarnMenuDlgSellShop>(kSell, u"ZarnMenuDlgSellShop"); });
  // Both goods sell for 10, so the pay depends only on how many are gone, in any mix: three herbs
  // and one charm make 40.
  const tl_int64 removed = (20 - Held(kItemGoods, kHerb)) + (5 - Held(kItemGoods, kCharm));
  EXPECT_EQ(player.GetSoul(), removed * 10);
}

// ---- the repair shop

TEST_F(ShopTest, RepairCostsAndTheRepairList) {
  for (tl_size k = 0; k < sizeof(kCosts) / sizeof(kCosts[0]); ++k) {
    const tl_int32 id = static_cast<tl_int32>(5000 + 100 * k);
    EXPECT_EQ(shop::GetRepairCost(id, kItemWeapon, kCosts[k].durability), kCosts[k].cost) << k;
  }
  EXPECT_EQ(shop::GetRepairCost(777700, kItemWeapon, 0), 0);  // no row
  EXPECT_EQ(shop::GetRepairCost(kHerb, kItemGoods, 0), 0);
  // Five entries of which tab 0 may list one: the second sword is whole, arrows aren't repaired,
  // the helm belongs to tab 1, and weapon 6000 has the bit that rules repair out. Keys of this
  // list are plain inventory indexes.
  const tl_int32 worn = Add(kItemWeapon, kSword);
  const tl_int32 whole = Add(kItemWeapon, kSword);
  const tl_int32 arrows = Add(kItemWeapon, kArrow, 10);
  const tl_int32 helm = Add(kItemProtector, kHelm);
  const tl_int32 locked = Add(kItemWeapon, 6000);
  EquipInventoryData& inventory = player.equipGameData.GetInventory();
  inventory.SetDurability(worn, 50);
  inventory.SetDurability(whole, 100);
  inventory.SetDurability(arrows, 0);
  inventory.SetDurability(helm, 0);
  inventory.SetDurability(locked, 0);
  player.SetSoul(1000);
  auto* fix = OpenShop<ZarnMenuDlgFixShop>(kFix, u"ZarnMenuDlgFixShop");
  ASSERT_NE(fix, nullptr);
  EXPECT_EQ(ListedOf(fix), std::vector<tl_int32>{worn});
  // Half of the sword's 100 durability is gone at a base of 300, so the price is 150 and 1000
  // souls become 850 after the repair.
  EXPECT_EQ(d.State(205), 150);
  d.Frame({150});
  EXPECT_EQ(d.State(206), 2);
  d.SendProperty(kFix, 2502, 0);
  EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, 31000);
  d.SendProperty(kFix, 2500, 0);
  EXPECT_EQ(player.GetSoul(), 850);
  EXPECT_EQ(inventory.GetEntry(worn)->durability, 100);
  EXPECT_EQ(d.State(222), 1);
  d.Frame();
  EXPECT_TRUE(fix->GetOrder().empty());
  // A second carry-out of the repaired entry charges nothing.
  d.SetState(200, 0);
  // The repair cleared state 200, so the test first points it back at position 0 by hand. The list
  // is empty and the sword whole by now, and the souls must not change.
  d.SendProperty(kFix, 2500, 0);
  EXPECT_EQ(player.GetSoul(), 850);
  d.SendProperty(kFix, 2515, 1);
  d.Frame();
  EXPECT_EQ(ListedOf(fix), std::vector<tl_int32>{helm});
  // The key guide is blank during the extra message and back after a cancel.
  d.SendProperty(kFix, 2504, 0);
  EXPECT_EQ(fix->m_keyGuideId, -1);
  d.SendProperty(kFix, 2501, 0);
  EXPECT_EQ(fix->m_keyGuideId, 31000);
  // Ten souls don't cover the worn helm under the cursor, so confirm gives the plain message, kind
  // 1, instead of the question.
  player.SetSoul(10);
  d.Frame({150});
  EXPECT_EQ(d.State(206), 1);
  EXPECT_EQ(fix->m_msgId, 31001);
}

TEST_F(ShopTest, FuzzedRepairEventsChargeEachRepairOnce) {
  EquipInventoryData& inventory = player.equipGameData.GetInventory();
  struct Worn {
    tl_int32 index, id, durability;
  };
  std::vector<Worn> worn;
  // Weapons 5000 to 5300 start at durability 0, 10, 20 and 30 and would cost 300, 270, 241 and
  // 210, together 1021. With 600 souls not all can be repaired, so the events also run into
  // refusals.
  for (tl_int32 k = 0; k < 4; ++k) {
    const tl_int32 id = 5000 + 100 * k;
    const tl_int32 index = Add(kItemWeapon, id);
    inventory.SetDurability(index, 10 * k);
    worn.push_back({index, id, 10 * k});
  }
  player.SetSoul(600);
  ASSERT_NE(OpenShop<ZarnMenuDlgFixShop>(kFix, u"ZarnMenuDlgFixShop"), nullptr);
  d.Fuzz(5, 10000, {kFix}, {2500, 2501, 2502, 2503, 2504, 2515, 1001, 1006, 5000, 200},
         [&](menudriver::MenuScriptDriver&) { OpenShop<ZarnMenuDlgFixShop>(kFix, u"ZarnMenuDlgFixShop"); });
  tl_int64 charged = 0;
  for (const Worn& w : worn) {
    const tl_int32 now = inventory.GetEntry(w.index)->durability;
    // A repair goes to the maximum or doesn't happen; a value in between fails here. Each weapon
    // that changed adds its cost once, so a double charge breaks the sum below.
    EXPECT_TRUE(now == w.durability || now == shop::GetMaxDurability(kItemWeapon, w.id)) << w.id;
    if (now != w.durability) charged += shop::GetRepairCost(w.id, kItemWeapon, w.durability);
  }
  EXPECT_EQ(600 - player.GetSoul(), charged);
  EXPECT_GE(player.GetSoul(), 0);
}

// Pointer regions, in the game's menu system: each shop registers the whole dialog, the
// data list's rows (200 + r), the row buttons (100 + r) and, but for the buy shop, the
// scroll bar (1); closing removes the shop's regions and no other dialog's.
TEST_F(ShopTest, TheShopsPointerRegionsComeAndGoWithTheShop) {
  const char kPointerLayout[] =
      "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
      "shape r0 Null i16:0 i16:100 i16:400 i16:140\n"
      "shape r1 Null i16:0 i16:140 i16:400 i16:180\n"
      "shape r2 Null i16:0 i16:180 i16:400 i16:220\n"
      "shape r3 Null i16:0 i16:220 i16:400 i16:260\n"
      "shape bar Null i16:400 i16:100 i16:420 i16:260\n"
      "control st Static\n"
      "dialog shop n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
      "object cursor r0 st\nobject list_cursor r0 st\n"
      "dialog datalist n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
      "object list0 r0 st\nobject list1 r1 st\nobject list2 r2 st\nobject list3 r3 st\n"
      "dialog buttons n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
      "object button0_0 r0 st\nobject button1_0 r1 st\nobject button2_0 r2 st\nobject button3_0 r3 st\n"
      "object scrollbar bar st\n"
      "dialog other n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
  const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kPointerLayout);
  ASSERT_TRUE(layout.ok) << layout.error;
  const struct {
    const char16_t* name;
    const char16_t* className;
    bool scrollBar;
  } kShops[] = {{kBuy, u"ZarnMenuDlgBasicShop", false},
                {kSell, u"ZarnMenuDlgSellShop", true},
                {kFix, u"ZarnMenuDlgFixShop", true}};
  // Gives the sell shop one entry. The repair list stays empty, and its four rows are expected as
  // regions all the same: they follow the visible rows, not the entries.
  Add(kItemGoods, kHerb, 3);
  for (const auto& c : kShops) {
    // Copies the class name character by character, which works because these names are plain
    // ASCII.
    SCOPED_TRACE(std::string(c.className, c.className + std::char_traits<char16_t>::length(c.className)));
    menudriver::DriverZarnMenuSystem system;
    system.Initialize(nullptr);
    system.files[u"menu:/p.drb"] = layout.bytes;
    ASSERT_TRUE(system.LoadLayout(u"p", u"menu:/p.drb", u""));
    // These two dialogs own the row and button objects, so they are opened before the shop looks
    // for them.
    system.OpenDialog(u"Ins_data_list", u"datalist", -1, u"");
    system.OpenDialog(u"Ins_I02-02", u"buttons", -1, u"");
    system.OpenDialog(u"Other", u"other", -1, u"ZarnMenuDialog");
    auto* other = dynamic_cast<ZarnMenuDialog*>(system.FindDialog(u"Other"));
    ASSERT_NE(other, nullptr);
    // A region of another dialog, key 7, which the shop must leave alone when it closes.
    ASSERT_NE(system.AddLayoutCheckEntry(nullptr, other, 7, 0.0f, 0.0f), nullptr);
    system.OpenDialog(c.name, u"shop", -1, c.className);
    auto* shop = dynamic_cast<ShopDialogFrame*>(system.FindDialog(c.name));
    ASSERT_NE(shop, nullptr);
    shop->SetProperty(3001, VaRerez::VaRerezValue(1));
    shop->SetProperty(3000, VaRerez::VaRerezValue(4));
    shop->SetProperty(1004, VaRerez::VaRerezValue(0));
    const LayoutCheckEntry* whole = system.FindLayoutCheckEntry(ShopDialogFrame::kWholeKey);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->dialog, shop);
    EzMenu::EzMenuDialog* data = system.FindDialog(u"Ins_data_list");
    EzMenu::EzMenuDialog* buttons = system.FindDialog(u"Ins_I02-02");
    for (tl_int32 r = 0; r < 4; ++r) {
      const std::u16string row = u"list" + std::u16string(1, static_cast<char16_t>(u'0' + r));
      const std::u16string button = u"button" + std::u16string(1, static_cast<char16_t>(u'0' + r)) + u"_0";
      const LayoutCheckEntry* listed = system.FindLayoutCheckEntry(200 + r);
      const LayoutCheckEntry* pressed = system.FindLayoutCheckEntry(100 + r);
      ASSERT_NE(listed, nullptr);
      ASSERT_NE(pressed, nullptr);
      // The object lies in the data list, but the region belongs to the shop. That sends the input
      // to the shop and lets closing find the region by its dialog.
      EXPECT_EQ(listed->dialog, shop);
      EXPECT_EQ(listed->object, data->FindDlgObj(row.c_str()));
      EXPECT_EQ(pressed->object, buttons->FindDlgObj(button.c_str()));
    }
    // Property 3000 asked for four rows, so there is no fifth region.
    EXPECT_EQ(system.FindLayoutCheckEntry(200 + 4), nullptr);
    const LayoutCheckEntry* bar = system.FindLayoutCheckEntry(1);
    EXPECT_EQ(bar != nullptr, c.scrollBar);
    if (bar) {
      EXPECT_EQ(bar->object, buttons->FindDlgObj(u"scrollbar"));
    }
    // Property 1005 closes the shop; the one region left has to be key 7 of the other dialog.
    shop->SetProperty(1005, VaRerez::VaRerezValue(0));
    EXPECT_EQ(system.GetLayoutCheckCount(), 1u);
    const LayoutCheckEntry* kept = system.FindLayoutCheckEntry(7);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->dialog, other);
    system.Terminate();
  }
}

}  // namespace shoptest
}  // namespace NS_ZARN
