/*
 * Runs the item box dialog, where the player moves items between the carried inventory and the
 * box. CollectEntries turns both stores into one list of codes, odd for carried entries and even
 * for box entries, and every later step decodes the row under the cursor from them. A successful
 * move sets the update and collect flags, which make the next RefreshList go through. The box
 * state gates it all: key input is taken only in state 2, a full store switches to 4 until its
 * notice is answered, and the open and close animations set 2 and 0 when they end.
 */
#include "Source/Menu/InGame/Inventory/ZarnMenuDlgRepository.h"

#include <algorithm>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/RepositoryData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/InGame/Equip/EquipMenuData.h"
#include "Source/Menu/InGame/EquipMenuClassTables.h"
#include "Source/Menu/InGame/InGameMenuStates.h"
#include "Source/Menu/InGame/Inventory/InventoryLinks.h"
#include "Source/Menu/InGame/Inventory/InventoryRules.h"
#include "Source/Menu/InGame/ZarnMenuDlgStartTab.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kEquipFamilyClassTable, ZarnMenuDlgRepository, ZarnMenuDlgEquipListCommon);

::TLRF::TLRuntimeClass* ZarnMenuDlgRepository::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgRepository>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgRepository::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

using ingame::SetState;
using ingame::Sound;
using ingame::State;

constexpr tl_int32 kWholeKey = 99999999;

PlayerGameData* BoxOwner() { return FindLocalPlayerGameData(); }

// The top four bits of a box key are the category and the lower 28 the item id: 0x40000123 splits
// into 0x40000000 and 0x123.
tl_int32 CategoryOfKey(tl_int32 key) { return static_cast<tl_int32>(static_cast<tl_uint32>(key) & 0xF0000000u); }
tl_int32 IdOfKey(tl_int32 key) { return key & 0x0FFFFFFF; }

}  // namespace

ZarnMenuDlgRepository::ZarnMenuDlgRepository() {
  tabStateIndex = kTabState;
  curBoxState = prevBoxState = State(kBoxState);
}

ZarnMenuDlgRepository::~ZarnMenuDlgRepository() {}

// Goes from a list position through the sort order to the entry code. With entries {7, 4} and
// order {1, 0}, position 0 gives 4, which is box entry 2. A position or index out of range gives
// -1, which callers treat as no item.
tl_int32 ZarnMenuDlgRepository::CodeAtPosition(tl_int32 position) const {
  auto& self = const_cast<ZarnMenuDlgRepository&>(*this);
  const std::vector<tl_int32>& entries = self.GetEntries();
  const std::vector<tl_int32>& order = self.GetOrder();
  if (position < 0 || position >= static_cast<tl_int32>(order.size())) return -1;
  const tl_int32 o = order[static_cast<size_t>(position)];
  return o >= 0 && o < static_cast<tl_int32>(entries.size()) ? entries[static_cast<size_t>(o)] : -1;
}

void ZarnMenuDlgRepository::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgEquipListCommon::SetProperty(id, value);
  const bool number = value.IsInt() || value.IsFloat();
  const tl_int32 v = MenuPropertyInt(value);
  switch (id) {
    case 1001: {
      m_needUpdateList = true;
      if (GetEntries().empty()) m_pageState = 0;
      PlayerGameData* player = BoxOwner();
      const tl_int32 code = CodeAtCursor();
      tl_int32 category = 0, itemId = 0;
      // The sign has to be tested along with the parity, because -1 also has its low bit set and
      // would pass as a carried entry.
      if (player && code >= 0 && (code & 1)) {
        if (const InventoryEntry* e = player->equipGameData.GetInventoryEntry(code >> 1)) {
          category = e->category;
          itemId = e->itemId;
        }
      } else if (player && code >= 0) {
        if (const RepositoryEntry* e = GetIndexedEntry32(code >> 1, player->GetItemBox())) {
          category = CategoryOfKey(e->key);
          itemId = IdOfKey(e->key);
        }
      }
      ShowPage(KindOfItem(category, itemId));
      RefreshList();
      break;
    }
    case 1004:
      OnCreate();
      break;
    case 1005:
      OnDestroy();
      break;
    case 1016:
      // Only records the request; UpdateAnimation starts the clip on a later pass. A value that is
      // not a number counts as 0 and asks for opening.
      if (!number || v == 0) {
        boxAnimRequest = 1;
      } else if (v == 1) {
        boxAnimRequest = 2;
      }
      break;
    case 1017:
      if (!number || v == 0) {
        GenDlgCtrl& request = GenDlgCtrl::Get();
        // If both notices are set, the full inventory is the one reported.
        if (inventoryFullNotice) {
          request.SetMessage(23007, 1, 0);
        } else if (boxFullNotice) {
          request.SetMessage(23006, 1, 0);
        }
        SetState(137, 1);
        request.RequestDialog(1);
        inventoryFullNotice = boxFullNotice = false;
        // Makes Update wait for the answer before it puts the box back into state 2.
        noticePending = true;
      }
      break;
    case 2316:
      Sound(0);
      break;
    case 2515:
      SetState(kSlotState, equiplist::FirstSlotOfTab(8, State(kTabState)));
      // Entries are collected for one tab at a time, so the old list is of no use after a tab
      // change.
      m_needCollectData = true;
      RefreshList();
      SetProperty(1001, VaRerez::VaRerezValue(0));
      break;
    default:
      break;
  }
}

void ZarnMenuDlgRepository::OnCreate() {
  ZarnMenuDlgEquipListCommon::OnCreate();
  tabStateIndex = kTabState;
  listMode = 2;
  // Storage for 4096 codes up front, so filling the lists up to that size does not reallocate
  // them.
  GetEntries().reserve(4096);
  GetOrder().reserve(4096);
  SetTabState(kTabState);
  for (const tl_wchar* name : {u"repair_tab_select", u"sort_cursor", u"sort_list_cursor"}) {
    if (EzMenu::EzMenuDlgObj* o = FindDlgObj(name)) o->SetVisible(false);
  }
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    AttachCursorDialog(u"cursor", system, this);
    AttachCursorDialog(u"list_cursor", system, this);
  }
  for (tl_int32 s = 300; s <= 329; ++s) SetState(s, 0);
  SetState(kTabState, 0);
  SelectTab(0);
  // Both flags get the first RefreshList past its check for unchanged tab, slot and category.
  m_needCollectData = m_needUpdateList = true;
}

void ZarnMenuDlgRepository::OnDestroy() {
  ZarnMenuDlgEquipListCommon::OnDestroy();
  MenuManLinks& links = GetMenuManLinks();
  // The save is requested only under these conditions, while the talking time below is set on
  // every close.
  if (links.HasGameData() && State(20) == 0 && !links.IsTutorialRunning()) {
    SetState(138, 1);
    links.SaveRequestProfile();
  }
  GetInventoryLinks().SetTalkingTime(0.5f);
}

// Rebuilds the list for one tab: carried entries first, then box entries, then a sorted order over
// both. The lists are emptied before anything can fail, so without a player or box the tab is
// simply empty.
void ZarnMenuDlgRepository::CollectEntries(tl_int32, tl_int32, tl_int32 tab, std::vector<tl_int32>& entries,
                                           std::vector<tl_int32>& order) {
  entries.clear();
  order.clear();
  collectedTab = tab;
  PlayerGameData* player = BoxOwner();
  RepositoryData* box = player ? player->GetItemBox() : nullptr;
  if (!player || !box) return;
  EquipInventoryData& inventoryData = player->equipGameData.GetInventory();
  std::vector<tl_int32> codes;
  // The tail index is itself a used position, hence the <=; the capacity is a second bound.
  for (tl_int32 i = 0; i <= inventoryData.GetTailIndex() && i < inventoryData.GetCapacity(); ++i) {
    const InventoryEntry* e = inventoryData.GetEntry(i);
    if (!e || !e->enabled || e->quantity <= 0) continue;
    if (!inventory::IsItemStorable(e->category, e->itemId) || inventory::IsDefaultEquipItem(e->itemId, e->category)) {
      continue;
    }
    // Carried entry 5 becomes code 11, while box entry 5 becomes 10; code >> 1 gives 5 back for
    // both.
    if (inventory::InventoryTabOfItem(e->category, e->itemId) == tab) codes.push_back(2 * i + 1);
  }
  for (tl_int32 i = 0; i <= box->GetTailIndex() && i < RepositoryData::kEntries; ++i) {
    const RepositoryEntry* e = box->GetEntry(i);
    if (!e || !e->InUse()) continue;
    const tl_int32 category = CategoryOfKey(e->key), id = IdOfKey(e->key);
    if (!inventory::IsItemStorable(category, id) || inventory::IsDefaultEquipItem(id, category)) continue;
    if (inventory::InventoryTabOfItem(category, id) != tab) continue;
    // A stackable item also carried is the carried entry's row.
    if (inventory::IsStackable(category, id) && inventoryData.FindItemIndex(id, category) >= 0) continue;
    codes.push_back(2 * i);
  }
  // Positions are sorted instead of codes, so entries keeps the collected sequence and order alone
  // holds the display sequence.
  std::vector<tl_int32> positions(codes.size());
  for (tl_size k = 0; k < positions.size(); ++k) positions[k] = static_cast<tl_int32>(k);
  // The context points into codes, so that vector must not change until the sort is done.
  const StorageSortContext context{codes.data(), box, &inventoryData};
  // The stable sort leaves items that compare equal in collected order, carried ones ahead of
  // boxed ones.
  std::stable_sort(positions.begin(), positions.end(), [&](tl_int32 a, tl_int32 b) { return context.IsBefore(a, b); });
  entries = codes;
  order = positions;
}

// Decodes a row and reads its current data. False means the entry has gone or been disabled since
// the list was collected.
bool ZarnMenuDlgRepository::FillRecord(tl_int32, tl_int32 code, EquipListRecord& record) {
  PlayerGameData* player = BoxOwner();
  if (!player || code < 0) return false;
  if (code & 1) {
    const tl_int32 i = code >> 1;
    const InventoryEntry* e = player->equipGameData.GetInventoryEntry(i);
    if (!e || !e->enabled) return false;
    record.category = e->category;
    record.itemId = e->itemId;
    record.durability = e->durability;
    record.quantity = e->quantity;
    // Tells the two stores apart: 1 for a carried row, 2 for a box row.
    record.thirdValue = 1;
    record.byInventoryIndex = false;
    record.equippedMark = player->equipGameData.FindEquipSlot(e->category, e->itemId, i) >= 0;
    return true;
  }
  // Limits even codes to box entries 0 to 2047.
  if (code >= 4096) return false;
  const RepositoryEntry* e = GetIndexedEntry32(code >> 1, player->GetItemBox());
  if (!e || !e->InUse()) return false;
  record.category = CategoryOfKey(e->key);
  record.itemId = IdOfKey(e->key);
  record.durability = e->durability;
  record.quantity = e->quantity;
  record.thirdValue = 2;
  record.byInventoryIndex = false;
  return true;
}

void ZarnMenuDlgRepository::RefreshList() {
  const tl_int32 t = State(kTabState), s = State(kSlotState), category = equiplist::CategoryOfTab(8, t);
  // Called every visible frame, so it returns early unless the tab, slot or category changed or
  // one of the flags asks for a rebuild.
  if (t == prevTab && s == prevSlot && category == prevCategory && !m_needUpdateList && !m_needCollectData) return;
  prevTab = t;
  prevSlot = s;
  prevCategory = category;
  m_needUpdateList = true;
  RefreshRows(s, t, category);
}

// ---- moving items

bool ZarnMenuDlgRepository::DepositFromRow(tl_int32 code, bool all) {
  PlayerGameData* player = BoxOwner();
  RepositoryData* box = player ? player->GetItemBox() : nullptr;
  // Only a carried row can be deposited; an even code stands for an item that is in the box
  // already.
  if (!box || code < 0 || !(code & 1)) return false;
  const tl_int32 i = code >> 1;
  EquipGameData& equipment = player->equipGameData;
  const InventoryEntry* e = equipment.GetInventory().GetEnabledEntry(i);
  if (!e) return false;
  if (!box->HasRoom()) {
    // State 4 stops key input; property 1017 then shows the notice, and Update restores state 2
    // once it is answered.
    boxFullNotice = true;
    SetState(kBoxState, 4);
    return false;
  }
  if (!inventory::IsItemStorable(e->category, e->itemId)) return false;
  // The count arrays have four rows, so a cursor outside them falls back to row 0. The counts are
  // those of the last UpdateRowCounts.
  const tl_int32 row = m_cursorRow >= 0 && m_cursorRow < 4 ? m_cursorRow : 0;
  tl_int32 count = all ? e->quantity : 1;
  if (inventory::IsStackable(e->category, e->itemId)) {
    // The box stack may not pass the item's maximum: with a maximum of 99, 95 in the box and 10
    // carried, a request for all moves 4.
    count = std::min(count, inventory::MaxCount(e->category, e->itemId) - rowBoxCount[row]);
  }
  // One piece of an equipped item has to stay behind: of 5 at most 4 can go, and a single one
  // gives 0 and is refused below.
  if (equipment.FindEquipSlot(e->category, e->itemId, i) >= 0) count = std::min(count, rowInventoryCount[row] - 1);
  // Never more than is held.
  count = std::min(count, e->quantity);
  if (count <= 0) return false;
  if (!box->Deposit(i, equipment, count)) {
    TLTrace("ZarnMenuDlgRepository: the deposit of %d from entry %d failed", count, i);
    return false;
  }
  // The move may have removed the row or turned it into a box row, so the codes must be collected
  // again and not just redrawn.
  m_needUpdateList = m_needCollectData = true;
  return true;
}

// A carried row adds to the stack already held, so the item's maximum limits it. A box row needs a
// new carried entry, so a free place limits it. Both then share the final checks and the
// withdrawal.
bool ZarnMenuDlgRepository::WithdrawToRow(tl_int32 code, bool all) {
  PlayerGameData* player = BoxOwner();
  RepositoryData* box = player ? player->GetItemBox() : nullptr;
  if (!box || code < 0) return false;
  EquipGameData& equipment = player->equipGameData;
  const tl_int32 row = m_cursorRow >= 0 && m_cursorRow < 4 ? m_cursorRow : 0;
  tl_int32 s = -1, count = 0;
  if (code & 1) {
    const InventoryEntry* e = equipment.GetInventoryEntry(code >> 1);
    if (!e || !e->enabled) return false;
    // The code names the inventory entry here, so the matching box entry has to be looked up by
    // item.
    s = box->FindItemIndex(e->category, e->itemId);
    const RepositoryEntry* boxed = GetIndexedEntry32(s, box);
    if (!boxed || !boxed->InUse()) return false;
    count = all ? boxed->quantity : 1;
    // With a maximum of 99, 97 carried and 20 in the box, a request for all takes 2.
    count = std::min(count, inventory::MaxCount(e->category, e->itemId) - rowInventoryCount[row]);
    if (count < 1) return false;
  } else {
    s = code >> 1;
    const RepositoryEntry* boxed = GetIndexedEntry32(s, box);
    if (!boxed || !boxed->InUse()) return false;
    // Checked for box rows alone, since CollectEntries lists a stackable item under its carried
    // entry when there is one.
    if (!equipment.GetInventory().HasRoom()) {
      inventoryFullNotice = true;
      SetState(kBoxState, 4);
      return false;
    }
    count = all ? boxed->quantity : 1;
  }
  const RepositoryEntry* boxed = GetIndexedEntry32(s, box);
  // Covers both paths: the box must hold the whole count, and the item must still have a data row.
  if (!boxed || boxed->quantity < count || count < 1 ||
      !inventory::HasItemRow(CategoryOfKey(boxed->key), IdOfKey(boxed->key))) {
    return false;
  }
  if (!box->Withdraw(equipment, s, count)) {
    TLTrace("ZarnMenuDlgRepository: the withdrawal of %d from box entry %d failed", count, s);
    return false;
  }
  m_needUpdateList = m_needCollectData = true;
  return true;
}

void ZarnMenuDlgRepository::TransferResult(bool ok) { Sound(ok ? 0 : 200); }

// In this mode the sideways inputs move single items instead of changing the tab. Entering it
// again does nothing and makes no sound.
void ZarnMenuDlgRepository::EnterQuantityMode() {
  if (GetOrder().empty()) {
    Sound(200);
    return;
  }
  if (m_isChangeQuantityMode) return;
  m_isChangeQuantityMode = true;
  Sound(100);
}

// ---- input

void ZarnMenuDlgRepository::OnInput() {
  // Ignores keys while the box is closed, animating or waiting on a notice.
  if (State(kBoxState) != 2) return;
  const tl_int32 code = CodeAtCursor();
  const bool entry = code >= 0;
  const bool free = moveBlockTime <= 0.0f;
  if (TestInputBit(154)) {
    SetState(kBoxState, 0);
    Sound(100);
    return;
  }
  // Checked in this order and only the first pressed bit acts, so a whole-stack move wins over a
  // single one pressed in the same frame.
  const struct {
    tl_int32 bit;
    bool deposit, all;
  } moves[] = {{170, true, true}, {171, false, true}, {168, true, false},
               {172, true, false}, {169, false, false}, {173, false, false}};
  for (const auto& m : moves) {
    if (!TestInputBit(m.bit)) continue;
    // With no entry, or while the block time runs, the move is not attempted and the refusal sound
    // plays.
    TransferResult(entry && free && (m.deposit ? DepositFromRow(code, m.all) : WithdrawToRow(code, m.all)));
    return;
  }
  if (TestInputBit(142)) return MoveCursor(true, true);
  if (TestInputBit(134) || TestInputBit(138)) return MoveCursor(true, false);
  if (TestInputBit(143)) return MoveCursor(false, true);
  if (TestInputBit(135) || TestInputBit(139)) return MoveCursor(false, false);
  if (TestInputBit(162)) {
    SetProperty(1001, VaRerez::VaRerezValue(0));
    if (!GetOrder().empty()) Sound(0);
    return;
  }
  // A bit2 of -1 means there is no second input for that side.
  const struct {
    tl_int32 bit, bit2;
    bool next, wrap;
  } sides[] = {{144, -1, false, true}, {137, 175, false, false}, {145, -1, true, true}, {136, 174, true, false}};
  for (const auto& side : sides) {
    if (!TestInputBit(side.bit) && !(side.bit2 >= 0 && TestInputBit(side.bit2))) continue;
    if (m_isChangeQuantityMode) {
      // Next deposits one piece and the other side withdraws one.
      TransferResult(entry && (side.next ? DepositFromRow(code, false) : WithdrawToRow(code, false)));
    } else {
      MoveTab(side.next, side.wrap);
    }
    return;
  }
  if (TestInputBit(150)) return EnterQuantityMode();
  if (TestInputBit(151)) {
    // The first cancel only leaves quantity mode; another one is needed to ask for closing with
    // state 3.
    if (m_isChangeQuantityMode) {
      m_isChangeQuantityMode = false;
      m_needUpdateList = true;
    } else {
      SetState(kBoxState, 3);
    }
    Sound(200);
  }
}

void ZarnMenuDlgRepository::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  const tl_int32 items = static_cast<tl_int32>(GetOrder().size());
  // Turns a pointer key into a visible row, or -1. With base 200, key 202 is row 2; if the list is
  // scrolled to 8 and has 10 items, 8 + 2 is past the end and gives -1.
  auto rowOf = [&](tl_int32 k, tl_int32 base) {
    const tl_int32 r = k - base;
    return r >= 0 && r < m_visibleRows && m_scrollTop + r < items ? r : -1;
  };
  switch (event) {
    case kLeftClick: {
      // Keys from 100 and from 200 are two ranges over the same rows, so either one selects the
      // row.
      tl_int32 r = m_pageState == 0 ? rowOf(key, 100) : -1;
      if (r < 0 && m_pageState == 0) r = rowOf(key, 200);
      if (r >= 0) {
        m_cursorRow = r;
        m_cursorMoved = true;
        EnterQuantityMode();
      }
      return;
    }
    case kLeftRepeat: {
      if (key == 1 && (info.relative[1] <= 0.1f || info.relative[1] >= 0.9f)) {
        MoveCursor(info.relative[1] <= 0.1f, info.repeatAtPress != 0);
      } else if (key == 0 && (info.relative[0] <= 0.05f || info.relative[0] >= 0.935f)) {
        MoveTab(info.relative[0] >= 0.935f, info.repeatAtPress != 0);
      } else if (rowOf(key, 300) >= 0) {
        // The item comes from the cursor row, not from the pressed key; in quantity mode kEntered
        // has the cursor follow the pointer over these keys.
        const tl_int32 code = CodeAtCursor();
        if (info.relative[0] <= 0.15f) {
          TransferResult(WithdrawToRow(code, false));
        } else if (info.relative[0] >= 0.85f) {
          TransferResult(DepositFromRow(code, false));
        }
      }
      return;
    }
    case kRightClick:
      if (key != kWholeKey) return;
      if (m_isChangeQuantityMode) {
        m_isChangeQuantityMode = false;
        m_needUpdateList = true;
        Sound(200);
      } else if (prevBoxState == 2 && curBoxState == 2 && State(kBoxState) == 2) {
        SetState(kBoxState, 3);
        Sound(200);
      }
      return;
    case kEntered: {
      if (m_pageState != 0) return;
      tl_int32 r = -1;
      // Quantity mode listens to the 300 range alone, so crossing the ordinary list does not move
      // the cursor.
      if (m_isChangeQuantityMode) {
        r = rowOf(key, 300);
      } else {
        r = rowOf(key, 100);
        if (r < 0) r = rowOf(key, 200);
      }
      if (r >= 0) {
        m_cursorRow = r;
        m_cursorMoved = true;
        OnCursorMoved(false, true);
      }
      return;
    }
    case kWheel:
      // The wheel counts only over a filled row; elsewhere it is ignored.
      if (rowOf(key, 100) >= 0 || rowOf(key, 200) >= 0 || rowOf(key, 300) >= 0) MoveCursor(info.wheel > 0.0f, false);
      return;
    default:
      return;
  }
}

void ZarnMenuDlgRepository::OnScrolled(bool) {
  m_needUpdateList = true;
  Sound(0);
}

void ZarnMenuDlgRepository::OnCursorMoved(bool, bool changed) {
  m_needUpdateList = true;
  // Without a change the rows are still refreshed, but the cursors are not notified and no sound
  // plays.
  if (!changed) return;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  SendEventToNestedDialog(FindDlgObj(u"cursor"), system, 8060);
  SendEventToNestedDialog(FindDlgObj(u"list_cursor"), system, 8060);
  Sound(0);
}

// ---- each frame

void ZarnMenuDlgRepository::UpdateRowCounts() {
  // Takes the counts of the four visible rows from both stores. DepositFromRow and WithdrawToRow
  // use them as limits, so they have to follow the list after every change.
  PlayerGameData* player = BoxOwner();
  RepositoryData* box = player ? player->GetItemBox() : nullptr;
  for (tl_int32 r = 0; r < 4; ++r) {
    const tl_int32 code = CodeAtPosition(m_scrollTop + r);
    rowPresent[r] = code >= 0;
    // The row keeps its old counts here; rowPresent is what marks it as empty.
    if (code < 0 || !player || !box) continue;
    if (code & 1) {
      const InventoryEntry* e = player->equipGameData.GetInventoryEntry(code >> 1);
      rowInventoryCount[r] = e ? e->quantity : 0;
      // Only a stackable item has a partner in the other store. A carried item that does not stack
      // shows 0 for the box even if another like it lies there.
      const RepositoryEntry* boxed =
          e && inventory::IsStackable(e->category, e->itemId)
              ? GetIndexedEntry32(box->FindItemIndex(e->category, e->itemId), box)
              : nullptr;
      rowBoxCount[r] = boxed ? boxed->quantity : 0;
    } else {
      const RepositoryEntry* e = GetIndexedEntry32(code >> 1, box);
      rowBoxCount[r] = e ? e->quantity : 0;
      const tl_int32 category = e ? CategoryOfKey(e->key) : -1, id = e ? IdOfKey(e->key) : -1;
      const InventoryEntry* carried =
          e && inventory::IsStackable(category, id)
              ? player->equipGameData.GetInventoryEntry(player->equipGameData.GetInventory().FindItemIndex(id, category))
              : nullptr;
      rowInventoryCount[r] = carried ? carried->quantity : 0;
    }
  }
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    if (EzMenu::EzMenuDialog* quantity = system->FindDialog(u"Ins_C07-00")) {
      for (tl_int32 r = 0; r < 4; ++r) {
        for (tl_int32 side = 0; side < 2; ++side) {
          tl_wchar name[32];
          // Names run from text_param0_0 to text_param3_1: the row, then one of two sides.
          TLFormatW(name, 32, u"text_param%d_%d", r, side);
          if (EzMenu::EzMenuDlgObj* o = quantity->FindDlgObj(name)) o->SetVisible(rowPresent[r]);
        }
      }
    }
  }
}

// Compares the requested animation with the one last started, so each request acts once. The box
// state changes only after the clip has stopped, which keeps input shut while the box opens.
void ZarnMenuDlgRepository::UpdateAnimation() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const tl_wchar* placement = ZarnMenuDlgStartTab::kPlacementDialog;
  const bool playing = (system && MenuPropertyInt(system->QueryDialogAnimationPlaying(placement, 0)) != 0);
  if (boxAnimShown != boxAnimRequest) {
    if (playing) {
      // A request during a running clip turns that clip around: closing a half-open box plays the
      // opening backwards.
      SetAnimationSpeed(-1.0f, 0);
    } else if (system && (boxAnimRequest == 1 || boxAnimRequest == 2)) {
      system->PlayDialogAnimation(placement, boxAnimRequest == 1 ? u"C08_open" : u"C08_close", 1.0f, 0);
    }
    boxAnimShown = boxAnimRequest;
  } else if (!playing && boxAnimShown != 0) {
    // Opening ends in state 2 and closing in 0. Clearing both fields keeps this from firing again
    // on the next frame.
    SetState(kBoxState, boxAnimShown == 1 ? 2 : 0);
    boxAnimShown = boxAnimRequest = 0;
  }
}

void ZarnMenuDlgRepository::Update(float dt) {
  // Recorded before the visibility check, so the history the right click relies on stays current
  // while the dialog is hidden.
  prevBoxState = curBoxState;
  curBoxState = State(kBoxState);
  if (!IsVisible()) return;
  ZarnMenuDlgEquipListCommon::Update(dt);
  RefreshList();
  if (EzMenu::EzMenuDlgObj* o = FindDlgObj(u"tab_select")) o->SetVisible(true);
  if (EzMenu::EzMenuDlgObj* o = FindDlgObj(u"repository_tab_select")) o->SetVisible(false);
  // Held at its full value while the tabs slide, then counted down to 0; item moves by key are
  // refused until it gets there.
  moveBlockTime = m_isMovingTab ? kMoveBlockSeconds : std::max(0.0f, moveBlockTime - dt);
  const bool empty = GetOrder().empty();
  // The list cursor and the quantity cursor further down exclude each other, and an empty list
  // shows neither.
  m_cursorVisible = !empty && !m_isChangeQuantityMode;
  if (m_isChangeQuantityMode) listCursorVisible = false;
  PlaceCursor();
  PlaceListCursor();
  if (noticePending && State(17) == 0 && !GetMenuManLinks().IsGeneralOwnerOpen()) {
    const tl_int32 answer = GenDlgCtrl::Get().Result_ButtonID;
    // Any other button result means there is no answer yet, and the box stays in its notice state.
    if (answer == 0 || answer == 1 || answer == 2 || State(136) != 0) {
      SetState(kBoxState, 2);
      noticePending = false;
    }
  }
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    if (EzMenu::EzMenuDialog* quantity = system->FindDialog(u"Ins_C07-00")) {
      tl_wchar name[32];
      // The quantity cursor is laid over the placeholder of the current row, so row 2 uses
      // cursor2_0.
      TLFormatW(name, 32, u"cursor%d_0", m_cursorRow);
      EzMenu::EzMenuDlgObj* cursor = quantity->FindDlgObj(u"cursor");
      if (cursor) {
        if (EzMenu::EzMenuDlgObj* at = quantity->FindDlgObj(name)) cursor->SetRect(at->GetRect());
        cursor->SetVisible(!empty && m_isChangeQuantityMode);
      }
    }
  }
  // Runs after RefreshList so that the counts are read through the list as it stands this frame.
  UpdateRowCounts();
  UpdateAnimation();
  // Comes last so that its 0 overrides a state set earlier in this update. State 136 is cleared
  // along with it, so one request closes the box once.
  if (State(kBoxState) != 0 && State(136) == 1) {
    SetState(kBoxState, 0);
    SetState(136, 0);
  }
}

}  // namespace NS_ZARN
