// The spell-slot screen driven in a real menu system through the menu-script driver: the
// attunable-spell list over a lineup range, the open request and its messages, the slot
// row's cursor, visible slots and removal, and attuning a spell into a slot with its
// uses, refusals and warnings.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/GameRule/StatusRules.h"
#include "Source/GameRule/UsabilityRules.h"
#include "Source/GameData/EquipMagicData.h"
#include "Source/GameData/GameDataLinks.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Magic/ZarnMenuDlgMagicEquip.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN {
namespace magicequiptest {

using paramgen::RowBuilder;

// Dialog records: 0 owner, 1 list, 2 row cell, 3 icon, 4 list cursors, 5 slot row.
std::string Layout() {
  std::string l =
      "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
      "shape r0 Null i16:0 i16:100 i16:400 i16:140\n"
      "shape txt Text i16:0 i16:0 i16:200 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:64\n"
      "shape cellhost Dialog i16:0 i16:0 i16:400 i16:40 u16:2 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
      "shape iconhost Dialog i16:0 i16:0 i16:40 i16:40 u16:3 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
      "shape cursorhost Dialog i16:0 i16:0 i16:400 i16:200 u16:4 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
      "control st Static\n"
      "dialog c05own n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
      "object C05-00 cursorhost st\nobject R02-00 r0 st\nobject R02-03 r0 st\nobject R02-04 r0 st\n"
      "dialog c05list n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
      "object scrollbar_bg r0 st\nobject caption txt st\nobject I01_frame_long_line r0 st\n";
  for (int i = 0; i < 4; ++i) l += "object list" + std::to_string(i) + " cellhost st\n";
  l += "dialog C05_list_slot n st 0 0 400 40 65535 65535 65535 65535 65535\n"
       "object icon iconhost st\nobject blackout r0 st\nobject grayout r0 st\n";
  for (const char* t : {"text_param_slot", "text_param_magic_times", "text_param_name", "text_param_proper_magic",
                        "text_param_proper_faith", "text_param_magic_attribute"}) {
    l += std::string("object ") + t + " txt st\n";
  }
  l += "dialog button_item_select n st 0 0 40 40 65535 65535 65535 65535 65535\nobject icon r0 st\n"
       "dialog Ins_C05-00 n st 0 0 400 200 65535 65535 65535 65535 65535\nobject list_cursor r0 st\nobject cursor r0 st\n";
  for (int i = 0; i < 4; ++i) {
    l += "object list_cursor0_" + std::to_string(i) + " r0 st\nobject cursor0_" + std::to_string(i) + " r0 st\n";
  }
  l += "dialog c05slot n st 0 0 1280 720 65535 65535 65535 65535 65535\nobject cursor r0 st\nobject text_slot_param txt st\n";
  for (int i = 0; i < 16; ++i) {
    const std::string n = std::to_string(i);
    l += "object button" + n + "_0 iconhost st\nobject slot_frame" + n + " r0 st\nobject cursor04_" + n +
         " r0 st\nobject cursor" + n + "_0 r0 st\n";
  }
  return l;
}

// Spells: 3000 (10 uses, one slot), 3001 (unlimited), 3002 (two slots), 3003 (type 3
// with oath 2's bit, needing 20 intelligence), 3004 (needs 30 faith). Each spell's item
// is the goods of the same id (kind 5).
RowBuilder MagicRow(tl_int16 uses, tl_uint8 slots, tl_uint8 intelligence, tl_uint8 faith, tl_uint8 type, tl_uint8 oaths) {
  RowBuilder r;
  r.Size(48).At(16).S16(700).At(24).S16(uses).At(29).U8(slots).U8(intelligence).U8(faith).At(34).U8(type).At(42).U8(oaths);
  return r;
}
RowBuilder SpellGoods() {
  RowBuilder r;
  r.Size(72).At(54).S16(99).At(58).U8(5);
  return r;
}
RowBuilder Lineup(tl_int32 itemId, tl_int32 set, tl_uint8 shopType, tl_uint8 itemType) {
  RowBuilder r;
  r.Size(24).S32(itemId).S32(0).S32(set).S32(-1).At(22).U8(shopType).U8(itemType);
  return r;
}
RowBuilder MaterialSet(tl_int32 material, tl_int8 count) {
  RowBuilder r;
  r.Size(28).S32(material).S32(-1).S32(-1).S32(-1).S32(-1).S8(count);
  return r;
}

// The slot count from the willpower thresholds and the requirements with the player's
// oath, as the rules give them.
struct Slots : GameDataLinks {
  tl_int32 GetMagicSlotCount(const PlayerGameData& data, const SpecialEffect*) override {
    return NS_ZARN::GetMagicSlotCount(&data.param, nullptr);
  }
  bool MeetsMagicRequirements(const PlayerGameData& data, tl_int32 magicId) override {
    return CheckMagicRequirements(MagicParamRef(magicId), data.param.magic, data.param.faith, data.param.VowType);
  }
};

constexpr const char16_t* kList = u"Ins_C05_list";
constexpr const char16_t* kSlotRow = u"Ins_C05_slot";

class MagicEquipTest : public solotest::SoloTest {
 protected:
  void SetUp() override {
    SoloTest::SetUp();
    std::vector<solotest::Row> magic = {{3000, MagicRow(10, 1, 0, 0, 0, 0)}, {3001, MagicRow(-1, 1, 0, 0, 1, 0)},
                                        {3002, MagicRow(5, 2, 0, 0, 2, 0)},  {3003, MagicRow(4, 1, 20, 0, 3, 0x04)},
                                        {3004, MagicRow(6, 1, 0, 30, 0, 0)}};
    std::vector<solotest::Row> goods, lineup, sets;
    for (tl_int32 id = 3000; id <= 3004; ++id) {
      goods.push_back({static_cast<std::uint32_t>(id), SpellGoods()});
      sets.push_back({static_cast<std::uint32_t>(id), MaterialSet(id, 1)});
      lineup.push_back({static_cast<std::uint32_t>(10000 + id - 3000), Lineup(id, id, 2, 4)});
    }
    // Not attunable: a buy-shop row for 3000, a spell row without its material set, a
    // spell row needing two of 3002's item.
    lineup.push_back({10010, Lineup(3000, 3000, 0, 3)});
    lineup.push_back({10011, Lineup(3001, 9999, 2, 4)});
    lineup.push_back({10012, Lineup(3002, 4000, 2, 4)});
    sets.push_back({4000, MaterialSet(3002, 2)});
    ASSERT_NE(nullptr, Load(u"Magic", solotest::Table(magic, 3, "MAGIC_PARAM_ST")));
    ASSERT_NE(nullptr, Load(u"EquipParamGoods", solotest::Table(goods, 3, "EQUIP_PARAM_GOODS_ST")));
    ASSERT_NE(nullptr, Load(u"ShopLineupParam", solotest::Table(lineup, 3, "SHOP_LINEUP_PARAM")));
    ASSERT_NE(nullptr, Load(u"EquipMtrlSetParam", solotest::Table(sets, 3, "EQUIP_MTRL_SET_PARAM_ST")));
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(Layout());
    ASSERT_TRUE(layout.ok) << layout.error;
    ASSERT_TRUE(d.AddLayout(u"c05-00", layout.bytes));
    PlayerParam& p = player.param;
    p.willpower = 14;  // three slots
    p.magic = p.faith = 10;
    p.VowType = 1;
    RegisterLocalPlayerGameData(&player);
    SetGameDataLinks(&slots);
    GenDlgCtrl::Get().Init(nullptr);
    magicequip::Flags() = {};
    MenuMan::GetInstance()->SetShopLineup(10000, 10066);
  }
  void TearDown() override {
    SetGameDataLinks(nullptr);
    RegisterLocalPlayerGameData(nullptr);
    SoloTest::TearDown();
  }
  // Spell items carried (goods id, count).
  void Carry(std::initializer_list<std::pair<tl_int32, tl_int32>> items) {
    for (const auto& [id, count] : items) player.equipGameData.AddItem(kItemGoods, id, count, false, true);
  }
  EquipMagicData& Magic() { return *player.equipGameData.GetMagicData(); }
  std::vector<tl_int32> Listed(tl_int32 first, tl_int32 end) {
    std::vector<tl_int32> ids;
    for (const auto& e : magicequip::BuildEquippableSpellList(&player, first, end)) ids.push_back(e.magicId);
    return ids;
  }
  // The script's part: owner, list and slot row made, opened and active; state 2.
  void Open() {
    owner = dynamic_cast<ZarnMenuDlgMagicEquipOwner*>(d.Open(magicequip::kOwnerName, u"c05own", u"ZarnMenuDlgMagicEquipOwner"));
    list = dynamic_cast<ZarnMenuDlgMagicEquip*>(d.Open(kList, u"c05list", u"ZarnMenuDlgMagicEquip"));
    row = dynamic_cast<ZarnMenuDlgMagicEquipSlotList*>(d.Open(kSlotRow, u"c05slot", u"ZarnMenuDlgMagicEquipSlotList"));
    ASSERT_TRUE(owner && list && row);
    d.SendProperty(kList, 1004, 0);
    d.SendProperty(kSlotRow, 1004, 0);
    for (const char16_t* name : {magicequip::kOwnerName, kList, kSlotRow}) d.system.ActivateDialog(name, true);
    d.SetState(magicequip::kScreenState, 2);
    d.Frame();
    d.Frame();
  }
  // Slot cursor to the slot, decide, the list cursor to the entry, decide.
  void Attune(tl_int32 slot, tl_int32 entry) {
    while (row->slotCursor < slot) d.Frame({136});
    d.Frame({150});
    d.Frame();
    for (tl_int32 i = 0; i < entry; ++i) d.Frame({139});
    d.Frame({150});
    d.Frame();
  }

  menudriver::MenuScriptDriver d;
  PlayerGameData player{true};
  Slots slots;
  ZarnMenuDlgMagicEquipOwner* owner = nullptr;
  ZarnMenuDlgMagicEquip* list = nullptr;
  ZarnMenuDlgMagicEquipSlotList* row = nullptr;
};

TEST_F(MagicEquipTest, TheListHoldsTheAttunableSpellsOfTheRangeByDisplayOrder) {
  Carry({{3002, 1}, {3000, 2}, {3003, 1}});
  // 3001 and 3004 are not carried; 10010 is a buy-shop row, 10011 has no material set,
  // 10012 needs two of an item carried once.
  EXPECT_EQ(Listed(10000, 10066).size(), 3u);
  const auto entries = magicequip::BuildEquippableSpellList(&player, 10000, 10066);
  for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_LE(entries[i - 1].displayIndex, entries[i].displayIndex);
  for (const auto& e : entries) EXPECT_EQ(e.quantity, e.magicId == 3000 ? 2 : 1) << e.magicId;
  const struct {
    tl_int32 first, end;
    std::size_t count;
  } ranges[] = {{10000, 10001, 1}, {10001, 10001, 0}, {10066, 10000, 0}, {10000, 10003, 2},
                // The whole id range: the table's rows are walked, not every id.
                {0, INT_MAX, 3}, {INT_MIN, INT_MAX, 3}};
  for (const auto& r : ranges) EXPECT_EQ(Listed(r.first, r.end).size(), r.count) << r.first << ".." << r.end;
  EXPECT_TRUE(magicequip::BuildEquippableSpellList(nullptr, 10000, 10066).empty());
}

TEST_F(MagicEquipTest, TheRequestOpensOnlyWithSpellsAndSlotsAndTellsWhy) {
  const struct {
    tl_int32 willpower;
    bool carry;
    tl_int32 state, message;
  } cases[] = {{14, true, 1, -1}, {9, true, 6, 22002}, {14, false, 6, 22003}, {9, false, 6, 22003}};
  for (const auto& c : cases) {
    player.equipGameData.UnequipAndRemoveAll();
    if (c.carry) Carry({{3000, 1}});
    player.param.willpower = c.willpower;
    d.SetState(magicequip::kScreenState, 0);
    RequestSpellSlotScreen();
    EXPECT_EQ(d.State(magicequip::kScreenState), c.state) << c.willpower << " " << c.carry;
    if (c.message < 0) continue;
    auto* o = dynamic_cast<ZarnMenuDlgMagicEquipOwner*>(
        d.Open(magicequip::kOwnerName, u"c05own", u"ZarnMenuDlgMagicEquipOwner"));
    ASSERT_NE(o, nullptr);
    GenDlgCtrl::Get().UI_MainID = 0;
    d.SendProperty(magicequip::kOwnerName, 1017, 0);
    EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, c.message);
    EXPECT_EQ(d.State(137), 1);
    // Answered, the screen closes.
    d.AnswerGeneralDialog(1);
    d.Frame();
    EXPECT_EQ(d.State(magicequip::kScreenState), 0);
    d.Close(magicequip::kOwnerName);
  }
}

TEST_F(MagicEquipTest, AttuningASpellFillsTheSlotWithThreeTimesItsUses) {
  Carry({{3000, 1}, {3001, 1}});
  Open();
  Attune(0, 0);
  EXPECT_EQ(Magic().GetMagicId(0), 3000);
  EXPECT_EQ(Magic().GetUses(0), 30);
  EXPECT_EQ(d.State(magicequip::kScreenState), 2);
  // The unlimited spell into slot 1: uses -1.
  Attune(1, 1);
  EXPECT_EQ(Magic().GetMagicId(1), 3001);
  EXPECT_EQ(Magic().GetUses(1), -1);
  // The only copy of 3000 is attuned: it does not fit slot 2 (sound 200, nothing written).
  d.ClearSounds();
  Attune(2, 0);
  EXPECT_EQ(Magic().GetMagicId(2), -1);
  EXPECT_EQ(d.State(magicequip::kScreenState), 3);
  ASSERT_FALSE(d.Sounds().empty());
  EXPECT_EQ(d.Sounds().back() - 2000, 200);
  // The cells show the remaining copies: 3000 none left, 3001 none left.
  auto* cell = d.Find<ZarnMenuDlgMagicEquipCell>(u"Ins_C05_list0_slot");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->magicId, 3000);
  EXPECT_EQ(cell->remaining, 0);
  EXPECT_FALSE(cell->fits);
}

TEST_F(MagicEquipTest, ASpellOwnedTwiceInOneSlotCanBeAttunedOnceMore) {
  Carry({{3000, 2}});
  Open();
  Attune(0, 0);
  d.Frame();
  auto* cell = d.Find<ZarnMenuDlgMagicEquipCell>(u"Ins_C05_list0_slot");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->remaining, 1);
  Attune(1, 0);
  EXPECT_EQ(Magic().CountSlotsWithMagic(3000), 2);
  EXPECT_EQ(Magic().GetUses(1), 30);
}

TEST_F(MagicEquipTest, UnmetRequirementsStillAttuneAndWarn) {
  // 3003 (type 3, oath 2's bit) with intelligence 10 < 20 and oath 1: choice 0; 3004
  // (faith 30) with faith 10: choice 1. Both written, state 5, the warning then 2.
  Carry({{3003, 1}, {3004, 1}});
  const auto entries = magicequip::BuildEquippableSpellList(&player, 10000, 10066);
  ASSERT_EQ(entries.size(), 2u);
  Open();
  for (tl_int32 slot = 0; slot < 2; ++slot) {
    const tl_int32 id = list->spells[static_cast<std::size_t>(slot)].magicId;
    Attune(slot, slot);
    EXPECT_EQ(Magic().GetMagicId(slot), id);
    EXPECT_EQ(d.State(magicequip::kScreenState), 5) << id;
    EXPECT_EQ(owner->messageChoice, id == 3003 ? 0 : 1) << id;
    d.SendProperty(magicequip::kOwnerName, 1017, 1);
    EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, id == 3003 ? 22005 : 22004);
    d.AnswerGeneralDialog(1);
    d.Frame();
    EXPECT_EQ(d.State(magicequip::kScreenState), 2);
  }
  // With oath 2 and the statistics, the type-3 spell's requirements are met.
  player.param.VowType = 2;
  player.param.magic = 20;
  EXPECT_TRUE(magicequip::MeetsSpellRequirements(&player, 3003));
  EXPECT_FALSE(magicequip::MeetsSpellRequirements(&player, 3004));
}

TEST_F(MagicEquipTest, TheSlotRowCountsCoveredSlotsMovesAndRemoves) {
  Carry({{3000, 1}, {3001, 1}, {3002, 1}});
  Open();
  EXPECT_EQ(row->visibleSlots, 3);
  // 145 wraps from the last slot to 0, 136 stops on it; 144 wraps from 0 to the last.
  for (int i = 0; i < 2; ++i) d.Frame({136});
  EXPECT_EQ(row->slotCursor, 2);
  d.Frame({136});
  EXPECT_EQ(row->slotCursor, 2);
  d.Frame({145});
  EXPECT_EQ(row->slotCursor, 0);
  EXPECT_EQ(d.State(magicequip::kSlotCursorState), 0);
  d.Frame({144});
  EXPECT_EQ(row->slotCursor, 2);
  d.Frame({137});
  EXPECT_EQ(row->slotCursor, 1);
  // The two-slot spell in slot 0 of three leaves two visible.
  Magic().SetMagicSlot(0, 3002);
  d.Frame();
  EXPECT_EQ(row->visibleSlots, 2);
  // Removing slot 0 while slot 1 is filled moves slot 1's magic up.
  Magic().SetMagicSlot(0, 3000);
  Magic().SetMagicSlot(1, 3001);
  while (row->slotCursor > 0) d.Frame({137});
  d.Frame({164});
  EXPECT_EQ(Magic().GetMagicId(0), 3001);
  EXPECT_EQ(Magic().GetMagicId(1), -1);
}

TEST_F(MagicEquipTest, TheUseLineAddsTheListedSpellOnlyWhenItFits) {
  // Slot 0 holds 3000 (10 uses shown). In the list for slot 1 with the cursor on 3000:
  // carried twice, it fits and the line previews 10 + 10; carried once, it does not fit
  // and the line shows the attuned 10 alone.
  for (tl_int32 copies : {2, 1}) {
    SCOPED_TRACE(copies);
    player.equipGameData.UnequipAndRemoveAll();
    Magic().ClearAllMagic();
    Carry({{3000, copies}});
    Magic().SetMagicSlot(0, 3000);
    Open();
    EXPECT_EQ(std::u16string(row->GetUseLine()), u"10");
    d.Frame({136});
    d.Frame({150});
    d.Frame();
    d.Frame();
    ASSERT_EQ(d.State(magicequip::kScreenState), 3);
    EXPECT_EQ(std::u16string(row->GetUseLine()), copies == 2 ? u"20" : u"10");
    for (const char16_t* name : {kSlotRow, kList, magicequip::kOwnerName}) d.Close(name);
  }
}

TEST_F(MagicEquipTest, AScriptWrittenSlotOutsideTheRowChangesNothing) {
  Carry({{3000, 1}});
  Open();
  d.Frame({150});
  d.Frame();
  ASSERT_EQ(d.State(magicequip::kScreenState), 3);
  for (tl_int32 slot : {-1, 12, 99999}) {
    d.SetState(magicequip::kSlotCursorState, slot);
    list->Equip();
    for (tl_int32 i = 0; i < EquipMagicData::kSlots; ++i) EXPECT_EQ(Magic().GetMagicId(i), -1) << slot;
  }
}

TEST_F(MagicEquipTest, FuzzedInputAndPropertiesKeepTheSlotsWithinTheirRules) {
  // Random pad bits and properties to the four dialogs for 10000 frames; whatever state
  // the screen asks for, the script's part hands it back to the slot row or the list.
  // The slots stay within 12, hold only listed spells, never more copies than carried
  // and never more slots than the willpower allows.
  Carry({{3000, 2}, {3001, 1}, {3002, 1}, {3004, 1}});
  Open();
  for (tl_int32 state : {0, 1, 4, 6}) {
    d.WhenState(magicequip::kScreenState, state, {menudriver::MenuScriptAction::SetState(magicequip::kScreenState, 2)});
  }
  // A warning (5) comes only after a slot was written (3004's faith is not met): it is
  // marked in state 400.
  d.WhenState(magicequip::kScreenState, 5,
              {menudriver::MenuScriptAction::SetState(400, 1),
               menudriver::MenuScriptAction::SetState(magicequip::kScreenState, 2)});
  d.SetState(400, 0);
  d.WhenStateNot(17, 0, {menudriver::MenuScriptAction::SetState(17, 0)});
  auto reopen = [this](menudriver::MenuScriptDriver&) {
    for (const char16_t* name : {kSlotRow, kList, magicequip::kOwnerName}) d.Close(name);
    Open();
  };
  const auto report = d.Fuzz(0x5eed25, 10000, {magicequip::kOwnerName, kList, kSlotRow, u"Ins_C05_list0_slot"},
                             {1004, 1005, 1007, 1016, 1017, 1018, 5014, 5016, 6501, 8050}, reopen);
  EXPECT_EQ(report.outOfRangeWrites, 0) << report.firstOutOfRange;
  tl_int32 used = 0;
  for (tl_int32 i = 0; i < EquipMagicData::kSlots; ++i) {
    const tl_int32 id = Magic().GetMagicId(i);
    EXPECT_TRUE(id == -1 || (id >= 3000 && id <= 3004 && id != 3003)) << i << " " << id;
  }
  const tl_int32 carried[] = {2, 1, 1, 0, 1};
  for (tl_int32 id = 3000; id <= 3004; ++id) {
    EXPECT_LE(Magic().CountSlotsWithMagic(id), carried[id - 3000]) << id;
    used += Magic().CountSlotsWithMagic(id);
  }
  EXPECT_LE(used, EquipMagicData::kSlots);
  EXPECT_EQ(d.State(400), 1) << "the fuzzing never attuned the spell of the warning";
  EXPECT_LE(Magic().UsedAttunementSlots(), magicequip::PlayerSlotCount(&player));
  if (row = d.Find<ZarnMenuDlgMagicEquipSlotList>(kSlotRow); row) {
    EXPECT_GE(row->visibleSlots, 0);
    EXPECT_LE(row->visibleSlots, EquipMagicData::kSlots);
    EXPECT_GE(row->slotCursor, 0);
    EXPECT_LT(row->slotCursor, magicequip::kShownSlots);
  }
}

TEST_F(MagicEquipTest, DisplayedUsesAreThreeTimesTheCountOverTheDivisor) {
  const struct {
    tl_int32 magic, divisor, shown;
  } cases[] = {{3000, 3, 10}, {3000, 4, 7}, {3000, 1, 30}, {3001, 3, -1}, {3002, 2, 7}, {9999, 3, 0}};
  for (const auto& c : cases) EXPECT_EQ(magicequip::DisplayedSlotUses(c.magic, c.divisor), c.shown) << c.magic;
  const MagicParamRef typeThree(3003);
  EXPECT_TRUE(magicequip::MagicHasOathBit(typeThree, 2));
  EXPECT_FALSE(magicequip::MagicHasOathBit(typeThree, 1));
  EXPECT_FALSE(magicequip::MagicHasOathBit(typeThree, 16));
  EXPECT_FALSE(magicequip::MagicHasOathBit(typeThree, -1));
}

// The list's debug page under the menu manager's debug root: the detail-view switch
// (flipped by a change) and the list's window and size; taken away with the list.
TEST(MagicEquipPage, TheListsPageShowsItsSwitchAndWindowAndGoesWithTheList) {
  DbgMenuStaticLabelNode root{u"root"};
  menudriver::MenuScriptDriver driver(&root);
  DbgMenuItemNode* node = driver.menu ? driver.menu->GetDebugNode() : nullptr;
  ASSERT_NE(node, nullptr);
  const tl_size before = node->GetChildCount();
  auto* list = new ZarnMenuDlgMagicEquip();
  DbgMenuStaticLabelNode* page = list->GetDebugPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(dbgmenutest::Title(*page), u"ZarnMenuDlgMagicEquip|魔法装備メニュー");
  ASSERT_EQ(page->GetChildCount(), 4u);
  list->spells.resize(3);
  list->m_scrollTop = 2;
  EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(0)), u"詳細ダイアログ表示:OFF");
  page->GetChild(0)->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  EXPECT_TRUE(list->detailView);
  EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(0)), u"詳細ダイアログ表示:ON");
  EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(1)), u"m_nViewStartColumn:2");
  EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(2)), u"m_nCurCol:0");
  EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(3)), u"list size:3");
  delete list;
  EXPECT_EQ(node->GetChildCount(), before);
}

}  // namespace magicequiptest
}  // namespace NS_ZARN
