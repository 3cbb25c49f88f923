/*
 * Drives the part of a shop dialog that is the same for buying, selling and repairing. Menu state
 * 201 holds the tab; fixed tables turn it into a category, filter and panel, and UpdateTabData
 * passes these to RefreshRows when a dirty flag or a changed tab asks for it. The rest works on
 * list positions, the scroll top plus the cursor row, which KeyAtPosition turns into entry keys.
 * Pad and pointer input end in the same cursor, tab, confirm and leave calls. OpenFrame must run
 * before input and CloseFrame at the end, and a transaction finishes with TransactionTail, which
 * sets the flags for the next refresh.
 */
#include "Source/MenuInGame/Shop/ZarnMenuDlgShopFrame.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/Inventory/InventoryListHelpers.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/Shop/ShopLinks.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"

namespace NS_ZARN {

namespace {

using ingame::SetState;
using ingame::Sound;
using ingame::State;

constexpr tl_int32 W = kEquipCategoryWeapon, P = kEquipCategoryProtector, A = kEquipCategoryAccessory,
                   G = kEquipCategoryGoods;
// The three tables are parallel and indexed by tab: tab 5 of eight is category W, filter 4, panel
// 2. Tabs 0 to 3 share category G and filter 15, so that pair can't tell them apart and
// RefreshRows needs the tab number too.
const tl_int32 kCategories8[8] = {G, G, G, G, W, W, P, A};
const tl_int32 kFilters8[8] = {15, 15, 15, 15, 0, 4, 8, 13};
const tl_int32 kPanels8[8] = {4, 4, 4, 5, 0, 2, 1, 3};
const tl_int32 kCategories2[2] = {W, P};
const tl_int32 kFilters2[2] = {0, 8};
const tl_int32 kPanels2[2] = {0, 1};

const tl_wchar* const kFramePlacementDialog = u"DIALOG_\u914D\u7F6E\u30C0\u30A4\u30A2\u30ED\u30B0";

}  // namespace

tl_int32 ShopDialogFrame::TabCategory(tl_int32 tabCount, tl_int32 tab) {
  if (tabCount == 8 && tab >= 0 && tab < 8) return kCategories8[tab];
  if (tabCount == 2 && tab >= 0 && tab < 2) return kCategories2[tab];
  return -1;
}
tl_int32 ShopDialogFrame::TabFilter(tl_int32 tabCount, tl_int32 tab) {
  if (tabCount == 8 && tab >= 0 && tab < 8) return kFilters8[tab];
  if (tabCount == 2 && tab >= 0 && tab < 2) return kFilters2[tab];
  return -1;
}
tl_int32 ShopDialogFrame::TabPanelKind(tl_int32 tabCount, tl_int32 tab) {
  if (tabCount == 8 && tab >= 0 && tab < 8) return kPanels8[tab];
  if (tabCount == 2 && tab >= 0 && tab < 2) return kPanels2[tab];
  return -1;
}

ShopDialogFrame::ShopDialogFrame() { tabStateIndex = kTabState; }
// The debug label holds a pointer to this dialog, so the page has to go with it.
ShopDialogFrame::~ShopDialogFrame() { DestroyDebugPage(); }

namespace {

void BootShop(ShopDialogFrame*, tl_int32 state) { SetState(state, 1); }

}  // namespace

DbgMenuStaticLabelNode* ShopDialogFrame::CreateShopDebugPage(const tl_wchar* name, tl_int32 bootState) {
  MenuMan* menu = ingame::Menu();
  // A second call returns the page already made and leaves bootState_ as the first call set it.
  if (m_debugNode || !menu || !menu->GetDebugNode()) return m_debugNode;
  m_debugNode = AddDbgMenuStaticLabelNode(menu->GetDebugNode(), name);
  if (!m_debugNode) return nullptr;
  bootState_ = bootState;
  DbgMenuAddOwned(m_debugNode,
                  new DbgMenuCbLabel<ShopDialogFrame>(u"Boot Shop[push enter]", this, &BootShop, bootState_));
  return m_debugNode;
}

void ShopDialogFrame::DestroyDebugPage() { DbgMenuRemoveOwned(m_debugNode); }

void ShopDialogFrame::AddShopPointerRegions() {
  inventorylist::AddListPointerRegions(*this, 1, 0, ShopMode() != 1);
}

tl_int64 ShopDialogFrame::Soul() {
  const PlayerGameData* player = FindLocalPlayerGameData();
  return player ? player->GetSoul() : 0;
}

tl_int32 ShopDialogFrame::KeyAtPosition(tl_int32 position) const {
  // The cast lets this const method reach the list getters; nothing is changed through it. The
  // lookup takes two steps, position to order to entry: with entries {7, 9} and order {1, 0},
  // position 0 gives 9. Both indexes are checked, so a stale order gives -1 instead of a read out
  // of bounds.
  auto& self = const_cast<ShopDialogFrame&>(*this);
  const std::vector<tl_int32>& entries = self.GetEntries();
  const std::vector<tl_int32>& order = self.GetOrder();
  if (position < 0 || position >= static_cast<tl_int32>(order.size())) return -1;
  const tl_int32 o = order[static_cast<size_t>(position)];
  return o >= 0 && o < static_cast<tl_int32>(entries.size()) ? entries[static_cast<size_t>(o)] : -1;
}

tl_int32 ShopDialogFrame::EntryCount() const {
  return static_cast<tl_int32>(const_cast<ShopDialogFrame&>(*this).GetOrder().size());
}

// ---- open and close

void ShopDialogFrame::OpenFrame(tl_int32 completionState, tl_int32 listKind, const tl_wchar* otherStrip,
                                const tl_wchar* placementObject) {
  ZarnMenuDlgEquipListCommon::OnCreate();
  SetState(kChosenState, -1);
  SetState(completionState, 0);
  // The sell shop, mode 0, leaves state 206 alone on opening.
  if (ShopMode() != 0) SetState(kKindState, 0);
  listMode = listKind;
  SetTabState(kTabState);
  for (const tl_wchar* name : {otherStrip, u"sort_cursor", u"sort_list_cursor"}) {
    if (EzMenu::EzMenuDlgObj* o = FindDlgObj(name)) o->SetVisible(false);
  }
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    AttachCursorDialog(u"cursor", system, this);
    AttachCursorDialog(u"list_cursor", system, this);
    if (EzMenu::EzMenuDialog* placement = system->FindDialog(kFramePlacementDialog)) {
      if (EzMenu::EzMenuDlgObj* o = placement->FindDlgObj(placementObject)) o->SetVisible(false);
    }
  }
}

void ShopDialogFrame::CloseFrame() {
  // The pointer regions name this dialog, so they are taken out before the base class tears it
  // down. With a menu system of another type the cast gives null and the step is skipped.
  if (auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) zarn->RemoveLayoutCheckEntriesOf(this);
  ZarnMenuDlgEquipListCommon::OnDestroy();
  SetState(79, -1);
  SetState(78, -1);
  MenuManLinks& links = GetMenuManLinks();
  // The profile save is asked for only with game data, state 20 at 0 and no tutorial running; the
  // talking time below is set in either case.
  if (links.HasGameData() && State(20) == 0 && !links.IsTutorialRunning()) {
    SetState(138, 1);
    links.SaveRequestProfile();
  }
  GetShopLinks().SetTalkingTime(0.5f);
}

// ---- the list

void ShopDialogFrame::UpdateTabData(bool onlyWhenChanged, bool filterFromState, bool writeFilter) {
  const tl_int32 tab = State(kTabState);
  const tl_int32 category = TabCategory(tabCount_, tab);
  const tl_int32 filter = filterFromState ? State(kFilterState) : TabFilter(tabCount_, tab);
  // The filter in use was read before this write, so a caller that takes it from the state works
  // with the value held before the call.
  if (writeFilter) SetState(kFilterState, TabFilter(tabCount_, tab));
  if (onlyWhenChanged) {
    // An unchanged tab still refreshes when either flag is set, for example after a transaction
    // that stayed on the same tab.
    if (tab == m_lastTab && category == m_lastCategory && filter == m_lastFilter && !m_needUpdateList &&
        !m_needCollectData) {
      return;
    }
    m_lastTab = tab;
    m_lastCategory = category;
    m_lastFilter = filter;
  } else if (!m_needUpdateList && !m_needCollectData) {
    return;
  }
  m_needUpdateList = true;
  RefreshRows(filter, tab, category);
}

bool ShopDialogFrame::SearchFirstTab(tl_int32 tabs, bool stopAtFirst, bool markEmpty) {
  bool found = false;
  // The search really switches tabs: state 201 ends on the last tab visited, which may differ from
  // firstTab_. If no tab lists anything, firstTab_ stays 0 and the result is false.
  firstTab_ = 0;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  for (tl_int32 t = 0; t < tabs; ++t) {
    SetState(kTabState, t);
    // Without this flag the buy shop's UpdateTabData could return early and EntryCount would still
    // describe the tab before.
    m_needCollectData = true;
    UpdateTabData(ShopMode() != 1, filterFromState_, ShopMode() == 2);
    if (filterFromState_) SetState(kFilterState, TabFilter(tabCount_, t));
    if (EntryCount() > 0) {
      if (!found) firstTab_ = t;
      found = true;
      if (stopAtFirst) break;
    } else if (markEmpty && system && tabDialogPresent) {
      system->SendDialogEvent2(GetTabSelectDialogName(), 2024, VaRerez::VaRerezValue(t), VaRerez::VaRerezValue(1));
    }
  }
  return found;
}

void ShopDialogFrame::SendShopRows() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  EzMenu::EzMenuDialog* rows = system ? system->FindDialog(u"Ins_shop_data_list") : nullptr;
  if (!rows) return;
  using VaRerez::VaRerezValue;
  for (tl_int32 r = 0; r < kRows; ++r) {
    const tl_int32 key = KeyAtPosition(m_scrollTop + r);
    // A row past the end of the list is sent with these defaults, so old values don't linger. With
    // scroll top 2 and five entries, rows 0 to 2 show positions 2 to 4 and row 3 gets -1.
    tl_int32 price = -1, held = -1, maximum = -1, stacks = 0;
    if (key >= 0) RowValues(key, price, held, maximum, stacks);
    rows->SetProperty(1009, VaRerezValue(ShopMode()));
    rows->SendEvent(2451, VaRerezValue(r), VaRerezValue(price));
    rows->SendEvent(2450, VaRerezValue(r), VaRerezValue(held));
    rows->SendEvent(2456, VaRerezValue(r), VaRerezValue(maximum));
    if (ShopMode() == 1) rows->SendEvent(5001, VaRerezValue(r), VaRerezValue(stacks));
    rows->SetProperty(1007, VaRerezValue(0));
  }
}

void ShopDialogFrame::TransactionTail(bool removed, tl_int32 countBefore, tl_int32 completionState) {
  SetState(kChosenState, -1);
  SetState(kKindState, 0);
  m_needCollectData = true;
  m_needUpdateList = true;
  if (removed) {
    AdjustScrollAfterRemove();
    m_cursorMoved = true;
    // countBefore is the length before the removal, so 1 means the list is now empty and the
    // dialog goes back to page 0.
    if (countBefore == 1) {
      m_pageState = 0;
      SetProperty(1001, VaRerez::VaRerezValue(0));
    }
  }
  SetState(completionState, 1);
}

// ---- input

void ShopDialogFrame::OnInput() {
  // The first bit that matches wins and ends the call, so one call carries out one action and
  // closing beats the rest.
  if (TestInputBit(154)) {
    CloseNow();
    Sound(100);
    return;
  }
  if (TestInputBit(142)) return MoveCursor(true, true);
  if (TestInputBit(134) || TestInputBit(138)) return MoveCursor(true, false);
  if (TestInputBit(143)) return MoveCursor(false, true);
  if (TestInputBit(135) || TestInputBit(139)) return MoveCursor(false, false);
  if (TestInputBit(162)) {
    if (ShopMode() == 2 && EntryCount() == 0) return;
    NextPage(TabPanelKind(tabCount_, State(kTabState)));
    m_needUpdateList = true;
    m_cursorMoved = true;
    SetProperty(1001, VaRerez::VaRerezValue(0));
    if (EntryCount() > 0) Sound(0);
    return;
  }
  const struct {
    tl_int32 bit;
    bool next, wrap;
  } sides[] = {{144, false, true}, {137, false, false}, {145, true, true}, {136, true, false}};
  for (const auto& side : sides) {
    if (!TestInputBit(side.bit)) continue;
    if (tabDialogPresent) {
      MoveTab(side.next, side.wrap);
      if (ShopMode() == 0) m_cursorMoved = true;
    }
    // Returns even without a tab dialog, so a tab bit keeps confirm and leave from running in the
    // same call.
    return;
  }
  if (TestInputBit(150)) return Confirm();
  if (TestInputBit(151)) {
    Leave();
    Sound(200);
  }
}

void ShopDialogFrame::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  const tl_int32 items = EntryCount();
  auto columnOf = [&](tl_int32 k) {
    // Both key ranges name the same rows: 103 and 203 are row 3. This holds while at most 100 rows
    // are visible. A row past the list gives -1: with scroll top 8 and 10 items, key 202 means
    // position 10 and is dropped.
    for (tl_int32 base : {100, 200}) {
      const tl_int32 c = k - base;
      if (c >= 0 && c < m_visibleRows && m_scrollTop + c < items) return c;
    }
    return -1;
  };
  switch (event) {
    case kLeftClick: {
      const tl_int32 c = m_pageState == 0 ? columnOf(key) : -1;
      if (c < 0 || (ShopMode() == 0 && m_isMovingTab)) return;
      // The cursor row is set before Confirm so that CursorPosition already names the clicked
      // entry.
      m_cursorRow = c;
      m_cursorMoved = true;
      Confirm();
      return;
    }
    case kEntered: {
      const tl_int32 c = m_pageState == 0 ? columnOf(key) : -1;
      if (c < 0) return;
      m_cursorRow = c;
      m_cursorMoved = true;
      OnCursorMoved(false, true);
      return;
    }
    case kWheel:
      if (m_pageState != 0 || columnOf(key) < 0 || (ShopMode() == 0 && m_isMovingTab)) return;
      MoveCursor(info.wheel > 0.0f, false);
      return;
    case kLeftRepeat:
      // The scroll bar reacts in its top and bottom tenth only; a press at 0.5 does nothing.
      if (key == 1 && ShopMode() != 1 && (info.relative[1] <= 0.1f || info.relative[1] >= 0.9f)) {
        MoveCursor(info.relative[1] <= 0.1f, info.repeatAtPress != 0);
      } else if (key == 0 && (info.relative[0] <= 0.05f || info.relative[0] >= 0.935f)) {
        MoveTab(info.relative[0] >= 0.935f, info.repeatAtPress != 0);
      }
      return;
    case kRightClick:
      // A right click counts only on the region of the whole dialog, and then does the same as
      // input 151.
      if (key != kWholeKey || !MayLeaveByPointer()) return;
      Leave();
      Sound(200);
      return;
    default:
      return;
  }
}

void ShopDialogFrame::OnScrolled(bool) {
  m_needUpdateList = true;
  Sound(0);
}

void ShopDialogFrame::OnCursorMoved(bool, bool changed) {
  m_needUpdateList = true;
  if (!changed) return;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  SendEventToNestedDialog(FindDlgObj(u"cursor"), system, 8060);
  SendEventToNestedDialog(FindDlgObj(u"list_cursor"), system, 8060);
  Sound(0);
}

}  // namespace NS_ZARN
