/*
 * Drives a scrolling item list: order_ picks positions in entries_, and those entries become
 * records sent as events to the row dialogs of the layout. Tab changes, scrolling and cursor moves
 * only raise m_needCollectData and m_needUpdateList; RefreshRows acts on them, collecting before
 * it sends. m_pageState decides whether the rows or a single detail page receive the item data.
 * The view start of a tab is held in menu states outside the object, so it must be saved before
 * the current tab's state is overwritten.
 */
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListCommon.h"

#include <climits>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/EquipMenuClassTables.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/Widgets/ZarnMenuDlgSmall.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquipListCommon, ZarnMenuDlgListbox);

::TLRF::TLRuntimeClass* ZarnMenuDlgEquipListCommon::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgEquipListCommon>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgEquipListCommon::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

// ---- the resolver's tables

namespace equiplist {

namespace {

// Rows are list kinds, columns are page states. A null ends a kind's pages: NextPage wraps there
// and ShowPage falls back to page 1, so a null must not stand before a page that is in use.
const tl_wchar* const kPageObjects[kKinds][kPages] = {
    {u"data_list", u"data_simple_arms", u"data_add_effect"},
    {u"data_list", u"data_simple_armor", u"data_add_effect"},
    {u"data_list", u"data_simple_arrow", u"data_add_effect"},
    {u"data_list", u"data_simple_item", nullptr},
    {u"data_list", u"data_simple_item", nullptr},
    {u"data_list", u"data_simple_magic", nullptr},
};
const tl_uint8 kDetailHelp[kKinds][kPages] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}};
const tl_wchar* const kSimpleDataInstances[kKinds] = {u"Ins_data_simple_arms",  u"Ins_data_simple_armor",
                                                      u"Ins_data_simple_arrow", u"Ins_data_simple_item",
                                                      u"Ins_data_simple_item",  u"Ins_data_simple_magic"};

constexpr tl_int32 W = kEquipCategoryWeapon, P = kEquipCategoryProtector, A = kEquipCategoryAccessory,
                   G = kEquipCategoryGoods;
// The category and first-slot tables of a tab set are read with the same tab index and must be
// changed together. With 8 tabs, tab 5 is a weapon tab starting at slot 4, which KindOfSlot turns
// into kind 2, the arrow page.
const tl_int32 kCategories8[8] = {G, G, G, G, W, W, P, A};
const tl_int32 kCategories14[14] = {G, G, W, W, W, W, W, W, W, P, P, P, P, A};
const tl_int32 kCategories2[2] = {W, P};
const tl_int32 kFirstSlots8[8] = {15, 15, 15, 15, 0, 4, 8, 13};
const tl_int32 kFirstSlots14[14] = {15, 0, 0, 0, 0, 0, 0, 0, 4, 8, 9, 10, 11, 13};

bool InRange(tl_int32 v, tl_int32 n) { return v >= 0 && v < n; }

}  // namespace

const tl_wchar* PageObject(tl_int32 kind, tl_int32 page) {
  return InRange(kind, kKinds) && InRange(page, kPages) ? kPageObjects[kind][page] : nullptr;
}
bool HasDetailHelp(tl_int32 kind, tl_int32 page) {
  return InRange(kind, kKinds) && InRange(page, kPages) && kDetailHelp[kind][page] != 0;
}
const tl_wchar* SimpleDataInstance(tl_int32 kind) { return InRange(kind, kKinds) ? kSimpleDataInstances[kind] : nullptr; }

tl_int32 CategoryOfTab(tl_int32 tabCount, tl_int32 tab) {
  if (tabCount == 8 && InRange(tab, 8)) return kCategories8[tab];
  if (tabCount == 14 && InRange(tab, 14)) return kCategories14[tab];
  if (tabCount == 2 && InRange(tab, 2)) return kCategories2[tab];
  return -1;
}
// The 2-tab set has categories but no first slots, so it gets -1 here, like a tab out of range;
// callers have to test for that before using the slot.
tl_int32 FirstSlotOfTab(tl_int32 tabCount, tl_int32 tab) {
  if (tabCount == 8 && InRange(tab, 8)) return kFirstSlots8[tab];
  if (tabCount == 14 && InRange(tab, 14)) return kFirstSlots14[tab];
  return -1;
}

}  // namespace equiplist

namespace {

using ingame::SetState;
using ingame::State;

InventoryEntry* InventoryAt(tl_int32 index) {
  PlayerGameData* player = FindLocalPlayerGameData();
  return player ? player->equipGameData.GetInventoryEntry(index) : nullptr;
}

// KindOfItem and KindOfSlot both split goods into kinds 4 and 5 through this test, so an item gets
// the same page whether it is looked up by category or by slot.
bool GoodsIsSpell(tl_int32 itemId) {
  GoodsParamRef goods(itemId);
  return goods.row.U8(58, 0) == 5;
}

// A "%d" name with one number.
void FormatName(tl_wchar (&out)[64], const tl_wchar* format, tl_int32 n) {
  // The format is not checked and some come from virtual getters, so an override must supply
  // exactly one integer placeholder. A failed format leaves an empty name instead of a partly
  // written one.
  if (TLFormatWUnchecked(out, 64, format ? format : u"", n) < 0) out[0] = 0;
}

}  // namespace

// ---- life

ZarnMenuDlgEquipListCommon::ZarnMenuDlgEquipListCommon() {
  // These states live outside the dialog, so constructing a list also resets the view starts
  // another list of this family had stored there.
  for (tl_int32 s = kViewStates; s <= 310; ++s) SetState(s, 0);
}

ZarnMenuDlgEquipListCommon::~ZarnMenuDlgEquipListCommon() {}

void ZarnMenuDlgEquipListCommon::Update(float dt) {
  if (IsVisible()) ZarnMenuDlgListbox::Update(dt);
}

tl_int32 ZarnMenuDlgEquipListCommon::ViewStateOfTab(tl_int32 tab, bool wide) {
  if (tab < 0 || tab >= kViewTabs) return -1;
  // Tab 5 is kept in state 306, or in 320 when wide; the last tab, 13, gives 314 or 328, so the
  // two ranges do not meet.
  return (wide ? kWideViewStates : kViewStates) + tab;
}

tl_int32 ZarnMenuDlgEquipListCommon::RememberedView(tl_int32 tab, bool wide) {
  const tl_int32 state = ViewStateOfTab(tab, wide);
  return state >= 0 ? State(state) : 0;
}

void ZarnMenuDlgEquipListCommon::RememberView(tl_int32 tab, tl_int32 viewStart) {
  const tl_int32 state = ViewStateOfTab(tab, false);
  if (state >= 0) SetState(state, viewStart);
}

tl_int32 ZarnMenuDlgEquipListCommon::GetCurrentTab() const {
  // Without a valid state index the list counts as being on tab 0, so its view start goes to state
  // 301.
  return tabStateIndex >= 0 && tabStateIndex < MenuMan::kStates ? State(tabStateIndex) : 0;
}

void ZarnMenuDlgEquipListCommon::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgListbox::SetProperty(id, value);
  const tl_int32 v = MenuPropertyInt(value);
  switch (id) {
    case 2317:
      m_isMovingTab = false;
      break;
    case 2512:
      tabDialogPresent = v != 0;
      break;
    case 2515: {
      // The view of the tab left is kept; the new tab's comes back. A tab outside the
      // tab sets (a script's value) keeps and restores no view.
      RememberView(GetCurrentTab(), m_scrollTop);
      // Must follow RememberView, because GetCurrentTab reads the state written here. Going from
      // tab 2 at view 7 to tab 4 puts 7 in state 303; writing the state first would file that 7
      // under tab 4.
      if (tabStateIndex >= 0 && tabStateIndex < MenuMan::kStates) SetState(tabStateIndex, v);
      m_scrollTop = RememberedView(v, State(117) != 0);
      m_needUpdateList = true;
      // The entries still belong to the tab just left, so resending the rows alone would show the
      // old tab's items.
      m_needCollectData = true;
      m_isMovingTab = false;
      m_cursorMoved = true;
      PlaceListCursor();
      break;
    }
    default:
      break;
  }
}

void ZarnMenuDlgEquipListCommon::OnScrolled(bool) { m_needUpdateList = true; }
// A cursor move resends rows too, since IsEntryDisabled is told which row has the cursor and
// m_sortListCursorCol follows the entry under it. The entries stay the same, so no new collection
// is asked for.
void ZarnMenuDlgEquipListCommon::OnCursorMoved(bool, bool) { m_needUpdateList = true; }

// ---- kinds and pages

tl_int32 ZarnMenuDlgEquipListCommon::KindOfItem(tl_int32 category, tl_int32 itemId) {
  switch (category) {
    case kEquipCategoryWeapon: {
      WeaponParamRef weapon;
      weapon.Set(itemId);
      // Both weapon kinds tested here go to list kind 2, which has its own arrow page. Their
      // category remains weapon, so the category alone cannot choose the page.
      return weapon.IsKind13() || weapon.IsKind14() ? 2 : 0;
    }
    case kEquipCategoryProtector:
      return 1;
    case kEquipCategoryAccessory:
      return 3;
    case kEquipCategoryGoods:
      return GoodsIsSpell(itemId) ? 5 : 4;
    default:
      return -1;
  }
}

tl_int32 ZarnMenuDlgEquipListCommon::KindOfSlot(tl_int32 slot, tl_int32 itemId) {
  if (slot >= 0 && slot <= 3) return 0;
  if (slot >= 4 && slot <= 7) return 2;
  if (slot >= 8 && slot <= 12) return 1;
  if (slot == 13 || slot == 14) return 3;
  // Slots from 15 up end here, and so does a negative slot such as the -1 FirstSlotOfCategory
  // gives an unknown category; the item id alone then decides between goods and spell goods.
  return GoodsIsSpell(itemId) ? 5 : 4;
}

tl_int32 ZarnMenuDlgEquipListCommon::FirstSlotOfCategory(tl_int32 category) {
  switch (category) {
    case kEquipCategoryWeapon:
      return 0;
    case kEquipCategoryProtector:
      return 8;
    case kEquipCategoryAccessory:
      return 13;
    case kEquipCategoryGoods:
      return 15;
    default:
      return -1;
  }
}

void ZarnMenuDlgEquipListCommon::ShowObject(const tl_wchar* name, bool visible) {
  // A null name or an object the layout lacks is ignored, which lets callers pass the result of
  // PageObject straight in.
  if (EzMenu::EzMenuDlgObj* o = name ? FindDlgObj(name) : nullptr) o->SetVisible(visible);
}

void ZarnMenuDlgEquipListCommon::ShowPage(tl_int32 kind) {
  const bool allKinds = listMode == 1 || listMode == 2 || listMode == 3 || listMode == 8;
  // Hiding has to finish before anything is shown: kinds share objects, such as data_list, so a
  // later hide would switch off the page just chosen.
  for (tl_int32 k = 0; k < (allKinds ? equiplist::kKinds : equiplist::kKinds - 1); ++k) {
    for (tl_int32 p = 0; p < equiplist::kPages; ++p) ShowObject(equiplist::PageObject(k, p), false);
  }
  if (kind < 0 || kind >= equiplist::kKinds) return;
  // Kinds 0 to 2 have all three pages. Moving from a weapon on page 2 to a ring finds no page 2
  // for kind 3, so the state drops to 1 and data_simple_item is shown; it stays 1 on return to the
  // weapon.
  if (!equiplist::PageObject(kind, m_pageState)) {
    if (kind >= 3) m_pageState = 1;
  }
  ShowObject(equiplist::PageObject(kind, m_pageState), true);
}

void ZarnMenuDlgEquipListCommon::NextPage(tl_int32 kind) {
  // A weapon cycles 0, 1, 2, 0 and a ring 0, 1, 0; an unknown kind gives 0. Only the state
  // changes: ShowPage must still be called to switch the visible objects.
  m_pageState = equiplist::PageObject(kind, m_pageState + 1) ? m_pageState + 1 : 0;
}

const tl_wchar* ZarnMenuDlgEquipListCommon::GetSimpleDataDialogName(tl_int32 slot, tl_int32 itemId) const {
  return equiplist::SimpleDataInstance(KindOfSlot(slot, itemId));
}

// ---- create, destroy, cursor, tabs

void ZarnMenuDlgEquipListCommon::OnCreate() {
  entries_.clear();
  order_.clear();
  for (const tl_wchar* name : {u"data_simple_arms", u"data_simple_armor", u"data_simple_item", u"data_simple_arrow",
                               u"data_simple_magic", u"data_add_effect", u"repository_tab_select"}) {
    ShowObject(name, false);
  }
  // Hands the tab strip this dialog's own name; like all strip traffic it is dropped while
  // tabDialogPresent is false.
  SendToTabStrip(5004, VaRerez::VaRerezMakeStringValue(TLGetDefaultHeap(), GetName() ? GetName() : u""));
}

void ZarnMenuDlgEquipListCommon::OnDestroy() {
  entries_.clear();
  // clear() keeps the capacity, so the vectors are also asked to give their memory back.
  entries_.shrink_to_fit();
  order_.clear();
  order_.shrink_to_fit();
}

void ZarnMenuDlgEquipListCommon::PlaceListCursor() {
  EzMenu::EzMenuDlgObj* cursor = FindDlgObj(u"list_cursor");
  if (!cursor) return;
  cursor->SetVisible(listCursorVisible);
  // The row becomes a single character in the anchor name, so only 0 to 9 can be written: row 3
  // gives "list_cursor3_0". For other rows the cursor keeps its last rectangle, though its
  // visibility has already been updated.
  if (m_cursorRow < 0 || m_cursorRow > 9) return;
  const tl_wchar anchor[] = {u'l', u'i', u's', u't', u'_', u'c', u'u', u'r', u's', u'o', u'r',
                             static_cast<tl_wchar>(u'0' + m_cursorRow), u'_', u'0', 0};
  if (EzMenu::EzMenuDlgObj* at = FindDlgObj(anchor)) cursor->SetRect(at->GetRect());
}

void ZarnMenuDlgEquipListCommon::SortEntries() {
  // Maps a value of order_ through entries_ to an inventory entry. Positions out of range and
  // missing entries get the largest key and end up last.
  auto key = [&](tl_int32 position) {
    if (position < 0 || position >= static_cast<tl_int32>(entries_.size())) return INT_MAX;
    const InventoryEntry* e = InventoryAt(entries_[position]);
    return e ? e->displayIndex : INT_MAX;
  };
  const tl_size n = order_.size();
  // Each pass of i leaves the smallest remaining key at i - 1: keys 3, 1, 2 become 1, 3, 2 and
  // then 1, 2, 3. Only order_ is rearranged. Entries with equal keys may swap places, and every
  // comparison looks both entries up again, so the cost grows with the square of the length.
  for (tl_size i = 1; i < n; ++i) {
    for (tl_size j = i; j < n; ++j) {
      if (key(order_[j]) < key(order_[i - 1])) std::swap(order_[i - 1], order_[j]);
    }
  }
}

void ZarnMenuDlgEquipListCommon::SetTabState(tl_int32 stateIndex) {
  tabStateIndex = stateIndex;
  SendToTabStrip(5000, VaRerez::VaRerezValue(stateIndex));
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) AttachArrowPairDialogs(this, u"I01_arrowlr", system);
}

void ZarnMenuDlgEquipListCommon::SendToTabStrip(tl_int32 id, const VaRerez::VaRerezValue& value) {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  // Single gate for the strip: without a strip or a menu system the event is dropped silently, so
  // callers needn't test first.
  if (!tabDialogPresent || !system) return;
  system->SendDialogEvent(GetTabSelectDialogName(), id, value);
}

void ZarnMenuDlgEquipListCommon::SelectTab(tl_int32 tab) {
  if (!tabDialogPresent) return;
  // Saved before the strip hears of the change, because its 2515 event overwrites the state that
  // GetCurrentTab reads.
  RememberView(GetCurrentTab(), m_scrollTop);
  SendToTabStrip(2022, VaRerez::VaRerezValue(tab));
  m_scrollTop = RememberedView(tab, false);
}

void ZarnMenuDlgEquipListCommon::MoveTab(bool next, bool wrap) {
  if (!tabDialogPresent) return;
  // Raised before the request goes out, so that a 2317 or 2515 arriving during the send can lower
  // it again; set afterwards, it would stay on.
  m_isMovingTab = true;
  // Bit 0 is the direction and bit 1 the wrap: next with wrap sends 3, previous without wrap sends
  // 0.
  SendToTabStrip(3019, VaRerez::VaRerezValue((next ? 1 : 0) | (wrap ? 2 : 0)));
}

// ---- records and the refresh

bool ZarnMenuDlgEquipListCommon::FillRecord(tl_int32, tl_int32 entry, EquipListRecord& record) {
  PlayerGameData* player = FindLocalPlayerGameData();
  const InventoryEntry* e = player ? player->equipGameData.GetInventoryEntry(entry) : nullptr;
  // On failure the record keeps its defaults, item id -1 among them, and RefreshRows still sends
  // it.
  if (!e || !e->enabled) return false;
  record.category = e->category;
  record.itemId = e->itemId;
  record.quantity = e->quantity;
  record.durability = e->durability;
  record.thirdValue = 1;
  record.byInventoryIndex = true;
  record.equippedMark = player->equipGameData.FindEquipSlot(e->category, e->itemId, entry) >= 0;
  return true;
}

void ZarnMenuDlgEquipListCommon::SendRow(tl_int32 row, const EquipListRecord* r, tl_int32 inventoryIndex,
                                         bool disabled) {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  using VaRerez::VaRerezValue;
  tl_wchar name[64];
  FormatName(name, GetItemSelectButtonFormat(), row);
  const tl_int32 category = r ? (r->category == -1 ? listCategory_ : r->category) : -1;
  // Category and id share one number, so their bits must not overlap. An unfilled record has id
  // -1, all bits set, so the OR still gives -1, the same as an empty row.
  const tl_int32 value = r ? (category | r->itemId) : -1;
  // An empty row gets the same events as a filled one, so nothing of the item shown there before
  // survives. 1007 goes last because the icon cell only stores the other values and draws on that
  // one.
  system->SendDialogEvent(name, 1009, VaRerezValue(listMode));
  system->SendDialogEvent(name, 5000, VaRerezValue(value));
  system->SendDialogEvent(name, 5012, VaRerezValue(r ? r->quantity : 0));
  system->SendDialogEvent(name, 5017, VaRerezValue(r ? r->secondCount : 0));
  system->SendDialogEvent(name, 5011, VaRerezValue(r ? r->thirdValue : 0));
  system->SendDialogEvent(name, 5013, VaRerezValue(r ? 0 : 1));
  system->SendDialogEvent(name, 5015, VaRerezValue(disabled ? 1 : 0));
  system->SendDialogEvent(name, 5014, VaRerezValue(r ? 1 : 1));
  system->SendDialogEvent(name, 5016, VaRerezValue(r && r->equippedMark ? 1 : 0));
  system->SendDialogEvent(name, 1007, VaRerezValue(0));
  // The list-set dialogs are fed on page 0 only, so after a return from a detail page they hold
  // old data until m_needUpdateList causes a resend.
  if (m_pageState != 0) return;
  FormatName(name, GetListSetFormat(), row);
  // The item is named either by inventory index or by category and id, and the unused way is set
  // to -1. Index 12 sends 5003 = 12 with 5001 and 5000 at -1.
  const bool byIndex = r && r->byInventoryIndex;
  system->SendDialogEvent(name, 5003, VaRerezValue(byIndex ? inventoryIndex : -1));
  system->SendDialogEvent(name, 5001, VaRerezValue(r && !byIndex ? category : -1));
  system->SendDialogEvent(name, 5000, VaRerezValue(r && !byIndex ? r->itemId : -1));
  system->SendDialogEvent(name, 2451, VaRerezValue(r ? r->price : -1));
  system->SendDialogEvent(name, 2455, VaRerezValue(r ? r->durability : -1));
  system->SendDialogEvent(name, 5013, VaRerezValue(r ? 0 : 1));
  system->SendDialogEvent(name, 5015, VaRerezValue(disabled ? 1 : 0));
  system->SendDialogEvent(name, 1007, VaRerezValue(0));
}

void ZarnMenuDlgEquipListCommon::UpdateSelectedPage(const EquipListRecord* r, tl_int32 inventoryIndex) {
  if (m_pageState == 0) {
    listCursorVisible = true;
    return;
  }
  // Detail pages have no rows to point at, so both cursors go off. PlaceListCursor is what applies
  // listCursorVisible to the object.
  listCursorVisible = false;
  m_visibleSortListCursor = false;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  using VaRerez::VaRerezValue;
  const tl_int32 category = r ? (r->category == -1 ? listCategory_ : r->category) : listCategory_;
  const tl_int32 itemId = r ? r->itemId : -1;
  tl_int32 slot = FirstSlotOfCategory(category);
  // The weapon category starts at slot 0, which would open the arms page for arrows and bolts;
  // slot 4 makes KindOfSlot return kind 2 and so picks "Ins_data_simple_arrow".
  if (category == kEquipCategoryWeapon && KindOfItem(category, itemId) == 2) slot = 4;
  const tl_wchar* page = m_pageState == 1 ? GetSimpleDataDialogName(slot, itemId) : GetAddEffectDialogName();
  if (!page) return;
  if (!r) {
    system->SendDialogEvent(page, 5003, VaRerezValue(-1));
    system->SendDialogEvent(page, 5000, VaRerezValue(-1));
    system->SendDialogEvent(page, 5001, VaRerezValue(-1));
    return;
  }
  if (r->byInventoryIndex) {
    system->SendDialogEvent(page, 5003, VaRerezValue(inventoryIndex));
    system->SendDialogEvent(page, 5000, VaRerezValue(-1));
    system->SendDialogEvent(page, 5001, VaRerezValue(-1));
  } else {
    system->SendDialogEvent(page, 5003, VaRerezValue(-1));
    system->SendDialogEvent(page, 5000, VaRerezValue(r->itemId));
    system->SendDialogEvent(page, 5001, VaRerezValue(category));
    if (m_pageState == 1) system->SendDialogEvent(page, 2455, VaRerezValue(r->durability));
  }
}

void ZarnMenuDlgEquipListCommon::PlaceSortCursor(tl_int32 row, bool shown) {
  tl_wchar anchor[64];
  const struct {
    const tl_wchar* object;
    const tl_wchar* format;
  } pairs[] = {{u"sort_list_cursor", u"list_cursor%d_0"}, {u"sort_cursor", u"cursor%d_0"}};
  for (const auto& p : pairs) {
    EzMenu::EzMenuDlgObj* o = FindDlgObj(p.object);
    // The two cursors are handled independently, so a layout may have just one of them.
    if (!o) continue;
    o->SetVisible(shown);
    // The row may be -1 when hiding, so no anchor name is built from it.
    if (!shown) continue;
    FormatName(anchor, p.format, row);
    if (EzMenu::EzMenuDlgObj* at = FindDlgObj(anchor)) o->SetRect(at->GetRect());
  }
}

void ZarnMenuDlgEquipListCommon::RefreshRows(tl_int32 a, tl_int32 b, tl_int32 c) {
  listCategory_ = c;
  if (m_needCollectData) {
    m_needCollectData = false;
    // The parameters change order here: RefreshRows takes context, group, category, while
    // CollectEntries takes context, category, group. The flag is lowered first, so an override can
    // raise it again to be collected once more at the next refresh.
    CollectEntries(a, c, b, entries_, order_);
  }
  // Taking the shorter length keeps the count within both vectors if a concrete list fills them
  // unevenly.
  const tl_int32 count = static_cast<tl_int32>(order_.size() < entries_.size() ? order_.size() : entries_.size());
  // The entry at a list position, or -1 when the order names none.
  auto entryAt = [&](tl_int32 position) {
    if (position < 0 || position >= count) return -1;
    // With entries 40, 41, 42 and order 2, 0, 1, position 0 yields 42. The value in order_ is
    // checked as well, since a concrete list fills it.
    const tl_int32 o = order_[position];
    return o >= 0 && o < static_cast<tl_int32>(entries_.size()) ? entries_[o] : -1;
  };
  if (m_needUpdateList) {
    m_needUpdateList = false;
    ZarnMenuDlgListbox::SetProperty(kItemCountProperty, VaRerez::VaRerezValue(count));
    SendToTabStrip(2023, VaRerez::VaRerezValue(IsTabBlackout() ? 1 : 0));
    // Follows the cursor's entry until the sort cursor is shown, then stays fixed. The rows below
    // are compared with it, so the mark moves with its entry while scrolling and is hidden once
    // that entry leaves the view.
    if (!m_visibleSortListCursor) m_sortListCursorCol = entryAt(m_scrollTop + m_cursorRow);
    tl_int32 markedRow = -1;
    const tl_int32 rows = m_visibleRows < kMaxRefreshRows ? m_visibleRows : kMaxRefreshRows;
    for (tl_int32 i = 0; i < rows; ++i) {
      const tl_int32 p = m_scrollTop + i;
      tl_int32* cells = GetCells();
      // Wide: the column count is a public member a list may have set directly.
      const tl_int64 cell = static_cast<tl_int64>(i) * (m_columns > 0 ? m_columns : 1);
      const bool inCells = cells && cell >= 0 && cell < GetCellCount();
      if (p < count) {
        const tl_int32 e = entryAt(p);
        if (inCells) cells[cell] = e;
        EquipListRecord record;
        // An entry that can no longer be described means the collected list is out of date, so a
        // new collection is requested for the next refresh; the row itself is still sent.
        if (!FillRecord(p, e, record)) {
          m_needUpdateList = true;
          m_needCollectData = true;
        }
        const tl_int32 inventoryIndex = record.inventoryIndexOverride >= 0 ? record.inventoryIndexOverride : e;
        const bool disabled = IsEntryDisabled(i == m_cursorRow, inventoryIndex);
        if (disabled) m_needUpdateList = false;
        if (m_visibleSortListCursor && inventoryIndex == m_sortListCursorCol) markedRow = i;
        SendRow(i, &record, inventoryIndex, disabled);
      } else {
        if (inCells) cells[cell] = -1;
        SendRow(i, nullptr, -1, false);
      }
    }
    PlaceSortCursor(markedRow, m_visibleSortListCursor && markedRow >= 0);
  }
  // The entry under the cursor and its page.
  const tl_int32 selected = m_scrollTop + m_cursorRow;
  // Runs on each call, even when no row was resent, so the detail page follows the cursor. An
  // empty list clears the page and hides the cursors.
  if (count == 0) {
    UpdateSelectedPage(nullptr, -1);
    m_selectedInvenId = -1;
    listCursorVisible = false;
    ShowObject(u"cursor", false);
    return;
  }
  const tl_int32 e = entryAt(selected);
  EquipListRecord record;
  record.context = a;
  FillRecord(selected, e, record);
  UpdateSelectedPage(&record, record.inventoryIndexOverride >= 0 ? record.inventoryIndexOverride : e);
  // Stores the position in the list, scroll start plus cursor row, not an inventory index.
  m_selectedInvenId = selected;
  ShowObject(u"cursor", true);
}

void ZarnMenuDlgEquipListCommon::AdjustScrollAfterRemove() {
  // Call this before m_rowCount is lowered. With 10 entries, view start 5 and cursor row 4, the
  // cursor is at position 9, the last; the view start becomes 4 and the cursor lands on 8, the new
  // last entry.
  if (m_scrollTop + m_cursorRow >= m_rowCount - 1) {
    // The cursor was on the last row.
    if (m_scrollTop > 0) {
      --m_scrollTop;
    } else if (m_cursorRow > 0) {
      --m_cursorRow;
    }
  } else if (m_cursorRow < m_visibleRows - 1 && m_scrollTop > 0) {
    // Both change by one in opposite directions, so the position holds: view start 5 with row 2
    // becomes 4 with row 3, still position 7. The next entry slides under the cursor, and the view
    // doesn't run past the shortened list.
    ++m_cursorRow;
    --m_scrollTop;
  }
}

}  // namespace NS_ZARN
