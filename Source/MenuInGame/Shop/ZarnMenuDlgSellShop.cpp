/*
 * Sells items from the local player's inventory and item box for soul, steered by a phase in a
 * shared menu state. CollectEntries merges both sources into one list whose keys hold the source
 * in the lowest bit, which the other methods decode with a shift and a mask. Confirm only sets the
 * phase; event 1017 then requests a dialog and raises a wait flag, and a later Update lets
 * HandleAnswers read the result and call Sell. Sell removes items first, pays for what was removed
 * and flags the list for a new collection.
 */
#include "Source/MenuInGame/Shop/ZarnMenuDlgSellShop.h"

#include <algorithm>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/RepositoryData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/EquipMenuClassTables.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/Inventory/InventoryRules.h"
#include "Source/MenuInGame/Shop/ShopLinks.h"
#include "Source/MenuInGame/Shop/ShopRules.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgSellShop, ZarnMenuDlgEquipListCommon);

::TLRF::TLRuntimeClass* ZarnMenuDlgSellShop::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgSellShop>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgSellShop::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

using ingame::SetState;
using ingame::Sound;
using ingame::State;

const tl_wchar* const kSellPlacementDialog = u"DIALOG_\u914D\u7F6E\u30C0\u30A4\u30A2\u30ED\u30B0";

PlayerGameData* SellPlayer() { return FindLocalPlayerGameData(); }
// A box key packs the category in the top four bits and the id in the low 28. The word 0x40000123
// splits into category 0x40000000 and id 0x123. The unsigned cast keeps the mask clear of sign
// handling.
tl_int32 CategoryOfWord(tl_int32 word) { return static_cast<tl_int32>(static_cast<tl_uint32>(word) & 0xF0000000u); }
tl_int32 IdOfWord(tl_int32 word) { return word & 0x0FFFFFFF; }

const InventoryEntry* InventoryEntryAt(tl_int32 index) {
  PlayerGameData* player = SellPlayer();
  const InventoryEntry* e = player ? player->equipGameData.GetInventoryEntry(index) : nullptr;
  return e && e->enabled ? e : nullptr;
}
const RepositoryEntry* BoxEntryAt(tl_int32 index) {
  PlayerGameData* player = SellPlayer();
  const RepositoryEntry* e = player ? GetIndexedEntry32(index, player->GetItemBox()) : nullptr;
  return e && e->InUse() ? e : nullptr;
}

// An entry must pass all three tests, and it appears only on the tab GetSellTab names, so one
// entry is not listed on two tabs.
bool SellsOnTab(tl_int32 category, tl_int32 itemId, tl_int32 tab) {
  return shop::IsItemSellable(itemId, category) && !IsBareEquipment(itemId, category) &&
         shop::GetSellTab(category, itemId) == tab;
}

// Goods kept when used up: 1033 and 9995 to 9999.
bool KeptOnEmpty(tl_int32 category, tl_int32 itemId) {
  return category == kItemGoods && (itemId == 1033 || (itemId >= 9995 && itemId <= 9999));
}

}  // namespace

ZarnMenuDlgSellShop::ZarnMenuDlgSellShop() {
  tabCount_ = 8;
  filterFromState_ = true;
  const PlayerGameData* player = SellPlayer();
  // Reserves room for a full inventory plus a full box. CollectEntries clears these buffers
  // without giving up their memory, so repeated collections need not allocate for them while the
  // inventory capacity stays the same.
  const tl_size capacity = static_cast<tl_size>(player ? player->equipGameData.GetInventory().GetCapacity() : 0) +
                           RepositoryData::kEntries;
  keyBuffer_.reserve(capacity);
  positionBuffer_.reserve(capacity);
  // Both phases start equal, so the first Update compares against a real phase and not a default.
  m_phaseNow = m_phasePrev = State(kPhaseState);
}

ZarnMenuDlgSellShop::~ZarnMenuDlgSellShop() {}

bool ZarnMenuDlgSellShop::IsSellShopOpen() { return State(kPhaseState) != 0; }
void ZarnMenuDlgSellShop::OpenSellShopRequest() { SetState(kPhaseState, 1); }
// Closes at once by setting 0, without passing through the leaving phase 4.
void ZarnMenuDlgSellShop::CloseSellShopRequest() { SetState(kPhaseState, 0); }

tl_int32 ZarnMenuDlgSellShop::GetSellUnitPrice(tl_int32 index, bool inventory) {
  // A missing entry gives -1, which callers treat as not for sale. They test for less than 0, so
  // an item worth 0 still counts as sellable.
  if (inventory) {
    const InventoryEntry* e = InventoryEntryAt(index);
    return e ? shop::GetItemSellValue(e->itemId, e->category) : -1;
  }
  const RepositoryEntry* e = BoxEntryAt(index);
  return e ? shop::GetItemSellValue(IdOfWord(e->key), CategoryOfWord(e->key)) : -1;
}

tl_int32 ZarnMenuDlgSellShop::GetSellableCount(tl_int32 index, bool inventory) {
  if (inventory) {
    const InventoryEntry* e = InventoryEntryAt(index);
    return e ? e->quantity : -1;
  }
  const RepositoryEntry* e = BoxEntryAt(index);
  return e ? e->quantity : -1;
}

// ---- the list

void ZarnMenuDlgSellShop::CollectEntries(tl_int32, tl_int32 category, tl_int32 tab, std::vector<tl_int32>& entries,
                                         std::vector<tl_int32>& order) {
  entries.clear();
  order.clear();
  m_category = category;
  keyBuffer_.clear();
  positionBuffer_.clear();
  PlayerGameData* player = SellPlayer();
  if (!player) return;
  EquipInventoryData& inventory = player->equipGameData.GetInventory();
  // The tail index is inclusive, hence the <=, and the capacity bounds the loop as well.
  for (tl_int32 i = 0; i <= inventory.GetTailIndex() && i < inventory.GetCapacity(); ++i) {
    const InventoryEntry* e = inventory.GetEntry(i);
    if (!e || !e->enabled || !SellsOnTab(e->category, e->itemId, tab)) continue;
    positionBuffer_.push_back(static_cast<tl_int32>(keyBuffer_.size()));
    // Inventory entry 5 becomes key 11 and box entry 5 becomes key 10. Shifting right by one gives
    // 5 for both, and the lowest bit tells them apart.
    keyBuffer_.push_back(2 * i + 1);
  }
  RepositoryData* box = player->GetItemBox();
  for (tl_int32 i = 0; box && i <= box->GetTailIndex() && i < RepositoryData::kEntries; ++i) {
    const RepositoryEntry* e = box->GetEntry(i);
    if (!e || !e->InUse()) continue;
    const tl_int32 c = CategoryOfWord(e->key), id = IdOfWord(e->key);
    if (!SellsOnTab(c, id, tab)) continue;
    // Skips the boxed part of a stack that is also carried. Items that do not stack pass this
    // test, so boxed ones keep their own rows beside carried ones.
    if (shop::Stacks(c, id) && inventory.FindItemIndex(id, c) != -1) continue;
    positionBuffer_.push_back(static_cast<tl_int32>(keyBuffer_.size()));
    keyBuffer_.push_back(2 * i);
  }
  // The sort moves only the positions; the comparison reads the keys through this pointer, so
  // keyBuffer_ must not change until the sort is done.
  const StorageSortContext context{keyBuffer_.data(), box, &inventory};
  std::sort(positionBuffer_.begin(), positionBuffer_.end(),
            [&](tl_int32 a, tl_int32 b) { return context.IsBefore(a, b); });
  // The buffers are copied, not moved, so they keep their reserved memory for the next collection.
  entries = keyBuffer_;
  order = positionBuffer_;
}

bool ZarnMenuDlgSellShop::FillRecord(tl_int32, tl_int32 key, EquipListRecord& record) {
  if (key < 0) return false;
  if (key & 1) {
    const InventoryEntry* e = InventoryEntryAt(key >> 1);
    if (!e) return false;
    record.category = e->category;
    record.itemId = e->itemId;
    record.durability = e->durability;
    record.thirdValue = 1;
    record.quantity = e->quantity;
    // The key is an encoded value and not an inventory index, so the record carries category, id
    // and durability itself.
    record.byInventoryIndex = false;
    PlayerGameData* player = SellPlayer();
    record.equippedMark = player && player->equipGameData.FindEquipSlot(e->category, e->itemId, key >> 1) >= 0;
    return true;
  }
  // The largest box key is 2 * kEntries - 2, so anything from 2 * kEntries upward names no box
  // entry.
  if (key >= 2 * RepositoryData::kEntries) return false;
  const RepositoryEntry* e = BoxEntryAt(key >> 1);
  if (!e) return false;
  record.category = CategoryOfWord(e->key);
  record.itemId = IdOfWord(e->key);
  record.durability = e->durability;
  record.thirdValue = 2;
  record.quantity = e->quantity;
  record.byInventoryIndex = false;
  return true;
}

bool ZarnMenuDlgSellShop::IsEntryDisabled(bool, tl_int32 key) const {
  if (key < 0) return false;
  // A negative price covers both an unsellable item and an entry that has gone.
  if (GetSellUnitPrice(key >> 1, (key & 1) != 0) < 0) return true;
  // Only inventory entries are checked for an equip slot; a box entry with a price is selectable.
  if (!(key & 1)) return false;
  const PlayerGameData* player = SellPlayer();
  return player && player->equipGameData.FindSlotOfInventoryIndex(key >> 1) >= 0;
}

void ZarnMenuDlgSellShop::RowValues(tl_int32 key, tl_int32& price, tl_int32&, tl_int32&, tl_int32&) {
  price = key >= 0 ? GetSellUnitPrice(key >> 1, (key & 1) != 0) : -1;
}

// ---- choosing and selling

void ZarnMenuDlgSellShop::Confirm() {
  if (EntryCount() == 0 || m_isMovingTab) return;
  SetState(kChosenState, CursorPosition());
  const tl_int32 key = KeyAtCursor();
  if (key < 0) return;
  const bool inventory = (key & 1) != 0;
  PlayerGameData* player = SellPlayer();
  // Repeats the tests of IsEntryDisabled, because a disabled row can still be confirmed; it then
  // leads to the refusal phase 7 and not to a sale.
  const bool equipped = inventory && player && player->equipGameData.FindSlotOfInventoryIndex(key >> 1) >= 0;
  if (equipped || GetSellUnitPrice(key >> 1, inventory) < 0) {
    SetState(kPhaseState, 7);
  } else {
    tl_int32 itemId = -1;
    if (inventory) {
      if (const InventoryEntry* e = InventoryEntryAt(key >> 1)) itemId = e->itemId;
    } else if (const RepositoryEntry* e = BoxEntryAt(key >> 1)) {
      itemId = IdOfWord(e->key);
    }
    // A stacking item asks for a number even when only one is held. The yes or no of phase 6 sells
    // exactly one.
    SetState(kPhaseState, shop::Stacks(m_category, itemId) ? 5 : 6);
  }
  Sound(100);
}

tl_int64 ZarnMenuDlgSellShop::Sell(tl_int32 requested) {
  const tl_int32 chosen = State(kChosenState);
  PlayerGameData* player = SellPlayer();
  if (chosen == -1 || !player) return 0;
  const tl_int32 key = KeyAtPosition(chosen);
  const tl_int32 index = key >> 1;
  // The sign test matters: -1 has its lowest bit set and would otherwise pass for an inventory
  // key.
  const bool inventory = key >= 0 && (key & 1) != 0;
  const tl_int32 unit = key >= 0 ? GetSellUnitPrice(index, inventory) : -1;
  const tl_int32 before = key >= 0 ? GetSellableCount(index, inventory) : -1;
  // Never more than is held.
  const tl_int32 quantity = std::min(requested, before);
  tl_int32 after = before;
  tl_int32 removed = 0;
  const tl_int32 countBefore = EntryCount();
  if (unit >= 0 && quantity > 0) {
    if (!inventory) {
      RepositoryData* box = player->GetItemBox();
      after = box ? box->AddQuantity(-quantity, index) : before;
      // A negative remainder counts as empty, so the number removed cannot exceed what was held.
      removed = before - std::max(after, 0);
    } else {
      EquipGameData& equip = player->equipGameData;
      const InventoryEntry* e = InventoryEntryAt(index);
      // Category and id are copied before the quantity changes, since the entry may be replaced or
      // removed further down.
      const tl_int32 category = e->category, itemId = e->itemId;
      const GoodsParamRef goods(itemId);
      if (KeptOnEmpty(category, itemId)) {
        // Nothing is taken, so removed stays 0 and no soul is paid; the 1 keeps the row from being
        // treated as gone at the end.
        after = 1;
      } else if (category == kItemGoods && !(goods.row && goods.row.Bit(68, 7, false))) {
        after = before;
      } else {
        after = equip.GetInventory().AddQuantity(index, -quantity);
        removed = before - std::max(after, 0);
        bool emptied = after <= 0;
        if (emptied && category == kItemGoods) {
          // Goods without this bit leave the quick slot when the stack runs out. With it, the
          // entry is turned into the item named in the row; if that replacement fails, emptied
          // stays true and the entry is removed.
          if (!(goods.row && goods.row.Bit(70, 0, false))) {
            equip.UnequipQuickSlotHolding(index);
          } else if (equip.ReplaceEntryItem(-1, index, goods.row.S32(24, -1), false)) {
            // The stack became its replacement: the whole quantity went.
            after = 1;
            removed = quantity;
            emptied = false;
          }
        } else if (emptied && category == kItemWeapon) {
          // The weapon leaves its slot while the entry still exists, because the slot is found by
          // the entry's index.
          const tl_int32 slot = equip.FindEquipSlot(category, itemId, index);
          if (slot >= 0) equip.UnequipSlot(slot);
        }
        if (emptied) equip.RemoveInventoryItem(index, true);
      }
    }
  }
  // Only removed items are paid for: a unit price of 50 with 3 removed gives 150. The
  // multiplication is done in 64 bits because the product can exceed 32.
  const tl_int64 pay = removed > 0 ? static_cast<tl_int64>(unit) * removed : 0;
  // The final false adds the amount; the repair shop passes true to spend.
  if (pay > 0) player->SetSoul(shop::SoulAfter(player->GetSoul(), unit, removed, false));
  Sound(500);
  if (removed > 0) GetShopLinks().StartSoulFlow(GetSellShopMerchant());
  SetState(kChosenState, -1);
  SetState(kKindState, 0);
  m_needCollectData = m_needUpdateList = true;
  // The row is gone only when nothing remains. Selling 2 of 5 leaves 3, so the scroll and cursor
  // stay where they are.
  if (after <= 0) {
    AdjustScrollAfterRemove();
    m_cursorMoved = true;
    if (countBefore == 1) {
      m_pageState = 0;
      SetProperty(1001, VaRerez::VaRerezValue(0));
    }
  }
  SetState(kDoneState, 1);
  return pay;
}

void ZarnMenuDlgSellShop::HandleAnswers() {
  if (!m_waitNumber && !m_waitConfirm && !m_waitEquippedMessage && !m_waitNothingMessage) return;
  // The result is read only once the dialog is no longer open.
  if (State(17) != 0 || GetMenuManLinks().IsGeneralOwnerOpen()) return;
  const GenDlgCtrl& request = GenDlgCtrl::Get();
  const tl_int32 answer = request.Result_ButtonID;
  // Accepts buttons 0 to 2, or any result when state 136 is set. Only button 1 sells, so a close
  // request without an answer ends the wait with no sale.
  if (!(answer == 0 || answer == 1 || answer == 2 || State(136) != 0)) return;
  if (m_waitNumber) {
    if (answer == 1) Sell(request.Result_SpinVal);
    SetState(kPhaseState, 3);
    m_waitNumber = false;
  } else if (m_waitConfirm) {
    if (answer == 1) Sell(1);
    SetState(kPhaseState, 3);
    m_waitConfirm = false;
  } else if (m_waitEquippedMessage) {
    SetState(kPhaseState, 3);
    m_waitEquippedMessage = false;
  } else {
    // With nothing to sell there is no list to return to, so this answer closes the shop where the
    // others go back to browsing.
    SetState(kPhaseState, 0);
    m_waitNothingMessage = false;
  }
}

// ---- leaving

void ZarnMenuDlgSellShop::Leave() { SetState(kPhaseState, 4); }
// Skips phase 4 and so does not wait for the closing animation, whose end sets phase 0 on the
// ordinary way out.
void ZarnMenuDlgSellShop::CloseNow() { SetState(kPhaseState, 0); }
// The phase must have been 3 on two updates in a row, so the pointer cannot leave on the first
// update that sees browsing resume after a dialog.
bool ZarnMenuDlgSellShop::MayLeaveByPointer() const { return m_phaseNow == 3 && m_phasePrev == 3; }

// ---- open, events, frames

void ZarnMenuDlgSellShop::Open() {
  OpenFrame(kDoneState, 8, u"repair_tab_select", u"S06-00");
  CreateShopDebugPage(u"ZarnMenuDlgSellShop", kPhaseState);
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    system->SendDialogEvent(GetTabSelectDialogName(), 5004,
                            VaRerez::VaRerezMakeStringValue(TLGetDefaultHeap(), GetName() ? GetName() : u""));
  }
  for (tl_int32 s = 300; s <= 329; ++s) SetState(s, 0);
  SetProperty(2503, VaRerez::VaRerezValue(0));
  // Event 2503 puts the tab state back to 0 but leaves the filter of the last tab it visited, so
  // the filter is derived again.
  SetState(kFilterState, TabFilter(tabCount_, State(kTabState)));
  SelectTab(State(kTabState));
  SetProperty(5000, VaRerez::VaRerezValue(0));
  for (tl_int32 s = 300; s <= 329; ++s) SetState(s, 0);
  AddShopPointerRegions();
}

void ZarnMenuDlgSellShop::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgEquipListCommon::SetProperty(id, value);
  const bool number = value.IsInt() || value.IsFloat();
  const tl_int32 v = MenuPropertyInt(value);
  switch (id) {
    case 1001:
      m_needUpdateList = true;
      if (EntryCount() == 0) m_pageState = 0;
      ShowPage(TabPanelKind(tabCount_, State(kTabState)));
      UpdateTabData(true, true, false);
      break;
    case 1004:
      Open();
      break;
    case 1005:
      CloseFrame();
      break;
    case 1016:
      // A value that is not a number is treated like 0 and requests the opening animation.
      // UpdateAnimation carries the request out on a later frame.
      if (!number || v == 0) {
        m_animRequest = 1;
      } else if (v == 1) {
        m_animRequest = 2;
      }
      break;
    case 1017: {
      GenDlgCtrl& request = GenDlgCtrl::Get();
      const tl_int32 chosen = State(kChosenState);
      if (!number || v == 0) {
        request.SetMessage(30100, 1, 2);
        SetState(137, 1);
        SetState(84, 1);
        const tl_int32 key = KeyAtPosition(chosen);
        // A missing entry's -1 becomes 0 here. With 5 held, states 124 and 122 both receive 5 and
        // state 123 receives 1.
        const tl_int32 count = key >= 0 ? std::max(GetSellableCount(key >> 1, (key & 1) != 0), 0) : 0;
        SetState(124, count);
        SetState(123, 1);
        SetState(122, count);
        request.RequestDialog(3);
        m_waitNumber = true;
      } else if (v == 1) {
        request.SetMessage(30103, 1, 2);
        SetState(137, 1);
        SetState(84, 1);
        request.RequestDialog(2);
        m_waitConfirm = true;
      } else if (v == 2 || v == 3) {
        request.SetMessage(v == 2 ? 30101 : 30102, 1, 2);
        SetState(137, 1);
        request.RequestDialog(1);
        (v == 2 ? m_waitEquippedMessage : m_waitNothingMessage) = true;
      }
      break;
    }
    case 2316:
      Sound(0);
      break;
    case 2503: {
      bool found = false;
      firstTab_ = 0;
      // Visits every tab even after a hit, but records only the first with entries. The update
      // flag is off during the walk because only the entry count is needed.
      for (tl_int32 t = 0; t < tabCount_; ++t) {
        SetState(kTabState, t);
        SetState(kFilterState, TabFilter(tabCount_, t));
        m_needCollectData = true;
        m_needUpdateList = false;
        UpdateTabData(true, true, false);
        if (EntryCount() > 0 && !found) {
          firstTab_ = t;
          found = true;
        }
      }
      SetState(kTabState, 0);
      if (found) {
        SetState(kPhaseState, 3);
        m_needUpdateList = true;
      } else {
        SetState(kPhaseState, 8);
      }
      break;
    }
    case 2515:
      SetState(kFilterState, TabFilter(tabCount_, State(kTabState)));
      m_needCollectData = true;
      UpdateTabData(true, true, false);
      SetProperty(1001, VaRerez::VaRerezValue(0));
      break;
    case 5000:
      PlaceCursor();
      m_needCollectData = m_needUpdateList = true;
      m_scrolled = true;
      m_pageState = 0;
      break;
    default:
      break;
  }
}

void ZarnMenuDlgSellShop::UpdateAnimation() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const bool playing = system && MenuPropertyInt(system->QueryDialogAnimationPlaying(kSellPlacementDialog, 0)) != 0;
  // Equal values mean the request was already started, or that both are 0. Once playing stops, an
  // opening leads to phase 3 and a closing to phase 0, and both values return to 0 so the phase is
  // set once.
  if (m_animRequest == m_animShown) {
    if (playing) return;
    if (m_animShown == 1) SetState(kPhaseState, 3);
    if (m_animShown == 2) SetState(kPhaseState, 0);
    m_animShown = m_animRequest = 0;
    return;
  }
  if (playing) {
    // A request that arrives during playback reverses the running animation instead of starting
    // the other one.
    if (EzMenu::EzMenuDialog* placement = system->FindDialog(kSellPlacementDialog)) placement->SetAnimationSpeed(-1.0f, 0);
  } else if (system && (m_animRequest == 1 || m_animRequest == 2)) {
    system->PlayDialogAnimation(kSellPlacementDialog, m_animRequest == 1 ? u"S00_open_menu" : u"S00_close_menu", 1.0f, 0);
  }
  m_animShown = m_animRequest;
}

void ZarnMenuDlgSellShop::Update(float dt) {
  // The phases are recorded before the visibility test, so the history stays current while the
  // dialog is hidden.
  m_phasePrev = m_phaseNow;
  m_phaseNow = State(kPhaseState);
  if (!IsVisible()) return;
  ZarnMenuDlgEquipListCommon::Update(dt);
  // Answers come before the tab data update, so the collection flag set by a sale is already
  // raised when UpdateTabData runs in the same frame.
  HandleAnswers();
  UpdateTabData(true, true, false);
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (EzMenu::EzMenuDialog* header = system ? system->FindDialog(u"Ins_S06-01") : nullptr) {
    tl_wchar text[32] = {};
    if (SellPlayer()) TLFormatW(text, 32, u"%d", static_cast<tl_int32>(Soul()));
    if (EzMenu::EzMenuDlgObj* o = header->FindDlgObj(u"text_soul")) o->SetText(text);
  }
  SendShopRows();
  m_cursorVisible = EntryCount() > 0;
  PlaceCursor();
  PlaceListCursor();
  SetKeyGuideMsgTags(30100);
  if (State(17) != 0 || GetMenuManLinks().IsGeneralOwnerOpen()) {
    ClearKeyGuideTag();
    const tl_int32 key = KeyAtPosition(State(kChosenState));
    if (MsgTagManImp* tags = MsgTagManImp::GetInstance(); tags && key >= 0) {
      // Shows the running total while a dialog is open: a unit price of 500 with the spin value at
      // 12 gives 6000. The product is 64-bit and clamped because the tag takes a 32-bit number.
      const tl_int64 total = static_cast<tl_int64>(GetSellUnitPrice(key >> 1, (key & 1) != 0)) *
                             GenDlgCtrl::Get().liveSpinValue;
      tags->SetTagInt(-1, 125, static_cast<tl_int32>(std::clamp<tl_int64>(total, INT32_MIN, INT32_MAX)));
    }
  }
  UpdateAnimation();
  // This runs after HandleAnswers, which also reads state 136. Clearing it earlier would hide the
  // close request from a pending dialog.
  if (State(kPhaseState) != 0 && State(136) == 1) {
    SetState(136, 0);
    SetState(kPhaseState, 0);
  }
}

}  // namespace NS_ZARN
