/*
 * Runs the list of items that can go into the chosen equipment slot, from gathering them to
 * equipping one. Property 5000 collects the fitting inventory entries for the slot in state 70,
 * places the cursor and draws the rows. Input is accepted only while the scene is
 * kSceneListActive, and a confirmed entry is checked against the player before it is equipped. A
 * ring change that needs a notice stops there, and property 2600 or 2602 equips the entry under
 * the cursor later. Each visible frame also refreshes the rows and sends the candidate's effect on
 * the player to the preview panels. Other parts of the screen follow through the menu states and
 * the shared equip record.
 */
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipList.h"

#include <algorithm>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameRule/GameRule.h"
#include "Source/GameRule/MenuRefSpecialEffect.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/ItemRows.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Frames/MenuListHelpers.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/Equip/EquipScreenLinks.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquip.h"
#include "Source/MenuInGame/Equip/ZarnMenuPcParam.h"
#include "Source/MenuInGame/EquipMenuClassTables.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/ZarnMenuDlgStartTab.h"
#include "Source/Menu/MenuContentsHelp.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquipList, ZarnMenuDlgEquipListCommon);

::TLRF::TLRuntimeClass* ZarnMenuDlgEquipList::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgEquipList>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgEquipList::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

// The view each slot's list had when something was last equipped from it: the scroll position in
// the upper 16 bits, the cursor row in the lower 16, and -1 for none. Being static, it outlives
// the dialog and is still there when the list is created again.
tl_int32 ZarnMenuDlgEquipList::s_lostNextData[ZarnMenuDlgEquipList::kSlots] = {-1, -1, -1, -1, -1, -1, -1,
                                                                              -1, -1, -1, -1, -1, -1, -1,
                                                                              -1, -1, -1, -1, -1, -1};

namespace {

using namespace equipscreen;

// Both panels get the same candidate from Preview; the first one also receives the magic slot
// icons.
constexpr const tl_wchar* kListPreviewPanels[2] = {u"Ins_R02-00", u"Ins_R02-03"};
// Pad inputs of the list.
constexpr tl_int32 kListUpWrap = 142, kListUp = 134, kListUpAlt = 138, kListDownWrap = 143, kListDown = 135, kListDownAlt = 139;
constexpr tl_int32 kListDecide = 150, kListLeave = 151, kListDisplayMode = 163;
constexpr tl_int32 kListClose = 154, kListPageRight = 157, kListPageLeft = 158, kListNextPage = 162,
                   kListDetailHelp = 156;
// Pointer keys of the list: the whole list, the category arrows of the placement dialog,
// the scroll bar; the data rows start at 200.
constexpr tl_int32 kListWholeKey = 99999999, kListCategoryRightKey = 10000002, kListCategoryLeftKey = 10000003;
// Row keys come in two ranges, 100 and up for the buttons and 200 and up for the data rows, so the
// same row can be reached from either column.
constexpr tl_int32 kListScrollBarKey = 0, kListDataRowKeys = 200;
// The detail help's hover regions in the placement dialog, by the help page they belong to.
struct HelpRegion {
  const tl_wchar* object;
  tl_int32 key;
  tl_int32 help;
};
// The keys lie 1000 apart because the hover test accepts a range above each one: keys 2000 to 2998
// belong to help page 11. The page numbers must match those picked in RequestDetailHelp.
constexpr HelpRegion kListHelpRegions[5] = {
    {u"I02-07", 1000, 14}, {u"I02-04", 2000, 11}, {u"I02-06", 3000, 13}, {u"I02-03", 4000, 10}, {u"I02-05", 5000, 12}};
// Offsets into the param rows. The weapon requirements are four bytes in a row: strength at 237,
// then dexterity, magic and faith at 238 to 240.
constexpr tl_uint32 kListProtectorSexByte = 209;
constexpr tl_uint32 kListProtectorPartByte = 210;
constexpr tl_uint32 kListWeaponKindByte = 226;
constexpr tl_uint32 kListWeaponRequirements = 237;
constexpr tl_uint32 kListGoodsQuickFlags = 68;

PlayerGameData* ListPlayer() { return FindLocalPlayerGameData(); }

// The list group of an inventory item: goods 0, weapons 1 (ammunition 4), protectors 2,
// rings 3; -1 for anything else.
tl_int32 ListGroupOfItem(tl_int32 category, tl_int32 itemId) {
  switch (category) {
    case kEquipCategoryGoods: return kGroupGoods;
    case kEquipCategoryWeapon: return itemrows::IsArrowOrBolt(itemId) ? kGroupAmmunition : kGroupWeapons;
    case kEquipCategoryProtector: return kGroupProtectors;
    case kEquipCategoryAccessory: return kGroupRings;
    default: return -1;
  }
}

// A missing dialog is passed over in silence, so callers can send to panels that are not open.
void SendToListDialog(EzMenu::detail::EzMenuSystemImpl* system, const tl_wchar* name, tl_int32 id, tl_int32 value) {
  EzMenu::EzMenuDialog* dialog = system ? system->FindDialog(name) : nullptr;
  if (dialog) dialog->SetProperty(id, VaRerez::VaRerezValue(value));
}

}  // namespace

using namespace equipscreen;
using ingame::SetState;
using ingame::Sound;
using ingame::State;

ZarnMenuDlgEquipList::ZarnMenuDlgEquipList() {
  tabStateIndex = kListGroupState;
  MenuMan* menu = MenuMan::GetInstance();
  // Without a menu manager or its debug node the list works the same, only without debug entries.
  if (!menu || !menu->GetDebugNode()) return;
  debugNode = AddDbgMenuStaticLabelNode(menu->GetDebugNode(), u"ZarnMenuDlgEquipList");
  if (!debugNode) return;
  // The debug entries keep the addresses of this object's members, so they must not outlive it;
  // the destructor removes the node.
  DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_int32>(u"m_nCurCol : %d", &m_cursorRow));
  DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_int32>(u"m_nViewStartColumn : %d", &m_scrollTop));
  DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_int32>(u"m_nItemCol : %d", &m_rowCount));
  AddDbgMenuTweaker<tl_int32>(debugNode, &debugSeekIndex, u"Draw Current Seek Idx:%d", 0, 9999, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugNode, &m_prevSelectedSlotIdx, u"m_prevSelectedSlotIdx : %d", -1, 1000000, 1, 0,
                              1.0f);
  AddDbgMenuTweaker<tl_int32>(debugNode, &m_prevSelectedCategoryId, u"m_prevSelectedCategoryId : %d", -1, 1000000, 1,
                              0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugNode, &m_prevEquipType, u"m_prevEquipType : %d", -1, 1000000, 1, 0, 1.0f);
  // Turning this on makes protectors show as disabled and be refused on confirmation, whatever the
  // real check says.
  DbgMenuAddOwned(debugNode, NewDbgMenuTweaker_Bool<15>(u"\u5FC5\u305A\u7279\u6B8A\u52B9\u679C\u3067"
                                                         u"\u88C5\u5099\u3067\u304D\u306A\u3044|ForceNgSpEffect:%s",
                                                         &ForceNgSpEffect, 1));
  // The loop variable has to be a reference: each label keeps its address, and a copy would be
  // gone after the step.
  for (tl_int32& lost : s_lostNextData) {
    DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_int32>(u"s_lostNextData : %x", &lost));
  }
  DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_int32>(u"m_pageState : %d", &m_pageState));
}

ZarnMenuDlgEquipList::~ZarnMenuDlgEquipList() {
  DbgMenuRemoveOwned(debugNode);
  EquipScreenShared& shared = GetEquipScreenShared();
  // -1 tells the panels that no list is open. OnDestroy does the same; this covers an object that
  // is destroyed without having received 1005.
  shared.compareCategory = shared.compareItemId = shared.compareDurability = shared.compareInventoryIndex = -1;
}

void ZarnMenuDlgEquipList::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgEquipListCommon::SetProperty(id, value);
  switch (id) {
    case 1001: {
      // An empty list has no item to page through, so it falls back to the first page before the
      // page is shown.
      if (GetEntries().empty()) m_pageState = 0;
      const tl_int32 slot = State(kSelectedSlotState);
      PlayerGameData* player = ListPlayer();
      // The page layout depends on the slot and on the item now worn in it, not on the candidate
      // under the cursor; -1 stands for no worn item.
      ShowPage(KindOfSlot(slot, player && slot >= 0 && slot < kSlots ? player->equipGameData.GetSlotItemId(slot) : -1));
      break;
    }
    case 1004:
      // A repeated 1004 must not run the creation again, or the pointer regions would be
      // registered twice.
      if (!created) OnCreate();
      break;
    case 1005:
      OnDestroy();
      break;
    case 2600:
    case 2602: {
      const tl_int32 slot = State(kSelectedSlotState);
      PlayerGameData* player = ListPlayer();
      // Read before EquipEntry, which puts the new entry into the slot; afterwards the old index
      // could no longer be found there.
      const tl_int32 previous = player ? player->equipGameData.GetSlotInventoryIndex(slot) : -1;
      // The order of the conditions matters: EquipEntry comes first and therefore runs for 2600 as
      // well. The old item is removed only for 2602, and only when the equip succeeded and the old
      // entry still exists.
      if (EquipEntry(slot, EntryAtCursor()) && id == 2602 && player &&
          player->equipGameData.GetInventoryEntry(previous)) {
        player->equipGameData.RemoveInventoryItem(previous, false);
      }
      break;
    }
    case 5000:
      OpenForSelectedSlot();
      break;
    default:
      break;
  }
}

// Sets up the cursors and registers the pointer regions. The rows are not filled here; that waits
// for property 5000.
void ZarnMenuDlgEquipList::OnCreate() {
  ZarnMenuDlgEquipListCommon::OnCreate();
  created = true;
  listMode = 0;
  tabDialogPresent = false;
  SetTabState(kListGroupState);
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    AttachCursorDialog(u"cursor", system, this);
    AttachCursorDialog(u"list_cursor", system, this);
  }
  // This list has no sorting cursors in use, so both are hidden if the layout contains them.
  for (const tl_wchar* name : {u"sort_cursor", u"sort_list_cursor"}) {
    if (EzMenu::EzMenuDlgObj* o = FindDlgObj(name)) o->SetVisible(false);
  }
  // Pointer regions exist only on ZarnMenuSys. With another menu system the method ends here and
  // the list is driven by pad input alone.
  auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem());
  if (!zarn) return;
  zarn->AddLayoutCheckEntryFrom(this, kListWholeKey, nullptr, nullptr);
  // Bounded by the rows on screen and by the refresh limit; the same bounds apply to the data rows
  // below, so button and data row r always belong together.
  for (tl_int32 r = 0; r < m_visibleRows && r < kMaxRefreshRows; ++r) {
    tl_wchar name[32];
    TLFormatW(name, 32, u"button%d_0", r);
    if (EzMenu::EzMenuDlgObj* o = FindDlgObj(name)) zarn->AddLayoutCheckEntry(o, this, 100 + r, 0.0f, 0.0f);
  }
  if (EzMenu::EzMenuDialog* rows = zarn->FindDialog(u"Ins_data_list")) {
    for (tl_int32 r = 0; r < m_visibleRows && r < kMaxRefreshRows; ++r) {
      tl_wchar name[32];
      TLFormatW(name, 32, u"list%d", r);
      if (EzMenu::EzMenuDlgObj* o = rows->FindDlgObj(name)) {
        zarn->AddLayoutCheckEntry(o, this, kListDataRowKeys + r, 0.0f, 0.0f);
      }
    }
  }
  // The scroll bar: margins 10 and 20, bands 0.1 and 0.9, repeating every 0.1 s once
  // held for 0.3 s.
  if (EzMenu::EzMenuDlgObj* bar = FindDlgObj(u"scrollbar")) {
    const LayoutCheckSettings settings = InitLayoutCheckSettings('J');
    zarn->AddLayoutCheckEntryFrom(this, kListScrollBarKey, &settings, bar);
  }
  // The arrows and help regions are objects of the placement dialog, but they are registered for
  // this list, so their events arrive in the pointer OnInput below.
  if (EzMenu::EzMenuDialog* placement = zarn->FindDialog(ZarnMenuDlgStartTab::kPlacementDialog)) {
    if (EzMenu::EzMenuDlgObj* o = placement->FindDlgObj(u"category_right"))
      zarn->AddLayoutCheckEntry(o, this, kListCategoryRightKey, 0.0f, 0.0f);
    if (EzMenu::EzMenuDlgObj* o = placement->FindDlgObj(u"category_left"))
      zarn->AddLayoutCheckEntry(o, this, kListCategoryLeftKey, 0.0f, 0.0f);
    for (const HelpRegion& h : kListHelpRegions) {
      if (EzMenu::EzMenuDlgObj* o = placement->FindDlgObj(h.object)) zarn->AddLayoutCheckEntry(o, this, h.key, 0.0f, 0.0f);
    }
  }
}

void ZarnMenuDlgEquipList::OnDestroy() {
  // The regions refer to this dialog and its objects, so they are cleared before the base takes
  // the list down.
  if (auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) zarn->ClearLayoutCheckEntries();
  ZarnMenuDlgEquipListCommon::OnDestroy();
  // Lets a later 1004 create the list again.
  created = false;
  EquipScreenShared& shared = GetEquipScreenShared();
  shared.compareCategory = shared.compareItemId = shared.compareDurability = shared.compareInventoryIndex = -1;
}

// Gathers the inventory indices that may go into the slot. The group decides the broad kind and
// the slot range narrows it further; the category argument is not needed. Both vectors are emptied
// first, so an invalid slot or a missing player leaves an empty list.
void ZarnMenuDlgEquipList::CollectEntries(tl_int32 slot, tl_int32, tl_int32 group, std::vector<tl_int32>& entries,
                                          std::vector<tl_int32>& order) {
  entries.clear();
  order.clear();
  PlayerGameData* player = ListPlayer();
  if (!player || slot < 0 || slot >= kSlots) return;
  EquipGameData& equip = player->equipGameData;
  const tl_int32 tail = equip.GetInventory().GetTailIndex();
  // The tail index is itself a valid position, hence the <=. Gaps, disabled entries and used-up
  // stacks are skipped along the way.
  for (tl_int32 i = 0; i <= tail; ++i) {
    const InventoryEntry* e = equip.GetInventoryEntry(i);
    if (!e || !e->enabled || e->quantity <= 0 || ListGroupOfItem(e->category, e->itemId) != group) continue;
    if (slot >= 4 && slot <= 7) {
      const WeaponParamRef w = itemrows::WeaponRow(e->itemId);
      if (!w.row) continue;
      const tl_int32 kind = w.row.U8(kListWeaponKindByte, 0);
      // The ammunition slots alternate: 4 and 6 take weapon kind 13, 5 and 7 take kind 14.
      if (kind != ((slot == 4 || slot == 6) ? 13 : 14)) continue;
    } else if (slot >= 15) {
      // Goods must carry bit 6 of their flag field to go into a quick slot; other goods stay out
      // of the list.
      if (!itemrows::GoodsBit(itemrows::GoodsRow(e->itemId), kListGoodsQuickFlags, 6)) continue;
    } else {
      if (slot >= 8 && slot <= 12) {
        const ProtectorParamRef p = itemrows::ProtectorRow(e->itemId);
        // The part byte plus 12 must equal the code in state 68, so part 1 is listed only while
        // that state holds 13. A wrong or unset state therefore gives an empty protector list.
        if (!p.row || 12 + p.row.U8(kListProtectorPartByte, 0) != State(kPartCodeState)) continue;
      }
      // The entries that stand for wearing nothing are left out for weapons, protectors and rings.
      if (IsBareEquipment(e->itemId, e->category)) continue;
    }
    // The order starts as 0, 1, 2 and so on, positions into entries and not inventory indices.
    // Sorting comes after both are complete.
    order.push_back(static_cast<tl_int32>(entries.size()));
    entries.push_back(i);
  }
  SortEntries();
}

// Judges whether the player may use an item in the slot, without changing anything. Protectors are
// checked for effects and sex, rings against the other ring slot, weapons against the player's
// attributes; other categories are allowed.
tl_int32 ZarnMenuDlgEquipList::CheckCandidate(const PlayerGameData& player, tl_int32 category, tl_int32 itemId,
                                              tl_int32 entry, tl_int32 selectedSlot) {
  const EquipGameData& equip = player.equipGameData;
  if (category == kEquipCategoryProtector) {
    const ProtectorParamRef row = itemrows::ProtectorRow(itemId);
    const tl_int32 restriction = row.row ? row.row.U8(kListProtectorSexByte, 0) : 0;
    // Restriction 2 needs player sex 0, restriction 1 needs any other value, and every other
    // restriction lets both wear it. A missing row counts as unrestricted.
    const bool wearable = restriction == 2 ? player.sex == 0 : restriction == 1 ? player.sex != 0 : true;
    if (const SpecialEffect* effects = GetMenuHelperLinks().GetMenuEffectSet(player)) {
      MenuRefSpecialEffect copy;
      copy.Assign(*effects);
      // The effect check returns first, so a piece that is refused for both reasons reports the
      // effect and not the sex. It works on a copy of the menu effect set.
      if (!copy.AllowsProtectorChange(row.row ? row.row.U8(kListProtectorPartByte, 0) : 0)) return kRefusedByEffect;
    }
    return wearable ? kAllowed : kWrongSex;
  }
  if (category == kEquipCategoryAccessory) {
    for (tl_int32 s : {kRingSlot0, kRingSlot1}) {
      // Refuses a second ring of the same id while one is worn in the other slot. If the other
      // slot holds this very entry it is allowed, because EquipEntry then moves the ring over.
      if (s != selectedSlot && equip.GetSlotItemId(s) == itemId && equip.GetSlotInventoryIndex(s) != entry) {
        return kWornInOtherRingSlot;
      }
    }
    return kAllowed;
  }
  if (category != kEquipCategoryWeapon) return kAllowed;
  const WeaponParamRef w = itemrows::WeaponRow(itemId);
  // A missing weapon row counts as having no requirements.
  const tl_int32 r = w.row ? w.row.U8(kListWeaponRequirements, 0) : 0;
  const PlayerParamRecord& p = player.param;
  const bool others = !w.row || (p.dexterity >= w.row.U8(kListWeaponRequirements + 1, 0) &&
                                 p.magic >= w.row.U8(kListWeaponRequirements + 2, 0) &&
                                 p.faith >= w.row.U8(kListWeaponRequirements + 3, 0));
  // The two-handed strength is cut to a whole number before the comparison. If the rate were 1.5,
  // strength 15 would count as 22, which meets a requirement of 22 but not 23. The result is the
  // margin, so 0 is enough.
  const tl_int32 twoHanded =
      static_cast<tl_int32>(static_cast<tl_float32>(p.strength) * GameRule::TwoHandStrengthRate) - r;
  const tl_int32 kind = w.row ? w.row.U8(kListWeaponKindByte, 0) : -1;
  // Kind 10 is judged by two-handed strength alone and kind 9 by one-handed strength alone, so
  // neither of them can lead to the two-hands notice.
  if (kind == 10) return twoHanded >= 0 && others ? kAllowed : kRequirementsNotMet;
  if (kind == 9) return p.strength - r >= 0 && others ? kAllowed : kRequirementsNotMet;
  if (p.strength - r >= 0 && others) return kAllowed;
  // Reached only when one hand is not enough. Two hands make up for missing strength, but not for
  // dexterity, magic or faith.
  return twoHanded >= 0 && others ? kTwoHandsOnly : kRequirementsNotMet;
}

bool ZarnMenuDlgEquipList::IsEntryDisabled(bool, tl_int32 inventoryIndex) const {
  PlayerGameData* player = ListPlayer();
  const InventoryEntry* e = player ? player->equipGameData.GetInventoryEntry(inventoryIndex) : nullptr;
  if (!e) return false;
  // Must match the same override in ConfirmEntry, so that a row drawn as disabled is also refused.
  if (ForceNgSpEffect && e->category == kEquipCategoryProtector) return true;
  const tl_int32 r = CheckCandidate(*player, e->category, e->itemId, inventoryIndex, State(kSelectedSlotState));
  // Only these two refusals grey out a row. Weapons with unmet requirements stay normal because
  // they can still be equipped, with a notice.
  return r == kWrongSex || r == kRefusedByEffect;
}

// Turns the selected row into an inventory index in two steps. With entries {5, 9, 14} and order
// {2, 0, 1}, row 0 leads to position 2 and so to inventory index 14. Both steps are range-checked,
// and -1 means no entry. The casts are needed because the getters are called on a non-const
// object.
tl_int32 ZarnMenuDlgEquipList::EntryAtCursor() const {
  const std::vector<tl_int32>& entries = const_cast<ZarnMenuDlgEquipList*>(this)->GetEntries();
  const std::vector<tl_int32>& order = const_cast<ZarnMenuDlgEquipList*>(this)->GetOrder();
  const tl_int32 p = GetSelectedRow();
  if (p < 0 || p >= static_cast<tl_int32>(order.size())) return -1;
  const tl_int32 o = order[static_cast<size_t>(p)];
  return o >= 0 && o < static_cast<tl_int32>(entries.size()) ? entries[static_cast<size_t>(o)] : -1;
}

void ZarnMenuDlgEquipList::OpenForSelectedSlot() {
  const tl_int32 slot = State(kSelectedSlotState);
  if (slot < 0 || slot >= kSlots) return;
  const tl_int32 group = State(kListGroupState);
  // Cleared on opening, so a value other than -1 later tells that something was equipped from this
  // list.
  SetState(kEquippedFromListState, -1);
  CollectEntries(slot, CategoryOfSlot(slot), group, GetEntries(), GetOrder());
  // The entries were collected just above, so the request is dropped while the view is placed; it
  // is raised again before CheckRefresh.
  m_needCollectData = false;
  const tl_int32 n = static_cast<tl_int32>(GetOrder().size());
  // Sent to the listbox class directly, past the overrides in this class and its direct base.
  ZarnMenuDlgListbox::SetProperty(kItemCountProperty, VaRerez::VaRerezValue(n));
  const tl_int32 v = m_visibleRows;
  PlayerGameData* player = ListPlayer();
  const tl_int32 worn = player ? player->equipGameData.GetSlotInventoryIndex(slot) : -1;
  tl_int32 at = -1;
  // Looks for the worn entry in sorted order, because the cursor counts rows of the sorted list.
  // An empty slot skips the search.
  for (tl_int32 i = 0; i < n && at < 0 && worn >= 0; ++i) {
    const tl_int32 o = GetOrder()[static_cast<size_t>(i)];
    if (o >= 0 && o < static_cast<tl_int32>(GetEntries().size()) && GetEntries()[static_cast<size_t>(o)] == worn) at = i;
  }
  if (n == 0) {
    m_cursorRow = m_scrollTop = 0;
  } else if (at >= 0) {
    // The worn entry decides the view. With 8 visible rows, 5 entries and the worn one at 3,
    // nothing scrolls and the cursor is on row 3. With 20 entries and it at 15, the view stops at
    // the end: top 12, row 3. With it at 6 there is room below, so it becomes the top row with the
    // cursor on row 0.
    if (n < v) {
      m_scrollTop = 0, m_cursorRow = at;
    } else if (n < at + v) {
      m_scrollTop = n - v, m_cursorRow = at + v - n;
    } else {
      m_scrollTop = at, m_cursorRow = 0;
    }
  } else if (s_lostNextData[slot] == -1) {
    m_scrollTop = m_cursorRow = 0;
  } else {
    // Undoes the packing of EquipEntry: 0x000C0003 means top 12 and row 3.
    m_scrollTop = s_lostNextData[slot] >> 16;
    m_cursorRow = s_lostNextData[slot] & 0xFFFF;
    // The list may have shrunk since the view was stored. With 17 entries left and 8 visible rows,
    // a stored top of 12 becomes 9 and the cursor goes to row 7, the last entry.
    if (m_scrollTop > 0 && m_scrollTop + v >= n) {
      m_scrollTop = std::max(0, n - v);
      m_cursorRow = v - 1;
    }
  }
  PlaceCursor();
  PlaceListCursor();
  m_pageState = 0;
  SetProperty(1001, VaRerez::VaRerezValue(0));
  // Forces CheckRefresh past its early return, even when the same slot is opened twice in a row.
  m_needUpdateList = true;
  m_needCollectData = true;
  CheckRefresh();
  // Placed a second time because CheckRefresh may have shifted the scroll position or the cursor
  // row.
  PlaceCursor();
  PlaceListCursor();
  for (tl_int32 s = 300; s <= 329; ++s) SetState(s, 0);
  panelsReset = false;
}

// Puts an inventory entry into the slot and reports whether it did. No requirement or ring check
// happens here, so callers other than the confirmed notices must run ConfirmEntry's checks first.
bool ZarnMenuDlgEquipList::EquipEntry(tl_int32 slot, tl_int32 entry) {
  PlayerGameData* player = ListPlayer();
  if (!player || slot < 0 || slot >= kSlots || entry < 0) return false;
  EquipGameData& equip = player->equipGameData;
  const InventoryEntry* e = equip.GetInventoryEntry(entry);
  if (!e) return false;
  const tl_int32 category = CategoryOfSlot(slot);
  if (category != kEquipCategoryProtector) {
    // An entry already in another slot is taken out there first, so moving a goods item from slot
    // 15 to slot 17 does not leave it in both. Protectors skip this.
    const tl_int32 other = equip.FindEquipSlot(e->category, e->itemId, entry);
    if (other >= 0 && other != slot) equip.UnequipSlot(other);
  }
  SetState(kEquippedFromListState, entry);
  // Remembers the view for the next time this slot's list opens without a worn entry in it; see
  // s_lostNextData for the layout.
  s_lostNextData[slot] = m_scrollTop << 16 | (m_cursorRow & 0xFFFF);
  equip.SetSlot(slot, e->itemId, entry, false);
  equip.SyncQuickSlotSelection();
  // Told only after the slot has its new item. The second argument is false for the two ring slots
  // and true elsewhere.
  GetEquipScreenLinks().OnSlotChanged(slot, slot != kRingSlot0 && slot != kRingSlot1);
  return true;
}

// Decides what a confirmation leads to: a refusal, a notice before the change, or the change
// itself. The scene value set here tells the rest of the screen which of these it was.
void ZarnMenuDlgEquipList::ConfirmEntry() {
  const tl_int32 entry = EntryAtCursor();
  const tl_int32 slot = State(kSelectedSlotState);
  PlayerGameData* player = ListPlayer();
  if (entry < 0 || !player || slot < 0 || slot >= kSlots) return;
  EquipGameData& equip = player->equipGameData;
  // Choosing the entry already in this slot does nothing, not even a sound.
  if (entry == equip.GetSlotInventoryIndex(slot)) return;
  const InventoryEntry* e = equip.GetInventoryEntry(entry);
  if (!e) return;
  const tl_int32 result = ForceNgSpEffect && e->category == kEquipCategoryProtector
                              ? kRefusedByEffect
                              : CheckCandidate(*player, e->category, e->itemId, entry, slot);
  EquipScreenShared& shared = GetEquipScreenShared();
  switch (result) {
    case kAllowed: break;
    // Unmet weapon requirements are a warning and not a refusal: the notice is chosen and the code
    // goes on to equip. The ring and protector refusals below return instead.
    case kTwoHandsOnly: shared.noticeKind = 0, SetState(kSceneState, 19); break;
    case kRequirementsNotMet: shared.noticeKind = 1, SetState(kSceneState, 19); break;
    case kWornInOtherRingSlot: SetState(kSceneState, 18); return;
    default: Sound(200); return;
  }
  // While a requirement notice is up, the preview panels are told to show no candidate.
  panelsReset = result == kTwoHandsOnly || result == kRequirementsNotMet;
  // The ring check compares weight against the player's limit, so the limits have to be brought up
  // to date first.
  GetEquipScreenLinks().RefreshWeightLimits();
  switch (CheckRingChange(*player, equip.GetSlotInventoryIndex(slot), entry)) {
    case 0:
      if (EquipEntry(slot, entry)) {
        Sound(100);
        // After a requirement notice the scene must stay at 19; moving on to leaving the list
        // would overwrite it before it is shown.
        if (result == kAllowed) SetState(kSceneState, kSceneLeavingList);
      }
      panelsReset = true;
      break;
    // In the ring cases nothing has been equipped yet. The cursor entry is equipped later through
    // property 2600 or 2602, so the cursor has to stay where it is until then.
    case 1: SetState(kSceneState, kSceneRingCarryNotice); break;
    case 2: SetState(kSceneState, kSceneRingSpellNotice), shared.confirmOrigin = 1; break;
    default: SetState(kSceneState, kSceneRingBreaks), shared.confirmOrigin = 1; break;
  }
}

void ZarnMenuDlgEquipList::PageCategory(bool right) {
  // Indexed by the page context. The tabs form the ring 2, 3, 21, 42: context 0 goes right to 3
  // and left to 42, context 3 goes right to 2. A new tab has to be worked into both tables.
  static constexpr tl_int32 kRight[4] = {3, 21, 42, 2};
  static constexpr tl_int32 kLeft[4] = {42, 2, 3, 21};
  // An open detail help is closed even when the context is out of range and no switch follows.
  SetState(kDetailHelpState, 0);
  const tl_int32 s = State(kPageContextState);
  if (s < 0 || s > 3) return;
  // The sound is tied to a switch that really happened.
  if (SwitchStartMenuTab(right ? kRight[s] : kLeft[s])) Sound(0);
}

void ZarnMenuDlgEquipList::NextDetailPage() {
  const tl_int32 slot = State(kSelectedSlotState);
  PlayerGameData* player = ListPlayer();
  m_needUpdateList = true;
  // The page is advanced first and then shown through 1001, the same path that opening the list
  // takes.
  NextPage(KindOfSlot(slot, player && slot >= 0 && slot < kSlots ? player->equipGameData.GetSlotItemId(slot) : -1));
  SetProperty(1001, VaRerez::VaRerezValue(0));
  PlaceListCursor();
  Sound(0);
}

void ZarnMenuDlgEquipList::RequestDetailHelp() {
  PlayerGameData* player = ListPlayer();
  // A missing player also gives no entry, so the test below covers both and the player can be used
  // after it.
  const InventoryEntry* e = player ? player->equipGameData.GetInventoryEntry(EntryAtCursor()) : nullptr;
  const tl_int32 slot = State(kSelectedSlotState);
  if (!e || slot < 0 || slot >= kSlots) return;
  // Whether the page offers help depends on the item worn in the slot, while the help page itself
  // is chosen from the candidate under the cursor.
  if (!equiplist::HasDetailHelp(KindOfSlot(slot, player->equipGameData.GetSlotItemId(slot)), m_pageState)) return;
  tl_int32 help = -1;
  if (e->category == kEquipCategoryWeapon) {
    const WeaponParamRef w = itemrows::WeaponRow(e->itemId);
    // The flags are tested before the kinds, so a flagged weapon of kind 10 gets page 14 and not
    // page 11.
    if (w.HasAnyFlagOfFour() || w.GetFlag256Bit7()) {
      help = 14;
    } else if (w.IsKind10() || w.IsKind11()) {
      help = 11;
    } else if (w.IsKind13() || w.IsKind14()) {
      help = 13;
    } else {
      help = 10;
    }
  } else if (e->category == kEquipCategoryProtector) {
    help = 12;
  }
  // Rings and goods have no page and leave the value at -1, so no request is made for them.
  if (help >= 0) SetPendingMenuRequest(static_cast<tl_uint8>(help));
}

void ZarnMenuDlgEquipList::OnInput() {
  if (State(kSceneState) != kSceneListActive) return;
  const bool right = categoryRightClicked;
  const bool left = categoryLeftClicked;
  // The pointer clicks are taken once and then cleared, even when the close input below wins over
  // them.
  categoryRightClicked = categoryLeftClicked = false;
  const bool any = !GetEntries().empty();
  if (TestInputBit(kListClose)) {
    // Only phase 2 is stepped back to 1; any other phase is left alone.
    if (State(kStartPhaseState) == 2) SetState(kStartPhaseState, 1);
    ingame::ResetTransient();
    Sound(100);
    return;
  }
  if (right || TestInputBit(kListPageRight)) {
    PageCategory(true);
    return;
  }
  if (left || TestInputBit(kListPageLeft)) {
    PageCategory(false);
    return;
  }
  // With the detail help open only closing and category paging, both handled above, still work;
  // the cursor and the list actions are held back.
  if (State(kDetailHelpState) != 0) return;
  if (TestInputBit(kListNextPage)) {
    if (any) NextDetailPage();
  } else if (TestInputBit(kListUpWrap)) {
    MoveCursor(true, true);
  } else if (TestInputBit(kListUp) || TestInputBit(kListUpAlt)) {
    MoveCursor(true, false);
  } else if (TestInputBit(kListDownWrap)) {
    MoveCursor(false, true);
  } else if (TestInputBit(kListDown) || TestInputBit(kListDownAlt)) {
    MoveCursor(false, false);
  } else if (TestInputBit(kListDecide)) {
    if (any) ConfirmEntry();
  } else if (TestInputBit(kListLeave)) {
    // Leaving only sets the scene; panelsReset makes the preview panels drop the candidate at
    // once.
    SetState(kSceneState, kSceneLeavingList);
    Sound(200);
    panelsReset = true;
  } else if (TestInputBit(kListDisplayMode)) {
    SendToListDialog(GetMenuSystem(), u"Ins_I02-00", 2511, 0);
    Sound(300);
  } else if (TestInputBit(kListDetailHelp)) {
    if (any) RequestDetailHelp();
  }
}

void ZarnMenuDlgEquipList::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  if (State(kSceneState) != kSceneListActive) return;
  if (State(kDetailHelpState) != 0) {
    // Over the open help, the hover regions of its page pick the help's layout.
    if (event == kEntered) {
      const tl_int32 pending = ContentsHelpRequest::Get().group;
      for (const HelpRegion& h : kListHelpRegions) {
        if (h.help == pending && key >= h.key && key < h.key + 999) {
          SelectContentsHelpLayoutAt(static_cast<tl_uint8>(pending), info.absolute[0], info.absolute[1]);
        }
      }
    }
    // With the help open, a right click closes the help and not the list.
    if (event == kRightClick && key == kListWholeKey) SetState(kDetailHelpState, 0);
    return;
  }
  const tl_int32 count = static_cast<tl_int32>(GetOrder().size());
  const bool buttonRow = key >= 100 && key < 100 + m_visibleRows;
  const bool dataRow = key >= 200 && key < 200 + m_visibleRows;
  // Keys 103 and 203 both give row 3; keys of neither range give -1.
  const tl_int32 row = buttonRow ? key - 100 : dataRow ? key - 200 : -1;
  if (event == kLeftClick) {
    // Only noted here; the pad OnInput does the paging, so both kinds of input share one path.
    if (key == kListCategoryRightKey) categoryRightClicked = true;
    if (key == kListCategoryLeftKey) categoryLeftClicked = true;
    // Rows below the last entry are on screen but empty, so clicks on them are ignored.
    if (row >= 0 && m_scrollTop + row < count) {
      m_cursorRow = row;
      ConfirmEntry();
    }
  } else if (event == kEntered && (buttonRow || (dataRow && m_pageState == 0)) && m_scrollTop + row < count) {
    // Compared before the row is stored, so that hovering within one row gives no sound.
    const bool changed = m_cursorRow != row;
    m_cursorRow = row;
    OnCursorMoved(false, changed);
  } else if (event == kLeftRepeat && key == kListScrollBarKey) {
    // Held above or below the bar's middle band: a row up or down.
    const float y = info.relative[1];
    // The list wraps only when repeatAtPress is set, so holding the bar scrolls to the end and
    // stops there. Positions between 0.1 and 0.9 do nothing.
    if (y <= 0.1f) MoveCursor(true, info.repeatAtPress != 0);
    if (y >= 0.9f) MoveCursor(false, info.repeatAtPress != 0);
  } else if (event == kWheel && row >= 0) {
    // The wheel moves one row per event, up for positive values, and does not wrap.
    MoveCursor(info.wheel > 0.0f, false);
  } else if (event == kRightClick && key == kListWholeKey) {
    SetState(kSceneState, kSceneLeavingList);
    Sound(200);
    panelsReset = true;
  }
}

void ZarnMenuDlgEquipList::OnScrolled(bool) {
  m_needUpdateList = true;
  Sound(0);
}

void ZarnMenuDlgEquipList::OnCursorMoved(bool, bool changed) {
  m_needUpdateList = true;
  // The rows are redrawn in either case; the cursor event and the sound need a real move.
  if (!changed) return;
  SendEventToNestedDialog(FindDlgObj(u"cursor"), GetMenuSystem(), 8060);
  SendEventToNestedDialog(FindDlgObj(u"list_cursor"), GetMenuSystem(), 8060);
  Sound(0);
}

void ZarnMenuDlgEquipList::CheckRefresh() {
  const tl_int32 slot = State(kSelectedSlotState);
  if (slot < 0 || slot >= kSlots) return;
  const tl_int32 group = State(kListGroupState);
  const tl_int32 category = CategoryOfSlot(slot);
  // Slot, list group and category together identify what is on screen. If they are unchanged and
  // no update was asked for, the rows are left as they are.
  if (slot == m_prevSelectedSlotIdx && group == m_prevSelectedCategoryId && category == m_prevEquipType &&
      !m_needUpdateList) {
    return;
  }
  m_prevSelectedSlotIdx = slot;
  m_prevSelectedCategoryId = group;
  m_prevEquipType = category;
  m_needUpdateList = true;
  RefreshRows(slot, group, category);
  const tl_int32 count = static_cast<tl_int32>(GetOrder().size());
  // Pulls the view back when the list got shorter, one step per call. With 8 visible rows and top
  // 12, a drop from 20 to 19 entries moves the top to 11. With 4 entries left and the cursor on
  // row 4, the cursor moves to row 3.
  if (count < m_scrollTop + m_visibleRows) {
    if (count <= m_visibleRows) {
      if (m_cursorRow > 0 && m_cursorRow >= count) --m_cursorRow;
    } else if (m_scrollTop > 0) {
      --m_scrollTop;
    }
  }
  m_needUpdateList = true;
  PlaceCursor();
}

// Input and cursor movement in the base come first, then the rows, then the preview, so the panels
// show the entry chosen in this frame.
void ZarnMenuDlgEquipList::Update(float dt) {
  if (!IsVisible()) return;
  ZarnMenuDlgEquipListCommon::Update(dt);
  CheckRefresh();
  PlaceListCursor();
  // A force close ends the scene and the start phase together, and clears its own request so that
  // it acts once.
  if (State(kSceneState) != 0 && State(kForceCloseState) == 1) {
    SetState(kSceneState, 0);
    SetState(kStartPhaseState, 0);
    SetState(kForceCloseState, 0);
  }
  Preview();
}

void ZarnMenuDlgEquipList::Preview() {
  PlayerGameData* player = ListPlayer();
  const tl_int32 entry = EntryAtCursor();
  const InventoryEntry* e = player ? player->equipGameData.GetInventoryEntry(entry) : nullptr;
  // With no entry under the cursor nothing is sent, and the shared previewDrawn flag is not set in
  // this frame.
  if (!e) return;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const tl_int32 slot = State(kSelectedSlotState);
  // Category and item id travel as one value, which works because the category sits in bits of its
  // own.
  const tl_int32 code = e->category | e->itemId;
  for (const tl_wchar* panel : kListPreviewPanels) {
    // While the panels are reset they show no candidate.
    SendToListDialog(system, panel, 5000, panelsReset ? -1 : code);
    SendToListDialog(system, panel, 2513, panelsReset ? -1 : slot);
    SendToListDialog(system, panel, 5003, panelsReset ? -1 : entry);
    SendToListDialog(system, panel, 2455, panelsReset ? -1 : e->durability);
    // Sent last, after the candidate's values, as the signal to redraw with them.
    SendToListDialog(system, panel, 1007, panelsReset ? -1 : 0);
  }
  // The player's values with the candidate in the slot, on a copy of the effect set,
  // against the values now.
  ZarnMenuPcParam& record = GetMenuPcParam();
  GetEquipScreenLinks().RefreshWeightLimits();
  // The values before the change are recorded first; what follows adds the values with the
  // candidate in place, and the comparison needs both.
  record.FillPrev(player, -1.0f);
  MenuRefSpecialEffect effects;
  if (const SpecialEffect* set = GetMenuHelperLinks().GetMenuEffectSet(*player)) effects.Assign(*set);
  // Changes the local effect set to what it would be with the candidate. The attack and gauge
  // calculations below read it, so it has to run before them.
  record.BuildPreviewEffects(*player, effects, entry, slot, e->category, e->itemId);
  record.ComputeAfterAttacks(*player, effects, entry, slot, e->itemId, e->durability);
  record.ComputeAfterGauges(effects, *player, e->category, e->itemId);
  FillComparedStatusTags(record);
  FillAttunedSpellUseTags(*player);
  // While the list is being left, the slot icons are not drawn for the candidate and previewDrawn
  // stays untouched.
  if (State(kSceneState) != kSceneLeavingList) {
    EzMenu::EzMenuDialog* status = system ? system->FindDialog(kListPreviewPanels[0]) : nullptr;
    // Shows the number of magic slots the player would have with the candidate equipped, not the
    // present number.
    ShowMagicSlotIcons(status, kIconAtlasDialogName, player->equipGameData.GetMagicData(),
                       record.afterI[ZarnMenuPcParam::kMagicSlotSize]);
    GetEquipScreenShared().previewDrawn = true;
  }
}

}  // namespace NS_ZARN
