// The equipment screen driven as its menu script does: the slot grid built from its row
// and column counts (no place for the hidden slot), the cursor's jumps between the
// seven-column top row and the rows below, the icons and counts of the worn items,
// choosing and removing with a busy or idle character, the ring that breaks when it
// comes off, the controller's presentations (a close during the opening runs it
// backwards) and the fuzzed screen keeping the game data whole.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/EquipMagicData.h"
#include "Source/GameData/GameDataLinks.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Frames/MenuListHelpers.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/Equip/EquipScreenLinks.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquip.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipObjects.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN {
namespace {

using paramgen::RowBuilder;
using namespace equipscreen;

constexpr tl_int32 kSword = 1000;
constexpr tl_int32 kArrows = 2000;
constexpr tl_int32 kBreakingRing = 300;
constexpr tl_int32 kPlainRing = 301;
// A ring whose effect raises the attunement slots; it does not break.
constexpr tl_int32 kSlotRing = 302;
constexpr tl_int32 kSlotRingEffect = 5001;
constexpr tl_int32 kSpell = 3000;
constexpr tl_int32 kHerb = 200;

RowBuilder WeaponRow(std::uint8_t kind, std::uint16_t icon, float weight) {
  RowBuilder r;
  r.Size(264);
  r.At(12).F32(weight);
  r.At(208).U16(icon);
  r.At(214).S16(-1);
  r.At(226).U8(kind);
  return r;
}
// A ring of effect kind 2 carries its effect through the ring change.
RowBuilder RingRow(std::uint8_t flags60, std::uint16_t icon, std::int32_t effect) {
  RowBuilder r;
  r.Size(64);
  r.At(0).S32(effect);
  r.At(34).U16(icon);
  r.At(45).U8(2);
  r.At(60).U8(flags60);
  return r;
}

// The attunement slots: ten for the player's default set, else one plus one per effect
// of the set (so the slot ring's effect counts one slot).
struct TestSlots : GameDataLinks {
  tl_int32 GetMagicSlotCount(const PlayerGameData&, const SpecialEffect* effects) override {
    return effects ? 1 + effects->GetCount() : 10;
  }
};
// The player's menu effect set: the slot ring's effect while it is worn.
struct TestEffects : MenuHelperLinks {
  const SpecialEffect* GetMenuEffectSet(const PlayerGameData&) override { return &set; }
  SpecialEffect set;
};

// The character's answers, as a test sets them.
struct TestChr : EquipScreenLinks {
  bool HasPlayerChr() override { return present; }
  bool CanChangeEquipment() override { return present && idle; }
  void OnSlotChanged(tl_int32 slot, bool rebuild) override { changes.push_back({slot, rebuild}); }
  void NotifyEquipState() override { ++notices; }
  bool present = true;
  bool idle = true;
  std::vector<std::pair<tl_int32, bool>> changes;
  int notices = 0;
};

std::string GridLayout() {
  std::string text =
      "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
      "shape txt Text i16:0 i16:0 i16:400 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:64\n"
      "shape spr Sprite i16:0 i16:0 i16:32 i16:32 i16:0 i16:0 i16:32 i16:32 u16:0 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
      "control st Static\n"
      "dialog grid n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
      "object cursor n st\nobject text_category txt st\nobject text_item-name txt st\n";
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < (r == 0 ? 7 : 6); ++c) {
      const std::string cell = std::to_string(r) + "_" + std::to_string(c);
      text += "object button" + cell + " spr st\nobject cursor" + cell + " n st\n";
    }
  }
  text += "dialog ctl n st 0 0 1280 720 65535 65535 65535 65535 65535\nobject frame n st\n"
          "dialog atlas n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
          "object EquIcon_0011 spr st\nobject EquIcon_0021 spr st\nobject EquIcon_0031 spr st\n"
          "scene I02_open_menu 10\nscene I02_close_menu 10\n";
  return text;
}

class EquipScreenTest : public solotest::SoloTest {
 protected:
  void SetUp() override {
    SoloTest::SetUp();
    ASSERT_NE(nullptr, Load(u"EquipParamWeapon",
                            solotest::Table({{kSword, WeaponRow(3, 11, 3.0f)},
                                             {kArrows, WeaponRow(13, 21, 0.0f)},
                                             {900000, WeaponRow(0, 0, 0.0f)}},
                                            3, "EQUIP_PARAM_WEAPON_ST")));
    ASSERT_NE(nullptr, Load(u"EquipParamAccessory",
                            solotest::Table({{kBreakingRing, RingRow(0x02, 31, 5000)},
                                             {kPlainRing, RingRow(0x02, 31, -1)},
                                             {kSlotRing, RingRow(0x00, 31, kSlotRingEffect)}},
                                            3, "EQUIP_PARAM_ACCESSORY_ST")));
    RowBuilder effect;
    effect.Size(400);
    ASSERT_NE(nullptr, Load(u"SpEffectParam", solotest::Table({{kSlotRingEffect, effect}}, 3, "SP_EFFECT_PARAM_ST")));
    RowBuilder spell;
    spell.Size(64).At(29).U8(2);
    ASSERT_NE(nullptr, Load(u"Magic", solotest::Table({{kSpell, spell}}, 3, "MAGIC_PARAM_ST")));
    RowBuilder herb;
    herb.Size(72).At(48).U16(11).At(54).S16(99);
    ASSERT_NE(nullptr, Load(u"EquipParamGoods", solotest::Table({{kHerb, herb}}, 3, "EQUIP_PARAM_GOODS_ST")));
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(GridLayout());
    ASSERT_TRUE(layout.ok) << layout.error;
    ASSERT_TRUE(d.AddLayout(u"t", layout.bytes));
    RegisterLocalPlayerGameData(&player);
    SetEquipScreenLinks(&chr);
    SetGameDataLinks(&slots);
    SetMenuHelperLinks(&effects);
    EquipGameData& equip = player.equipGameData;
    Wear(1, kEquipCategoryWeapon, kSword, 1);
    Wear(4, kEquipCategoryWeapon, kArrows, 30);
    Wear(15, kEquipCategoryGoods, kHerb, 5);
    ringIndex = Wear(13, kEquipCategoryAccessory, kBreakingRing, 1);
    ASSERT_EQ(equip.GetSlotItemId(13), kBreakingRing);
  }
  void TearDown() override {
    SetMenuHelperLinks(nullptr);
    SetGameDataLinks(nullptr);
    SetEquipScreenLinks(nullptr);
    RegisterLocalPlayerGameData(nullptr);
    SoloTest::TearDown();
  }
  tl_int32 Wear(tl_int32 slot, tl_int32 category, tl_int32 id, tl_int32 count) {
    EquipGameData& equip = player.equipGameData;
    const tl_int32 index = equip.AddItem(category, id, count, false, true);
    EXPECT_GE(index, 0);
    equip.SetSlot(slot, id, index, true);
    return index;
  }
  // The script's part: the atlas, the controller and the grid opened, the grid's counts
  // sent, the menu's opening asked for and played to its end; the start menu handed over.
  void OpenDialogs() {
    if (!d.IsOpen(kAtlas)) d.Open(kAtlas, u"atlas", u"");
    if (!d.IsOpen(u"I02-Equipment")) d.Open(u"I02-Equipment", u"ctl", u"ZarnMenuDlgEquipment");
    if (!d.IsOpen(u"Ins_I02-00")) d.Open(u"Ins_I02-00", u"grid", u"ZarnMenuDlgEquip");
    controller = d.Find<ZarnMenuDlgEquipment>(u"I02-Equipment");
    grid = d.Find<ZarnMenuDlgEquip>(u"Ins_I02-00");
    d.SendProperty(u"Ins_I02-00", 3004, 3);
    d.SendProperty(u"Ins_I02-00", 3005, 7);
    d.SendProperty(u"Ins_I02-00", 3006, 70);
    d.system.ActivateDialog(u"Ins_I02-00", true);
  }
  void OpenScreen() {
    OpenDialogs();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(grid, nullptr);
    d.SetState(kStartPhaseState, 2);
    d.SetState(kSceneState, 10);
    d.SendProperty(u"I02-Equipment", 1016, 0);
    ASSERT_GT(d.RunUntilState(kSceneState, kSceneChoosing, 60), 0);
  }
  static constexpr const tl_wchar* kAtlas = u"DIALOG_\u30A2\u30A4\u30B3\u30F3\u30C0\u30A4\u30A2\u30ED\u30B0";
  void Place(tl_int32 row, tl_int32 column) {
    grid->m_row = row;
    grid->m_column = column;
  }
  ZarnMenuDlgObjEquipIcon* IconOfSlot(tl_int32 slot) {
    tl_int32 row = 0, column = 0;
    if (!GridCellOfSlot(slot, row, column)) return nullptr;
    return dynamic_cast<ZarnMenuDlgObjEquipIcon*>(grid->FindButton(row, column));
  }
  bool Played(tl_int32 sound) const {
    for (tl_int32 s : d.Sounds()) {
      if (s == 2000 + sound) return true;
    }
    return false;
  }

  menudriver::MenuScriptDriver d;
  PlayerGameData player{true};
  TestChr chr;
  TestSlots slots;
  TestEffects effects;
  ZarnMenuDlgEquipment* controller = nullptr;
  ZarnMenuDlgEquip* grid = nullptr;
  tl_int32 ringIndex = -1;
};

TEST_F(EquipScreenTest, TheGridHasNoPlaceForTheHiddenSlotAndTheWornItemsShowTheirIconsAndCounts) {
  OpenScreen();
  ASSERT_TRUE(grid->gridBuilt);
  // Every position of the grid names one slot at most, never the hidden one.
  for (tl_int32 row = 0; row < 3; ++row) {
    for (tl_int32 column = 0; column < 7; ++column) {
      Place(row, column);
      EXPECT_NE(grid->FindSlotAtCursor(), kHiddenSlot);
    }
  }
  tl_int32 row = 0, column = 0;
  EXPECT_FALSE(GridCellOfSlot(kHiddenSlot, row, column));
  // Each shown slot's button became its icon object, at the slot's own cell.
  for (tl_int32 s = 0; s < kSlots; ++s) {
    if (s == kHiddenSlot) continue;
    ZarnMenuDlgObjEquipIcon* icon = IconOfSlot(s);
    ASSERT_NE(icon, nullptr) << s;
    ASSERT_TRUE(GridCellOfSlot(s, row, column));
    Place(row, column);
    EXPECT_EQ(grid->FindSlotAtCursor(), s);
  }
  d.Frame();
  // The weapon category label: the sword's row names category text 0 (800100); the
  // ammunition, the bare hand and the other kinds show none.
  struct Shown {
    tl_int32 slot, code, icon, number;
    bool visible;
    tl_int32 categoryText;
  };
  for (const Shown& c : {Shown{1, kSword, 11, 0, true, 800100}, Shown{4, kArrows, 21, 30, true, -1},
                         Shown{15, kHerb | kEquipCategoryGoods, 11, 5, true, -1},
                         Shown{13, kBreakingRing | kEquipCategoryAccessory, 31, 0, true, -1},
                         Shown{14, -1, -1, 0, false, -1}}) {
    ZarnMenuDlgObjEquipIcon* icon = IconOfSlot(c.slot);
    EXPECT_EQ(icon->m_equipCode, c.code) << c.slot;
    EXPECT_EQ(icon->m_shownIcon, c.icon) << c.slot;
    EXPECT_EQ(icon->m_shownNumber, c.number) << c.slot;
    EXPECT_EQ(icon->IsVisible(), c.visible) << c.slot;
    EXPECT_EQ(icon->m_shownCategoryText, c.categoryText) << c.slot;
  }
  struct Label {
    tl_int32 code, text;
  };
  for (const Label& c : {Label{kSword, 800100}, Label{900000, -1}, Label{kArrows, -1},
                         Label{kEquipCategoryProtector | kSword, -1}, Label{-1, -1}, Label{7777, -1}}) {
    EXPECT_EQ(ZarnMenuDlgObjEquipIcon::CategoryTextOfItem(c.code), c.text) << c.code;
  }
  // The display mode stepped once when the grid was built, and steps on with its input.
  EXPECT_EQ(grid->GetDisplayMode(), 1);
  d.Frame({ZarnMenuDlgEquip::kDisplayModeInput});
  EXPECT_EQ(grid->GetDisplayMode(), 0);
  EXPECT_TRUE(Played(300));
}

TEST_F(EquipScreenTest, TheCursorJumpsBetweenTheShiftedTopRowAndTheRowsBelow) {
  OpenScreen();
  struct Case {
    tl_int32 row, column, bit, toRow, toColumn, toSlot;
  };
  for (const Case& c : {
           Case{1, 4, 142, 0, 5, 18},  // the ammunition slot up to quick item 4
           Case{0, 6, 143, 1, 5, 7},   // quick item 5 down
           Case{0, 5, 143, 1, 4, 5},
           Case{1, 5, 142, 0, 6, 19},
           Case{0, 3, 143, 1, 3, 6},   // columns below 4 line up
           Case{0, 6, 142, 2, 5, 14},  // round the top edge to the bottom row
           Case{2, 4, 143, 0, 5, 18},  // and back round the bottom edge
           Case{0, 6, 145, 0, 0, 1},   // along the top row round its end
       }) {
    Place(c.row, c.column);
    d.ClearSounds();
    d.Frame({c.bit});
    EXPECT_EQ(grid->m_row, c.toRow) << c.row << "," << c.column << " " << c.bit;
    EXPECT_EQ(grid->m_column, c.toColumn) << c.row << "," << c.column << " " << c.bit;
    EXPECT_EQ(grid->FindSlotAtCursor(), c.toSlot);
    EXPECT_TRUE(Played(0));
  }
}

TEST_F(EquipScreenTest, ABusyCharacterRefusesChoosingAndRemovingAndAnIdleOneDoesBoth) {
  OpenScreen();
  Place(0, 0);  // the right-hand weapon
  chr.idle = false;
  d.ClearSounds();
  d.Frame({150});
  EXPECT_TRUE(Played(200));
  EXPECT_EQ(d.State(kSceneState), kSceneChoosing);
  d.Frame({ZarnMenuDlgEquip::kRemoveInput});
  EXPECT_EQ(player.equipGameData.GetSlotItemId(1), kSword);
  EXPECT_TRUE(chr.changes.empty());

  chr.idle = true;
  d.ClearSounds();
  d.Frame({150});
  EXPECT_TRUE(Played(100));
  EXPECT_EQ(d.State(kSceneState), kSceneListAsked);
  EXPECT_EQ(d.State(kSelectedSlotState), 1);
  EXPECT_EQ(d.State(kListGroupState), kGroupWeapons);
  EXPECT_EQ(GetEquipScreenShared().compareItemId, kSword);
  EXPECT_EQ(GetEquipScreenShared().compareCategory, kEquipCategoryWeapon);

  // Back at the grid the weapon comes off: the bare hand takes its place, the weight goes
  // and the character rebuilds its look.
  d.SetState(kSceneState, kSceneChoosing);
  const tl_float32 before = player.equipGameData.GetEquipWeight();
  d.Frame({ZarnMenuDlgEquip::kRemoveInput});
  EXPECT_EQ(player.equipGameData.GetSlotItemId(1), kBareHandWeaponId);
  EXPECT_FLOAT_EQ(before - player.equipGameData.GetEquipWeight(), 3.0f);
  ASSERT_EQ(chr.changes.size(), 1u);
  EXPECT_EQ(chr.changes[0], std::make_pair(1, true));
  // The bare hand shows in the slot, without an icon.
  d.Frame();
  EXPECT_EQ(IconOfSlot(1)->m_equipCode, kBareHandWeaponId);
  EXPECT_EQ(IconOfSlot(1)->m_shownIcon, -1);
  EXPECT_TRUE(IconOfSlot(1)->IsVisible());
  // The group of an ammunition slot does not depend on what it holds.
  Place(1, 3);
  d.Frame({150});
  EXPECT_EQ(d.State(kListGroupState), kGroupAmmunition);
}

TEST_F(EquipScreenTest, ARingThatBreaksStaysUntilTheQuestionIsAnsweredYes) {
  OpenScreen();
  // An empty ring slot comes off without a question.
  Place(2, 5);
  d.Frame({ZarnMenuDlgEquip::kRemoveInput});
  EXPECT_EQ(d.State(kSceneState), kSceneChoosing);
  EXPECT_EQ(CheckRingChange(player, -1, -1), 0);
  // A ring whose effect does not come and go neither.
  const tl_int32 plain = player.equipGameData.AddItem(kEquipCategoryAccessory, kPlainRing, 1, false, true);
  EXPECT_EQ(CheckRingChange(player, plain, -1), 0);

  Place(2, 4);
  d.Frame({ZarnMenuDlgEquip::kRemoveInput});
  EXPECT_EQ(d.State(kSceneState), kSceneRingBreaks);
  EXPECT_EQ(player.equipGameData.GetSlotItemId(13), kBreakingRing);
  // The script asks its question; a "no" keeps the ring.
  d.SendProperty(u"I02-Equipment", 1017, 4);
  d.Frame();
  EXPECT_EQ(player.equipGameData.GetSlotItemId(13), kBreakingRing);
  d.AnswerGeneralDialog(2);
  d.Frame();
  EXPECT_EQ(d.State(kSceneState), kSceneChoosing);
  EXPECT_EQ(player.equipGameData.GetSlotItemId(13), kBreakingRing);
  // "Yes": the ring leaves the slot and the inventory.
  d.SendProperty(u"I02-Equipment", 1017, 4);
  d.Frame();
  d.AnswerGeneralDialog(1);
  d.Frame();
  EXPECT_EQ(d.State(kSceneState), kSceneChoosing);
  EXPECT_NE(player.equipGameData.GetSlotItemId(13), kBreakingRing);
  EXPECT_EQ(player.equipGameData.GetItemCount(kEquipCategoryAccessory, kBreakingRing), 0);
  ASSERT_FALSE(chr.changes.empty());
  EXPECT_EQ(chr.changes.back(), std::make_pair(13, false));
}

// The notices of a ring that does not break: the inventory over the player's limit (1),
// the attuned spells no longer fitting without the ring's slot (2, before the weight), a
// breaking ring (3) before both; the grid raises their scenes and keeps the ring.
TEST_F(EquipScreenTest, ARingChangeNamesTheWeightTheSpellsOrTheBreakAndTheRingStays) {
  EquipGameData& equip = player.equipGameData;
  const tl_int32 slotRing = equip.AddItem(kEquipCategoryAccessory, kSlotRing, 1, false, true);
  ASSERT_GE(slotRing, 0);
  ASSERT_GE(effects.set.AddEffect(kSlotRingEffect, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  EquipMagicData* magic = equip.GetMagicData();
  ASSERT_NE(magic, nullptr);
  // The inventory weighs 3 (the sword).
  struct Case {
    const char* name;
    float limit;
    bool twoSlotSpell;
    tl_int32 index;
    tl_int32 result;
  };
  for (const Case& c : {Case{"light and fitting", 3.0f, false, slotRing, 0},
                        Case{"over the limit", 2.9f, false, slotRing, 1},
                        Case{"spells do not fit", 100.0f, true, slotRing, 2},
                        Case{"both: the spells", 2.9f, true, slotRing, 2},
                        Case{"a breaking ring: before both", 2.9f, true, ringIndex, 3}}) {
    player.weightLimits.inventoryWeightLimit = c.limit;
    magic->ClearAllMagic();
    // One slot is left without the ring's effect: the two-slot spell needs the ring.
    if (c.twoSlotSpell) {
      ASSERT_TRUE(magic->SetMagicSlot(0, kSpell));
    }
    EXPECT_EQ(CheckRingChange(player, c.index, -1), c.result) << c.name;
  }
  // The same ring coming back keeps its effect: nothing to say.
  EXPECT_EQ(CheckRingChange(player, slotRing, slotRing), 0);

  magic->ClearAllMagic();
  equip.SetSlot(14, kSlotRing, slotRing, true);
  OpenScreen();
  for (const Case& c : {Case{"weight", 2.9f, false, slotRing, kSceneRingCarryNotice},
                        Case{"spells", 100.0f, true, slotRing, kSceneRingSpellNotice}}) {
    player.weightLimits.inventoryWeightLimit = c.limit;
    magic->ClearAllMagic();
    if (c.twoSlotSpell) {
      ASSERT_TRUE(magic->SetMagicSlot(0, kSpell));
    }
    d.SetState(kSceneState, kSceneChoosing);
    Place(2, 5);
    d.Frame({ZarnMenuDlgEquip::kRemoveInput});
    EXPECT_EQ(d.State(kSceneState), c.result) << c.name;
    EXPECT_EQ(equip.GetSlotItemId(14), kSlotRing) << c.name;
  }
}

TEST_F(EquipScreenTest, ACloseDuringTheOpeningRunsItBackwardsAndCancelHandsTheMenuBack) {
  controller = dynamic_cast<ZarnMenuDlgEquipment*>(d.Open(u"I02-Equipment", u"ctl", u"ZarnMenuDlgEquipment"));
  ASSERT_NE(controller, nullptr);
  d.SetState(kSceneState, 10);
  d.SendProperty(u"I02-Equipment", 1016, 0);
  d.Frame();
  d.Frame();
  ASSERT_TRUE(controller->IsAnimationPlaying(0));
  const auto* opening = controller->GetSlotScene(0);
  d.SendProperty(u"I02-Equipment", 1016, 1);
  d.Frame();
  EXPECT_FLOAT_EQ(controller->GetAnimationSpeed(0), -1.0f);
  EXPECT_EQ(controller->GetSlotScene(0), opening);
  ASSERT_GT(d.RunUntilState(kSceneState, kSceneClosed, 60), 0);
  EXPECT_EQ(controller->menuShown, ZarnMenuDlgEquipment::kNone);

  // Opened to the end, the grid's cancel closes the screen and hands the menu back.
  d.Close(u"I02-Equipment");
  OpenScreen();
  d.ClearSounds();
  d.Frame({151});
  EXPECT_EQ(d.State(kSceneState), kSceneClosing);
  EXPECT_EQ(d.State(kStartPhaseState), 1);
  EXPECT_TRUE(Played(200));
  // A force close shuts the screen from any scene.
  d.SetState(kSceneState, kSceneChoosing);
  d.SetState(kStartPhaseState, 2);
  d.SetState(kForceCloseState, 1);
  d.Frame();
  EXPECT_EQ(d.State(kSceneState), 0);
  EXPECT_EQ(d.State(kStartPhaseState), 0);
  EXPECT_EQ(d.State(kForceCloseState), 0);
}

// The controller's debug page writes a value edited on it back to its state. A screen
// made anew (the in-game menus are made again after a return to the title) has edited
// nothing: the scene its opening asked for stays, whatever the screen before it showed.
TEST(EquipScreenDebugPage, AScreenMadeAnewWritesNothingOverTheSceneItsOpeningAskedFor) {
  DestroyMenuManagers();
  DbgMenuStaticLabelNode root{u"root"};
  MenuMan::Create(&root);
  MenuMan* menu = MenuMan::GetInstance();
  ASSERT_NE(menu, nullptr);
  menu->SetState(kSceneState, kSceneClosing);
  auto* first = new ZarnMenuDlgEquipment();
  ASSERT_NE(first->debugNode, nullptr);
  EXPECT_EQ(menu->GetState(kSceneState), kSceneClosing);
  delete first;
  menu->SetState(kSceneState, 10);
  auto* second = new ZarnMenuDlgEquipment();
  EXPECT_EQ(menu->GetState(kSceneState), 10);
  delete second;
  DestroyMenuManagers();
}

TEST_F(EquipScreenTest, PointerEventsMoveChooseAndCancelOnlyWhileASlotIsBeingChosen) {
  OpenScreen();
  const MenuPointerInfo info;
  // Entering a slot's anchor moves the cursor there without choosing; the hidden slot's
  // key names no slot.
  grid->OnInput(ZarnMenuDialog::kEntered, ZarnMenuDlgEquip::kSlotKeyBase + 18, info);
  EXPECT_EQ(grid->FindSlotAtCursor(), 18);
  grid->OnInput(ZarnMenuDialog::kEntered, ZarnMenuDlgEquip::kSlotKeyBase + kHiddenSlot, info);
  EXPECT_EQ(grid->FindSlotAtCursor(), 18);
  EXPECT_EQ(d.State(kSceneState), kSceneChoosing);
  // A click chooses.
  grid->OnInput(ZarnMenuDialog::kLeftClick, ZarnMenuDlgEquip::kSlotKeyBase + 9, info);
  EXPECT_EQ(d.State(kSceneState), kSceneListAsked);
  EXPECT_EQ(d.State(kSelectedSlotState), 9);
  EXPECT_EQ(d.State(kListGroupState), kGroupProtectors);
  // Outside scene 11 the pointer does nothing; inside it a right click cancels.
  grid->OnInput(ZarnMenuDialog::kRightClick, ZarnMenuDlgEquip::kDialogKey, info);
  EXPECT_EQ(d.State(kSceneState), kSceneListAsked);
  d.SetState(kSceneState, kSceneChoosing);
  grid->OnInput(ZarnMenuDialog::kRightClick, ZarnMenuDlgEquip::kDialogKey, info);
  EXPECT_EQ(d.State(kSceneState), kSceneClosing);
}

// Random events, pad bits and slots pointing outside the inventory: no crash, and the
// screen never leaves a slot pointing at an entry the inventory does not hold (beyond the
// ones it was given).
TEST_F(EquipScreenTest, FuzzedScreenKeepsTheEquipmentInsideTheInventory) {
  EquipGameData& equip = player.equipGameData;
  equip.SetSlot(2, kSword, 1 << 20, true);
  equip.SetSlot(16, kHerb, -7, true);
  std::vector<tl_int32> given(kSlots);
  for (tl_int32 s = 0; s < kSlots; ++s) given[s] = equip.GetSlotInventoryIndex(s);
  OpenScreen();
  int broken = 0;
  auto reopen = [this](menudriver::MenuScriptDriver&) { OpenDialogs(); };
  for (int frame = 0; frame < 10000 && broken == 0; ++frame) {
    d.Fuzz(static_cast<std::uint64_t>(frame) + 1, 1, {u"Ins_I02-00", u"I02-Equipment"},
           {3004, 3005, 1006, 1016, 1017, 2511, 2600, 2602, 164, 163}, reopen);
    for (tl_int32 s = 0; s < kSlots; ++s) {
      const tl_int32 index = equip.GetSlotInventoryIndex(s);
      if (index >= 0 && index != given[s] && !equip.GetInventoryEntry(index)) ++broken;
    }
  }
  EXPECT_EQ(broken, 0);
}

}  // namespace
}  // namespace NS_ZARN
