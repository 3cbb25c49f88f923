/*
 * Runs the screen on which the player puts carried spells into a row of slots. One shared screen
 * state steers it: 0 is closed, 1 opening, 2 gives input to the slot row, 3 to the spell list, 4
 * leaving, 5 warns about unmet requirements and 6 reports that the screen cannot open. The slot
 * row publishes its cursor and the list the spell under its own cursor as menu states, so that
 * either can draw from the other's choice. The owner dialog turns finished animations and answered
 * messages into state changes, and a talk command starts the screen after checking for spells and
 * slots.
 */
#include "Source/MenuInGame/Magic/ZarnMenuDlgMagicEquip.h"

#include <algorithm>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/EquipMagicData.h"
#include "Source/GameData/GameDataLinks.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Frames/MenuListHelpers.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListSimItem.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListSimWep.h"
#include "Source/MenuInGame/Equip/ZarnMenuPcParam.h"
#include "Source/MenuInGame/EquipMenuClassTables.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/Shop/ShopRules.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuTalkLink.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgMagicEquip, ZarnMenuDlgListbox);
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgMagicEquipCell, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgMagicEquipSlotList, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgMagicEquipOwner, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgMagicEquip::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgMagicEquip>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgMagicEquip::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgMagicEquipCell::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgMagicEquipCell>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgMagicEquipCell::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgMagicEquipSlotList::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgMagicEquipSlotList>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgMagicEquipSlotList::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgMagicEquipOwner::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgMagicEquipOwner>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgMagicEquipOwner::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

using ingame::SetState;
using ingame::Sound;
using ingame::State;
using magicequip::kScreenState;
using magicequip::kSlotCursorState;
using magicequip::kListMagicState;

// The spell row's fields.
constexpr tl_uint32 kMagicIcon = 16;
// Read as a signed 16-bit value, where -1 means unlimited uses. Readers must test for -1 before
// they divide or add it as a count.
constexpr tl_uint32 kMagicUseCount = 24;
constexpr tl_uint32 kMagicSlotLength = 29;
constexpr tl_uint32 kMagicIntelligence = 30;
constexpr tl_uint32 kMagicFaith = 31;
constexpr tl_uint32 kMagicType = 34;
constexpr tl_uint32 kMagicOathLow = 42;
constexpr tl_uint32 kMagicOathHigh = 45;
// The lineup row's marks of an attunable spell.
constexpr tl_int32 kSpellShopType = 2;
constexpr tl_int32 kSpellItemType = 4;
constexpr tl_int32 kSpellGoodsKind = 5;

// The scroll bar's ends for a held press.
constexpr float kBarTop = 0.1f;
constexpr float kBarBottom = 0.9f;

// Shared by the dialogs below and the opening request. The list raises suppressPreview and leave,
// and the slot row consumes and clears both in its Update; noSpells and noSlots keep the reason
// for a refused opening until the owner picks its message.
magicequip::ScreenFlags g_flags;

PlayerGameData* Player() { return FindLocalPlayerGameData(); }

// Null when there is no local player, so callers test the result before use. The data belongs to
// the player; nothing here owns it.
EquipMagicData* MagicOf(PlayerGameData* player) { return player ? player->equipGameData.GetMagicData() : nullptr; }

EzMenu::EzMenuDialog* FindNamed(const EzMenu::EzMenuDialog* self, const tl_wchar* name) {
  EzMenu::detail::EzMenuSystemImpl* system = self->GetMenuSystem();
  return system ? system->FindDialog(name) : nullptr;
}

void ShowObj(EzMenu::EzMenuDialog* dialog, const tl_wchar* name, bool visible) {
  if (EzMenu::EzMenuDlgObj* o = dialog ? dialog->FindDlgObj(name) : nullptr) o->SetVisible(visible);
}

void SetText(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, const MsgText& text, tl_int32 colour) {
  tl_wchar copy[512] = {};
  text.CopyTo(copy, 512);
  SetObjectTextColoured(dialog, object, copy, colour);
}

void SetInt(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, tl_int32 value, tl_int32 colour) {
  tl_wchar text[16];
  // Sixteen characters hold the longest 32-bit value, "-2147483648", which needs eleven and the
  // terminator.
  TLFormatW(text, 16, u"%d", value);
  SetObjectTextColoured(dialog, object, text, colour);
}

// A null dialog is skipped, so callers can pass the result of a lookup straight in.
void Send(EzMenu::EzMenuDialog* dialog, tl_int32 id, tl_int32 value) {
  if (dialog) dialog->SetProperty(id, VaRerez::VaRerezValue(value));
}

// The icon dialog of a row or a slot: made inside the host with its "icon" object as an
// item icon, then cleared.
EzMenu::EzMenuDialog* MakeIconDialog(EzMenu::EzMenuDialog* host, const tl_wchar* inObject, const tl_wchar* name) {
  EzMenu::detail::EzMenuSystemImpl* system = host->GetMenuSystem();
  if (!system) return nullptr;
  // With an object name the icon dialog goes inside that object of the host; with null it goes
  // into the host dialog itself. The slot row uses the first form and the list's cells the second.
  if (inObject) {
    system->CreateNestedDialog(host->GetName(), inObject, u"button_item_select", name, u"ZarnMenuDlgEquipListIcon");
  } else {
    system->CreateNestedDialogInDialog(host->GetName(), u"button_item_select", name, u"ZarnMenuDlgEquipListIcon");
  }
  system->SetDlgObjClass(name, u"icon", u"ZarnMenuDlgObjEquipListItem");
  EzMenu::EzMenuDialog* icon = system->FindDialog(name);
  if (icon) {
    // Sent in the order written. The same ids are sent again with real values when the row or slot
    // is drawn.
    for (const auto& [id, v] : {std::pair{1009, 7}, {5013, 0}, {5015, 0}, {5006, 1}, {5000, -1}, {5016, 0}, {1007, 0}}) {
      Send(icon, id, v);
    }
  }
  return icon;
}

MsgText TypeText(const MagicParamRef& magic) {
  const MsgMan* messages = MsgMan::GetInstance();
  if (!magic.row || !messages) return MsgText();
  const tl_int32 type = magic.row.U8(kMagicType, 0);
  // A type-3 spell's text names its sub-kind, which its row does not carry here: the
  // first of those texts.
  const tl_int32 id = type == 3 ? 105100 : SpellTypeTextId(type);
  // A negative id means that the type has no text, and the caller gets an empty one.
  return id >= 0 ? messages->GetMenuCommon(id) : MsgText();
}

tl_int32 Oath(const PlayerGameData* player) { return player ? player->param.VowType : 0; }

// Whether the magic may take the place of the target slot's magic, with a copy left.
bool Fits(const EquipMagicData* magic, tl_int32 slotMagic, tl_int32 newMagic, tl_int32 remaining) {
  // remaining is the number carried minus the copies already in slots. With 2 carried and 2
  // attuned it is 0, so the spell cannot be placed a third time whatever the slot holds.
  return magic && remaining > 0 && magic->CanReplaceMagic(slotMagic, newMagic);
}

}  // namespace

magicequip::ScreenFlags& magicequip::Flags() { return g_flags; }

// ---- the rules

bool magicequip::MagicHasOathBit(const MagicParamRef& magic, tl_int32 oath) {
  // The two mask bytes hold sixteen bits, so an oath outside 0 to 15 matches no spell. Oaths 0 to
  // 7 use the low field and 8 to 15 the high one: oath 10 reads the high byte and tests bit 10 & 7
  // = 2, so a mask of 0x04 gives true.
  if (!magic.row || oath < 0 || oath > 15) return false;
  const tl_uint8 mask = magic.row.U8(oath < 8 ? kMagicOathLow : kMagicOathHigh, 0);
  return (mask >> (oath & 7) & 1) != 0;
}

bool magicequip::MeetsSpellRequirements(PlayerGameData* player, tl_int32 magicId) {
  const EquipMagicData* magic = MagicOf(player);
  return magic && magic->MeetsMagicRequirements(magicId);
}

tl_int32 magicequip::DisplayedSlotUses(tl_int32 magicId, tl_int32 divisor) {
  const MagicParamRef magic(magicId);
  if (!magic.row) return 0;
  return ShownSpellUses(magic.row.S16(kMagicUseCount, -1), divisor);
}

tl_int32 magicequip::PlayerSlotCount(const PlayerGameData* player) {
  return player ? GetGameDataLinks().GetMagicSlotCount(*player, nullptr) : 0;
}

// Returns how many slot frames to show. When the used count exceeds the filled count, the
// difference comes off the total: with 5 slots, 3 used and 2 filled, the result is 5 - 1 = 4.
// Without player data the caller's previous count comes back, so the row does not collapse for
// that update.
tl_int32 magicequip::VisibleSlotCount(PlayerGameData* player, tl_int32 last) {
  const EquipMagicData* magic = MagicOf(player);
  if (!magic) return last;
  tl_int32 count = PlayerSlotCount(player);
  const tl_int32 used = magic->UsedAttunementSlots();
  const tl_int32 filled = magic->CountAttunedSlots();
  if (filled - used < 0) count -= used - filled;
  // Callers use the result as a bound for slot indexes, so it must stay between 0 and kSlots.
  return std::clamp(count, 0, kSlots);
}

// Goes through the lineup rows from first up to but not including end, and keeps the spells whose
// material set the player carries. Each entry records the carried quantity, from which the callers
// later subtract the attuned copies.
std::vector<magicequip::SpellListEntry> magicequip::BuildEquippableSpellList(PlayerGameData* player, tl_int32 first,
                                                                              tl_int32 end) {
  std::vector<SpellListEntry> list;
  if (!player || first >= end) return list;
  // The spell items the player carries.
  std::vector<const InventoryEntry*> items;
  const EquipInventoryData& inventory = player->equipGameData.GetInventory();
  // Walks the whole capacity, as an entry may be null or hold something other than a spell item.
  for (tl_int32 i = 0; i < inventory.GetCapacity(); ++i) {
    const InventoryEntry* e = inventory.GetEntry(i);
    if (!e || e->category != kItemGoods || e->itemId < 0) continue;
    const GoodsParamRef goods(e->itemId);
    if (goods.row && goods.row.U8(58, 0) == kSpellGoodsKind) items.push_back(e);
  }
  // The range helper is given end - 1 as its last row, since end itself is excluded. The check for
  // first >= end above keeps that range from being empty or reversed.
  for (tl_int32 id : shop::LineupRowsInRange(first, end - 1)) {
    shop::LineupRow row;
    if (!shop::ReadLineupRow(id, row) || row.shopType != kSpellShopType || row.itemType != kSpellItemType) continue;
    // A negative set id gives an empty row, and the spell is then left out of the list.
    const SoloRow set = row.materialSetId < 0 ? SoloRow() : SoloFindRow(kSoloEquipMtrlSetParam, row.materialSetId);
    if (!set) continue;
    bool held = true;
    tl_int32 quantity = 0, display = -1;
    // The set has five materials: 32-bit ids at bytes 0, 4, 8, 12 and 16, and signed 8-bit counts
    // at bytes 20 to 24. Material 2, for example, has its id at 8 and its count at 22. One missing
    // material ends the loop and drops the spell.
    for (tl_uint32 m = 0; m < 5 && held; ++m) {
      const tl_int32 count = set.S8(20 + m, 0);
      // A count of zero or less marks an unused place. If no place is used the spell still counts
      // as held, with quantity 0, and Fits then refuses it because no copy remains.
      if (count <= 0) continue;
      const tl_int32 material = set.S32(4 * m, -1);
      const InventoryEntry* found = nullptr;
      // Only ids from 0 to 999999 pass the division test; a material of 1000000 or more cannot be
      // matched, so its spell is not listed.
      if (material >= 0 && material / 1000000 == 0) {
        for (const InventoryEntry* e : items) {
          if (e->itemId == material % 1000000 && e->quantity >= count) {
            found = e;
            break;
          }
        }
      }
      if (!found) {
        held = false;
        break;
      }
      // With several materials, the last one found sets both the quantity and the display
      // position.
      quantity = found->quantity;
      display = found->displayIndex;
    }
    if (held) list.push_back({row.itemId, quantity, display});
  }
  // Follows the inventory's display order. The stable sort leaves entries with equal display
  // indexes in lineup order, so they do not swap places between rebuilds.
  std::stable_sort(list.begin(), list.end(),
                   [](const SpellListEntry& a, const SpellListEntry& b) { return a.displayIndex < b.displayIndex; });
  return list;
}

// Opens the screen through state 1 when there is at least one spell to list and one slot to fill;
// otherwise it goes to state 6 and leaves the reasons in the flags. Both flags are reset first, so
// that an earlier refusal does not leak into this one.
void RequestSpellSlotScreen() {
  magicequip::ScreenFlags& flags = g_flags;
  flags.noSpells = flags.noSlots = false;
  MenuMan* menu = ingame::Menu();
  PlayerGameData* player = Player();
  // A missing menu manager counts as having no spells, as the lineup range comes from it.
  const bool spells = menu && !magicequip::BuildEquippableSpellList(player, menu->GetShopLineupStart(),
                                                                    menu->GetShopLineupEnd())
                                   .empty();
  const bool slots = magicequip::PlayerSlotCount(player) > 0;
  if (spells && slots) {
    SetState(kScreenState, 1);
    return;
  }
  flags.noSpells = !spells;
  flags.noSlots = !slots;
  SetState(kScreenState, 6);
}

// The talk's spell-slot command reaches the request.
[[maybe_unused]] const bool g_spellSlotRequestInstalled = (SetSpellSlotScreenRequest(&RequestSpellSlotScreen), true);

// ---- the list

namespace {

// The debug page's lines: 0 the detail-view switch (any change or decide flips it), then
// the first visible row, the cursor column and the list's size.
void StepDebugLine(ZarnMenuDlgMagicEquip* list, const DbgMenuInput& input, tl_int32 line) {
  const tl_uint32 flip = DbgMenuInput::kIncrease | DbgMenuInput::kDecrease | DbgMenuInput::kDecide;
  if (line == 0 && (input.flags & flip) != 0) list->detailView = !list->detailView;
}

void DrawDebugLine(ZarnMenuDlgMagicEquip* list, DbgMenuDraw& draw, tl_int32 line) {
  switch (line) {
    case 0: draw.PrintLineF(u"詳細ダイアログ表示:%s", list->detailView ? u"ON" : u"OFF"); break;
    case 1: draw.PrintLineF(u"m_nViewStartColumn:%d", list->m_scrollTop); break;
    case 2: draw.PrintLineF(u"m_nCurCol:%d", list->m_cursorColumn); break;
    default: draw.PrintLineF(u"list size:%d", static_cast<tl_int32>(list->spells.size())); break;
  }
}

}  // namespace

ZarnMenuDlgMagicEquip::ZarnMenuDlgMagicEquip() {
  // Both copies start from the current state, so the first Update compares against a real value.
  // OnInput depends on the pair to tell a state that has lasted from one that has just begun.
  stateNow = stateBefore = State(kScreenState);
  MenuMan* menu = ingame::Menu();
  DbgMenuStaticLabelNode* root = menu ? menu->GetDebugNode() : nullptr;
  if (!root) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"ZarnMenuDlgMagicEquip|魔法装備メニュー");
  // These items keep a pointer to this dialog, which is why the destructor has to remove the page.
  // The four numbers match the cases in DrawDebugLine, where 3 falls to the default.
  for (tl_int32 line = 0; line < 4; ++line) {
    AddDbgMenuCallbackItem<ZarnMenuDlgMagicEquip>(debugPage_, this, &StepDebugLine, &DrawDebugLine, line);
  }
}

ZarnMenuDlgMagicEquip::~ZarnMenuDlgMagicEquip() {
  // Destroying the list closes the screen, whichever state it was in.
  SetState(kScreenState, 0);
  DbgMenuRemoveOwned(debugPage_);
}

// The base class sees the property first. Then 1004 builds the rows and pointer areas, and 1005
// drops the pointer areas.
void ZarnMenuDlgMagicEquip::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgListbox::SetProperty(id, value);
  if (id == 1004) {
    Open();
  } else if (id == 1005) {
    if (auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) zarn->ClearLayoutCheckEntries();
  }
}

// Builds the row cells and the cursor dialog, gives the base list its sizes and registers the
// pointer areas. The spells are not read here: the item count starts at 0 and rebuildPending
// leaves the reading to Update.
void ZarnMenuDlgMagicEquip::Open() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  for (tl_int32 i = 0; i < magicequip::kVisibleRows; ++i) {
    tl_wchar object[16], name[32];
    TLFormatW(object, 16, u"list%d", i);
    TLFormatW(name, 32, u"Ins_C05_list%d_slot", i);
    system->CreateNestedDialog(GetName(), object, u"C05_list_slot", name, u"ZarnMenuDlgMagicEquipCell");
    // The cell gets its row index straight after creation, because it builds the name of its icon
    // dialog from that number.
    Send(system->FindDialog(name), 1004, i);
  }
  // Holds the row cursors and belongs to the owner dialog, not to this one. It must exist before
  // the lookup further down, and PlaceCursorObjects finds it by the same name.
  system->CreateNestedDialog(magicequip::kOwnerName, u"C05-00", u"Ins_C05-00", u"Ins_C05-00", u"");
  // The row and column counts are set only while they are still zero, so values given before the
  // opening stay.
  if (m_visibleRows == 0) ZarnMenuDlgListbox::SetProperty(kVisibleRowsProperty, VaRerez::VaRerezValue(magicequip::kVisibleRows));
  if (m_columns == 0) ZarnMenuDlgListbox::SetProperty(kColumnsProperty, VaRerez::VaRerezValue(1));
  ZarnMenuDlgListbox::SetProperty(kItemCountProperty, VaRerez::VaRerezValue(0));
  rebuildPending = true;
  AddMenuDialogEntry(this, kWholeKey);
  if (auto* zarn = dynamic_cast<ZarnMenuSys*>(system)) {
    // The bar's area: its ends at a tenth from the top and the bottom, a repeat at the
    // press and then every 0.1 s once held for 0.3 s.
    LayoutCheckSettings bar;
    bar.marginX = 10.0f;
    bar.marginY = 20.0f;
    bar.values[0] = 0.0f;
    bar.values[1] = 1.0f;
    bar.values[2] = kBarTop;
    bar.values[3] = kBarBottom;
    bar.repeatInterval = 0.1f;
    bar.repeatDelay = 0.3f;
    bar.repeatState = 1;
    if (EzMenu::EzMenuDlgObj* o = FindDlgObj(u"scrollbar_bg")) zarn->AddLayoutCheckEntryFrom(this, 0, &bar, o);
    EzMenu::EzMenuDialog* cursors = system->FindDialog(u"Ins_C05-00");
    // Keys tell OnInput what was hit: 0 is the bar, 1 + r a row's object and 5 + r the same row's
    // cursor object. With four rows, keys 2 and 6 both mean row 1. A different row count would
    // make the two ranges overlap or leave a gap.
    for (tl_int32 r = 0; r < magicequip::kVisibleRows; ++r) {
      tl_wchar name[16];
      TLFormatW(name, 16, u"list%d", r);
      if (EzMenu::EzMenuDlgObj* o = FindDlgObj(name)) zarn->AddLayoutCheckEntry(o, this, 1 + r, 0.0f, 0.0f);
      TLFormatW(name, 16, u"cursor%d_0", r);
      if (EzMenu::EzMenuDlgObj* o = cursors ? cursors->FindDlgObj(name) : nullptr) {
        zarn->AddLayoutCheckEntry(o, this, 5 + r, 0.0f, 0.0f);
      }
    }
  }
}

void ZarnMenuDlgMagicEquip::RebuildSpellList() {
  // Swapping with an empty vector also releases the old storage, which clear() need not do. The
  // list then stays empty if there is no menu manager.
  std::vector<magicequip::SpellListEntry>().swap(spells);
  MenuMan* menu = ingame::Menu();
  if (menu) spells = magicequip::BuildEquippableSpellList(Player(), menu->GetShopLineupStart(), menu->GetShopLineupEnd());
  // The base list scrolls and limits its cursor by this count, so it has to follow each change of
  // spells.
  ZarnMenuDlgListbox::SetProperty(kItemCountProperty, VaRerez::VaRerezValue(static_cast<tl_int32>(spells.size())));
}

// Turns the cursor into an index into spells: column 0, scroll top 3 and row 2 give entry 5. An
// empty list or a cursor past the end gives -1, which callers must test before indexing.
tl_int32 ZarnMenuDlgMagicEquip::CurrentEntry() const {
  const tl_int32 r = m_cursorColumn * m_visibleRows + m_scrollTop + m_cursorRow;
  return r >= 0 && r < static_cast<tl_int32>(spells.size()) ? r : -1;
}

// Moves the list to the spell held by the slot under the slot cursor. It acts only when that slot
// has changed, so the player's own place in the list survives while the slot cursor rests.
void ZarnMenuDlgMagicEquip::SyncToSlot() {
  const tl_int32 slot = State(kSlotCursorState);
  if (slot == lastSyncedSlot) return;
  // Stored before the search, so a slot that is empty or holds an unlisted spell is not searched
  // again on the next update; the list then stays where it was.
  lastSyncedSlot = slot;
  const EquipMagicData* magic = MagicOf(Player());
  const tl_int32 id = magic ? magic->GetMagicId(slot) : -1;
  const tl_int32 n = static_cast<tl_int32>(spells.size());
  for (tl_int32 p = 0; id != -1 && p < n; ++p) {
    if (spells[p].magicId != id) continue;
    // By default the spell becomes the top row, unless that would leave blank rows below the end.
    // With 10 spells and four rows, entry 3 gives top 3 and row 0, while entry 8 gives top 6 and
    // row 8 - 10 + 4 = 2. A list shorter than the window stays at top 0, with the row equal to the
    // entry.
    tl_int32 top = p, row = 0;
    if (n < magicequip::kVisibleRows) {
      top = 0;
      row = p;
    } else if (p + magicequip::kVisibleRows >= n) {
      top = n - magicequip::kVisibleRows;
      row = p - n + magicequip::kVisibleRows;
    }
    ZarnMenuDlgListbox::SetProperty(kScrollTopProperty, VaRerez::VaRerezValue(top));
    ZarnMenuDlgListbox::SetProperty(kCursorRowProperty, VaRerez::VaRerezValue(row));
    return;
  }
}

// With entry -1 the panel's contents are left as they were, but its visibility still follows
// detailView. The long frame is shown just when the panel is not.
void ZarnMenuDlgMagicEquip::ShowDetail(tl_int32 entry) {
  EzMenu::EzMenuDialog* owner = FindNamed(this, magicequip::kOwnerName);
  EzMenu::EzMenuDlgObj* holder = owner ? owner->FindDlgObj(u"data_simple_magic") : nullptr;
  EzMenu::EzMenuDialog* detail = holder ? holder->GetNestedDialog() : nullptr;
  if (detail && entry >= 0) SpellDetailDisplay(MagicParamRef(spells[entry].magicId), detail, SpellUseDivisor(Player()));
  if (holder) holder->SetVisible(detailView);
  ShowObj(this, u"I01_frame_long_line", !detailView);
}

void ZarnMenuDlgMagicEquip::DrawRows() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  const EquipMagicData* magic = MagicOf(Player());
  const tl_int32 slotMagic = magic ? magic->GetMagicId(State(kSlotCursorState)) : -1;
  for (tl_int32 i = 0; i < magicequip::kVisibleRows; ++i) {
    const tl_int32 e = m_scrollTop + i;
    const bool exists = e >= 0 && e < static_cast<tl_int32>(spells.size());
    const tl_int32 id = exists ? spells[e].magicId : -1;
    // Carried copies less those already in slots: 3 carried and 1 attuned leaves 2. The cell shows
    // this number, and Fits needs it above zero.
    const tl_int32 remaining = exists ? spells[e].quantity - (magic ? magic->CountSlotsWithMagic(id) : 0) : 0;
    const bool fits = exists && Fits(magic, slotMagic, id, remaining);
    // Tells the slot row not to add this spell's uses to its total, as the spell under the cursor
    // could not be placed there.
    if (i == m_cursorRow && exists && !fits) g_flags.suppressPreview = true;
    tl_wchar name[32];
    TLFormatW(name, 32, u"Ins_C05_list%d_slot", i);
    EzMenu::EzMenuDialog* cell = system->FindDialog(name);
    if (!cell) continue;
    cell->SetVisible(exists);
    // The cell just stores these values; 1007 makes it redraw, so it has to come last. Sent
    // earlier, it would draw the previous row's data.
    Send(cell, 8050, id);
    Send(cell, 5016, 0);
    Send(cell, 5014, fits ? 1 : 0);
    Send(cell, 1018, detailView ? 0 : 1);
    Send(cell, 6501, remaining);
    Send(cell, 1007, 0);
  }
}

void ZarnMenuDlgMagicEquip::PlaceCursorObjects() {
  // Worked out before the early return, so the flag stays right even when the cursor dialog is
  // missing.
  m_cursorVisible = !spells.empty() && State(kScreenState) == 3;
  EzMenu::EzMenuDialog* cursors = FindNamed(this, u"Ins_C05-00");
  if (!cursors || m_cursorColumn < 0 || m_cursorRow < 0 || m_noCursor) return;
  tl_wchar cell[32];
  TLFormatW(cell, 32, u"list_cursor%d_%d", m_cursorColumn, m_cursorRow);
  EzMenu::EzMenuDlgObj* listCursor = cursors->FindDlgObj(u"list_cursor");
  // The layout has a placeholder object for each position, and the one visible cursor takes the
  // rectangle of the placeholder under it. If either object is missing the cursor keeps its old
  // place.
  if (EzMenu::EzMenuDlgObj* target = cursors->FindDlgObj(cell); listCursor && target) listCursor->SetRect(target->GetRect());
  // The row highlight goes away under the detail view, while the cursor object below stays.
  if (listCursor) listCursor->SetVisible(m_cursorVisible && !detailView);
  TLFormatW(cell, 32, u"cursor%d_%d", m_cursorColumn, m_cursorRow);
  EzMenu::EzMenuDlgObj* cursor = cursors->FindDlgObj(u"cursor");
  if (EzMenu::EzMenuDlgObj* target = cursors->FindDlgObj(cell); cursor && target) cursor->SetRect(target->GetRect());
  if (cursor) cursor->SetVisible(m_cursorVisible);
}

// Shifts the state pair first, then refreshes the list, the published spell, the rows and the
// texts in that order. The rebuild must precede SyncToSlot and CurrentEntry, since both work on
// spells.
void ZarnMenuDlgMagicEquip::Update(float dt) {
  stateBefore = stateNow;
  stateNow = State(kScreenState);
  ZarnMenuDlgListbox::Update(dt);
  // Waits while the state is 1, so the inventory is read once the opening is over. The flag makes
  // it a single read for each opening.
  if (rebuildPending && stateNow != 1) {
    RebuildSpellList();
    rebuildPending = false;
  }
  if (stateNow == 2) SyncToSlot();
  const tl_int32 r = CurrentEntry();
  ShowDetail(r);
  // The slot row reads this to mark the slots that hold the same spell and to preview the uses; -1
  // means that no spell is under the cursor.
  SetState(kListMagicState, r >= 0 ? spells[r].magicId : -1);
  DrawRows();
  PlaceCursorObjects();
  const MsgMan* messages = MsgMan::GetInstance();
  SetText(this, u"caption", r >= 0 && messages ? messages->GetMagicCaption(spells[r].magicId) : MsgText(), -1);
  SetKeyGuideMsgTags(stateNow == 3 ? 22011 : 22010);
  MenuMan* menu = ingame::Menu();
  // While a message or another menu is up, the text of tag 398 is blanked.
  if (State(ingame::kMenuStateGeneralDialog) != 0 || (menu && menu->IsMenuOrDialogOpen())) {
    if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagText(398, u"");
  }
  if (State(ingame::kMenuStateForceClose) != 0) {
    // The request is cleared as it is obeyed; left set, it would close the screen again at the
    // next opening.
    SetState(ingame::kMenuStateForceClose, 0);
    SetState(kScreenState, 0);
  }
}

void ZarnMenuDlgMagicEquip::OnInput() {
  // Only once the list was active at the previous update too: the press that made it
  // active belongs to the slot row.
  if (State(kScreenState) != 3 || stateBefore != 3) return;
  // The chain runs one action per call, so when several bits are set together the first match
  // wins.
  if (TestInputBit(142)) {
    MoveCursor(true, true);
  } else if (TestInputBit(134) || TestInputBit(138)) {
    MoveCursor(true, false);
  } else if (TestInputBit(143)) {
    MoveCursor(false, true);
  } else if (TestInputBit(135) || TestInputBit(139)) {
    MoveCursor(false, false);
  } else if (TestInputBit(150)) {
    Equip();
  } else if (TestInputBit(151)) {
    Sound(200);
    SetState(kScreenState, 2);
  } else if (TestInputBit(154)) {
    // Closes at once with state 0, whereas backing out of the slot row goes through state 4.
    SetState(kScreenState, 0);
    Sound(100);
  } else if (TestInputBit(162)) {
    detailView = !detailView;
    Sound(0);
  }
}

void ZarnMenuDlgMagicEquip::OnScrolled(bool) { Sound(0); }

void ZarnMenuDlgMagicEquip::OnCursorMoved(bool, bool changed) {
  // A press against the end of the list that moves nothing stays silent.
  if (changed) Sound(0);
}

void ZarnMenuDlgMagicEquip::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  const bool row = key >= 1 && key <= 8;
  // Folds the two key ranges into a row: with four rows, key 6 gives (6 - 1) % 4 = 1. For keys
  // that are not rows the value is meaningless, and the row test keeps it from being used.
  const tl_int32 rowIndex = (key - 1) % magicequip::kVisibleRows;
  auto pick = [&] {
    // Blank rows below the last spell must not take the cursor. With 6 spells, four rows and
    // scroll top 4, only rows 0 and 1 can be picked.
    const tl_int32 rows = std::min<tl_int32>(magicequip::kVisibleRows, static_cast<tl_int32>(spells.size()) - m_scrollTop);
    if (rowIndex < rows) ZarnMenuDlgListbox::SetProperty(kCursorRowProperty, VaRerez::VaRerezValue(rowIndex));
    return rowIndex < rows;
  };
  // A click selects the row and equips it in one step; moving the pointer onto a row only selects
  // it.
  if (event == kLeftClick && row) {
    if (pick()) Equip();
  } else if (event == kLeftRepeat && key == 0) {
    // Positions on the bar run from 0 at the top to 1 at the bottom, so only the outer tenths move
    // the list and a press between them does nothing.
    if (info.relative[1] <= kBarTop) MoveCursor(true, info.repeatAtPress != 0);
    if (info.relative[1] >= kBarBottom) MoveCursor(false, info.repeatAtPress != 0);
  } else if (event == kRightClick && key == kWholeKey) {
    const tl_int32 s = State(kScreenState);
    // Leaving from the slot row is just flagged here; the slot row's Update plays the sound and
    // changes the state. Asking for the same state over two updates keeps the click that brought
    // the screen here from also leaving it.
    if (s == 2 && stateNow == 2 && stateBefore == 2) g_flags.leave = true;
    if (s == 3 && stateNow == 3 && stateBefore == 3) {
      Sound(200);
      SetState(kScreenState, 2);
    }
  } else if (event == kEntered && row) {
    if (pick()) Sound(0);
  } else if (event == kWheel && row) {
    MoveCursor(info.wheel > 0.0f, false);
  }
}

// Puts the spell under the list cursor into the slot under the slot cursor. The remaining copies
// are counted afresh instead of taken from the last drawing, as an earlier action may have changed
// the slots.
void ZarnMenuDlgMagicEquip::Equip() {
  PlayerGameData* player = Player();
  EquipMagicData* magic = MagicOf(player);
  const tl_int32 r = CurrentEntry();
  if (!magic || r < 0) return;
  const tl_int32 id = spells[r].magicId;
  const tl_int32 remaining = spells[r].quantity - magic->CountSlotsWithMagic(id);
  const tl_int32 slot = State(kSlotCursorState);
  // A slot outside the row (a script-written state) takes nothing.
  if (slot < 0 || slot >= magicequip::kSlots) return;
  const MagicParamRef row(id);
  if (!row.row) return;
  // Refuses when no copy is left or the slot cannot take the spell; the list stays active so the
  // player can choose again.
  if (!Fits(magic, magic->GetMagicId(slot), id, remaining)) {
    Sound(200);
    return;
  }
  // Unmet requirements do not stop the spell from being placed. They only decide whether the
  // screen returns to the slot row or first shows a warning through state 5.
  const bool met = magicequip::MeetsSpellRequirements(player, id);
  magic->SetMagicSlot(slot, id);
  Sound(100);
  if (met) {
    SetState(kScreenState, 2);
    return;
  }
  auto* owner = dynamic_cast<ZarnMenuDlgMagicEquipOwner*>(FindNamed(this, magicequip::kOwnerName));
  if (owner) {
    // Type 3 is the one type tied to an oath. If the player's oath is not in the spell's mask the
    // choice is 0 and the owner shows message 22005; other shortfalls give 1 and message 22004.
    // The choice is written before state 5 so that it is ready when the message is asked for.
    const bool oathMismatch = row.row.U8(kMagicType, 0) == 3 && !magicequip::MagicHasOathBit(row, Oath(player));
    owner->messageChoice = oathMismatch ? 0 : 1;
  }
  SetState(kScreenState, 5);
}

// ---- a row cell

void ZarnMenuDlgMagicEquipCell::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 v = MenuPropertyInt(value);
  switch (id) {
    case 1004: {
      cellIndex = v;
      tl_wchar name[40];
      TLFormatW(name, 40, u"Ins_button%d_item_select", cellIndex);
      MakeIconDialog(this, nullptr, name);
      break;
    }
    case 1007: Redraw(); break;
    case 1018: shown = v == 1; break;
    case 5014: fits = v > 0; break;
    case 5016: iconFlag = v > 0; break;
    case 6501: remaining = v; break;
    case 8050: magicId = v; break;
    default: break;
  }
}

void ZarnMenuDlgMagicEquipCell::Update(float dt) {
  ZarnMenuDialog::Update(dt);
  Redraw();
}

void ZarnMenuDlgMagicEquipCell::Redraw() {
  // Sets the whole cell to one visibility first; the lines below then override single objects. Run
  // later, this loop would undo them.
  for (tl_uint32 i = 0; i < GetDlgObjCount(); ++i) {
    if (EzMenu::EzMenuDlgObj* o = GetDlgObjAt(i)) o->SetVisible(shown);
  }
  const PlayerGameData* player = Player();
  const MagicParamRef magic(magicId);
  const bool has = magicId != -1 && magic.row;
  const tl_int32 divisor = SpellUseDivisor(player);
  // An empty row gives 0 here, not -1, so it prints "0" and not the text for unlimited uses.
  const tl_int32 uses = has ? magic.row.S16(kMagicUseCount, -1) : 0;
  const tl_int32 icon = has ? magic.row.S16(kMagicIcon, -1) : -1;
  // The icon stays visible even when the detail view hides the rest of the cell.
  ShowObj(this, u"icon", true);
  tl_wchar name[40];
  TLFormatW(name, 40, u"Ins_button%d_item_select", cellIndex);
  if (EzMenu::EzMenuDialog* iconDialog = FindNamed(this, name)) {
    for (const auto& [id, v] : {std::pair{1009, 7}, {5013, has ? 0 : 1}, {5015, fits ? 0 : 1}, {5012, remaining},
                                {5000, icon}, {5016, iconFlag ? 1 : 0}, {1007, 0}}) {
      Send(iconDialog, id, v);
    }
  }
  ShowObj(this, u"blackout", !has && shown);
  EzMenu::EzMenuDlgObj* grey = FindDlgObj(u"grayout");
  if (grey) grey->SetVisible(!fits && shown);
  const bool greyShown = grey && grey->IsVisible();
  const tl_int32 warn = magicequip::kWarningColour;
  // The slot cost turns to the warning colour only when the spell does not fit and the grey
  // overlay is not showing; under the overlay it keeps the normal colour.
  SetInt(this, u"text_param_slot", has ? magic.row.U8(kMagicSlotLength, 0) : 0, !fits && !greyShown ? warn : -1);
  const MsgMan* messages = MsgMan::GetInstance();
  if (uses == -1) {
    SetText(this, u"text_param_magic_times",
            messages ? messages->GetMenuCommon(magicequip::kUnlimitedUsesText) : MsgText(), -1);
  } else {
    SetInt(this, u"text_param_magic_times", ShownSpellUses(uses, divisor), -1);
  }
  SetText(this, u"text_param_name", has && messages ? messages->GetMagicName(magicId) : MsgText(), -1);
  const tl_int32 needMagic = has ? magic.row.U8(kMagicIntelligence, 0) : 0;
  const tl_int32 needFaith = has ? magic.row.U8(kMagicFaith, 0) : 0;
  // Each requirement is compared and coloured on its own, so the player sees which one falls
  // short. Without a player neither is coloured.
  SetInt(this, u"text_param_proper_magic", needMagic, player && player->param.magic < needMagic ? warn : -1);
  SetInt(this, u"text_param_proper_faith", needFaith, player && player->param.faith < needFaith ? warn : -1);
  const bool oathMismatch =
      has && magic.row.U8(kMagicType, 0) == 3 && !magicequip::MagicHasOathBit(magic, Oath(player));
  SetText(this, u"text_param_magic_attribute", TypeText(magic), oathMismatch ? warn : -1);
}

// ---- the slot row

void ZarnMenuDlgMagicEquipSlotList::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id == 1004) {
    Open();
  } else if (id == 1005) {
    if (auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) zarn->ClearLayoutCheckEntries();
  }
}

// Creates the slot icons, starts the cursor's looped animation and registers the pointer areas. If
// the menu system is not a ZarnMenuSys the areas are skipped, but the icons and pad input still
// work.
void ZarnMenuDlgMagicEquipSlotList::Open() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  for (tl_int32 i = 0; i < magicequip::kShownSlots; ++i) {
    tl_wchar object[16], name[32];
    TLFormatW(object, 16, u"button%d_0", i);
    TLFormatW(name, 32, u"Ins_slot_list%d_icon", i);
    MakeIconDialog(this, object, name);
  }
  system->PlayDialogAnimation(GetName(), u"Cursor04_wait", 1.0f, 2, EzMenu::detail::EzMenuSystemImpl::SceneMode::kLooped);
  AddMenuDialogEntry(this, kWholeKey);
  auto* zarn = dynamic_cast<ZarnMenuSys*>(system);
  if (!zarn) return;
  EzMenu::EzMenuDialog* owner = system->FindDialog(magicequip::kOwnerName);
  // The tab arrows sit two nested dialogs below the owner. A missing link in that chain costs just
  // the two arrow areas, and the slots are still registered.
  EzMenu::EzMenuDlgObj* bg = owner ? owner->FindDlgObj(u"BG") : nullptr;
  EzMenu::EzMenuDialog* bgDialog = bg ? bg->GetNestedDialog() : nullptr;
  EzMenu::EzMenuDlgObj* tab = bgDialog ? bgDialog->FindDlgObj(u"tab_nomal") : nullptr;
  EzMenu::EzMenuDialog* tabDialog = tab ? tab->GetNestedDialog() : nullptr;
  if (tabDialog) {
    if (EzMenu::EzMenuDlgObj* o = tabDialog->FindDlgObj(u"S02_arrow")) zarn->AddLayoutCheckEntry(o, this, 9, 0.0f, 0.0f);
    if (EzMenu::EzMenuDlgObj* o = tabDialog->FindDlgObj(u"S02_arrow1")) zarn->AddLayoutCheckEntry(o, this, 10, 0.0f, 0.0f);
  }
  for (tl_int32 i = 0; i < magicequip::kShownSlots; ++i) {
    tl_wchar name[20];
    TLFormatW(name, 20, u"slot_frame%d", i);
    // Slots use keys from 100 up, clear of the arrows' 9 and 10, so OnInput gets the slot back by
    // subtracting 100.
    if (EzMenu::EzMenuDlgObj* o = FindDlgObj(name)) zarn->AddLayoutCheckEntry(o, this, 100 + i, 0.0f, 0.0f);
  }
}

// Moves by one and wraps or stops at the ends. With 4 visible slots and the cursor on 3, a forward
// step gives 4, which becomes 0 with wrap and 3 without. A step that ends where it began makes no
// sound, as with a single slot.
void ZarnMenuDlgMagicEquipSlotList::MoveSlotCursor(bool forward, bool wrap) {
  const tl_int32 last = visibleSlots - 1;
  if (last < 0) return;
  tl_int32 next = slotCursor + (forward ? 1 : -1);
  if (next > last) next = wrap ? 0 : last;
  if (next < 0) next = wrap ? last : 0;
  if (next != slotCursor) Sound(0);
  slotCursor = next;
}

void ZarnMenuDlgMagicEquipSlotList::Decide() {
  // An empty slot may be chosen as well, since the list is where it gets its spell.
  Sound(100);
  SetState(kScreenState, 3);
}

void ZarnMenuDlgMagicEquipSlotList::RemoveUnderCursor() {
  EquipMagicData* magic = MagicOf(Player());
  // The cursor can be 0 with no slots visible, so the bounds here are those of the slot data. The
  // sound plays even if nothing was removed.
  if (magic && slotCursor >= 0 && slotCursor < magicequip::kSlots) magic->ClearMagicSlot(slotCursor);
  Sound(200);
}

void ZarnMenuDlgMagicEquipSlotList::HandlePad() {
  // Only once the row was active at the previous update too: the press that handed the
  // screen back belongs to the list.
  if (State(kScreenState) != 2 || stateSeen_ != 2) return;
  // Bits 145 and 144 wrap round the ends, while 136 and 137 stop there.
  if (TestInputBit(145)) {
    MoveSlotCursor(true, true);
  } else if (TestInputBit(136)) {
    MoveSlotCursor(true, false);
  } else if (TestInputBit(144)) {
    MoveSlotCursor(false, true);
  } else if (TestInputBit(137)) {
    MoveSlotCursor(false, false);
  } else if (TestInputBit(150)) {
    Decide();
  } else if (TestInputBit(151)) {
    Sound(200);
    SetState(kScreenState, 4);
    // Drops a pending right-click request, so that Update does not play the sound and leave a
    // second time.
    g_flags.leave = false;
  } else if (TestInputBit(164)) {
    RemoveUnderCursor();
  } else if (TestInputBit(154)) {
    Sound(100);
    SetState(kScreenState, 0);
  }
}

void ZarnMenuDlgMagicEquipSlotList::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo&) {
  if (event == kLeftClick && (key == 9 || key == 10)) {
    MoveSlotCursor(key == 10, true);
  } else if ((event == kLeftClick || event == kEntered) && key >= 100 && key < 100 + visibleSlots) {
    const tl_int32 slot = key - 100;
    if (slot != slotCursor) Sound(0);
    slotCursor = slot;
    if (event == kLeftClick) Decide();
  }
}

void ZarnMenuDlgMagicEquipSlotList::DrawSlots() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const EquipMagicData* magic = MagicOf(Player());
  const tl_int32 divisor = SpellUseDivisor(Player());
  const tl_int32 listMagic = State(kListMagicState);
  const bool listActive = State(kScreenState) == 3;
  for (tl_int32 i = 0; i < magicequip::kShownSlots; ++i) {
    // There may be more frames than slots in the data; the extra ones are drawn as empty.
    const tl_int32 m = magic && i < magicequip::kSlots ? magic->GetMagicId(i) : -1;
    const MagicParamRef row(m);
    tl_wchar name[32];
    TLFormatW(name, 32, u"Ins_slot_list%d_icon", i);
    if (EzMenu::EzMenuDialog* icon = system ? system->FindDialog(name) : nullptr) {
      const bool has = m != -1 && row.row;
      Send(icon, 5000, has ? row.row.S16(kMagicIcon, -1) : -1);
      Send(icon, 5012, has ? magicequip::DisplayedSlotUses(m, divisor) : 0);
      // Marks unlimited use separately, because the number sent before it cannot express that.
      Send(icon, 5019, has && row.row.S16(kMagicUseCount, -1) == -1 ? 1 : 0);
      Send(icon, 1007, 0);
    }
    TLFormatW(name, 32, u"slot_frame%d", i);
    ShowObj(this, name, i < visibleSlots);
    TLFormatW(name, 32, u"cursor04_%d", i);
    // While the list is active, marks the slots that already hold the spell under its cursor.
    // Empty slots are excluded first, or they would match a list that has no spell and publishes
    // -1.
    ShowObj(this, name, m != -1 && m == listMagic && listActive);
  }
}

void ZarnMenuDlgMagicEquipSlotList::DrawUseLine() {
  useLine_[0] = 0;
  const tl_int32 state = State(kScreenState);
  EquipMagicData* magic = MagicOf(Player());
  const tl_int32 cursorMagic = magic ? magic->GetMagicId(slotCursor) : -1;
  // The line describes the slot's own spell while the slot row is active and the list's spell
  // while the list is. In the other states the id is -1 and the line is hidden.
  const tl_int32 f = state == 2 ? cursorMagic : state == 3 ? State(kListMagicState) : -1;
  const MagicParamRef row(f);
  EzMenu::EzMenuDlgObj* line = FindDlgObj(u"text_slot_param");
  if (f == -1 || !row.row || !magic) {
    if (line) line->SetVisible(false);
    return;
  }
  if (row.row.S16(kMagicUseCount, -1) == -1) {
    const MsgMan* messages = MsgMan::GetInstance();
    if (messages) messages->GetMenuCommon(magicequip::kUnlimitedUsesText).CopyTo(useLine_, 32);
  } else {
    const tl_int32 divisor = SpellUseDivisor(Player());
    // A divisor of 0 gives 0 instead of a division by zero. The division drops the remainder: a
    // total of 7 over 2 shows 3.
    tl_int64 total = divisor != 0 ? static_cast<tl_int64>(magic->TotalMaxUses(row)) / divisor : 0;
    // Previews the gain from placing one more copy: a total of 8 and a spell worth 4 shows 12.
    // Nothing is added when the slot already holds that spell, as the total would not change, or
    // when the list found that it cannot be placed.
    if (state == 3 && f != cursorMagic && !g_flags.suppressPreview) total += magicequip::DisplayedSlotUses(f, divisor);
    TLFormatW(useLine_, 32, u"%d", static_cast<tl_int32>(total));
  }
  if (line) line->SetVisible(true);
  SetObjectTextColoured(this, u"text_slot_param", useLine_, -1);
}

void ZarnMenuDlgMagicEquipSlotList::Update(float dt) {
  ZarnMenuDialog::Update(dt);
  if (IsActive()) HandlePad();
  // Recorded after HandlePad, so that HandlePad compares the current state with the one from the
  // previous update.
  stateSeen_ = State(kScreenState);
  // Passes in its own last count as the value to keep when there is no player data.
  visibleSlots = magicequip::VisibleSlotCount(Player(), visibleSlots);
  // The count can shrink when a spell is placed. With 4 frames left, a cursor on 4 moves back to
  // 3; with none it rests on 0.
  if (slotCursor >= visibleSlots) slotCursor = std::max(visibleSlots - 1, 0);
  // Published after the limit above, because the list syncs to this slot and equips into it.
  SetState(kSlotCursorState, slotCursor);
  if (slotCursor >= 0 && slotCursor < magicequip::kShownSlots) {
    tl_wchar name[20];
    TLFormatW(name, 20, u"cursor%d_0", slotCursor);
    EzMenu::EzMenuDlgObj* cursor = FindDlgObj(u"cursor");
    if (EzMenu::EzMenuDlgObj* cell = FindDlgObj(name); cursor && cell) cursor->SetRect(cell->GetRect());
  }
  DrawSlots();
  DrawUseLine();
  // Cleared once the use line has read it; the list raises it again while its spell still does not
  // fit.
  g_flags.suppressPreview = false;
  if (g_flags.leave) {
    Sound(200);
    SetState(kScreenState, 4);
    g_flags.leave = false;
  }
}

// ---- the owner

ZarnMenuDlgMagicEquipOwner::~ZarnMenuDlgMagicEquipOwner() {
  MenuManLinks& links = GetMenuManLinks();
  if (Player() && State(ingame::kMenuStateNoSave) == 0 && !links.IsSaveRefused()) {
    SetState(ingame::kMenuStateSaveRequested, 1);
    links.SaveRequestProfile();
  }
}

// Takes two requests. 1016 asks for an animation, with 0 for opening and 1 for closing; 1017 asks
// for a message, with 0 for a refused opening and 1 for the warning after equipping. The pending
// flags tell RunMessages which answer to wait for.
void ZarnMenuDlgMagicEquipOwner::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 v = MenuPropertyInt(value);
  if (id == 1016) {
    if (v == 0) requestedAnimation = 1;
    if (v == 1) requestedAnimation = 2;
  } else if (id == 1017 && (v == 0 || v == 1)) {
    GenDlgCtrl& request = GenDlgCtrl::Get();
    if (v == 0) {
      // With neither spells nor slots, the message about spells wins.
      if (g_flags.noSpells) {
        request.SetMessage(22003, 1, 0);
      } else if (g_flags.noSlots) {
        request.SetMessage(22002, 1, 0);
      }
      cannotOpenPending = true;
    } else {
      request.SetMessage(messageChoice == 1 ? 22004 : 22005, 1, 0);
      warningPending = true;
    }
    SetState(137, 1);
    request.RequestDialog(1);
  }
}

// Waits until the message is gone and has a button result of 0, 1 or 2, then moves the screen on.
// The three answers have the same effect: a warning returns to the slot row and a refused opening
// closes the screen.
void ZarnMenuDlgMagicEquipOwner::RunMessages() {
  if (!warningPending && !cannotOpenPending) return;
  MenuMan* menu = ingame::Menu();
  const tl_int32 answer = GenDlgCtrl::Get().Result_ButtonID;
  const bool answered = answer == 0 || answer == 1 || answer == 2;
  if (State(ingame::kMenuStateGeneralDialog) != 0 || (menu && menu->IsMenuOrDialogOpen()) || !answered) return;
  if (warningPending) {
    SetState(kScreenState, 2);
    warningPending = false;
  }
  if (cannotOpenPending) {
    SetState(kScreenState, 0);
    cannotOpenPending = false;
  }
}

// Compares the requested animation with the running one. While they match it waits for the end,
// then sets state 2 after opening or 0 after closing and resets both, so the change happens once.
// With both at 0 there is nothing to report.
void ZarnMenuDlgMagicEquipOwner::RunAnimations() {
  const bool playing = IsAnimationPlaying(0);
  if (requestedAnimation == animationState) {
    if (playing) return;
    if (animationState == 1) SetState(kScreenState, 2);
    if (animationState == 2) SetState(kScreenState, 0);
    animationState = requestedAnimation = 0;
    return;
  }
  if (playing) {
    // A new request during a running animation plays that one backwards instead of starting the
    // other, so closing halfway through the opening runs on from the current pose without a jump.
    SetAnimationSpeed(-1.0f, 0);
  } else if (requestedAnimation == 1 || requestedAnimation == 2) {
    if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
      system->PlayDialogAnimation(GetName(), requestedAnimation == 1 ? u"C05_open" : u"C05_close", 1.0f, 0);
    }
  }
  // From here the request counts as running, and the next calls wait for it to end in the branch
  // above.
  animationState = requestedAnimation;
}

void ZarnMenuDlgMagicEquipOwner::ShowViews() {
  ShowObj(this, u"R02-00", viewMode == 2);
  ShowObj(this, u"R02-03", viewMode == 0);
  ShowObj(this, u"R02-04", viewMode == 1);
}

void ZarnMenuDlgMagicEquipOwner::DrawSummary() {
  PlayerGameData* player = Player();
  if (!player) return;
  if (EzMenu::EzMenuDialog* summary = FindNamed(this, u"Ins_R02-00")) {
    // The icons and status values are refreshed on each update, so they follow a spell placed or
    // removed on this screen.
    ShowMagicSlotIcons(summary, kIconAtlasDialogName, player->equipGameData.GetMagicData(), -1);
  }
  GetMenuPcParam().FillPrev(player, -1.0f);
  UpdatePlayerStatusTags(*player);
}

void ZarnMenuDlgMagicEquipOwner::Update(float dt) {
  if (IsActive() && TestInputBit(163)) {
    // Cycles 0, 1, 2 and back to 0, with one of the three panels shown for each value. A value
    // outside that range is left as it is.
    if (viewMode >= 0 && viewMode <= 2) viewMode = (viewMode + 1) % 3;
    Sound(300);
  }
  RunMessages();
  ShowViews();
  DrawSummary();
  RunAnimations();
  ZarnMenuDialog::Update(dt);
}

}  // namespace NS_ZARN
