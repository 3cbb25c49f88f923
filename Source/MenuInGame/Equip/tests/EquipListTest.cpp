// The equipment screen's candidate list: which entries a slot lists and in what order,
// where the cursor opens (the worn entry, else the remembered place clamped so that the
// view stays full), the candidate check (sex, stat requirements with the bow's two-hand
// rule, the ring worn in the other slot) and the equip (the other hand's copy goes
// first; the worn entry itself does nothing).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/Equip/EquipScreenLinks.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquip.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipList.h"
#include "Source/MenuInGame/Equip/ZarnMenuPcParam.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN {
namespace equiplisttest {

using paramgen::RowBuilder;
using namespace equipscreen;

constexpr tl_int32 kDagger = 1000;
constexpr tl_int32 kAxe = 1100;
constexpr tl_int32 kClub = 1200;
constexpr tl_int32 kBow = 2000;
constexpr tl_int32 kGreatBow = 2100;
constexpr tl_int32 kHeavyAxe = 2200;
constexpr tl_int32 kArrow = 3000;
constexpr tl_int32 kRing = 400;

RowBuilder Weapon(std::uint8_t kind, std::uint8_t strength, std::uint16_t sort, float weight = 1.0f) {
  RowBuilder r;
  r.Size(264);
  r.At(4).U16(sort);
  r.At(12).F32(weight);
  r.At(214).S16(-1);
  r.At(226).U8(kind);
  r.At(237).U8(strength);
  return r;
}

struct Links : EquipScreenLinks {
  bool HasPlayerChr() override { return true; }
  bool CanChangeEquipment() override { return true; }
  void OnSlotChanged(tl_int32 slot, bool rebuild) override { changes.push_back({slot, rebuild}); }
  std::vector<std::pair<tl_int32, bool>> changes;
};

class EquipListTest : public solotest::SoloTest {
 protected:
  void SetUp() override {
    SoloTest::SetUp();
    ASSERT_NE(nullptr, Load(u"EquipParamWeapon",
                            solotest::Table({{kDagger, Weapon(3, 5, 30)},
                                             {kAxe, Weapon(3, 12, 10, 4.0f)},
                                             {kClub, Weapon(3, 5, 20)},
                                             {kBow, Weapon(10, 15, 40)},
                                             {kGreatBow, Weapon(9, 15, 50)},
                                             {kHeavyAxe, Weapon(3, 16, 60)},
                                             {kArrow, Weapon(13, 0, 70)},
                                             {900000, Weapon(0, 0, 0)}},
                                            3, "EQUIP_PARAM_WEAPON_ST")));
    RowBuilder ring;
    ring.Size(64).At(34).U16(1).At(45).U8(0);
    ASSERT_NE(nullptr, Load(u"EquipParamAccessory", solotest::Table({{kRing, ring}}, 3, "EQUIP_PARAM_ACCESSORY_ST")));
    const std::string text =
        "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
        "control st Static\n"
        "dialog list n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
        "object cursor n st\nobject list_cursor n st\n";
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(text);
    ASSERT_TRUE(layout.ok) << layout.error;
    ASSERT_TRUE(d.AddLayout(u"t", layout.bytes));
    RegisterLocalPlayerGameData(&player);
    SetEquipScreenLinks(&links);
    player.param.strength = 10;
    for (tl_int32& v : ZarnMenuDlgEquipList::s_lostNextData) v = -1;
  }
  void TearDown() override {
    SetEquipScreenLinks(nullptr);
    RegisterLocalPlayerGameData(nullptr);
    SoloTest::TearDown();
  }
  tl_int32 Add(tl_int32 category, tl_int32 id) {
    const tl_int32 index = player.equipGameData.AddItem(category, id, 1, false, true);
    EXPECT_GE(index, 0);
    return index;
  }
  // The screen's part: the chosen slot and its group; the list opens for it.
  ZarnMenuDlgEquipList* Open(tl_int32 slot, tl_int32 rows) {
    if (!list) {
      d.Open(u"Ins_I02-02", u"list", u"ZarnMenuDlgEquipList");
      d.system.ActivateDialog(u"Ins_I02-02", true);
      list = d.Find<ZarnMenuDlgEquipList>(u"Ins_I02-02");
      if (!list) return nullptr;
      d.SendProperty(u"Ins_I02-02", 1004, 0);
      d.SendProperty(u"Ins_I02-02", 3001, 1);
      d.SendProperty(u"Ins_I02-02", 3000, rows);
    }
    d.SetState(kSelectedSlotState, slot);
    d.SetState(kListGroupState, ListGroupOfSlot(slot));
    d.SendProperty(u"Ins_I02-02", 5000, 0);
    return list;
  }
  std::vector<tl_int32> Listed() {
    std::vector<tl_int32> ids;
    for (tl_int32 o : list->GetOrder()) ids.push_back(player.equipGameData.GetInventoryEntry(list->GetEntries()[o])->itemId);
    return ids;
  }

  menudriver::MenuScriptDriver d;
  PlayerGameData player{true};
  Links links;
  ZarnMenuDlgEquipList* list = nullptr;
};

TEST_F(EquipListTest, ASlotListsItsKindInDisplayOrderAndTheCheckKnowsTheBowsTwoHandRule) {
  Add(kEquipCategoryWeapon, kDagger);
  Add(kEquipCategoryWeapon, kAxe);
  Add(kEquipCategoryWeapon, kClub);
  Add(kEquipCategoryWeapon, kArrow);
  Add(kEquipCategoryAccessory, kRing);
  ASSERT_NE(Open(1, 4), nullptr);
  // The weapons by their sort ids; no arrow, no ring, no bare hand.
  EXPECT_EQ(Listed(), (std::vector<tl_int32>{kAxe, kClub, kDagger}));
  ASSERT_NE(Open(4, 4), nullptr);
  EXPECT_EQ(Listed(), (std::vector<tl_int32>{kArrow}));
  ASSERT_NE(Open(5, 4), nullptr);
  EXPECT_TRUE(Listed().empty()) << "arrows never go into a bolt slot";

  struct Case {
    tl_int32 id, strength, result;
  };
  for (const Case& c : {Case{kBow, 10, ZarnMenuDlgEquipList::kAllowed},
                        Case{kBow, 9, ZarnMenuDlgEquipList::kRequirementsNotMet},
                        Case{kGreatBow, 10, ZarnMenuDlgEquipList::kRequirementsNotMet},
                        Case{kGreatBow, 15, ZarnMenuDlgEquipList::kAllowed},
                        Case{kAxe, 10, ZarnMenuDlgEquipList::kTwoHandsOnly},
                        Case{kAxe, 12, ZarnMenuDlgEquipList::kAllowed},
                        Case{kHeavyAxe, 10, ZarnMenuDlgEquipList::kRequirementsNotMet},
                        Case{kDagger, 0, ZarnMenuDlgEquipList::kRequirementsNotMet},
                        Case{77, 0, ZarnMenuDlgEquipList::kAllowed}}) {
    player.param.strength = c.strength;
    EXPECT_EQ(ZarnMenuDlgEquipList::CheckCandidate(player, kEquipCategoryWeapon, c.id, -1, 1), c.result)
        << c.id << " at " << c.strength;
  }
}

TEST_F(EquipListTest, TheCursorOpensOnTheWornEntryElseWhereTheListWasLeftClampedToAFullView) {
  std::vector<tl_int32> indices;
  for (tl_int32 id : {kDagger, kAxe, kClub, kBow, kGreatBow, kHeavyAxe}) indices.push_back(Add(kEquipCategoryWeapon, id));
  // Display order: axe, club, dagger, bow, great bow, heavy axe; three rows visible.
  player.equipGameData.SetSlot(1, kBow, indices[3], true);
  ASSERT_NE(Open(1, 3), nullptr);
  EXPECT_EQ(list->EntryAtCursor(), indices[3]);
  EXPECT_EQ(list->m_scrollTop, 3);
  EXPECT_EQ(list->m_cursorRow, 0);
  player.equipGameData.SetSlot(1, kHeavyAxe, indices[5], true);
  Open(1, 3);
  EXPECT_EQ(list->EntryAtCursor(), indices[5]);
  EXPECT_EQ(list->m_scrollTop, 3) << "the view stays full";
  EXPECT_EQ(list->m_cursorRow, 2);
  // Emptied: the remembered place, pulled back so that the view stays full.
  player.equipGameData.UnequipSlot(1);
  ZarnMenuDlgEquipList::s_lostNextData[1] = 4 << 16 | 1;
  Open(1, 3);
  EXPECT_EQ(list->m_scrollTop, 3);
  EXPECT_EQ(list->m_cursorRow, 2);
  ZarnMenuDlgEquipList::s_lostNextData[1] = 1 << 16 | 1;
  Open(1, 3);
  EXPECT_EQ(list->m_scrollTop, 1);
  EXPECT_EQ(list->m_cursorRow, 1);
  ZarnMenuDlgEquipList::s_lostNextData[1] = -1;
  Open(1, 3);
  EXPECT_EQ(list->m_scrollTop, 0);
  EXPECT_EQ(list->m_cursorRow, 0);
}

TEST_F(EquipListTest, EquippingTakesTheOtherHandsCopyFirstAndTheWornEntryOrTheOtherRingDoNothing) {
  const tl_int32 club = Add(kEquipCategoryWeapon, kClub);
  const tl_int32 dagger = Add(kEquipCategoryWeapon, kDagger);
  EquipGameData& equip = player.equipGameData;
  equip.SetSlot(0, kClub, club, true);
  equip.SetSlot(1, kDagger, dagger, true);
  ASSERT_NE(Open(1, 4), nullptr);
  d.SetState(kSceneState, kSceneListActive);
  // The cursor is on the worn dagger: confirming it changes nothing.
  ASSERT_EQ(list->EntryAtCursor(), dagger);
  list->ConfirmEntry();
  EXPECT_EQ(d.State(kSceneState), kSceneListActive);
  EXPECT_TRUE(links.changes.empty());
  // The club, worn in the left hand, moves to the right hand.
  list->m_cursorRow = 0;
  ASSERT_EQ(list->EntryAtCursor(), club);
  list->ConfirmEntry();
  EXPECT_EQ(equip.GetSlotItemId(1), kClub);
  EXPECT_EQ(equip.GetSlotInventoryIndex(1), club);
  EXPECT_NE(equip.GetSlotInventoryIndex(0), club);
  EXPECT_EQ(d.State(kSceneState), kSceneLeavingList);
  EXPECT_EQ(d.State(kEquippedFromListState), club);
  EXPECT_EQ(ZarnMenuDlgEquipList::s_lostNextData[1], 0);
  ASSERT_FALSE(links.changes.empty());
  EXPECT_EQ(links.changes.back(), std::make_pair(1, true));

  // The ring worn in the other ring slot: scene 18, nothing equipped.
  const tl_int32 ring = Add(kEquipCategoryAccessory, kRing);
  equip.SetSlot(14, kRing, ring, true);
  EXPECT_EQ(ZarnMenuDlgEquipList::CheckCandidate(player, kEquipCategoryAccessory, kRing, ring, 13),
            ZarnMenuDlgEquipList::kAllowed)
      << "the same entry may move";
  const tl_int32 second = Add(kEquipCategoryAccessory, kRing);
  ASSERT_NE(Open(13, 4), nullptr);
  d.SetState(kSceneState, kSceneListActive);
  for (tl_int32 row = 0; row < 2; ++row) {
    list->m_cursorRow = row;
    if (list->EntryAtCursor() == second) break;
  }
  ASSERT_EQ(list->EntryAtCursor(), second);
  list->ConfirmEntry();
  EXPECT_EQ(d.State(kSceneState), 18);
  EXPECT_EQ(equip.GetSlotItemId(13), -1);
}

// The preview of the entry under the cursor: the panels are sent the candidate and the
// record's After values take it into the slot (the equip weight by the change).
TEST_F(EquipListTest, ThePreviewSendsTheCandidateAndTakesItIntoTheAfterValues) {
  const tl_int32 club = Add(kEquipCategoryWeapon, kClub);
  const tl_int32 axe = Add(kEquipCategoryWeapon, kAxe);
  player.equipGameData.SetSlot(1, kClub, club, true);
  ASSERT_NE(Open(1, 4), nullptr);
  d.system.ShowDialog(u"Ins_I02-02", true);
  d.SetState(kSceneState, kSceneListActive);
  // The axe sorts first; the cursor opened on the worn club (row 1).
  ASSERT_EQ(list->EntryAtCursor(), club);
  list->m_cursorRow = 0;
  ASSERT_EQ(list->EntryAtCursor(), axe);
  d.Frame();
  const ZarnMenuPcParam& record = GetMenuPcParam();
  EXPECT_EQ(record.isUpdateRefParam, 1);
  EXPECT_FLOAT_EQ(record.prevF[ZarnMenuPcParam::kEquipWeightF], player.equipGameData.GetEquipWeight());
  // The axe weighs 3 more than the worn club.
  EXPECT_FLOAT_EQ(record.afterF[ZarnMenuPcParam::kEquipWeightF], record.prevF[ZarnMenuPcParam::kEquipWeightF] + 3.0f);
  EXPECT_EQ(record.isSame, 0);
  EXPECT_TRUE(GetEquipScreenShared().previewDrawn);
}

// The preview also writes the attuned spells' uses into the twelve attunement lines.
TEST_F(EquipListTest, ThePreviewFillsTheAttunementLines) {
  RowBuilder spell;
  spell.Size(48).At(24).S16(5);
  ASSERT_NE(nullptr, Load(u"Magic", solotest::Table({{3000, spell}}, 3, "MAGIC_PARAM_ST")));
  ASSERT_TRUE(MsgTagManImp::Create());
  const tl_int32 divisor = 3;
  std::memcpy(player.displayRecord + PlayerGameData::kDisplayRecordSize - 4, &divisor, 4);
  player.equipGameData.GetMagicData()->m_slots[0] = {3000, 12};
  const tl_int32 club = Add(kEquipCategoryWeapon, kClub);
  player.equipGameData.SetSlot(1, kClub, club, true);
  ASSERT_NE(Open(1, 4), nullptr);
  d.system.ShowDialog(u"Ins_I02-02", true);
  d.SetState(kSceneState, kSceneListActive);
  d.Frame();
  auto tag = [](tl_int32 slot) {
    tl_wchar buffer[32] = {};
    MsgTagManImp::GetInstance()->GetTagText(slot).CopyTo(buffer, 32);
    return std::u16string(buffer);
  };
  EXPECT_EQ(tag(216), u"4/5");
  EXPECT_EQ(tag(217), u"");
  MsgTagManImp::Destroy();
}

// The scroll bar held in its upper or lower band steps the cursor.
TEST_F(EquipListTest, TheScrollBarStepsTheCursor) {
  Add(kEquipCategoryWeapon, kClub);
  Add(kEquipCategoryWeapon, kAxe);
  Add(kEquipCategoryWeapon, kDagger);
  ASSERT_NE(Open(1, 4), nullptr);
  d.SetState(kSceneState, kSceneListActive);
  ASSERT_EQ(list->m_cursorRow, 0);
  MenuPointerInfo info;
  info.relative[1] = 0.95f;
  list->OnInput(ZarnMenuDialog::kLeftRepeat, 0, info);
  EXPECT_EQ(list->m_cursorRow, 1);
  info.relative[1] = 0.5f;
  list->OnInput(ZarnMenuDialog::kLeftRepeat, 0, info);
  EXPECT_EQ(list->m_cursorRow, 1) << "the middle band does not scroll";
  info.relative[1] = 0.05f;
  list->OnInput(ZarnMenuDialog::kLeftRepeat, 0, info);
  EXPECT_EQ(list->m_cursorRow, 0);
}

// Pointer input while the list is active: a click on a row chooses it, hovering moves the
// cursor, a right click anywhere leaves; while the detail help is up only its close acts.
TEST_F(EquipListTest, PointerRowsChooseAndHoverAndARightClickLeaves) {
  const tl_int32 club = Add(kEquipCategoryWeapon, kClub);
  const tl_int32 axe = Add(kEquipCategoryWeapon, kAxe);
  player.equipGameData.SetSlot(1, kClub, club, true);
  player.param.strength = 20;
  ASSERT_NE(Open(1, 4), nullptr);
  d.SetState(kSceneState, kSceneListActive);
  const MenuPointerInfo info;
  list->OnInput(ZarnMenuDialog::kEntered, 100 + 3, info);
  EXPECT_EQ(list->m_cursorRow, 1) << "no entry at row 3";
  list->OnInput(ZarnMenuDialog::kEntered, 200, info);
  EXPECT_EQ(list->m_cursorRow, 0);
  d.SetState(kDetailHelpState, 1);
  list->OnInput(ZarnMenuDialog::kLeftClick, 100, info);
  EXPECT_EQ(player.equipGameData.GetSlotItemId(1), kClub);
  list->OnInput(ZarnMenuDialog::kRightClick, 99999999, info);
  EXPECT_EQ(d.State(kDetailHelpState), 0);
  EXPECT_EQ(d.State(kSceneState), kSceneListActive);
  list->OnInput(ZarnMenuDialog::kLeftClick, 100, info);
  EXPECT_EQ(player.equipGameData.GetSlotInventoryIndex(1), axe);
  EXPECT_EQ(d.State(kSceneState), kSceneLeavingList);
  d.SetState(kSceneState, kSceneListActive);
  list->OnInput(ZarnMenuDialog::kRightClick, 99999999, info);
  EXPECT_EQ(d.State(kSceneState), kSceneLeavingList);
  EXPECT_TRUE(list->panelsReset);
}

}  // namespace equiplisttest
}  // namespace NS_ZARN
