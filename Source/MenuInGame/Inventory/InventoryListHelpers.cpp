/*
 * Works on a list dialog that the caller owns and keeps no state of its own: view, cursor and
 * redraw flags live in the list, and the animation words are passed in by reference. Pointer
 * handling is a round trip: AddListPointerRegions registers numeric keys for rows and bars, and
 * PointerListRow and PointerBarRepeat turn those keys back into rows and moves. The key bases 100
 * and 200 therefore have to change in both places together.
 */
#include "Source/MenuInGame/Inventory/InventoryListHelpers.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/RepositoryData.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListCommon.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/Inventory/InventoryRules.h"
#include "Source/MenuInGame/ZarnMenuDlgStartTab.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"

namespace NS_ZARN::inventorylist {

namespace {
constexpr tl_int32 kWholeKey = 99999999;
// The scroll bar: zones 0.1 and 0.9 of its height; the arrow bar: 0.05 and 0.935 of its
// width.
constexpr float kScrollUpper = 0.1f, kScrollLower = 0.9f, kArrowLeft = 0.05f, kArrowRight = 0.935f;
}  // namespace

tl_int32 EntryAt(ZarnMenuDlgEquipListCommon& list, tl_int32 position) {
  // The order vector maps list positions to indices into the entries. With entries {70, 80, 90}
  // and order {2, 0}, position 0 gives 90, position 1 gives 70 and position 2 gives -1.
  const std::vector<tl_int32>& entries = list.GetEntries();
  const std::vector<tl_int32>& order = list.GetOrder();
  if (position < 0 || position >= static_cast<tl_int32>(order.size())) return -1;
  const tl_int32 o = order[static_cast<size_t>(position)];
  return o >= 0 && o < static_cast<tl_int32>(entries.size()) ? entries[static_cast<size_t>(o)] : -1;
}

void SendToCursors(ZarnMenuDlgEquipListCommon& list, tl_int32 event) {
  EzMenu::detail::EzMenuSystemImpl* system = list.GetMenuSystem();
  SendEventToNestedDialog(list.FindDlgObj(u"cursor"), system, event);
  SendEventToNestedDialog(list.FindDlgObj(u"list_cursor"), system, event);
}

void ListScrolled(ZarnMenuDlgEquipListCommon& list) {
  list.m_needUpdateList = true;
  ingame::Sound(0);
}

void ListCursorMoved(ZarnMenuDlgEquipListCommon& list, bool changed) {
  list.m_needUpdateList = true;
  if (!changed) return;
  SendToCursors(list, 8060);
  ingame::Sound(0);
}

tl_int32 PointerRow(const ZarnMenuDlgEquipListCommon& list, tl_int32 key, tl_int32 base) {
  // The cast is there to call GetOrder on a const list; only the size is read.
  auto& self = const_cast<ZarnMenuDlgEquipListCommon&>(list);
  const tl_int32 r = key - base;
  const tl_int32 items = static_cast<tl_int32>(self.GetOrder().size());
  // With base 100, scroll top 5, eight items and at least four visible rows, key 102 is row 2
  // (item 7), while key 103 would be item 8 and gives -1.
  return r >= 0 && r < list.m_visibleRows && list.m_scrollTop + r < items ? r : -1;
}

tl_int32 PointerListRow(const ZarnMenuDlgEquipListCommon& list, tl_int32 key) {
  // Key 203 is offset 103 in the first range, beyond the visible rows, and so falls through to row
  // 3 of the second. The ranges stay apart only while at most 100 rows are visible.
  const tl_int32 r = PointerRow(list, key, 100);
  return r >= 0 ? r : PointerRow(list, key, 200);
}

void PutCursorOnRow(ZarnMenuDlgEquipListCommon& list, tl_int32 row) {
  list.m_cursorRow = row;
  list.m_cursorMoved = true;
  list.OnCursorMoved(false, true);
}

bool PointerBarRepeat(ZarnMenuDlgEquipListCommon& list, tl_int32 key, const MenuPointerInfo& info, tl_int32 scrollKey,
                      tl_int32 arrowKey) {
  const bool first = info.repeatAtPress != 0;
  if (key == scrollKey) {
    // A relative height of 0.04 moves up and 0.95 moves down. At 0.5 nothing moves, yet the key
    // still counts as handled.
    if (info.relative[1] <= kScrollUpper || info.relative[1] >= kScrollLower) {
      list.MoveCursor(info.relative[1] <= kScrollUpper, first);
    }
    return true;
  }
  if (key == arrowKey) {
    if (info.relative[0] <= kArrowLeft || info.relative[0] >= kArrowRight) {
      list.MoveTab(info.relative[0] >= kArrowRight, first);
    }
    return true;
  }
  return false;
}

tl_int32 StepPlacementAnimation(ZarnMenuDlgEquipListCommon& list, tl_int32& shown, tl_int32& request,
                                const tl_wchar* open, const tl_wchar* close) {
  EzMenu::detail::EzMenuSystemImpl* system = list.GetMenuSystem();
  const tl_wchar* placement = ZarnMenuDlgStartTab::kPlacementDialog;
  const bool playing = system && MenuPropertyInt(system->QueryDialogAnimationPlaying(placement, 0)) != 0;
  // If request turns from 1 to 2 while the opening still plays, the speed becomes -1, so that
  // animation runs backwards instead of the closing one starting. Without a menu system nothing
  // plays: the request is recorded on this call and reported as finished on the next.
  if (shown != request) {
    if (playing) {
      list.SetAnimationSpeed(-1.0f, 0);
    } else if (system && (request == 1 || request == 2)) {
      system->PlayDialogAnimation(placement, request == 1 ? open : close, 1.0f, 0);
    }
    shown = request;
    return 0;
  }
  if (playing || shown == 0) return 0;
  const tl_int32 finished = shown;
  // Both words are cleared before answering, so a finished request is reported once and later
  // calls find the step idle.
  shown = request = 0;
  return finished == 1 || finished == 2 ? finished : 0;
}

void RequestProfileSaveAtClose() {
  MenuManLinks& links = GetMenuManLinks();
  if (links.HasGameData() && ingame::State(20) == 0 && !links.IsTutorialRunning()) {
    ingame::SetState(138, 1);
    links.SaveRequestProfile();
  }
}

void AddListPointerRegions(ZarnMenuDlgEquipListCommon& list, tl_int32 scrollKey, tl_int32 arrowKey, bool scrollBar) {
  // A menu system of another type gets no regions at all.
  auto* zarn = dynamic_cast<ZarnMenuSys*>(list.GetMenuSystem());
  if (!zarn) return;
  AddMenuDialogEntry(&list, kWholeKey);
  const tl_int32 rows =
      list.m_visibleRows < ZarnMenuDlgEquipListCommon::kMaxRefreshRows ? list.m_visibleRows : ZarnMenuDlgEquipListCommon::kMaxRefreshRows;
  if (EzMenu::EzMenuDialog* data = zarn->FindDialog(u"Ins_data_list")) {
    for (tl_int32 r = 0; r < rows; ++r) {
      tl_wchar name[32];
      TLFormatW(name, 32, u"list%d", r);
      if (EzMenu::EzMenuDlgObj* o = data->FindDlgObj(name)) zarn->AddLayoutCheckEntry(o, &list, 200 + r, 0.0f, 0.0f);
    }
  }
  // The fallback also decides where the scroll bar and the arrow bar are looked up below.
  EzMenu::EzMenuDialog* buttons = zarn->FindDialog(u"Ins_I02-02");
  if (!buttons) buttons = &list;
  for (tl_int32 r = 0; r < rows; ++r) {
    tl_wchar name[32];
    TLFormatW(name, 32, u"button%d_0", r);
    if (EzMenu::EzMenuDlgObj* o = buttons->FindDlgObj(name)) zarn->AddLayoutCheckEntry(o, &list, 100 + r, 0.0f, 0.0f);
  }
  if (EzMenu::EzMenuDlgObj* bar = scrollBar ? buttons->FindDlgObj(u"scrollbar") : nullptr) {
    const LayoutCheckSettings settings = InitLayoutCheckSettings('J');
    zarn->AddLayoutCheckEntryFrom(&list, scrollKey, &settings, bar);
  }
  if (EzMenu::EzMenuDlgObj* arrows = buttons->FindDlgObj(u"I01_arrow_test")) {
    const LayoutCheckSettings settings = InitLayoutCheckSettings('G');
    zarn->AddLayoutCheckEntryFrom(&list, arrowKey, &settings, arrows);
  }
}

void ClearPointerRegions(ZarnMenuDlgEquipListCommon& list) {
  if (auto* zarn = dynamic_cast<ZarnMenuSys*>(list.GetMenuSystem())) zarn->ClearLayoutCheckEntries();
}

bool FillInventoryRecord(PlayerGameData& player, tl_int32 i, bool byInventoryIndex, EquipListRecord& record) {
  const InventoryEntry* e = player.equipGameData.GetInventoryEntry(i);
  // On failure the record is left untouched, so the caller must check the result before using it.
  if (!e || !e->enabled) return false;
  record.category = e->category;
  record.itemId = e->itemId;
  record.quantity = e->quantity;
  record.durability = e->durability;
  record.thirdValue = 1;
  record.byInventoryIndex = byInventoryIndex;
  // The entry index is part of the search, along with category and id; any slot from 0 up sets the
  // mark.
  record.equippedMark = player.equipGameData.FindEquipSlot(e->category, e->itemId, i) >= 0;
  return true;
}

bool FillBoxRecord(PlayerGameData& player, tl_int32 i, EquipListRecord& record) {
  const RepositoryEntry* e = GetIndexedEntry32(i, player.GetItemBox());
  if (!e || !e->InUse()) return false;
  // A key of 0x40000123 splits into category 0x40000000 and id 0x123.
  record.category = CategoryOfKey(e->key);
  record.itemId = IdOfKey(e->key);
  record.quantity = e->quantity;
  record.durability = e->durability;
  record.thirdValue = 2;
  // equippedMark is not written for a box row and keeps the value the caller's record came with.
  record.byInventoryIndex = false;
  return true;
}

}  // namespace NS_ZARN::inventorylist
