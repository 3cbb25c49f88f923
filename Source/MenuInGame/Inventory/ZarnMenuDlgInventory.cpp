/*
 * Runs the inventory screen, which lists the carried items or, while kStorageViewState is set, the
 * contents of the storage box, and carries out use, discard, reorder, deposit and withdrawal.
 * State 2 is the switch shared with other dialogs: at 2 the list takes input, at 4 the command
 * menu does. Actions that need an answer store a request with PrepareRequest(),
 * ShowGeneralDialog() puts it up, and ProcessInventoryAnswers() acts on the result, relying on the
 * selection or quantityTargetIndex still naming the same entry. Changes raise m_needUpdateList and
 * m_needCollectData, which RefreshList() acts on.
 */
#include "Source/MenuInGame/Inventory/ZarnMenuDlgInventory.h"

#include <algorithm>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/ItemRows.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/RepositoryData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/EquipMenuClassTables.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/Inventory/InventoryLinks.h"
#include "Source/MenuInGame/Inventory/InventoryListHelpers.h"
#include "Source/MenuInGame/Inventory/InventoryRules.h"
#include "Source/MenuInGame/ZarnMenuDlgStartTab.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Menu/Frames/MenuListHelpers.h"
#include "Source/MenuInGame/Equip/EquipScreenLinks.h"
#include "Source/MenuInGame/Equip/ZarnMenuPcParam.h"
#include "Source/Menu/MenuContentsHelp.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kEquipFamilyClassTable, ZarnMenuDlgInventory, ZarnMenuDlgEquipListCommon);

::TLRF::TLRuntimeClass* ZarnMenuDlgInventory::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgInventory>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgInventory::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

// Holds the column decided in the command menu, 0 to 3, or -1 for none. TakePendingCommand()
// consumes it.
tl_int32 ZarnMenuDlgInventory::PendingInventoryCommand = -1;
// Set by RequestItemUse(). Update() clears it once the use request reads -1 again and then
// collects the list anew, since a use can change what is held.
bool ZarnMenuDlgInventory::s_isPrevUsingItem = false;
// Setting this makes the next update of the visible dialog collect and send the list again;
// Update() clears it.
bool ZarnMenuDlgInventory::InventoryRefreshRequest = false;
// While set, ShowGeneralDialog() holds back the discard dialogs. The next visible Update() resets
// the transient states and clears it.
bool ZarnMenuDlgInventory::InventoryUsedUp = false;
// Set from OnCreate() until teardown. The command menu asks it whether an item has become usable,
// so it must not outlive the dialog.
ZarnMenuDlgInventory* ZarnMenuDlgInventory::InventoryDialog = nullptr;

namespace {

using ingame::SetState;
using ingame::Sound;
using ingame::State;

// The phase of the screen: 0 closed, 1 opening, 2 list input, 3 closing, 4 command menu. The
// deposit command sets 5, and PrepareRequest() is given 6 to 11 here.
constexpr tl_int32 kItemsState = 2;
constexpr tl_int32 kDetailHelpState = 67;
constexpr tl_int32 kPlacementKey = 99999999;
constexpr tl_int32 kTabRightKey = 10000000, kTabLeftKey = 10000001;
constexpr tl_int32 kScrollBarKey = 5, kArrowBarKey = 4;
// The detail help objects of the placement dialog; their children's keys start at
// 1000, 2000, ... 6000 (help kinds 0 to 5).
const tl_wchar* const kHelpObjects[6] = {u"I01-04", u"I01-05", u"I01-06", u"I01-07", u"I01-08", u"I01-09"};
const tl_wchar* const kStatusPages[3] = {u"Ins_R02-00", u"Ins_R02-03", u"Ins_R02-04"};

PlayerGameData* Player() { return FindLocalPlayerGameData(); }

bool GeneralDialogUp() { return State(17) != 0 || GetMenuManLinks().IsGeneralOwnerOpen(); }

// Does nothing for a null dialog or an unknown object name, so callers pass the result of
// FindDialog() unchecked.
void ShowObjectOf(EzMenu::EzMenuDialog* dialog, const tl_wchar* name, bool visible) {
  if (EzMenu::EzMenuDlgObj* o = dialog ? dialog->FindDlgObj(name) : nullptr) o->SetVisible(visible);
}

}  // namespace

DbgMenuItem* NewInvenModeDbgListBox(tl_int32* mode) {
  static const DbgMenuListEntry kRows[5] = {
      {u"Normal【通常】", ZarnMenuDlgInventory::Normal},
      {u"Manage【管理】", ZarnMenuDlgInventory::Manage},
      {u"Sort【ソート】", ZarnMenuDlgInventory::Sort},
      {u"Depo【預け】", ZarnMenuDlgInventory::Depo},
      {u"", 0},
  };
  return mode ? NewDbgMenuListBox<tl_int32>(u"m_curInvenMode : %s", mode, kRows, 5) : nullptr;
}

// Both tables describe one ring read in opposite directions: page 0 goes forward to request 3 and
// back to 42, page 3 forward to 2 and back to 21. A page outside 0 to 3 gives -1, which OnInput()
// ignores.
tl_int32 InventoryPageRequest(bool next, tl_int32 page) {
  static const tl_int32 kNext[4] = {3, 21, 42, 2};
  static const tl_int32 kPrevious[4] = {42, 2, 3, 21};
  if (page < 0 || page > 3) return -1;
  return next ? kNext[page] : kPrevious[page];
}

void OpenInventory() {
  // Opening starts in the view of carried items. If the screen is already up it is merely made
  // visible, without going through the opening phase again.
  SetState(ZarnMenuDlgInventory::kStorageViewState, 0);
  if (State(kItemsState) != 0) {
    if (ZarnMenuDlgInventory* d = ZarnMenuDlgInventory::InventoryDialog) d->SetVisible(true);
  } else {
    SetState(kItemsState, 1);
  }
}

ZarnMenuDlgInventory::ZarnMenuDlgInventory() {
  tabStateIndex = kTabState;
  BuildDebugPage();
}

ZarnMenuDlgInventory::~ZarnMenuDlgInventory() {
  ReleaseDebugPage();
  if (InventoryDialog == this) InventoryDialog = nullptr;
}

void ZarnMenuDlgInventory::BuildDebugPage() {
  MenuMan* menu = ingame::Menu();
  // The debugNode test keeps a second call from adding a second page.
  if (debugNode || !menu || !menu->GetDebugNode()) return;
  debugNode = AddDbgMenuStaticLabelNode(menu->GetDebugNode(), u"ZarnMenuDlgInventory");
  if (!debugNode) return;
  // The debug items are given addresses of this object's members, so the page must be removed
  // before the object goes; the destructor does that first.
  DbgMenuAddOwned(debugNode, NewInvenModeDbgListBox(&m_curInvenMode));
  DbgMenuAddOwned(debugNode, NewDbgMenuTweaker_Bool<4>(u"s_isPrevUsingItem : %s", &s_isPrevUsingItem, 1));
  AddDbgMenuTweaker<tl_int32>(debugNode, &m_srcSelectedInvenId, u"m_srcSelectedInvenId : %d", -100, 100, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugNode, &m_dstSelectedInvenId, u"m_dstSelectedInvenId : %d", -100, 100, 1, 0, 1.0f);
}

void ZarnMenuDlgInventory::ReleaseDebugPage() {
  DbgMenuRemoveOwned(debugNode);
  debugNode = nullptr;
}

bool ZarnMenuDlgInventory::IsStorageView() const { return State(kStorageViewState) != 0; }

// The counts match the tabs that StorageTabOfItem() (0 to 13) and InventoryTabOfItem() (0 to 7)
// can return.
tl_int32 ZarnMenuDlgInventory::GetTabCount() const { return State(kStorageViewState) != 0 ? 14 : 8; }

const tl_wchar* ZarnMenuDlgInventory::GetTabSelectDialogName() const {
  return IsStorageView() ? u"Ins_repository_tab_select" : u"Ins_tab_select";
}

bool ZarnMenuDlgInventory::SetActive(bool active) {
  const bool result = ZarnMenuDlgEquipListCommon::SetActive(active);
  // The next call of OnInput() is spent on clearing this, so the press that activated the dialog
  // does not also act in it.
  if (active) isJustActivated = true;
  return result;
}

tl_int32 ZarnMenuDlgInventory::EntryAtPosition(tl_int32 position) const {
  return inventorylist::EntryAt(const_cast<ZarnMenuDlgInventory&>(*this), position);
}

// ---- properties

void ZarnMenuDlgInventory::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgEquipListCommon::SetProperty(id, value);
  const tl_int32 v = MenuPropertyInt(value);
  switch (id) {
    case 1001: {
      // Property 1001 redraws the current content, and this class also sends it to itself after a
      // change of page or entries. An empty list falls back to page 0. A stored tab beyond the 8
      // or 14 of the current view gives kind -1 instead of reading a slot for it.
      m_needUpdateList = true;
      if (GetEntries().empty()) m_pageState = 0;
      const tl_int32 tab = State(kTabState);
      ShowPage(tab >= 0 && tab < GetTabCount() ? KindOfSlot(equiplist::FirstSlotOfTab(GetTabCount(), tab), -1) : -1);
      RefreshList();
      break;
    }
    case 1004:
      // A repeated 1004 is ignored until OnDestroy() has cleared isSetUp.
      if (!isSetUp) OnCreate();
      break;
    case 1005:
      OnDestroy();
      break;
    case 1016:
      // One property drives two animations: 0 and 1 become placement requests 1 and 2, while 2 and
      // 3 become second-animation requests 1 and 2. A value that is no number counts as placement
      // request 1.
      if (!value.IsInt() && !value.IsFloat()) {
        placementAnimRequest = 1;
      } else if (v == 0 || v == 1) {
        placementAnimRequest = v + 1;
      } else if (v == 2 || v == 3) {
        secondAnimRequest = v - 1;
      }
      break;
    case 1017:
      ShowGeneralDialog(v);
      break;
    case 2316:
      Sound(0);
      break;
    case 2515:
      // The entries are collected before 1001 is handled because that case tests whether the list
      // is empty.
      m_needCollectData = true;
      RefreshList();
      SetProperty(1001, VaRerez::VaRerezValue(0));
      break;
    default:
      break;
  }
}

// ---- set-up and teardown

void ZarnMenuDlgInventory::OnCreate() {
  InventoryUsedUp = false;
  ZarnMenuDlgEquipListCommon::OnCreate();
  isSetUp = true;
  savedTab = 0;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  InventoryDialog = this;
  // If the system finds another inventory dialog under this name, that one becomes
  // InventoryDialog, so direct calls and events by name reach the same object.
  if (system && GetName()) {
    if (auto* found = dynamic_cast<ZarnMenuDlgInventory*>(system->FindDialog(GetName()))) InventoryDialog = found;
  }
  listMode = 1;
  if (EzMenu::EzMenuDialog* placement = system ? system->FindDialog(ZarnMenuDlgStartTab::kPlacementDialog) : nullptr) {
    ShowObjectOf(placement, u"I01-00", false);
  }
  SetTabState(kTabState);
  // The storage view's strip learns its list and state too.
  if (system) {
    system->SendDialogEvent(u"Ins_repository_tab_select", 5004,
                            VaRerez::VaRerezMakeStringValue(TLGetDefaultHeap(), GetName() ? GetName() : u""));
    system->SendDialogEvent(u"Ins_repository_tab_select", 5000, VaRerez::VaRerezValue(kTabState));
  }
  SetState(kStorageViewState, 0);
  ShowObjectOf(this, u"repair_tab_select", false);
  // Starting at 2 lets AdvanceStatusPage() wrap to 0, which shows the first page and hides the
  // other two.
  statusPage = 2;
  AdvanceStatusPage();
  if (system) {
    for (const tl_wchar* name : {u"cursor", u"list_cursor", u"sort_cursor", u"sort_list_cursor"}) {
      AttachCursorDialog(name, system, this);
    }
  }
  ShowObjectOf(this, u"sort_cursor", false);
  ShowObjectOf(this, u"sort_list_cursor", false);
  PlaceCursor();
  AddPointerRegions();
  SetState(137, 1);
  // Both flags are raised so that the first RefreshList() collects the entries and sends the rows.
  m_needCollectData = true;
  m_needUpdateList = true;
}

void ZarnMenuDlgInventory::AddPointerRegions() {
  inventorylist::AddListPointerRegions(*this, kScrollBarKey, kArrowBarKey);
  auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem());
  EzMenu::EzMenuDialog* placement = zarn ? zarn->FindDialog(ZarnMenuDlgStartTab::kPlacementDialog) : nullptr;
  if (!placement) return;
  if (EzMenu::EzMenuDlgObj* o = placement->FindDlgObj(u"category_right")) zarn->AddLayoutCheckEntry(o, this, kTabRightKey, 0.0f, 0.0f);
  if (EzMenu::EzMenuDlgObj* o = placement->FindDlgObj(u"category_left")) zarn->AddLayoutCheckEntry(o, this, kTabLeftKey, 0.0f, 0.0f);
  for (tl_int32 k = 0; k < 6; ++k) {
    EzMenu::EzMenuDlgObj* help = placement->FindDlgObj(kHelpObjects[k]);
    if (!help) continue;
    // The objects of the help object's own dialog, or the object itself without one.
    if (EzMenu::EzMenuDialog* children = help->GetNestedDialog()) {
      // Help kind k gets keys from 1000 * (k + 1), so kind 2 starts at 3000. The pointer handler
      // works the same base out again to tell whose child was entered.
      AddMenuObjectEntries(this, children, 1000 * (k + 1));
    } else {
      zarn->AddLayoutCheckEntry(help, this, 1000 * (k + 1), 0.0f, 0.0f);
    }
  }
}

void ZarnMenuDlgInventory::OnDestroy() {
  // The regions were registered with this dialog as their receiver, so they are cleared before the
  // base class tears it down.
  inventorylist::ClearPointerRegions(*this);
  ZarnMenuDlgEquipListCommon::OnDestroy();
  SetState(kTabState, 0);
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    ShowObjectOf(system->FindDialog(ZarnMenuDlgStartTab::kPlacementDialog), u"I01-00", false);
  }
  inventorylist::RequestProfileSaveAtClose();
  GetInventoryLinks().SetTalkingTime(0.5f);
  SetState(137, 0);
  SetState(kStorageViewState, 0);
  isSetUp = false;
  // The pointer is cleared only if it names this object; another instance that has taken its place
  // stays registered. The destructor follows the same rule.
  if (InventoryDialog == this) InventoryDialog = nullptr;
}

// ---- the entries

void ZarnMenuDlgInventory::CollectEntries(tl_int32, tl_int32, tl_int32 tab, std::vector<tl_int32>& entries,
                                          std::vector<tl_int32>& order) {
  entries.clear();
  order.clear();
  PlayerGameData* player = Player();
  if (!player) return;
  // entries holds inventory or box indices, order holds positions in entries. Taking indices 4 and
  // 9 gives entries {4, 9} and order {0, 1}; sorting later permutes order alone.
  auto take = [&](tl_int32 i) {
    entries.push_back(i);
    order.push_back(static_cast<tl_int32>(entries.size()) - 1);
  };
  if (!IsStorageView()) {
    EquipInventoryData& inventory = player->equipGameData.GetInventory();
    for (tl_int32 i = 0; i < inventory.GetCapacity(); ++i) {
      const InventoryEntry* e = inventory.GetEntry(i);
      // The whole capacity is scanned because used entries may have gaps between them; free
      // entries and empty counts are passed over.
      if (!e || e->itemId == -1 || e->quantity <= 0) continue;
      if (inventory::IsDefaultEquipItem(e->itemId, e->category)) continue;
      if (inventory::InventoryTabOfItem(e->category, e->itemId) == tab) take(i);
    }
  } else if (RepositoryData* box = player->GetItemBox()) {
    for (tl_int32 i = 0; i <= box->GetTailIndex() && i < RepositoryData::kEntries; ++i) {
      const RepositoryEntry* e = box->GetEntry(i);
      if (!e || e->quantity == 0 || !e->InUse()) continue;
      const tl_int32 category = inventorylist::CategoryOfKey(e->key), id = inventorylist::IdOfKey(e->key);
      if (inventory::IsDefaultEquipItem(id, category)) continue;
      if (inventory::StorageTabOfItem(category, id) == tab) take(i);
    }
  }
  // SortEntries() works on GetEntries() and GetOrder(), not on the parameters, so the caller has
  // to pass those same vectors.
  SortEntries();
}

void ZarnMenuDlgInventory::SortEntries() {
  std::vector<tl_int32>& entries = GetEntries();
  std::vector<tl_int32>& order = GetOrder();
  if (order.size() < 2) return;
  PlayerGameData* player = Player();
  if (!player) return;
  const bool storage = IsStorageView();
  RepositoryData* box = player->GetItemBox();
  // An entry that cannot be found gets the largest key and ends up at the back of the list.
  auto key = [&](tl_int32 o) -> tl_int32 {
    if (o < 0 || o >= static_cast<tl_int32>(entries.size())) return 0x7FFFFFFF;
    const tl_int32 index = entries[static_cast<size_t>(o)];
    if (storage) {
      const RepositoryEntry* e = GetIndexedEntry32(index, box);
      return e ? e->displayIndex : 0x7FFFFFFF;
    }
    const InventoryEntry* e = player->equipGameData.GetInventoryEntry(index);
    return e ? e->displayIndex : 0x7FFFFFFF;
  };
  // With entries {4, 9} and display indices 30 and 10, order becomes {1, 0}. The stable sort keeps
  // entries with equal display indices in the order they were collected.
  std::stable_sort(order.begin(), order.end(), [&](tl_int32 a, tl_int32 b) { return key(a) < key(b); });
}

bool ZarnMenuDlgInventory::FillRecord(tl_int32, tl_int32 entry, EquipListRecord& record) {
  PlayerGameData* player = Player();
  if (!player) return false;
  if (!IsStorageView()) return inventorylist::FillInventoryRecord(*player, entry, true, record);
  return inventorylist::FillBoxRecord(*player, entry, record);
}

bool ZarnMenuDlgInventory::IsEntryDisabled(bool cursorRow, tl_int32 inventoryIndex) const {
  if (m_curInvenMode == Sort) {
    if (cursorRow) return false;
    // m_srcSelectedInvenId is a position in the list, so it is translated to an entry index first.
    // While reordering, the picked item and the cursor row stay bright and the other rows are
    // greyed.
    return inventoryIndex != EntryAtPosition(m_srcSelectedInvenId);
  }
  if (m_curInvenMode == Depo) return !CanDepositItem(inventoryIndex);
  return false;
}

void ZarnMenuDlgInventory::RefreshList() {
  const tl_int32 tab = State(kTabState);
  const tl_int32 count = GetTabCount();
  if (m_needUpdateList || m_needCollectData) {
    // Newly collected entries are sent again too.
    m_needUpdateList = true;
    RefreshRows(equiplist::FirstSlotOfTab(count, tab), tab, equiplist::CategoryOfTab(count, tab));
  }
  const tl_int32 items = static_cast<tl_int32>(GetOrder().size());
  // Entries may have gone since the cursor was placed: with 5 items and the cursor on position 5
  // it points past the end. A list shorter than the window moves the cursor; a longer one scrolls
  // instead, so the window stays filled.
  if (items > 0 && m_scrollTop + m_cursorRow >= items) {
    if (items < m_visibleRows) {
      MoveCursor(true, false);
    } else {
      ScrollPage(1, true);
    }
  }
}

// ---- pad and pointer input

void ZarnMenuDlgInventory::OnInput() {
  // The clicks are copied and cleared before the early returns. Otherwise a click made while input
  // is blocked would switch the tab at some later time.
  const bool right = tabRightClicked, left = tabLeftClicked;
  tabRightClicked = tabLeftClicked = false;
  if (isJustActivated) {
    isJustActivated = false;
    return;
  }
  // At 4 the command menu is up and takes the input, so the list must not react to the same
  // buttons.
  if (State(kItemsState) != 2) return;
  if (TestInputBit(154)) {
    ingame::ResetTransient();
    SetState(kDetailHelpState, 0);
    Sound(100);
    return;
  }
  const bool next = TestInputBit(157) || right;
  // With both directions pressed, next wins.
  const bool previous = !next && (TestInputBit(158) || left);
  if (next || previous) {
    const tl_int32 request = InventoryPageRequest(next, State(ZarnMenuDlgStartTab::kSelectedTabState));
    // Mode and detail help are reset only if the switch was accepted. The input is used up either
    // way.
    if (request >= 0 && SwitchStartMenuTab(request)) {
      m_curInvenMode = Normal;
      SetState(kDetailHelpState, 0);
      Sound(0);
    }
    return;
  }
  // Open detail help blocks the list commands below, but the closing button and the start menu
  // tabs above still work.
  if (State(kDetailHelpState) != 0) return;
  if (TestInputBit(142)) {
    MoveCursor(true, true);
  } else if (TestInputBit(134) || TestInputBit(138)) {
    MoveCursor(true, false);
  } else if (TestInputBit(143)) {
    MoveCursor(false, true);
  } else if (TestInputBit(135) || TestInputBit(139)) {
    MoveCursor(false, false);
  } else if (TestInputBit(163)) {
    AdvanceStatusPage();
    Sound(300);
  } else if (TestInputBit(150)) {
    InventoryDecide();
  } else if (TestInputBit(151)) {
    // Deciding and cancelling work in every mode, while the branches below (tabs, pages, detail
    // help) need Normal, so a half-finished reorder or deposit cannot lose its tab.
    Cancel();
  } else if (m_curInvenMode == Normal) {
    const struct {
      tl_int32 bit;
      tl_int32 move;
    } tabMoves[] = {{144, 2}, {137, 0}, {145, 3}, {136, 1}};
    for (const auto& t : tabMoves) {
      if (!TestInputBit(t.bit)) continue;
      if (tabDialogPresent) {
        m_isMovingTab = true;
        if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
          // The tab is not changed here: the strip of the current view gets the move as an event.
          // The first pressed bit in table order wins and ends the input of this call.
          system->SendDialogEvent(GetTabSelectDialogName(), 3019, VaRerez::VaRerezValue(t.move));
        }
      }
      return;
    }
    if (TestInputBit(162)) {
      if (!GetEntries().empty()) {
        const tl_int32 tab = State(kTabState);
        NextPage(KindOfSlot(equiplist::FirstSlotOfTab(GetTabCount(), tab), -1));
        SetProperty(1001, VaRerez::VaRerezValue(0));
        Sound(0);
      }
    } else if (TestInputBit(156) && m_selectedInvenId >= 0) {
      // Detail help of the selected item's kind, on a page that has it.
      PlayerGameData* player = Player();
      const tl_int32 entry = SelectedEntry();
      tl_int32 category = -1, itemId = -1;
      if (IsStorageView()) {
        // The selection is an index into the box or the inventory, depending on the view. Category
        // and id stay -1 when the entry is not found.
        if (const RepositoryEntry* e = GetIndexedEntry32(entry, player ? player->GetItemBox() : nullptr)) {
          category = inventorylist::CategoryOfKey(e->key);
          itemId = inventorylist::IdOfKey(e->key);
        }
      } else if (const InventoryEntry* e = player ? player->equipGameData.GetInventoryEntry(entry) : nullptr) {
        category = e->category;
        itemId = e->itemId;
      }
      const tl_int32 kind = KindOfItem(category, itemId);
      if (kind < 0 || !equiplist::HasDetailHelp(kind, m_pageState)) return;
      tl_int32 help = -1;
      if (category == kEquipCategoryProtector) {
        help = 3;
      } else if (category == kEquipCategoryGoods) {
        help = 4;
      } else if (category == kEquipCategoryWeapon) {
        const WeaponParamRef w = itemrows::WeaponRow(itemId);
        // The flags are tested before the kinds, so a weapon of kind 10 with one of the flags gets
        // help 1, not 2.
        help = w.row && (w.GetFlag256Bit7() || w.HasAnyFlagOfFour()) ? 1
               : (w.IsKind10() || w.IsKind11())                    ? 2
               : (w.IsKind13() || w.IsKind14())                    ? 5
                                                                   : 0;
      }
      if (help >= 0) SetPendingMenuRequest(static_cast<tl_uint8>(help));
    }
  }
}

void ZarnMenuDlgInventory::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  if (State(kItemsState) != 2) return;
  switch (event) {
    case kLeftClick: {
      if (key == kTabRightKey) {
        // The click is only noted; the next pad OnInput() treats it like the matching button,
        // under the same checks.
        tabRightClicked = true;
        return;
      }
      if (key == kTabLeftKey) {
        tabLeftClicked = true;
        return;
      }
      // The list rows take clicks on page 0 only; on another page the row is -1 and the click does
      // nothing.
      const tl_int32 r = m_pageState == 0 ? inventorylist::PointerListRow(*this, key) : -1;
      if (r >= 0) {
        inventorylist::PutCursorOnRow(*this, r);
        // InventoryDecide() reads m_selectedInvenId, so it is set at once: row 3 with the list
        // scrolled to 20 selects position 23.
        m_selectedInvenId = m_scrollTop + r;
        InventoryDecide();
      }
      return;
    }
    case kLeftRepeat:
      inventorylist::PointerBarRepeat(*this, key, info, kScrollBarKey, kArrowBarKey);
      return;
    case kRightClick:
      if (key == kPlacementKey) Cancel();
      return;
    case kEntered: {
      if (m_pageState == 0) {
        const tl_int32 r = inventorylist::PointerListRow(*this, key);
        if (r >= 0) inventorylist::PutCursorOnRow(*this, r);
      } else if (State(kDetailHelpState) != 0) {
        // A child of the open help kind's object hands the pointer to the help overlay.
        const tl_int32 pending = ContentsHelpRequest::Get().group;
        const tl_int32 base = 1000 * (pending + 1);
        // For pending kind 2 the accepted keys are 3000 to 3998. Children of the other help kinds
        // are ignored while this one is open.
        if (pending >= 0 && pending <= 5 && key >= base && key <= base + 998) {
          SelectContentsHelpLayoutAt(static_cast<tl_uint8>(pending), info.absolute[0], info.absolute[1]);
        }
      }
      return;
    }
    case kWheel:
      if (m_pageState == 0 && inventorylist::PointerListRow(*this, key) >= 0) MoveCursor(info.wheel > 0.0f, false);
      return;
    default:
      return;
  }
}

void ZarnMenuDlgInventory::OnScrolled(bool) { inventorylist::ListScrolled(*this); }

void ZarnMenuDlgInventory::OnCursorMoved(bool, bool changed) { inventorylist::ListCursorMoved(*this, changed); }

void ZarnMenuDlgInventory::SendToCursors(tl_int32 event) { inventorylist::SendToCursors(*this, event); }

// ---- the screen's steps

void ZarnMenuDlgInventory::SwapViewTab() {
  // savedTab remembers the tab of the view that is not shown. Leaving the inventory on tab 4 with
  // 0 saved opens storage on tab 0 and keeps 4 for the way back. Callers change kStorageViewState
  // first, so SelectTab() already sees the tab count of the new view.
  const tl_int32 current = State(kTabState);
  const tl_int32 target = savedTab < 0 ? 0 : savedTab;
  savedTab = current;
  if (tabStateIndex >= 0) SetState(tabStateIndex, target);
  SelectTab(target);
  m_needUpdateList = true;
  m_needCollectData = true;
}

// Goes back one step: Sort to Manage, Manage or Depo to Normal, storage view to inventory view,
// and from there to closing.
void ZarnMenuDlgInventory::Cancel() {
  switch (m_curInvenMode) {
    case Normal:
      if (!IsStorageView()) {
        // The state goes to 3 rather than 0; UpdatePlacementAnimation() sets 0 when the closing
        // animation has ended.
        SetState(kItemsState, 3);
        if (State(8) == 2) SetState(8, 1);
        SetState(78, -1);
        SetState(79, -1);
      } else {
        SetState(kStorageViewState, 0);
        SwapViewTab();
      }
      Sound(200);
      break;
    case Manage:
      m_curInvenMode = Normal;
      m_needUpdateList = true;
      Sound(200);
      break;
    case Sort:
    case Depo:
      SendToCursors(8062);
      Sound(200);
      m_srcSelectedInvenId = m_dstSelectedInvenId = -1;
      SetState(103, -1);
      // The mode is tested before the next line overwrites it. Leaving deposit mode sends the rows
      // again because IsEntryDisabled() greys them by mode.
      if (m_curInvenMode == Depo) m_needUpdateList = true;
      m_curInvenMode = m_curInvenMode == Sort ? Manage : Normal;
      break;
    default:
      break;
  }
}

void ZarnMenuDlgInventory::UpdateHelpTexts() {
  if (State(kItemsState) == 2) {
    tl_int32 help = -1;
    if (m_curInvenMode == Normal) {
      if (!GeneralDialogUp()) help = 11001;
    } else if (m_curInvenMode == Manage) {
      help = 11002;
    } else if (m_curInvenMode == Sort || m_curInvenMode == Depo) {
      help = 11003;
    }
    // In Normal mode with a general dialog up, help stays -1 and both states keep the text they
    // had.
    if (help >= 0) {
      SetState(78, help);
      SetState(79, help);
    }
  }
  // Comes last so that open detail help overrides the mode's text in state 79; state 78 keeps it.
  if (State(kDetailHelpState) != 0) SetState(79, 19000);
}

void ZarnMenuDlgInventory::AdvanceStatusPage() {
  statusPage = (statusPage + 1) % 3;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  for (tl_int32 p = 0; p < 3; ++p) {
    if (EzMenu::EzMenuDialog* page = system->FindDialog(kStatusPages[p])) page->SetVisible(p == statusPage);
  }
}

void ZarnMenuDlgInventory::UpdateStatusPages() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  PlayerGameData* player = Player();
  if (system && player) {
    ShowMagicSlotIcons(system->FindDialog(kStatusPages[0]), kIconAtlasDialogName, player->equipGameData.GetMagicData(), -1);
    // The limits are refreshed before the record is filled from the player, and the record is
    // filled before the text tags are written from it.
    GetEquipScreenLinks().RefreshWeightLimits();
    ZarnMenuPcParam& record = GetMenuPcParam();
    record.FillPrev(player, -1.0f);
    FillStatusTextTags(record);
  }
  // Pages 0 and 1 refresh the page that is not shown (as the screen always did).
  static const tl_int32 kRefreshed[3] = {1, 0, 2};
  if (system) system->SendDialogEvent(kStatusPages[kRefreshed[statusPage % 3]], 1007, VaRerez::VaRerezValue(0));
}

void ZarnMenuDlgInventory::UpdatePlacementAnimation() {
  const tl_int32 finished = inventorylist::StepPlacementAnimation(*this, placementAnimShown, placementAnimRequest,
                                                                  u"I01_open_menu", u"I01_close_menu");
  // The list takes input only after the opening animation has ended, since value 2 is set here;
  // the end of closing gives 0.
  if (finished != 0) SetState(kItemsState, finished == 1 ? 2 : 0);
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const tl_wchar* placement = ZarnMenuDlgStartTab::kPlacementDialog;
  const bool playing1 = (system && MenuPropertyInt(system->QueryDialogAnimationPlaying(placement, 1)) != 0);
  // A new request during playback reverses the second animation with speed -1. When it stops, both
  // values return to 0, so the same request counts as new the next time.
  if (secondAnimShown != secondAnimRequest) {
    if (playing1) SetAnimationSpeed(-1.0f, 1);
    secondAnimShown = secondAnimRequest;
  } else if (!playing1 && (secondAnimShown == 1 || secondAnimShown == 2)) {
    secondAnimShown = secondAnimRequest = 0;
  }
}

void ZarnMenuDlgInventory::EnterManageMode() {
  m_visibleSortListCursor = false;
  m_pageState = 0;
  m_curInvenMode = Manage;
  // Sent after the page and mode are set, so the rebuilt rows already follow Manage mode.
  SetProperty(1001, VaRerez::VaRerezValue(0));
}

void ZarnMenuDlgInventory::Update(float dt) {
  // While hidden, nothing below runs, so refresh requests and pending commands wait until the
  // dialog is shown again.
  if (!IsVisible()) return;
  ZarnMenuDlgEquipListCommon::Update(dt);
  PlayerGameData* player = Player();
  if (s_isPrevUsingItem && (!player || player->equipGameData.m_useRequestItemFromMenu == -1)) {
    s_isPrevUsingItem = false;
    m_needUpdateList = m_needCollectData = true;
  }
  if (InventoryRefreshRequest) {
    m_needUpdateList = m_needCollectData = true;
    InventoryRefreshRequest = false;
  }
  if (InventoryUsedUp) {
    ingame::ResetTransient();
    SetState(kDetailHelpState, 0);
    InventoryUsedUp = false;
  }
  UpdatePlacementAnimation();
  // Repeated in each update while the command menu is open, so its grey-outs follow changes in
  // what the player may do.
  if (State(kItemsState) == 4 && m_selectedInvenId >= 0) UpdateCommandMenuAvailability(SelectedEntry());
  // Commands and dialog answers come before RefreshList(), so the changes they make to the entries
  // reach the rows in the same update.
  TakePendingCommand();
  ProcessInventoryAnswers();
  RefreshList();
  UpdateHelpTexts();
  ShowObjectOf(this, u"tab_select", !IsStorageView());
  ShowObjectOf(this, u"repository_tab_select", IsStorageView());
  if (m_cursorMoved) PlaceCursor();
  PlaceListCursor();
  const tl_int32 selected = m_scrollTop + m_cursorRow;
  // Publishes the inventory or box index under the cursor, or -1 for an empty list. The command
  // menu reads it to check again whether the item is usable.
  SetState(114, GetOrder().empty() || m_scrollTop < 0 || m_cursorRow < 0 ? -1 : EntryAtPosition(selected));
  UpdateStatusPages();
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    system->SendDialogEvent(u"help_key-guide", 6001, VaRerez::VaRerezValue(12001));
  }
  const tl_int32 items = State(kItemsState);
  // A pending dialog is settled first: ProcessInventoryAnswers() above takes a nonzero state 136
  // as an answer and sets state 2 to 2, which lets this block close the screen in the same update.
  if ((items == 2 || items == 4) && State(136) == 1) {
    SetState(kItemsState, 0);
    if (State(8)) {
      SetState(8, 0);
      SetState(125, 0);
    }
    SetState(78, -2);
    SetState(79, -2);
    SetState(136, 0);
  }
}

// ---- the item actions

bool ZarnMenuDlgInventory::IsItemUsableFromMenu(tl_int32 index) const {
  PlayerGameData* player = Player();
  const InventoryEntry* e = player ? player->equipGameData.GetInventoryEntry(index) : nullptr;
  if (!e || !e->enabled || e->category != kItemGoods) return false;
  // One use request at a time: until the index from the last one is back at -1, no further item
  // counts as usable.
  if (player->equipGameData.m_useRequestItemFromMenu != -1 || State(99) != 0) return false;
  InventoryLinks& links = GetInventoryLinks();
  return links.IsGoodsUsableNow(e->itemId) && links.PlayerMayAct();
}

bool ZarnMenuDlgInventory::CanDepositItem(tl_int32 index) const {
  const tl_int32 tab = State(kTabState);
  // In the inventory view these tabs hold goods of types 1 and 5, which are refused as a whole.
  if (tab == 2 || tab == 3) return false;
  PlayerGameData* player = Player();
  const InventoryEntry* e = player ? player->equipGameData.GetInventoryEntry(index) : nullptr;
  // Refuses an item that sits in an equipment slot. An index without an entry gives true, so
  // PrepareDeposit() looks the entry up itself, and TransferItem() checks the storable bit.
  return !(e && player->equipGameData.FindEquipSlot(e->category, e->itemId, index) >= 0);
}

void ZarnMenuDlgInventory::SendCommandMenu(tl_int32 id, tl_int32 value) {
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    system->SendDialogEvent(kCommandMenu, id, VaRerez::VaRerezValue(value));
  }
}

void ZarnMenuDlgInventory::UpdateCommandMenuAvailability(tl_int32 index) {
  PlayerGameData* player = Player();
  bool usable = false, discardable = false, depositable = false;
  const InventoryEntry* e = player ? player->equipGameData.GetInventoryEntry(index) : nullptr;
  // The three answers stay false for a missing or disabled entry and for an index past the tail.
  if (e && e->enabled && index <= player->equipGameData.GetInventory().GetTailIndex()) {
    usable = IsItemUsableFromMenu(index);
    tl_int32 discard = player->equipGameData.GetDiscardState(index);
    // State 0 means the item may be discarded. A player who may not act turns that into 3, so the
    // command is greyed out as well.
    if (discard == 0 && !GetInventoryLinks().PlayerMayAct()) discard = 3;
    discardable = discard == 0;
    depositable = CanDepositItem(index);
  }
  SendCommandMenu(1010, discardable ? 1 : 0);
  SendCommandMenu(5000, usable ? 1 : 0);
  SendCommandMenu(2006, depositable ? 1 : 0);
}

void ZarnMenuDlgInventory::OpenCommandMenu(tl_int32 index) {
  // The flags go out first, then 1006 redraws and re-arms the menu, and state 4 shows it last.
  // With the state set first, the menu could appear with the previous item's grey-outs.
  UpdateCommandMenuAvailability(index);
  SendCommandMenu(1006, 0);
  SetState(kItemsState, 4);
}

void ZarnMenuDlgInventory::InventoryDecide() {
  switch (m_curInvenMode) {
    case Normal: {
      if (m_selectedInvenId < 0) return;
      const tl_int32 e = SelectedEntry();
      if (IsStorageView()) {
        if (!GetOrder().empty()) WithdrawFromStorage(e);
        Sound(100);
        return;
      }
      PlayerGameData* player = Player();
      const InventoryEntry* entry = player ? player->equipGameData.GetInventoryEntry(e) : nullptr;
      // Deciding on this goods item opens the storage view instead of the command menu. The view
      // state is set before SwapViewTab(), which needs it.
      if (entry && entry->category == kItemGoods && entry->itemId == kBoxKeyGoods) {
        SetState(kStorageViewState, 1);
        SwapViewTab();
      } else if (!GetOrder().empty()) {
        OpenCommandMenu(e);
      }
      Sound(100);
      return;
    }
    case Manage:
      SendToCursors(8061);
      Sound(100);
      m_needUpdateList = true;
      // The first decision remembers the item to move, as a position in the list and not an entry
      // index; the second one, in Sort mode, names the target.
      m_srcSelectedInvenId = m_selectedInvenId;
      SetState(103, m_selectedInvenId);
      m_curInvenMode = Sort;
      return;
    case Sort: {
      SendToCursors(8061);
      Sound(100);
      m_dstSelectedInvenId = m_selectedInvenId;
      m_needUpdateList = true;
      SetState(107, m_selectedInvenId);
      PlayerGameData* player = Player();
      // Choosing the same row twice moves nothing but still ends the step. Afterwards the mode is
      // Manage again, so the next item can be picked straight away.
      if (player && m_srcSelectedInvenId != m_dstSelectedInvenId && !IsStorageView()) {
        player->equipGameData.GetInventory().MoveInDisplayOrder(m_srcSelectedInvenId, m_dstSelectedInvenId,
                                                                GetEntries(), GetOrder());
        m_needCollectData = true;
      }
      m_srcSelectedInvenId = m_dstSelectedInvenId = -1;
      SetState(103, -1);
      m_curInvenMode = Manage;
      return;
    }
    case Depo: {
      if (m_selectedInvenId < 0) return;
      const tl_int32 e = SelectedEntry();
      if (CanDepositItem(e)) {
        SendToCursors(8061);
        Sound(100);
        m_needUpdateList = true;
        PrepareDeposit(e);
      } else {
        Sound(200);
      }
      return;
    }
    default:
      return;
  }
}

void ZarnMenuDlgInventory::TakePendingCommand() {
  const tl_int32 command = PendingInventoryCommand;
  if (command < 0) return;
  // Cleared before acting, so one decision is carried out once even if the action returns early.
  PendingInventoryCommand = -1;
  switch (command) {
    case 0:
      if (m_selectedInvenId >= 0) RequestItemUse(SelectedEntry());
      break;
    case 1:
      PrepareDiscard();
      break;
    case 2:
      // State 2 goes back to list input first, because reordering is done in the list and
      // OnInput() ignores other values.
      SetState(kItemsState, 2);
      EnterManageMode();
      break;
    case 3:
      // Depositing does not start here; the new state passes the request on.
      SetState(kItemsState, 5);
      break;
    default:
      break;
  }
}

void ZarnMenuDlgInventory::RequestItemUse(tl_int32 index) {
  PlayerGameData* player = Player();
  if (player && GetInventoryLinks().PlayerMayAct()) {
    SetState(109, 1);
    // The item is not used here. The index is left for the game to pick up, and Update() watches
    // for its return to -1. The transient states are reset below even if the player may not act.
    player->equipGameData.m_useRequestItemFromMenu = index;
    s_isPrevUsingItem = true;
  }
  ingame::ResetTransient();
}

void ZarnMenuDlgInventory::PrepareRequest(tl_int32 message, tl_int32 a, tl_int32 b, tl_int32 minimum,
                                          tl_int32 maximum, tl_int32 initial, tl_int32 state) {
  dialogRequest[0] = message;
  dialogRequest[1] = a;
  dialogRequest[2] = b;
  // A negative minimum marks a request without a number; slots 3 to 5 then keep their old values.
  if (minimum >= 0) {
    dialogRequest[3] = minimum;
    dialogRequest[4] = initial;
    dialogRequest[5] = maximum;
  }
  SetState(kItemsState, state);
}

void ZarnMenuDlgInventory::PrepareDiscard() {
  if (m_selectedInvenId < 0) return;
  const tl_int32 i = SelectedEntry();
  PlayerGameData* player = Player();
  const InventoryEntry* e = player ? player->equipGameData.GetInventoryEntry(i) : nullptr;
  if (!e) return;
  tl_int32 state = player->equipGameData.GetDiscardState(i);
  if (state == 0 && !GetInventoryLinks().PlayerMayAct()) state = 3;
  if (state != 0) {
    Sound(200);
    return;
  }
  if (inventory::IsStackable(e->category, e->itemId)) {
    // A stack of 12 asks for a number from 1 to 12 and starts at 12. Items that do not stack get a
    // plain question and state 6 instead.
    PrepareRequest(11000, 1, 2, 1, e->quantity, e->quantity, 7);
  } else {
    PrepareRequest(11003, 1, 2, -1, 0, 0, 6);
  }
}

void ZarnMenuDlgInventory::DiscardItem(tl_int32 chosen) {
  // Checked again because the player's situation may have changed while the question was open.
  if (m_selectedInvenId < 0 || !GetInventoryLinks().PlayerMayAct()) return;
  const tl_int32 i = SelectedEntry();
  PlayerGameData* player = Player();
  InventoryEntry* e = player ? player->equipGameData.GetInventoryEntry(i) : nullptr;
  if (!e || !e->enabled || e->quantity <= 0) return;
  EquipGameData& equipment = player->equipGameData;
  // The values are copied before the removal, since the entry e points to may be emptied or reused
  // by it, and the drop needs them afterwards.
  const tl_int32 category = e->category, itemId = e->itemId, held = e->quantity, durability = e->durability;
  tl_int32 dropped = 0, dropDurability = -1;
  bool gone = false;
  if (inventory::IsStackable(category, itemId)) {
    // At most what is held, and nothing for a count below 1.
    dropped = chosen < held ? chosen : held;
    if (dropped < 1) return;
    equipment.ConsumeItem(i, -dropped, true, false, true);
    const InventoryEntry* after = equipment.GetInventoryEntry(i);
    // An entry that now holds another item also counts as gone; otherwise the list would go on
    // showing it as the old one.
    gone = !after || !after->enabled || after->quantity < 1 || after->itemId != itemId;
  } else {
    if (!equipment.RemoveInventoryItem(i, false)) return;
    dropped = 1;
    dropDurability = durability;
    const InventoryEntry* after = equipment.GetInventoryEntry(i);
    gone = !after || !after->enabled;
  }
  m_needUpdateList = true;
  if (gone) {
    AdjustScrollAfterRemove();
    m_needUpdateList = m_needCollectData = true;
    // The list has not been collected again yet, so a size of 1 means the removed item was the
    // last one, and the screen returns to page 0.
    if (GetEntries().size() == 1) {
      m_pageState = 0;
      SetProperty(1001, VaRerez::VaRerezValue(0));
    }
  }
  if (inventory::HasItemRow(category, itemId) && ingame::Menu()) {
    // SpawnDropAtPlayer() takes no arguments, so the drop data has to be in place before the call.
    // Stacked items pass -1 as durability.
    ingame::Menu()->SetDropData({category, itemId, dropDurability, dropped});
    GetInventoryLinks().SpawnDropAtPlayer();
  }
}

void ZarnMenuDlgInventory::RestoreDefaultOrder() {
  if (PlayerGameData* player = Player()) player->equipGameData.GetInventory().RecomputeDisplayIndices();
  // The list is sorted by display index, so new indices show up only after it is collected again.
  m_needUpdateList = m_needCollectData = true;
}

void ZarnMenuDlgInventory::PrepareDeposit(tl_int32 i) {
  PlayerGameData* player = Player();
  const InventoryEntry* e = player ? player->equipGameData.GetInventoryEntry(i) : nullptr;
  RepositoryData* box = player ? player->GetItemBox() : nullptr;
  if (!e || !box) return;
  if (inventory::IsStackable(e->category, e->itemId)) {
    const tl_int32 boxed = box->CountItem(e->itemId, e->category);
    const tl_int32 limit = inventory::MaxCount(e->category, e->itemId);
    if (boxed < limit) {
      // The box takes no more than is missing up to the limit: with a limit of 99, 95 boxed and 10
      // carried, the question offers 1 to 4. Nothing moves until it is answered.
      const tl_int32 n = e->quantity < limit - boxed ? e->quantity : limit - boxed;
      PrepareRequest(23010, 1, 2, 1, n, n, 8);
      // Keeps the entry for the answer, since TransferItem() runs in a later step with this index.
      quantityTargetIndex = i;
    } else {
      PrepareRequest(23002, 1, 2, -1, 0, 0, 10);
    }
    m_needCollectData = true;
    return;
  }
  if (player->equipGameData.FindEquipSlot(e->category, e->itemId, i) < 0) {
    // Items that do not stack move at once without a question, and equipped ones are left where
    // they are.
    if (TransferItem(i, e->quantity > 0 ? e->quantity : 1)) {
      AdjustScrollAfterRemove();
      m_needUpdateList = true;
    }
    Sound(100);
  }
  m_needCollectData = true;
}

void ZarnMenuDlgInventory::WithdrawFromStorage(tl_int32 s) {
  PlayerGameData* player = Player();
  RepositoryData* box = player ? player->GetItemBox() : nullptr;
  const RepositoryEntry* e = GetIndexedEntry32(s, box);
  if (!e || !e->InUse()) return;
  const tl_int32 category = inventorylist::CategoryOfKey(e->key), id = inventorylist::IdOfKey(e->key);
  EquipGameData& equipment = player->equipGameData;
  const EquipInventoryData& inventoryData = equipment.GetInventory();
  // The room is asked of the goods row of the id, whatever the category.
  const GoodsParamRef goods = itemrows::GoodsRow(id);
  const bool firstPart = goods.row && goods.row.U8(itemrows::kGoodsType, 0) == 1;
  // Goods of type 1 count against the event part alone, other items against what remains: a
  // capacity of 100 with an event part of 20 leaves 80 entries for them.
  const bool room = firstPart ? inventoryData.GetEventCount() < inventoryData.GetEventPartSize()
                              : inventoryData.GetGeneralCount() < inventoryData.GetCapacity() - inventoryData.GetEventPartSize();
  if (!room) {
    PrepareRequest(23007, 1, 0, -1, 0, 0, 11);
    return;
  }
  const tl_int32 held = equipment.GetItemCount(category, id);
  const tl_int32 limit = inventory::MaxCount(category, id);
  if (inventory::IsStackable(category, id)) {
    if (held >= limit) {
      PrepareRequest(23003, 1, 0, -1, 0, 0, 11);
      return;
    }
    const tl_float32 free =
        inventory::EffectiveFreeWeight(player->weightLimits.inventoryWeightLimit - equipment.SumInventoryItemValues());
    // Limited by what is boxed, by the room up to the limit and then by weight: 20 boxed, 90 held
    // of 99 gives 9, and 2.5 free at weight 0.5 cuts that to 5.
    tl_int32 n = e->quantity < limit - held ? e->quantity : limit - held;
    const tl_float32 unit = inventory::UnitWeight(category, id);
    if (unit > 0.0f) n = inventory::CountWithinWeight(n, free, unit);
    PrepareRequest(23010, 1, 2, 1, n, n, 9);
    quantityTargetIndex = s;
    return;
  }
  // A limit of 1 applies to a single entry, so further copies of an item that does not stack may
  // still be taken.
  if (held < limit || limit <= 1) {
    if (TransferItem(s, 1)) {
      AdjustScrollAfterRemove();
      m_needUpdateList = true;
    }
    Sound(100);
    return;
  }
  PrepareRequest(23003, 1, 0, -1, 0, 0, 11);
}

bool ZarnMenuDlgInventory::TransferItem(tl_int32 index, tl_int32 count) {
  PlayerGameData* player = Player();
  RepositoryData* box = player ? player->GetItemBox() : nullptr;
  // The view decides the direction: in the storage view index names a box entry that is withdrawn,
  // otherwise an inventory entry that is deposited.
  if (!box || count < 1) return false;
  EquipGameData& equipment = player->equipGameData;
  bool done = false;
  if (IsStorageView()) {
    const RepositoryEntry* e = GetIndexedEntry32(index, box);
    if (!e || !e->InUse() || e->quantity < count) return false;
    if (!inventory::HasItemRow(inventorylist::CategoryOfKey(e->key), inventorylist::IdOfKey(e->key))) return false;
    done = box->Withdraw(equipment, index, count);
  } else {
    const InventoryEntry* e = equipment.GetInventory().GetEnabledEntry(index);
    // Only what is held, only what may be stored, only with room in the box.
    if (!e || e->quantity < count || !inventory::IsItemStorable(e->category, e->itemId)) return false;
    // A stackable item that is already in the box joins its entry and needs no free one; other
    // items do.
    if (!(inventory::IsStackable(e->category, e->itemId) && box->FindItemIndex(e->category, e->itemId) >= 0) &&
        !box->HasRoom()) {
      return false;
    }
    done = box->Deposit(index, equipment, count);
    // The list still has its old size here, so 1 means the last item of the tab was deposited and
    // there is nothing left to choose in deposit mode.
    if (done && GetEntries().size() == 1) m_curInvenMode = Normal;
  }
  if (!done) {
    TLTrace("ZarnMenuDlgInventory: the transfer of %d from entry %d failed", count, index);
    return false;
  }
  m_needUpdateList = m_needCollectData = true;
  if (GetEntries().size() == 1) m_pageState = 0;
  SetProperty(1001, VaRerez::VaRerezValue(0));
  return true;
}

void ZarnMenuDlgInventory::ShowGeneralDialog(tl_int32 kind) {
  if (kind < 0 || kind > 6) return;
  GenDlgCtrl& request = GenDlgCtrl::Get();
  // Kinds 2 to 4 ask for a number, so the range from PrepareRequest() is copied to states 122 to
  // 124. Kind 0 has a fixed message and needs no prepared request.
  const bool numbered = kind >= 2 && kind <= 4;
  if (kind == 0) {
    request.SetMessage(11002, 1, 2);
  } else {
    request.SetMessage(dialogRequest[0], dialogRequest[1], dialogRequest[2]);
  }
  SetState(137, 1);
  if (numbered) {
    SetState(122, dialogRequest[5]);
    SetState(123, dialogRequest[3]);
    SetState(124, dialogRequest[4]);
  }
  if (kind <= 2) SetState(84, 1);
  if (kind == 3 || kind == 4) SetState(84, 0);
  const bool quiet = (kind == 1 || kind == 2) && InventoryUsedUp;
  // Kinds 0 and 1 request dialog 2, kinds 2 to 4 dialog 3, and kinds 5 and 6 dialog 1. A quiet
  // request shows nothing but is still marked pending, so ProcessInventoryAnswers() puts state 2
  // back to 2.
  if (!quiet) request.RequestDialog(kind <= 1 ? 2 : kind <= 4 ? 3 : 1);
  answerPending[kind] = true;
}

void ZarnMenuDlgInventory::ProcessInventoryAnswers() {
  bool any = false;
  for (bool p : answerPending) any = any || p;
  // Waits while a dialog is still up, so a result is read only after it has closed.
  if (!any || GeneralDialogUp()) return;
  GenDlgCtrl& request = GenDlgCtrl::Get();
  const tl_int32 answer = request.Result_ButtonID;
  const bool answered = answer == 0 || answer == 1 || answer == 2 || State(136) != 0;
  tl_int32 taken = -1;
  for (tl_int32 k = 0; k < 7; ++k) {
    if (!answerPending[k]) continue;
    // Without an answer the loop clears the whole set of pending kinds, which drops the requests;
    // with one it stops at the lowest pending kind.
    answerPending[k] = false;
    if (answered) {
      taken = k;
      break;
    }
  }
  // Button 1 alone accepts. Buttons 0 and 2 and a forced close through state 136 settle the
  // request without acting on it.
  const bool accepted = taken >= 0 && answer == 1;
  const tl_int32 chosen = request.Result_SpinVal;
  if (accepted) {
    switch (taken) {
      case 0:
        RestoreDefaultOrder();
        break;
      case 1:
        DiscardItem(1);
        break;
      case 2:
        DiscardItem(chosen);
        break;
      case 3:
      case 4:
        // Deposit and withdrawal share this branch because TransferItem() takes the direction from
        // the view.
        if (TransferItem(quantityTargetIndex, chosen)) {
          AdjustScrollAfterRemove();
          m_needUpdateList = true;
          m_cursorMoved = true;
        }
        break;
      default:
        break;
    }
  }
  // Accepted, declined or dropped, the request ends with the list taking input again.
  SetState(kItemsState, 2);
}

}  // namespace NS_ZARN
