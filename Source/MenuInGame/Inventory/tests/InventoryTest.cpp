// The inventory screen and its command menu, driven in a real menu system through the
// menu-script driver: which tab lists which item (and what is never listed), the order,
// the pad inputs with detail help open and right after activation, the force close, the
// discard with its limits and its drop record, the command menu's latch and grey-outs,
// the storage view's withdrawal limits, the deposit refusals, and the inline members
// (the mixed sort, the box entry access, the mode list box).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/RepositoryData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Inventory/InventoryLinks.h"
#include "Source/MenuInGame/Inventory/InventoryRules.h"
#include "Source/MenuInGame/Inventory/ZarnMenuDlgInvenCmdMenu.h"
#include "Source/MenuInGame/Inventory/ZarnMenuDlgInventory.h"
#include "Source/MenuInGame/Inventory/ZarnMenuDlgRepository.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN {
namespace inventorytest {

using paramgen::RowBuilder;

// The ids only have meaning together with the rows loaded in SetUp. kStuckGoods is the one goods
// that can be stored but not discarded for want of its flag bit, and kSmallGoods stacks to 20
// where the other carried goods stack to 99.
constexpr tl_int32 kGoods = 200, kKeyGoods = 201, kStuckGoods = 202, kSmallGoods = 203, kSpellGoods = 204;
constexpr tl_int32 kSword = 1000, kBow = 2000, kArrow = 3000, kBareHand = 900000;
// kNakedHead has the same number as kBareHand. They do not clash because each category has its own
// parameter table and an entry is looked up by category and id together.
constexpr tl_int32 kHelm = 50000, kNakedHead = 900000, kNakedBody = 901000;
constexpr tl_int32 kRing = 400;

// Builds one 72-byte goods row. At() sets the offset of the next write, so every offset here has
// to match the field layout of EQUIP_PARAM_GOODS_ST; a wrong one would silently fill another
// field. The kind picks the inventory tab, max limits a stack, and the bits of byte 69 decide what
// may be done with the goods.
RowBuilder Goods(std::uint8_t kind, std::uint8_t flags69, std::int16_t max, float weight, std::int32_t sort) {
  RowBuilder r;
  r.Size(72).At(8).F32(weight).At(28).S32(sort).At(54).S16(max).At(58).U8(kind).At(69).U8(flags69);
  return r;
}
// Only the kind and the weight differ between the weapon rows. Kind 10 lands on the bow tab of the
// storage view, 13 counts as arrows, and the other kinds used here fall to the general weapon tab.
RowBuilder Weapon(std::uint8_t kind, float weight) {
  RowBuilder r;
  r.Size(264).At(4).U16(10).At(12).F32(weight).At(214).S16(-1).At(226).U8(kind).At(259).U8(0x80);
  return r;
}
// The part number chooses the storage tab (0 gives tab 9, 1 gives tab 10), while on the inventory
// side both parts share tab 6.
RowBuilder Protector(std::uint8_t part) {
  RowBuilder r;
  r.Size(228).At(32).F32(1.0f).At(210).U8(part).At(216).U8(1);
  return r;
}

// Bits of byte 69 of a goods row. Both together give 0x18; a row with neither, such as the one for
// kBoxKeyGoods, can be neither dropped nor put in the box.
constexpr tl_uint8 kDiscardable = 0x08, kStorable = 0x10;

// Stands in for the game behind the menu. The tests switch its answers through mayAct and usable
// and read what was dropped from drops.
struct Links : InventoryLinks {
  bool PlayerMayAct() override { return mayAct; }
  // A negative id is unusable whatever the switch says, so an empty selection cannot count as a
  // usable item.
  bool IsGoodsUsableNow(tl_int32 goodsId) override { return usable && goodsId >= 0; }
  // MenuMan holds one current drop record, so it is copied at the moment of the call; a later drop
  // would otherwise replace what an earlier one said.
  void SpawnDropAtPlayer() override { drops.push_back(MenuMan::GetInstance()->GetDropData()); }
  bool mayAct = true;
  bool usable = true;
  std::vector<MenuMan::DropData> drops;
};

// Holds dialogs 0 to 2: the inventory, its command menu and the box. The rectangles r0 to r3 are
// four rows of 40 pixels below each other, used by the row cursors and buttons. The order matters,
// because the nested layout refers to its dialogs by number, counted from the start of this text:
// a dialog added here would shift those numbers.
const char kLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r0 Null i16:0 i16:100 i16:400 i16:140\n"
    "shape r1 Null i16:0 i16:140 i16:400 i16:180\n"
    "shape r2 Null i16:0 i16:180 i16:400 i16:220\n"
    "shape r3 Null i16:0 i16:220 i16:400 i16:260\n"
    "control st Static\n"
    "dialog i01 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r0 st\nobject list_cursor r0 st\nobject sort_cursor r0 st\nobject sort_list_cursor r0 st\n"
    "object tab_select n st\nobject repository_tab_select n st\nobject repair_tab_select n st\n"
    "object cursor0_0 r0 st\nobject cursor1_0 r1 st\nobject cursor2_0 r2 st\nobject cursor3_0 r3 st\n"
    "dialog i01cmd n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r0 st\nobject grayout_drop00 r0 st\nobject grayout_drop01 r1 st\n"
    "object button0_0 r0 st\nobject button0_1 r1 st\nobject button0_2 r2 st\nobject button0_3 r3 st\n"
    "object cursor0_0 r0 st\nobject cursor1_0 r1 st\nobject cursor2_0 r2 st\nobject cursor3_0 r3 st\n"
    "dialog c07 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r0 st\nobject list_cursor r0 st\nobject sort_cursor r0 st\nobject sort_list_cursor r0 st\n"
    "object tab_select n st\nobject repository_tab_select n st\nobject repair_tab_select n st\n"
    "object cursor0_0 r0 st\nobject cursor1_0 r1 st\nobject cursor2_0 r2 st\nobject cursor3_0 r3 st\n";

// A box layout holding nested records (dialogs 3 to 8 of the layout): the tab strip, the
// data list with a data row and its weapon row, and the goods detail page.
const char kNestedBoxLayout[] =
    "shape tabs Dialog i16:0 i16:0 i16:400 i16:40 u16:4 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
    "shape data Dialog i16:0 i16:0 i16:400 i16:40 u16:5 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
    "shape set Dialog i16:0 i16:0 i16:400 i16:40 u16:6 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
    "shape arms Dialog i16:0 i16:0 i16:400 i16:40 u16:7 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
    "shape item Dialog i16:0 i16:0 i16:400 i16:40 u16:8 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
    "dialog c07n n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor n st\nobject list_cursor n st\nobject tab_strip tabs st\nobject data_list data st\n"
    "object simple_item item st\n"
    "dialog I01_tab_select n st 0 0 400 40 65535 65535 65535 65535 65535\nobject tab_cursor n st\n"
    "dialog I01_data_list n st 0 0 400 40 65535 65535 65535 65535 65535\nobject list0 set st\n"
    "dialog list_set n st 0 0 400 40 65535 65535 65535 65535 65535\nobject arms_row arms st\n"
    "dialog list_arms n st 0 0 400 40 65535 65535 65535 65535 65535\nobject text_name n st\n"
    "dialog I01_data_simple_item n st 0 0 400 40 65535 65535 65535 65535 65535\nobject text_param_name n st\n";

// Instance names under which the script driver finds the two dialogs; the layout names i01 and
// i01cmd are separate from them.
constexpr const char16_t* kInventory = u"Ins_I01-00";
constexpr const char16_t* kCommands = u"Ins_I01-01";

class InventoryTest : public solotest::SoloTest {
 protected:
  // The order is tables, layout, player, links, then the shared state. The tables must be in place
  // before a test adds an item, since the tabs, weights and stack limits are read from them. A
  // failed ASSERT here keeps the test body from running.
  void SetUp() override {
    SoloTest::SetUp();
    ASSERT_NE(nullptr, Load(u"EquipParamGoods",
                            solotest::Table({{kGoods, Goods(0, kDiscardable | kStorable, 99, 0.5f, 5)},
                                             {kKeyGoods, Goods(1, kStorable, 99, 0.0f, 1)},
                                             {kStuckGoods, Goods(0, kStorable, 99, 1.0f, 6)},
                                             {kSmallGoods, Goods(0, kDiscardable | kStorable, 20, 2.0f, 7)},
                                             {kSpellGoods, Goods(5, kStorable, 99, 0.0f, 8)},
                                             {ZarnMenuDlgInventory::kBoxKeyGoods, Goods(0, 0, 1, 0.0f, 0)}},
                                            3, "EQUIP_PARAM_GOODS_ST")));
    ASSERT_NE(nullptr, Load(u"EquipParamWeapon",
                            solotest::Table({{kSword, Weapon(3, 3.0f)},
                                             {kBow, Weapon(10, 2.0f)},
                                             {kArrow, Weapon(13, 0.0f)},
                                             {kBareHand, Weapon(0, 0.0f)}},
                                            3, "EQUIP_PARAM_WEAPON_ST")));
    // Naked parts have ordinary rows and would sort onto the armour tab like kHelm, so their
    // absence from the list has to come from the list's own filter and not from a missing row.
    ASSERT_NE(nullptr, Load(u"EquipParamProtector",
                            solotest::Table({{kHelm, Protector(0)}, {kNakedHead, Protector(0)}, {kNakedBody, Protector(1)}},
                                            3, "EQUIP_PARAM_PROTECTOR_ST")));
    RowBuilder ring;
    ring.Size(64).At(8).F32(0.5f).At(60).U8(1);
    ASSERT_NE(nullptr, Load(u"EquipParamAccessory", solotest::Table({{kRing, ring}}, 3, "EQUIP_PARAM_ACCESSORY_ST")));
    // Both texts go into a single layout, the plain one first. That makes c07n dialog 3 and
    // I01_tab_select dialog 4, which is the number the shape named tabs refers to.
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(std::string(kLayout) + kNestedBoxLayout);
    ASSERT_TRUE(layout.ok) << layout.error;
    ASSERT_TRUE(d.AddLayout(u"i01-00", layout.bytes));
    RegisterLocalPlayerGameData(&player);
    SetInventoryLinks(&links);
    // These are static members and outlive a test. A command left at 1 by one test would be taken
    // as a discard in the first frames of the next.
    ZarnMenuDlgInventory::PendingInventoryCommand = -1;
    ZarnMenuDlgInventory::s_isPrevUsingItem = false;
    ZarnMenuDlgInventory::InventoryUsedUp = false;
    // The general dialog controller is a singleton too, so its last button and spin value have to
    // be cleared here.
    GenDlgCtrl::Get().Init(nullptr);
  }
  // The globals point at members of this fixture, so they are cleared before those members go.
  // Members are destroyed in reverse order of declaration, which means that the links and the
  // player vanish before the menu system in d does.
  void TearDown() override {
    SetInventoryLinks(nullptr);
    RegisterLocalPlayerGameData(nullptr);
    SoloTest::TearDown();
  }
  // Returns the inventory index, which the tests use as the handle of the entry. An id without a
  // parameter row is accepted as well, as the test with kSword + 100 relies on.
  tl_int32 Add(tl_int32 category, tl_int32 id, tl_int32 count = 1) {
    const tl_int32 index = player.equipGameData.AddItem(category, id, count, false, true);
    EXPECT_GE(index, 0);
    return index;
  }
  // The script's part: both dialogs made and set up, the open asked and played.
  ZarnMenuDlgInventory* Open() {
    // The casts give null when the driver made a dialog of another class, so the early return
    // covers both a failed open and a wrong class.
    inv = dynamic_cast<ZarnMenuDlgInventory*>(d.Open(kInventory, u"i01", u"ZarnMenuDlgInventory"));
    cmd = dynamic_cast<ZarnMenuDlgInvenCmdMenu*>(d.Open(kCommands, u"i01cmd", u"ZarnMenuDlgInvenCmdMenu"));
    if (!inv || !cmd) return nullptr;
    d.SendProperty(kInventory, 3001, 1);
    d.SendProperty(kInventory, 3000, 4);
    d.SendProperty(kInventory, 1004, 0);
    d.SendProperty(kCommands, 1004, 0);
    d.SendProperty(kCommands, 1002, 2);
    d.SendProperty(kCommands, 1003, 4);
    // State 2 is the screen's step. The tests meet 0 for closed, 1 for the open being asked, 2 for
    // the list, 3 after a cancel, 4 for the command menu, 6 and 7 for the discard questions, 8 and
    // 9 for the quantities of a deposit and a withdrawal, and 10 and 11 for their refusals.
    d.SetState(2, 1);
    d.SendProperty(kInventory, 1016, 0);
    d.system.ActivateDialog(kInventory, true);
    // Two frames without input bring the screen to its list step and use up the one frame in which
    // a freshly activated dialog ignores the pad, so a test can send an input straight after
    // Open().
    d.Frame();
    d.Frame();
    return inv;
  }
  // State 108 holds the tab, but changing it alone leaves the old list standing. The collect flag
  // makes the next frame build the list anew, so the frame has to run before Listed() or
  // EntryAtPosition() is read. Open() must have succeeded, as inv is used unchecked.
  void OnTab(tl_int32 tab) {
    d.SetState(108, tab);
    inv->m_needCollectData = true;
    d.Frame();
  }
  // Turns display positions into item ids. What EntryAtPosition() returns depends on the view: an
  // index into the box in the storage view, an index into the inventory otherwise. Looking it up
  // in the wrong container would give an unrelated item.
  std::vector<tl_int32> Listed() {
    std::vector<tl_int32> ids;
    for (tl_int32 p = 0; p < static_cast<tl_int32>(inv->GetOrder().size()); ++p) {
      const tl_int32 e = inv->EntryAtPosition(p);
      if (inv->IsStorageView()) {
        // A box key holds the category in its top four bits and the id below. For kItemWeapon |
        // 2000 the mask leaves 2000, the same form an inventory entry gives in itemId.
        ids.push_back(player.GetItemBox()->GetEntry(e)->key & 0x0FFFFFFF);
      } else {
        ids.push_back(player.equipGameData.GetInventoryEntry(e)->itemId);
      }
    }
    return ids;
  }
  // Opens the command menu on the entry under the cursor (the command menu reads input).
  void OpenCommands() {
    d.Frame({150});
    // An ASSERT in a helper only leaves the helper. The calling test goes on, so later failures
    // there may merely follow from this one.
    ASSERT_EQ(d.State(2), 4);
    d.system.ActivateDialog(kCommands, true);
    // A frame without input lets the newly activated menu settle, so the decide a test sends next
    // is not swallowed.
    d.Frame();
  }
  // The driver records a sound as 2000 plus its number, so Heard(200) looks for 2200. It searches
  // everything since the last ClearSounds(). Sound 200 is played by a cancel as well as by a
  // refusal, so a test for a refusal clears the record first.
  bool Heard(tl_int32 sound) const {
    for (tl_int32 s : d.Sounds()) {
      if (s == 2000 + sound) return true;
    }
    return false;
  }

  // Declared before d because d takes its address on construction, and so also destroyed after it.
  DbgMenuStaticLabelNode debugRoot{u"root"};
  menudriver::MenuScriptDriver d{&debugRoot};
  PlayerGameData player{true};
  Links links;
  ZarnMenuDlgInventory* inv = nullptr;
  ZarnMenuDlgInvenCmdMenu* cmd = nullptr;
};

// ---- the tab rules

TEST_F(InventoryTest, EachItemLiesOnTheTabsOfItsKindAndPart) {
  const struct {
    tl_int32 category, id, inventoryTab, storageTab;
  } cases[] = {
      {kItemGoods, kKeyGoods, 2, 0},    // goods kind 1: the first inventory part
      {kItemGoods, kGoods, 0, 0},       // kind 0
      {kItemGoods, kSpellGoods, 3, 0},  // kind 5
      {kItemGoods, 999, -1, 0},         // no row: on no inventory tab
      {kItemWeapon, kArrow, 5, 8},      // arrows
      {kItemWeapon, kBow, 4, 7},        // a bow
      {kItemWeapon, kSword, 4, 2},      // another kind
      {kItemWeapon, 777700, 4, 2},      // no row
      {kItemProtector, kHelm, 6, 9},    // part 0
      {kItemProtector, kNakedBody, 6, 10},
      {kItemProtector, 888800, 6, 12},  // no row
      {kItemAccessory, kRing, 7, 13},
  };
  // A result of -1 means that no tab lists the item. The two functions differ on a missing row:
  // goods 999 has no inventory tab but goes to storage tab 0. They do not filter default equipment
  // either: kNakedBody gets tab 6 here although the list leaves naked parts out.
  for (const auto& c : cases) {
    EXPECT_EQ(inventory::InventoryTabOfItem(c.category, c.id), c.inventoryTab) << c.id;
    EXPECT_EQ(inventory::StorageTabOfItem(c.category, c.id), c.storageTab) << c.id;
  }
}

TEST_F(InventoryTest, TheListShowsItsTabInDisplayOrderWithoutDefaultsOrEmptyEntries) {
  Add(kItemWeapon, kSword);
  Add(kItemWeapon, kBareHand);
  Add(kItemWeapon, kBow);
  Add(kItemWeapon, kArrow, 30);
  Add(kItemProtector, kNakedHead);
  Add(kItemProtector, kHelm);
  const tl_int32 keys = Add(kItemGoods, kKeyGoods, 2);
  const tl_int32 emptied = Add(kItemGoods, kStuckGoods, 2);
  Add(kItemGoods, kGoods, 3);
  // Set directly to 0, so the entry still occupies its place. The list therefore has to look at
  // the quantity and not just at whether an entry exists.
  player.equipGameData.GetInventoryEntry(emptied)->quantity = 0;
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(inv->GetTabCount(), 8);
  EXPECT_EQ(Listed(), std::vector<tl_int32>({kGoods}));  // tab 0: no emptied entry
  OnTab(2);
  EXPECT_EQ(Listed(), std::vector<tl_int32>({kKeyGoods}));
  // State 114 publishes the inventory index of the entry under the cursor, not its item id or its
  // place in the list.
  EXPECT_EQ(d.State(114), keys);
  OnTab(4);
  EXPECT_EQ(Listed(), std::vector<tl_int32>({kSword, kBow}));  // no bare hand, no arrows
  OnTab(5);
  EXPECT_EQ(Listed(), std::vector<tl_int32>({kArrow}));
  OnTab(6);
  EXPECT_EQ(Listed(), std::vector<tl_int32>({kHelm}));  // no naked protector
}

TEST_F(InventoryTest, EqualDisplayIndicesKeepTheInventoryOrder) {
  const tl_int32 a = Add(kItemWeapon, kSword);
  const tl_int32 b = Add(kItemWeapon, kBow);
  // This id has no weapon row, and a weapon without a row falls to tab 4, so all three entries
  // share one list.
  const tl_int32 c = Add(kItemWeapon, kSword + 100);
  for (tl_int32 i : {a, b, c}) player.equipGameData.GetInventory().SetDisplayIndex(i, 7);
  // The indices are now a 7, b 3, c 7. Sorting gives b first and then the tie of a and c, which
  // must stay in inventory order; a sort that is not stable could return b, c, a.
  player.equipGameData.GetInventory().SetDisplayIndex(b, 3);
  ASSERT_NE(Open(), nullptr);
  OnTab(4);
  std::vector<tl_int32> entries;
  for (tl_int32 p = 0; p < 3; ++p) entries.push_back(inv->EntryAtPosition(p));
  EXPECT_EQ(entries, std::vector<tl_int32>({b, a, c}));
}

// ---- inputs

TEST_F(InventoryTest, ThePageInputsAskForTheNeighbouringStartMenuPages) {
  // The pages form a ring, and each value is the state through which a page is requested: 2, 3, 21
  // and 42 for pages 0 to 3. The next page after 3 is therefore 2 again, and the one before 0 is
  // 42.
  const tl_int32 next[4] = {3, 21, 42, 2}, previous[4] = {42, 2, 3, 21};
  for (tl_int32 page = 0; page < 4; ++page) {
    EXPECT_EQ(InventoryPageRequest(true, page), next[page]);
    EXPECT_EQ(InventoryPageRequest(false, page), previous[page]);
  }
  // A page outside 0 to 3 asks for nothing and does not wrap round. From -1, for instance,
  // stepping back yields -1 and not a state to be set.
  EXPECT_EQ(InventoryPageRequest(true, 4), -1);
  EXPECT_EQ(InventoryPageRequest(false, -1), -1);
  // 158 on page 0 asks for the system page: the items screen closes and the system
  // menu is asked for.
  Add(kItemGoods, kGoods, 3);
  ASSERT_NE(Open(), nullptr);
  d.SetState(75, 0);
  // Starts from a mode other than Normal, so the last check shows that leaving by a page input
  // resets the mode.
  inv->m_curInvenMode = ZarnMenuDlgInventory::Manage;
  d.Frame({158});
  EXPECT_EQ(d.State(42), 1);
  EXPECT_EQ(d.State(2), 0);
  EXPECT_EQ(d.State(75), 3);
  EXPECT_EQ(inv->m_curInvenMode, ZarnMenuDlgInventory::Normal);
}

TEST_F(InventoryTest, WithDetailHelpOpenOnlyTheCloseAndPageInputsAct) {
  Add(kItemGoods, kGoods, 3);
  Add(kItemGoods, kStuckGoods, 3);
  ASSERT_NE(Open(), nullptr);
  // State 67 marks the detail help as open. The inputs that follow include cursor down (143),
  // decide (150) and right (145), each of which would otherwise move the cursor, open the command
  // menu or change the tab.
  d.SetState(67, 1);
  for (tl_int32 bit : {143, 135, 150, 145}) d.Frame({bit});
  EXPECT_EQ(inv->m_cursorRow, 0);
  EXPECT_EQ(d.State(2), 2);
  EXPECT_FALSE(inv->m_isMovingTab);
  // The page is set to 1 first because the page input works from state 75. Leaving this way also
  // has to clear the help state, or the help would still count as open on the next page.
  d.SetState(75, 1);
  d.Frame({157});  // page 1 -> the status page (21)
  EXPECT_EQ(d.State(21), 1);
  EXPECT_EQ(d.State(67), 0);
  d.SetState(67, 1);
  d.Frame({154});
  EXPECT_EQ(d.State(2), 0);
  EXPECT_EQ(d.State(67), 0);
}

TEST_F(InventoryTest, APadInputRightAfterActivationIsIgnoredForOneFrame) {
  Add(kItemGoods, kGoods, 3);
  Add(kItemGoods, kStuckGoods, 3);
  ASSERT_NE(Open(), nullptr);
  // Switching the dialog off and on raises the flag again after Open() has used it up. The first
  // press of 143 is swallowed and clears the flag; the second moves the cursor to row 1. Without
  // that gap, a press that closed another dialog could also act on the list.
  d.system.ActivateDialog(kInventory, false);
  d.system.ActivateDialog(kInventory, true);
  EXPECT_TRUE(inv->isJustActivated);
  d.Frame({143});
  EXPECT_EQ(inv->m_cursorRow, 0);
  EXPECT_FALSE(inv->isJustActivated);
  d.Frame({143});
  EXPECT_EQ(inv->m_cursorRow, 1);
}

TEST_F(InventoryTest, AForceCloseWithTheCommandMenuOpenClosesTheInventory) {
  Add(kItemGoods, kGoods, 3);
  ASSERT_NE(Open(), nullptr);
  // Given a value other than 0 so that the reset by the close can be seen.
  d.SetState(8, 2);
  OpenCommands();
  // State 136 is the request to force the close. The screen answers it while the command menu has
  // the input, and resets it to 0 so that the request acts once.
  d.SetState(136, 1);
  d.Frame();
  EXPECT_EQ(d.State(2), 0);
  // The value -2 marks a forced close; an ordinary cancel leaves -1 in state 78.
  EXPECT_EQ(d.State(78), -2);
  EXPECT_EQ(d.State(79), -2);
  EXPECT_EQ(d.State(8), 0);
  EXPECT_EQ(d.State(136), 0);
}

TEST_F(InventoryTest, CancelClosesTheListAndLeavesTheStorageViewOnItsOldTab) {
  Add(kItemGoods, kKeyGoods, 1);
  Add(kItemGoods, ZarnMenuDlgInventory::kBoxKeyGoods, 1);
  ASSERT_NE(Open(), nullptr);
  d.SetState(8, 2);
  // A cancel differs from the forced close: the screen goes to step 3 and not straight to 0, and
  // state 8 falls back from 2 to 1 and not to 0.
  d.Frame({151});
  EXPECT_EQ(d.State(2), 3);
  EXPECT_EQ(d.State(8), 1);
  EXPECT_EQ(d.State(78), -1);
  EXPECT_TRUE(Heard(200));
}

// ---- the command menu

TEST_F(InventoryTest, TheCommandMenuTakesOneDecidePerOpening) {
  Add(kItemGoods, kGoods, 3);
  ASSERT_NE(Open(), nullptr);
  OpenCommands();
  // The column is the command number that the menu hands over: 1 discards and 2 reorders.
  cmd->m_column = 2;
  d.Frame({150});
  EXPECT_TRUE(cmd->commandLatched);
  // A command takes two frames. In the first the menu writes it to PendingInventoryCommand and
  // latches; in the next the inventory picks it up. Every test that goes through the menu needs
  // this second frame.
  d.Frame();
  // The inventory took the reorder command: back to the list in Manage mode.
  EXPECT_EQ(d.State(2), 2);
  EXPECT_EQ(inv->m_curInvenMode, ZarnMenuDlgInventory::Manage);
  // Clearing the pending command by hand does not release the latch, so the following OnDecide()
  // writes nothing and the value stays -1. This is what stops a repeated press from queuing a
  // second command.
  ZarnMenuDlgInventory::PendingInventoryCommand = -1;
  cmd->m_column = 3;
  cmd->OnDecide();
  EXPECT_EQ(ZarnMenuDlgInventory::PendingInventoryCommand, -1);
  // Property 1006 marks a new opening and releases the latch. The same decide on column 3 now goes
  // through.
  d.SendProperty(kCommands, 1006, 0);
  cmd->OnDecide();
  EXPECT_EQ(ZarnMenuDlgInventory::PendingInventoryCommand, 3);
}

TEST_F(InventoryTest, AnItemThatBecomesUsableLosesItsGreyOutWhileTheMenuIsOpen) {
  Add(kItemGoods, kGoods, 3);
  ASSERT_NE(Open(), nullptr);
  // Switched off before the menu opens, because the usable state is handed over on opening.
  links.usable = false;
  OpenCommands();
  EXPECT_TRUE(cmd->notUsable);
  EXPECT_TRUE(d.Visible(kCommands, u"grayout_drop00"));
  links.usable = true;
  // While the item is greyed out, the open menu asks again in each frame, so one frame is enough
  // to lift the grey-out.
  d.Frame();
  EXPECT_FALSE(cmd->notUsable);
  EXPECT_FALSE(d.Visible(kCommands, u"grayout_drop00"));
  // The other way only on the next opening (the inventory's resend while open aside,
  // the command menu keeps the usable state it learnt once it is usable again).
  cmd->SetProperty(5000, VaRerez::VaRerezValue(0));
  EXPECT_TRUE(cmd->notUsable);
}

TEST_F(InventoryTest, GoodsThatMayNotBeDiscardedShowTheDiscardGreyOutAndAreRefused) {
  Add(kItemGoods, kStuckGoods, 3);
  ASSERT_NE(Open(), nullptr);
  OpenCommands();
  EXPECT_TRUE(cmd->notDiscardable);
  EXPECT_TRUE(d.Visible(kCommands, u"grayout_drop01"));
  // Opening the menu may already have left sounds in the record, and the check below must hear the
  // refusal itself.
  d.ClearSounds();
  cmd->m_column = 1;
  d.Frame({150});
  EXPECT_EQ(ZarnMenuDlgInventory::PendingInventoryCommand, -1);
  EXPECT_TRUE(Heard(200));
  // A refused command must not latch, or the player could choose no other command until the menu
  // was opened again.
  EXPECT_FALSE(cmd->commandLatched);
}

// ---- discard

TEST_F(InventoryTest, DiscardingMoreThanTheStackDropsWhatIsHeld) {
  const tl_int32 i = Add(kItemGoods, kGoods, 3);
  ASSERT_NE(Open(), nullptr);
  OpenCommands();
  cmd->m_column = 1;
  d.Frame({150});
  d.Frame();
  EXPECT_EQ(d.State(2), 7);  // the quantity question
  // Slot 0 of the request is the message id and slot 5 the highest number the player may choose,
  // here the whole stack of 3.
  EXPECT_EQ(inv->dialogRequest[0], 11000);
  EXPECT_EQ(inv->dialogRequest[5], 3);
  // Plays the script's part of putting up question 2, the one with a quantity; the yes/no discard
  // of a single item is question 1.
  inv->SetProperty(1017, VaRerez::VaRerezValue(2));
  EXPECT_EQ(d.State(17), 3);
  EXPECT_EQ(d.State(122), 3);
  EXPECT_EQ(d.State(84), 1);
  // The spin value has to be set before the answer, since the frame after the answer reads both.
  // It is above the 3 held on purpose: the amount is limited again when the discard is carried
  // out, giving 3 and not 5.
  GenDlgCtrl::Get().Result_SpinVal = 5;
  d.AnswerGeneralDialog(1);
  d.Frame();
  EXPECT_EQ(d.State(2), 2);
  const InventoryEntry* e = player.equipGameData.GetInventoryEntry(i);
  // A used-up stack may be gone, disabled or left with quantity 0; each of these counts as no
  // longer held.
  EXPECT_TRUE(!e || !e->enabled || e->quantity == 0);
  ASSERT_EQ(links.drops.size(), 1u);
  EXPECT_EQ(links.drops[0].type, kItemGoods);
  EXPECT_EQ(links.drops[0].id, kGoods);
  // Goods carry no durability, so the record says -1; equipment passes on its own value.
  EXPECT_EQ(links.drops[0].durability, -1);
  EXPECT_EQ(links.drops[0].quantity, 3);
}

TEST_F(InventoryTest, ADiscardOfNoneOrANegativeCountDropsNothing) {
  const tl_int32 i = Add(kItemGoods, kGoods, 3);
  ASSERT_NE(Open(), nullptr);
  for (tl_int32 chosen : {0, -4}) {
    // Called directly, without the question, so DiscardItem() has to reject the count by itself.
    // The index it works on is that of the entry under the cursor.
    inv->DiscardItem(chosen);
    EXPECT_EQ(player.equipGameData.GetInventoryEntry(i)->quantity, 3);
  }
  EXPECT_TRUE(links.drops.empty());
  // A busy player discards nothing.
  links.mayAct = false;
  inv->DiscardItem(1);
  EXPECT_EQ(player.equipGameData.GetInventoryEntry(i)->quantity, 3);
  EXPECT_TRUE(links.drops.empty());
}

TEST_F(InventoryTest, AnEquippedRingIsRefusedAndAnUnequippedOneDropsWithItsDurability) {
  const tl_int32 worn = Add(kItemAccessory, kRing);
  const tl_int32 spare = Add(kItemAccessory, kRing);
  // The slot stores the inventory index of the worn ring. The two rings have the same id, so only
  // the index can tell the worn one from the spare.
  player.equipGameData.SetSlot(13, kItemAccessory | kRing, worn, true);
  player.equipGameData.GetInventory().SetDurability(spare, 42);
  ASSERT_NE(Open(), nullptr);
  OnTab(7);
  ASSERT_EQ(inv->GetOrder().size(), 2u);
  // Looks for the entry by its index, so the test does not depend on which ring is listed first.
  // The limit of four steps keeps a cursor that does not move from looping for ever, and the
  // ASSERT then reports it.
  for (int k = 0; k < 4 && inv->SelectedEntry() != worn; ++k) d.Frame({143});
  ASSERT_EQ(inv->SelectedEntry(), worn);
  d.ClearSounds();
  // Writes the command straight to the inventory and so passes over the command menu with its
  // grey-outs. The refusal therefore has to come from the inventory itself.
  ZarnMenuDlgInventory::PendingInventoryCommand = 1;
  d.Frame();
  EXPECT_TRUE(Heard(200));
  EXPECT_EQ(d.State(2), 2);
  for (int k = 0; k < 4 && inv->SelectedEntry() != spare; ++k) d.Frame({143});
  ASSERT_EQ(inv->SelectedEntry(), spare);
  ZarnMenuDlgInventory::PendingInventoryCommand = 1;
  d.Frame();
  // A single item leads to step 6, a plain yes or no, where a stack leads to step 7 with a
  // quantity.
  EXPECT_EQ(d.State(2), 6);
  EXPECT_EQ(inv->dialogRequest[0], 11003);
  inv->SetProperty(1017, VaRerez::VaRerezValue(1));
  d.AnswerGeneralDialog(1);
  d.Frame();
  ASSERT_EQ(links.drops.size(), 1u);
  EXPECT_EQ(links.drops[0].type, kItemAccessory);
  EXPECT_EQ(links.drops[0].durability, 42);
  EXPECT_EQ(links.drops[0].quantity, 1);
  // One ring remains, the worn one.
  EXPECT_EQ(player.equipGameData.GetItemCount(kItemAccessory, kRing), 1);
}

TEST_F(InventoryTest, AnUnansweredOrRefusedQuestionDiscardsNothing) {
  const tl_int32 i = Add(kItemGoods, kGoods, 3);
  ASSERT_NE(Open(), nullptr);
  ZarnMenuDlgInventory::PendingInventoryCommand = 1;
  d.Frame();
  inv->SetProperty(1017, VaRerez::VaRerezValue(2));
  // Button 1 accepts and button 2 declines. After declining, the pending flag of question 2 must
  // be down, or the answer to a later dialog could be taken for this one.
  d.AnswerGeneralDialog(2);
  d.Frame();
  EXPECT_EQ(d.State(2), 2);
  EXPECT_EQ(player.equipGameData.GetInventoryEntry(i)->quantity, 3);
  EXPECT_TRUE(links.drops.empty());
  EXPECT_FALSE(inv->answerPending[2]);
}

// ---- the storage view and the limits of a move

TEST_F(InventoryTest, TheBoxKeyOpensTheStorageViewAndCancelReturnsToTheOldTab) {
  // The box key is an item in the list. Deciding on it opens the storage view in place of the
  // command menu.
  Add(kItemGoods, ZarnMenuDlgInventory::kBoxKeyGoods, 1);
  RepositoryEntry boxed;
  boxed.key = kItemWeapon | kBow;
  boxed.displayIndex = 1;
  boxed.flags = 1;
  ASSERT_GE(player.GetItemBox()->AddEntry(boxed, 1), 0);
  ASSERT_NE(Open(), nullptr);
  d.Frame({150});
  EXPECT_TRUE(inv->IsStorageView());
  // The storage view has its own set of tabs, 0 to 13, against 8 for the inventory. The tab number
  // in state 108 means something else in each view, so both views need their tab put back on a
  // switch.
  EXPECT_EQ(inv->GetTabCount(), 14);
  EXPECT_EQ(d.State(108), 0);
  OnTab(7);
  EXPECT_EQ(Listed(), std::vector<tl_int32>({kBow}));
  d.Frame({151});
  EXPECT_FALSE(inv->IsStorageView());
  EXPECT_EQ(d.State(108), 0);
  // The storage tab is kept in savedTab while state 108 goes back to the inventory's tab 0.
  EXPECT_EQ(inv->savedTab, 7);
}

TEST_F(InventoryTest, TheFreeWeightOfAWithdrawalHasAFloorAndAFlooredStep) {
  // A tiny remainder such as 0.00004 counts as no room, a small real one such as 0.05 is raised to
  // 0.1, and larger values pass unchanged.
  EXPECT_EQ(inventory::EffectiveFreeWeight(0.00004f), 0.0f);
  EXPECT_EQ(inventory::EffectiveFreeWeight(0.05f), 0.1f);
  EXPECT_EQ(inventory::EffectiveFreeWeight(3.5f), 3.5f);
  // The arguments are the count wanted, the free weight and the weight of one. 0.1 / 0.05 allows 2
  // of the 10. Weightless items are not limited at all, which also avoids a division by zero, and
  // a negative count becomes 0.
  EXPECT_EQ(inventory::CountWithinWeight(10, 0.0f, 0.5f), 0);
  EXPECT_EQ(inventory::CountWithinWeight(10, 0.1f, 0.05f), 2);
  EXPECT_EQ(inventory::CountWithinWeight(10, 0.0f, 0.0f), 10);
  EXPECT_EQ(inventory::CountWithinWeight(-3, 9.0f, 1.0f), 0);
  // In the screen: 0.00004 free offers none of a goods of weight 0.5.
  RepositoryEntry boxed;
  boxed.key = kItemGoods | kGoods;
  boxed.flags = 1;
  const tl_int32 s = player.GetItemBox()->AddEntry(boxed, 10);
  ASSERT_GE(s, 0);
  // Nothing is carried in this test, so the limit is also the free weight.
  player.weightLimits.inventoryWeightLimit = 0.00004f;
  ASSERT_NE(Open(), nullptr);
  d.SetState(117, 1);
  inv->WithdrawFromStorage(s);
  EXPECT_EQ(d.State(2), 9);
  // Lack of weight does not refuse the withdrawal. The quantity question still comes up, with 0 as
  // its highest number.
  EXPECT_EQ(inv->dialogRequest[5], 0);
  player.weightLimits.inventoryWeightLimit = 0.05f;
  inv->WithdrawFromStorage(s);
  EXPECT_EQ(inv->dialogRequest[5], 0);  // 0.1 / 0.5 is still none
}

TEST_F(InventoryTest, AFullSecondPartRefusesAWithdrawalEvenOfACarriedItem) {
  EquipInventoryData& inventoryData = player.equipGameData.GetInventory();
  Add(kItemGoods, kGoods, 1);
  // Swords do not stack, so each one takes an entry of its own until the second part is full. The
  // event part keeps its separate entries and is subtracted from the capacity.
  for (tl_int32 k = 0; inventoryData.GetGeneralCount() < inventoryData.GetCapacity() - inventoryData.GetEventPartSize(); ++k) {
    ASSERT_GE(player.equipGameData.AddItem(kItemWeapon, kSword, 1, false, true), 0) << k;
  }
  RepositoryEntry boxed;
  boxed.key = kItemGoods | kGoods;
  boxed.flags = 1;
  const tl_int32 s = player.GetItemBox()->AddEntry(boxed, 4);
  ASSERT_NE(Open(), nullptr);
  d.SetState(117, 1);
  // One kGoods is already carried and could take the 4 boxed ones without a new entry. The full
  // part is checked before that, so the withdrawal ends in the refusal step 11.
  inv->WithdrawFromStorage(s);
  EXPECT_EQ(d.State(2), 11);
  EXPECT_EQ(inv->dialogRequest[0], 23007);
  EXPECT_EQ(inv->dialogRequest[2], 0);
}

TEST_F(InventoryTest, ADepositOfAStackTheBoxHoldsInFullIsRefused) {
  const tl_int32 i = Add(kItemGoods, kSmallGoods, 5);
  RepositoryEntry boxed;
  boxed.key = kItemGoods | kSmallGoods;
  boxed.flags = 1;
  // The box uses the same stack limit as the inventory, the 20 from the goods row, so this stack
  // has no room left.
  ASSERT_GE(player.GetItemBox()->AddEntry(boxed, 20), 0);
  ASSERT_NE(Open(), nullptr);
  inv->PrepareDeposit(i);
  EXPECT_EQ(d.State(2), 10);
  EXPECT_EQ(inv->dialogRequest[0], 23002);
  // With room for 3 more the question offers 3.
  player.GetItemBox()->AddQuantity(-3, player.GetItemBox()->FindItemIndex(kItemGoods, kSmallGoods));
  inv->PrepareDeposit(i);
  EXPECT_EQ(d.State(2), 8);
  EXPECT_EQ(inv->dialogRequest[0], 23010);
  EXPECT_EQ(inv->dialogRequest[5], 3);
  // The index is remembered because the answer arrives in a later frame and has to act on this
  // entry.
  EXPECT_EQ(inv->quantityTargetIndex, i);
}

TEST_F(InventoryTest, ATransferNeverMovesMoreThanIsHeldNorAnUnstorableItem) {
  const tl_int32 i = Add(kItemGoods, kGoods, 3);
  const tl_int32 key = Add(kItemGoods, ZarnMenuDlgInventory::kBoxKeyGoods, 1);
  ASSERT_NE(Open(), nullptr);
  // Asking for 4 of 3 moves nothing at all. A transfer is refused as a whole, unlike a discard,
  // which is cut down to what is held.
  EXPECT_FALSE(inv->TransferItem(i, 4));
  EXPECT_FALSE(inv->TransferItem(i, 0));
  EXPECT_FALSE(inv->TransferItem(key, 1));  // not storable
  EXPECT_EQ(player.equipGameData.GetInventoryEntry(i)->quantity, 3);
  EXPECT_EQ(player.GetItemBox()->CountItem(kGoods, kItemGoods), 0);
  // The amount leaves one side and arrives on the other: 1 stays and 2 are boxed, still 3 in all.
  EXPECT_TRUE(inv->TransferItem(i, 2));
  EXPECT_EQ(player.equipGameData.GetInventoryEntry(i)->quantity, 1);
  EXPECT_EQ(player.GetItemBox()->CountItem(kGoods, kItemGoods), 2);
}

// ---- inline members

TEST_F(InventoryTest, TheMixedSortOrdersByTheEntriesDisplayIndices) {
  RepositoryData& box = *player.GetItemBox();
  box.GetEntry(3)->displayIndex = 9;
  box.GetEntry(1)->displayIndex = 4;
  Add(kItemGoods, kGoods, 1);
  const tl_int32 second = Add(kItemGoods, kStuckGoods, 1);
  // Goods of kind 0 go to the second part, which begins after the event part; the first one added
  // lies at its start and this one right behind it.
  ASSERT_EQ(second, player.equipGameData.GetInventory().GetEventPartSize() + 1);
  // Inventory entry 1 does not exist (entry 1 of the first part): key 0.
  std::vector<tl_int32> codes = {6, 2, 3};
  // The context keeps a pointer to the codes. Overwriting an element later is seen by it, but
  // growing the vector could move the storage and leave the pointer dangling.
  StorageSortContext context{codes.data(), &box, &player.equipGameData.GetInventory()};
  EXPECT_EQ(context.KeyOf(3), 0);
  player.equipGameData.GetInventory().SetDisplayIndex(second, 5);
  codes[2] = 2 * second + 1;
  std::vector<tl_int32> positions = {0, 1, 2};
  // IsBefore() takes positions in the code array, while KeyOf() takes a code. The keys by position
  // are 9, 4 and 5, which gives the order 1, 2, 0.
  std::sort(positions.begin(), positions.end(), [&](tl_int32 a, tl_int32 b) { return context.IsBefore(a, b); });
  EXPECT_EQ(positions, std::vector<tl_int32>({1, 2, 0}));  // codes 2, 2 * second + 1, 6
  // A box index outside 0..2047 counts as key 0.
  EXPECT_EQ(context.KeyOf(2 * 2048), 0);
  EXPECT_EQ(context.KeyOf(-2), 0);
}

TEST_F(InventoryTest, TheBoxEntriesAnswerOnlyInsideTheBox) {
  RepositoryData& box = *player.GetItemBox();
  // 2047 is the last entry of the box. The two checks belong together, since equality alone would
  // also hold if both calls gave null.
  EXPECT_EQ(GetIndexedEntry32(2047, &box), box.GetEntry(2047));
  EXPECT_NE(GetIndexedEntry32(2047, &box), nullptr);
  EXPECT_EQ(GetIndexedEntry32(2048, &box), nullptr);
  EXPECT_EQ(GetIndexedEntry32(-1, &box), nullptr);
  EXPECT_EQ(GetIndexedEntry32(0, nullptr), nullptr);
}

TEST_F(InventoryTest, TheModeListBoxStartsOnTheModesRow) {
  tl_int32 mode = ZarnMenuDlgInventory::Sort;
  // The caller owns the item and deletes it. The cast to DbgMenuTweaker<tl_int32> relies on the
  // list box being built on that class.
  DbgMenuItem* item = NewInvenModeDbgListBox(&mode);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(static_cast<DbgMenuTweaker<tl_int32>*>(item)->GetInitial(), 2);
  delete item;
  mode = 1;
  item = NewInvenModeDbgListBox(&mode);
  // The value 1 belongs to no row of the list box, so it starts without a selection at -1.
  EXPECT_EQ(static_cast<DbgMenuTweaker<tl_int32>*>(item)->GetInitial(), -1);
  delete item;
  EXPECT_EQ(NewInvenModeDbgListBox(nullptr), nullptr);
}

// ---- pointer input and the debug page

TEST_F(InventoryTest, PointerRowsBarsAndTheSecondaryClickDriveTheList) {
  Add(kItemGoods, kGoods, 3);
  Add(kItemGoods, kStuckGoods, 1);
  Add(kItemGoods, kSmallGoods, 2);
  ASSERT_NE(Open(), nullptr);
  ASSERT_EQ(inv->GetOrder().size(), 3u);
  MenuPointerInfo info;
  // Hovering a data row (200 + r) moves the cursor there without deciding it.
  inv->OnInput(ZarnMenuDialog::kEntered, 201, info);
  EXPECT_EQ(inv->m_cursorRow, 1);
  EXPECT_EQ(d.State(2), 2);
  // A row past the list's end does nothing.
  inv->OnInput(ZarnMenuDialog::kEntered, 103, info);
  EXPECT_EQ(inv->m_cursorRow, 1);
  // The wheel up over a button row (100 + r) moves up.
  info.wheel = 1.0f;
  inv->OnInput(ZarnMenuDialog::kWheel, 100, info);
  EXPECT_EQ(inv->m_cursorRow, 0);
  // The scroll bar (key 5) held in its lower zone steps down, in its middle not at all.
  info.relative[1] = 0.95f;
  inv->OnInput(ZarnMenuDialog::kLeftRepeat, 5, info);
  EXPECT_EQ(inv->m_cursorRow, 1);
  info.relative[1] = 0.5f;
  inv->OnInput(ZarnMenuDialog::kLeftRepeat, 5, info);
  EXPECT_EQ(inv->m_cursorRow, 1);
  // A click on the third button row decides its entry: the command menu opens on it.
  inv->OnInput(ZarnMenuDialog::kLeftClick, 102, info);
  EXPECT_EQ(d.State(2), 4);
  // Despite its name the field holds a position in the list. The inventory index of the entry
  // comes from EntryAtPosition(2) and reaches state 114 in the next frame.
  EXPECT_EQ(inv->m_selectedInvenId, 2);
  d.Frame();
  EXPECT_EQ(d.State(114), inv->EntryAtPosition(2));
  // Outside the list state pointer input does nothing; back in it the secondary click
  // on the whole dialog closes the list.
  inv->OnInput(ZarnMenuDialog::kRightClick, 99999999, info);
  EXPECT_EQ(d.State(2), 4);
  d.SetState(2, 2);
  inv->OnInput(ZarnMenuDialog::kRightClick, 99999999, info);
  EXPECT_EQ(d.State(2), 3);
}

TEST_F(InventoryTest, TheDebugPageShowsTheModeAndThePickedPositionsWhileTheScreenLives) {
  DbgMenuItemNode* root = d.menu->GetDebugNode();
  ASSERT_NE(root, nullptr);
  // Counted before opening, since the root may already hold other nodes; the test compares against
  // this number at the end.
  const tl_size before = root->GetChildCount();
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(root->GetChildCount(), before + 1);
  ASSERT_NE(inv->debugNode, nullptr);
  EXPECT_EQ(dbgmenutest::Title(*inv->debugNode), u"ZarnMenuDlgInventory");
  ASSERT_EQ(inv->debugNode->GetChildCount(), 4u);
  EXPECT_EQ(dbgmenutest::DrawnLine(*inv->debugNode->GetChild(0)).substr(0, 17), u"m_curInvenMode : ");
  // The source position's tweaker writes the screen's field.
  inv->m_srcSelectedInvenId = 3;
  const std::u16string shown = dbgmenutest::DrawnLine(*inv->debugNode->GetChild(2));
  EXPECT_NE(shown.find(u"3"), std::u16string::npos) << std::string(shown.begin(), shown.end());
  // The tweaker works on the screen's own field, so 3 becomes 4 there. For that reason the page
  // must not outlive the screen, which the count after closing confirms.
  inv->debugNode->GetChild(2)->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(inv->m_srcSelectedInvenId, 4);
  d.Close(kInventory);
  d.Close(kCommands);
  d.Frame();
  EXPECT_EQ(root->GetChildCount(), before);
}

// ---- the storage box

class StorageBoxTest : public InventoryTest {
 protected:
  ZarnMenuDlgRepository* OpenBox() {
    box = dynamic_cast<ZarnMenuDlgRepository*>(d.Open(u"Ins_C07", u"c07", u"ZarnMenuDlgRepository"));
    if (!box) return nullptr;
    d.SendProperty(u"Ins_C07", 3001, 1);
    d.SendProperty(u"Ins_C07", 3000, 4);
    d.SendProperty(u"Ins_C07", 1004, 0);
    // State 26 is for the box what state 2 is for the inventory: 1 asks for the open, 2 is the
    // list and 4 the notice that the box is full.
    d.SetState(26, 1);
    d.SendProperty(u"Ins_C07", 1016, 0);
    d.system.ActivateDialog(u"Ins_C07", true);
    d.Frame();
    d.Frame();
    EXPECT_EQ(d.State(26), 2);
    return box;
  }
  // Puts a stack straight into the box, past the checks of a deposit. It returns the entry's
  // index, negative when the box did not take it.
  tl_int32 Boxed(tl_int32 category, tl_int32 id, tl_int32 count) {
    RepositoryEntry e;
    e.key = category | id;
    e.displayIndex = 1;
    e.flags = 1;
    return player.GetItemBox()->AddEntry(e, count);
  }
  // GetItemCount() takes the category first and CountItem() the id first. These two helpers give
  // the tests one order, so the arguments cannot be mixed up from one call to the next.
  tl_int32 Carried(tl_int32 category, tl_int32 id) { return player.equipGameData.GetItemCount(category, id); }
  tl_int32 InBox(tl_int32 category, tl_int32 id) { return player.GetItemBox()->CountItem(id, category); }
  ZarnMenuDlgRepository* box = nullptr;
};

TEST_F(StorageBoxTest, WithdrawingAllTakesWhatTheStackHasRoomFor) {
  // takenAll is the smaller of the boxed count and the room in the carried stack. For the second
  // case 99 - 95 leaves 4, for the arrows 999 - 990 leaves 9.
  const struct {
    tl_int32 category, id, carried, boxed, takenAll;
  } cases[] = {
      {kItemGoods, kGoods, 3, 10, 10},    // room for 96
      {kItemGoods, kGoods, 95, 10, 4},    // room for 4
      {kItemWeapon, kArrow, 990, 20, 9},  // arrows stack to 999
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.carried);
    // All cases run on one open screen, so both containers are emptied before each; otherwise the
    // counts of the last case would add up.
    player.equipGameData.UnequipAndRemoveAll();
    player.GetItemBox()->Clear();
    Add(c.category, c.id, c.carried);
    ASSERT_GE(Boxed(c.category, c.id, c.boxed), 0);
    if (!box) {
      ASSERT_NE(OpenBox(), nullptr);
    }
    // The box keeps its tab in state 131, not in 108, and numbers its tabs like the inventory
    // does, so arrows are on tab 5.
    d.SetState(131, c.category == kItemWeapon ? 5 : 0);
    box->m_needCollectData = true;
    d.Frame();
    // One row: the carried entry's, with both counts.
    ASSERT_EQ(box->GetOrder().size(), 1u);
    // An odd code is an inventory entry. An item that is both carried and boxed gets one row, and
    // the carried entry stands for it.
    EXPECT_EQ(box->CodeAtCursor() & 1, 1);
    EXPECT_EQ(box->rowInventoryCount[0], c.carried);
    EXPECT_EQ(box->rowBoxCount[0], c.boxed);
    // Input 171 withdraws all that fits. What does not fit stays in the box, so the two sums below
    // add up to the starting amount.
    d.Frame({171});
    EXPECT_EQ(Carried(c.category, c.id), c.carried + c.takenAll);
    EXPECT_EQ(InBox(c.category, c.id), c.boxed - c.takenAll);
  }
}

TEST_F(StorageBoxTest, DepositingAllOfAnEquippedStackLeavesOne) {
  const tl_int32 arrows = Add(kItemWeapon, kArrow, 5);
  player.equipGameData.SetSlot(4, kArrow, arrows, true);
  const tl_int32 sword = Add(kItemWeapon, kSword);
  player.equipGameData.SetSlot(1, kSword, sword, true);
  ASSERT_NE(OpenBox(), nullptr);
  d.SetState(131, 5);
  box->m_needCollectData = true;
  d.Frame();
  // Input 170 deposits everything that can be spared. For an equipped stack that is one less than
  // the count, so 4 of the 5 arrows go and the slot still points at a filled entry.
  d.Frame({170});
  EXPECT_EQ(Carried(kItemWeapon, kArrow), 1);
  EXPECT_EQ(InBox(kItemWeapon, kArrow), 4);
  // One of an equipped single item is refused (the count is 0).
  d.SetState(131, 4);
  box->m_needCollectData = true;
  d.Frame();
  d.ClearSounds();
  // Input 168 moves a single item. The worn sword can spare 1 - 1 = 0, so the input is answered
  // with the refusal sound.
  d.Frame({168});
  EXPECT_EQ(Carried(kItemWeapon, kSword), 1);
  EXPECT_TRUE(Heard(200));
}

TEST_F(StorageBoxTest, TheMoveInputsWaitAfterATabMoveButTheQuantityStepsDoNot) {
  Add(kItemGoods, kGoods, 5);
  ASSERT_NE(OpenBox(), nullptr);
  // The block starts in a frame in which the tab is moving. The flag is taken back at once, so
  // what holds the inputs off below is the remaining time and not the movement.
  box->m_isMovingTab = true;
  d.Frame();
  box->m_isMovingTab = false;
  EXPECT_FLOAT_EQ(box->moveBlockTime, ZarnMenuDlgRepository::kMoveBlockSeconds);
  for (tl_int32 bit : {168, 170, 172}) d.Frame({bit});
  EXPECT_EQ(InBox(kItemGoods, kGoods), 0);
  // In quantity mode right still moves one at once.
  d.Frame({150});
  // Quantity mode has to be on for right to mean one item more; in the plain list the same input
  // belongs to the tabs.
  ASSERT_TRUE(box->m_isChangeQuantityMode);
  d.Frame({145});
  EXPECT_EQ(InBox(kItemGoods, kGoods), 1);
  // Once the 0.3 s have passed the single-item input acts.
  for (int k = 0; k < 10; ++k) d.Frame();
  d.Frame({168});
  // One item from the quantity step and one from the single-item input make 2.
  EXPECT_EQ(InBox(kItemGoods, kGoods), 2);
}

TEST_F(StorageBoxTest, AFullBoxTurnsEveryDepositIntoTheBoxFullNotice) {
  Add(kItemGoods, kGoods, 5);
  RepositoryData& boxData = *player.GetItemBox();
  ASSERT_GE(Boxed(kItemGoods, kGoods, 1), 0);
  // Swords do not stack, so each fills one of the remaining entries after the goods in entry 0.
  for (tl_int32 i = 1; i < RepositoryData::kEntries; ++i) ASSERT_GE(Boxed(kItemWeapon, kSword, 1), 0) << i;
  ASSERT_EQ(boxData.GetTailIndex(), 2047);
  ASSERT_FALSE(boxData.HasRoom());
  ASSERT_NE(OpenBox(), nullptr);
  d.Frame({168});  // would only add to the boxed stack
  EXPECT_EQ(InBox(kItemGoods, kGoods), 1);
  EXPECT_EQ(d.State(26), 4);
  EXPECT_TRUE(box->boxFullNotice);
  // Property 1017 is again the script's call to show the dialog that the screen has prepared. Only
  // after it does an answer bring the box back to its list.
  d.SendProperty(u"Ins_C07", 1017, 0);
  EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, 23006);
  EXPECT_TRUE(box->noticePending);
  d.AnswerGeneralDialog(1);
  d.Frame();
  EXPECT_EQ(d.State(26), 2);
}

TEST_F(StorageBoxTest, AnUnstorableItemNeverEntersTheBoxByAnyCommand) {
  const tl_int32 key = Add(kItemGoods, ZarnMenuDlgInventory::kBoxKeyGoods, 1);
  ASSERT_NE(OpenBox(), nullptr);
  // It is not even listed by the box.
  EXPECT_TRUE(box->GetOrder().empty());
  // The code 2 * key + 1 names the inventory entry directly, as though a row for it existed, so
  // DepositFromRow() has to check the storable bit itself.
  EXPECT_FALSE(box->DepositFromRow(2 * key + 1, true));
  EXPECT_FALSE(box->DepositFromRow(2 * key + 1, false));
  for (tl_int32 bit : {168, 170, 172, 150, 145, 136, 174}) d.Frame({bit});
  // Nor through the inventory's deposit, its quantity answer or its transfer.
  d.Close(u"Ins_C07");
  ASSERT_NE(Open(), nullptr);
  inv->PrepareDeposit(key);
  // Sets up the state of an accepted quantity question for this item without the question having
  // been asked. The step that takes the answer must therefore check the item again and not rely on
  // PrepareDeposit() having done so.
  inv->quantityTargetIndex = key;
  inv->answerPending[3] = true;
  GenDlgCtrl::Get().Result_SpinVal = 1;
  GenDlgCtrl::Get().Result_ButtonID = 1;
  d.Frame();
  EXPECT_FALSE(inv->TransferItem(key, 1));
  EXPECT_EQ(InBox(kItemGoods, ZarnMenuDlgInventory::kBoxKeyGoods), 0);
  EXPECT_EQ(Carried(kItemGoods, ZarnMenuDlgInventory::kBoxKeyGoods), 1);
}

TEST_F(StorageBoxTest, FuzzedCommandsNeverMakeItems) {
  Add(kItemGoods, kGoods, 7);
  Add(kItemGoods, kSmallGoods, 20);
  Add(kItemWeapon, kArrow, 40);
  Add(kItemWeapon, kSword);
  Add(kItemAccessory, kRing);
  Boxed(kItemGoods, kGoods, 5);
  Boxed(kItemWeapon, kBow, 1);
  // A box whose tail names entries past its used ones.
  player.GetItemBox()->SetTailIndex(2047);
  // Has to name every kind added above, including the bow that starts in the box. A kind left out
  // would not be counted, and an extra one of it would go unnoticed.
  const std::vector<std::pair<tl_int32, tl_int32>> kinds = {{kItemGoods, kGoods}, {kItemGoods, kSmallGoods},
                                                            {kItemWeapon, kArrow}, {kItemWeapon, kSword},
                                                            {kItemWeapon, kBow},   {kItemAccessory, kRing}};
  auto total = [&] {
    tl_int32 n = 0;
    for (const auto& [category, id] : kinds) n += Carried(category, id) + InBox(category, id);
    return n;
  };
  // The stacks above add up to 7 + 20 + 40 + 1 + 1 in the inventory and 5 + 1 in the box, 75 in
  // all.
  const tl_int32 before = total();
  ASSERT_NE(OpenBox(), nullptr);
  ASSERT_NE(Open(), nullptr);
  const std::vector<std::u16string> dialogs = {u"Ins_C07", kInventory, kCommands};
  const menudriver::MenuScriptDriver::FuzzReport report =
      d.Fuzz(7, 10000, dialogs, {1001, 1004, 1005, 1006, 1010, 1016, 1017, 2006, 2515, 5000}, [&](menudriver::MenuScriptDriver&) {
        // The random commands may close a dialog. Opening it again keeps the rest of the run
        // working on live screens.
        if (!d.IsOpen(u"Ins_C07")) OpenBox();
        if (!d.IsOpen(kInventory)) Open();
      });
  EXPECT_EQ(report.frames, 10000);
  const tl_int32 after = total();
  // Only a discard takes items away.
  EXPECT_LE(after, before);
  tl_int32 dropped = 0;
  for (const MenuMan::DropData& drop : links.drops) dropped += drop.quantity;
  // The stricter check: what is left plus what the drop records say has to equal the start, so an
  // item lost without a record fails as well as one made from nothing.
  EXPECT_EQ(after + dropped, before);
}

}  // namespace inventorytest
}  // namespace NS_ZARN

namespace NS_ZARN {
namespace inventorytest {

TEST_F(StorageBoxTest, TheRowCountsReachTheirMessageTagsAndTheDebugPageShowsThem) {
  // The tag manager has to exist before the box writes its row counts into the tags.
  ASSERT_TRUE(MsgTagManImp::Create());
  Add(kItemGoods, kGoods, 3);
  ASSERT_GE(Boxed(kItemGoods, kGoods, 10), 0);
  ASSERT_GE(Boxed(kItemGoods, kStuckGoods, 4), 0);
  ASSERT_NE(OpenBox(), nullptr);
  d.Frame();
  auto tag = [](tl_int32 slot) {
    tl_wchar buffer[32] = {};
    MsgTagManImp::GetInstance()->GetTagText(slot).CopyTo(buffer, 32);
    return std::u16string(buffer);
  };
  auto text = [](tl_int32 n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
  };
  // Two rows: the carried goods with its boxed stack, and the boxed goods alone.
  ASSERT_EQ(box->GetOrder().size(), 2u);
  // Collected and sorted, so that the comparison does not depend on which row comes first. A count
  // of 0 on the inventory side marks the goods that are only in the box.
  std::vector<std::pair<tl_int32, tl_int32>> rows;
  for (tl_int32 r = 0; r < 2; ++r) {
    rows.push_back({box->rowInventoryCount[r], box->rowBoxCount[r]});
    // Each row has two tags: 466 plus the row for the carried count and 470 plus the row for the
    // boxed one. With four rows the ranges 466 to 469 and 470 to 473 do not overlap.
    EXPECT_EQ(tag(466 + r), text(box->rowInventoryCount[r])) << r;
    EXPECT_EQ(tag(470 + r), text(box->rowBoxCount[r])) << r;
  }
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::pair<tl_int32, tl_int32>>{{0, 4}, {3, 10}}));
  // The debug page: the quantity mode, the rows' display indices and the move block.
  ASSERT_NE(box->debugNode, nullptr);
  EXPECT_EQ(dbgmenutest::Title(*box->debugNode), u"ZarnMenuDlgRepository");
  ASSERT_EQ(box->debugNode->GetChildCount(), 6u);
  EXPECT_EQ(dbgmenutest::DrawnLine(*box->debugNode->GetChild(0)), u"m_isChangeQuantityMode:0");
  d.Frame({150});
  EXPECT_EQ(dbgmenutest::DrawnLine(*box->debugNode->GetChild(0)), u"m_isChangeQuantityMode:1");
  EXPECT_EQ(dbgmenutest::DrawnLine(*box->debugNode->GetChild(1)),
            u"\u9805\u76EE0\u306EDisplayIdx:" + text(box->DisplayIndexOfRow(0)));
  // Child 0 is the mode, so the child for row r has the index r + 1. Row 3 has no entry in this
  // list of two and shows -1.
  EXPECT_EQ(dbgmenutest::DrawnLine(*box->debugNode->GetChild(4)), u"\u9805\u76EE3\u306EDisplayIdx:-1");
  // Its entries change nothing.
  box->debugNode->GetChild(0)->Update(dbgmenutest::Input(DbgMenuInput::kDecide), 0);
  EXPECT_TRUE(box->m_isChangeQuantityMode);
  d.Close(u"Ins_C07");
  d.Frame();
  MsgTagManImp::Destroy();
}

}  // namespace inventorytest
}  // namespace NS_ZARN

namespace NS_ZARN {
namespace inventorytest {

// Set-up makes the nested dialogs the layout holds, each of its class under its instance
// name; the ones the layout lacks are skipped.
TEST_F(StorageBoxTest, TheSetUpMakesTheNestedDialogsTheLayoutHolds) {
  box = dynamic_cast<ZarnMenuDlgRepository*>(d.Open(u"Ins_C07", u"c07n", u"ZarnMenuDlgRepository"));
  ASSERT_NE(box, nullptr);
  // Property 1004 is the set-up call that makes the nested dialogs, so they can be looked up right
  // after it, before any frame or activation.
  d.SendProperty(u"Ins_C07", 1004, 0);
  EXPECT_NE(d.Find(u"Ins_tab_select"), nullptr);
  EXPECT_NE(d.Find(u"Ins_data_list"), nullptr);
  EXPECT_NE(d.Find(u"Ins_list_set0"), nullptr) << "the data row";
  // This one lies two levels down: the data list holds the row set and the set holds the weapon
  // row. It exists only if the set-up also goes through the dialogs it has just made.
  EXPECT_NE(d.Find(u"Ins_list_arms0"), nullptr);
  EXPECT_NE(d.Find(u"Ins_data_simple_item"), nullptr);
  const auto* strip = d.Find(u"Ins_tab_select");
  ASSERT_NE(strip, nullptr);
  // Finding the instance name does not show which class was made, so the runtime class is compared
  // as well.
  EXPECT_EQ(std::u16string(strip->GetRuntimeClass()->GetWideName()), u"ZarnMenuDlgEquipListTab");
  EXPECT_EQ(std::u16string(d.Find(u"Ins_list_set0")->GetRuntimeClass()->GetWideName()), u"ZarnMenuDlgEquipDataList");
  EXPECT_EQ(std::u16string(d.Find(u"Ins_list_arms0")->GetRuntimeClass()->GetWideName()), u"ZarnMenuDlgEquipWepList");
  EXPECT_EQ(std::u16string(d.Find(u"Ins_data_simple_item")->GetRuntimeClass()->GetWideName()),
            u"ZarnMenuDlgEquipListSimItem");
  // Absent from the layout: no armour row, no quantity dialog.
  EXPECT_EQ(d.Find(u"Ins_list_armor0"), nullptr);
  EXPECT_EQ(d.Find(u"Ins_C07-00"), nullptr);
  d.Close(u"Ins_C07");
  d.Frame();
}

}  // namespace inventorytest
}  // namespace NS_ZARN
