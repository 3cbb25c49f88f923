/*
 * Offers the local player's worn equipment for repair and exchanges soul for full durability.
 * CollectEntries gathers inventory indices, and those indices are the list keys that FillRecord,
 * RowValues, IsEntryDisabled and Repair look up again, so an entry that has gone simply reads as
 * missing. Confirm changes no item: it stores the cursor position and a message kind in shared
 * menu states. The soul and durability change later, when event 2500 reaches SetProperty, which is
 * why Repair checks the entry and the soul afresh. Update republishes the price and the soul text
 * on each visible frame.
 */
#include "Source/MenuInGame/Shop/ZarnMenuDlgFixShop.h"

#include <algorithm>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/EquipMenuClassTables.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/Shop/ShopRules.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgFixShop, ZarnMenuDlgEquipListCommon);

::TLRF::TLRuntimeClass* ZarnMenuDlgFixShop::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgFixShop>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgFixShop::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

using ingame::SetState;
using ingame::Sound;
using ingame::State;

PlayerGameData* FixPlayer() { return FindLocalPlayerGameData(); }

// Folds a missing player, a missing entry and a disabled entry into one null result, so callers
// need a single test before they read the item.
const InventoryEntry* EntryAt(tl_int32 index) {
  PlayerGameData* player = FixPlayer();
  const InventoryEntry* e = player ? player->equipGameData.GetInventoryEntry(index) : nullptr;
  return e && e->enabled ? e : nullptr;
}

// The -1 marks a missing entry and is not a price.
tl_int32 CostOf(const InventoryEntry* e, tl_int32 category) {
  return e ? shop::GetRepairCost(e->itemId, category, e->durability) : -1;
}

}  // namespace

ZarnMenuDlgFixShop::ZarnMenuDlgFixShop() { tabCount_ = 2; }
ZarnMenuDlgFixShop::~ZarnMenuDlgFixShop() {}

void ZarnMenuDlgFixShop::OpenRepairShopRequest() { SetState(kShopState, 1); }
void ZarnMenuDlgFixShop::CloseRepairShopRequest() {
  // A close request while the state is 0 is dropped; otherwise it would move a closed shop to 6.
  if (State(kShopState) != 0) SetState(kShopState, 6);
}

bool ZarnMenuDlgFixShop::IsListed(tl_int32 index, tl_int32 category) {
  const InventoryEntry* e = EntryAt(index);
  if (!e || e->category != category || (category != kItemWeapon && category != kItemProtector)) return false;
  if (IsBareEquipment(e->itemId, e->category) || shop::IsArrowOrBoltWeapon(e->itemId, e->category)) return false;
  // The comparison is strict: with a maximum of 100, an entry at 99 is listed and one at 100 is
  // not. A repaired entry therefore drops out at the next collection.
  return e->durability < shop::GetMaxDurability(e->category, e->itemId) && shop::IsRepairable(e->itemId, e->category);
}

// ---- the list

void ZarnMenuDlgFixShop::CollectEntries(tl_int32, tl_int32 category, tl_int32, std::vector<tl_int32>& entries,
                                        std::vector<tl_int32>& order) {
  // Both lists are cleared before the player is looked up, so without a player the list is empty
  // and keeps no old indices.
  entries.clear();
  order.clear();
  m_category = category;
  PlayerGameData* player = FixPlayer();
  if (!player) return;
  const EquipInventoryData& inventory = player->equipGameData.GetInventory();
  for (tl_int32 i = 0; i < inventory.GetCapacity(); ++i) {
    if (!IsListed(i, category)) continue;
    // The order holds positions in entries, not inventory indices. If indices 4 and 9 are listed,
    // entries is {4, 9} and order starts as {0, 1}. The position must be taken before the push.
    order.push_back(static_cast<tl_int32>(entries.size()));
    entries.push_back(i);
  }
  SortEntries();
}

bool ZarnMenuDlgFixShop::FillRecord(tl_int32, tl_int32 key, EquipListRecord& record) {
  PlayerGameData* player = FixPlayer();
  const InventoryEntry* e = EntryAt(key);
  if (!player || !e) return false;
  record.itemId = e->itemId;
  record.thirdValue = 1;
  record.byInventoryIndex = true;
  // Slot numbers start at 0, so only a negative result means not equipped.
  record.equippedMark = player->equipGameData.FindEquipSlot(e->category, e->itemId, key) >= 0;
  record.quantity = e->quantity;
  record.price = CostOf(e, m_category);
  return true;
}

bool ZarnMenuDlgFixShop::IsEntryDisabled(bool, tl_int32 key) const {
  const InventoryEntry* e = EntryAt(key);
  // A cost equal to the soul stays enabled, matching the test in Repair. A missing entry is not
  // reported as disabled.
  return e && CostOf(e, m_category) > Soul();
}

void ZarnMenuDlgFixShop::RowValues(tl_int32 key, tl_int32& price, tl_int32&, tl_int32&, tl_int32&) {
  const InventoryEntry* e = EntryAt(key);
  price = e && e->itemId != -1 ? CostOf(e, e->category) : -1;
}

// ---- the repair

tl_int32 ZarnMenuDlgFixShop::CheckRepair() {
  // Picks the message and returns the kind that Confirm publishes, without spending anything. With
  // 200 soul, a cost of 250 gives kind 1, while a cost of 200 goes on to the question, kind 2.
  const InventoryEntry* e = EntryAt(KeyAtCursor());
  const tl_int32 cost = CostOf(e, m_category);
  // The cost tag is set before the branch, so it is ready for whichever message is chosen.
  if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagInt(-1, 463, cost);
  if (Soul() < cost) {
    m_msgId = 31001;
    m_msgParam1 = 1;
    return 1;
  }
  if (m_category != kItemWeapon && m_category != kItemProtector) return 0;
  m_msgId = 31000;
  m_msgParam1 = 1;
  m_msgParam2 = 2;
  return 2;
}

void ZarnMenuDlgFixShop::Confirm() {
  // While a tab is moving or the list is empty, the cursor position cannot be relied on to name an
  // entry.
  if (m_isMovingTab || EntryCount() == 0) return;
  // The list position is stored, not the inventory index. Repair turns it back into a key, so the
  // list must keep its order until the answer arrives.
  SetState(kChosenState, CursorPosition());
  const tl_int32 kind = CheckRepair();
  SetState(137, 1);
  SetState(kKindState, kind);
  Sound(100);
}

void ZarnMenuDlgFixShop::Repair() {
  const tl_int32 chosen = State(kChosenState);
  if (chosen == -1) return;
  const tl_int32 index = KeyAtPosition(chosen);
  // The count is taken before the repair because the cursor and page handling below depend on how
  // many rows were shown.
  const tl_int32 countBefore = EntryCount();
  PlayerGameData* player = FixPlayer();
  // Only an entry the list still holds (worn, repairable) is repaired and paid for.
  if (player && IsListed(index, m_category)) {
    EquipGameData& equip = player->equipGameData;
    const InventoryEntry* e = EntryAt(index);
    // The cost depends on the current durability, so it has to be read before SetDurability raises
    // it.
    const tl_int32 cost = CostOf(e, m_category);
    if (cost <= player->GetSoul()) {
      player->SetSoul(shop::SoulAfter(player->GetSoul(), cost, 1, true));
      equip.GetInventory().SetDurability(index, shop::GetMaxDurability(e->category, e->itemId));
    }
  }
  SetState(kChosenState, -1);
  SetState(kKindState, 0);
  m_keyGuideId = 31000;
  m_needCollectData = m_needUpdateList = true;
  // Makes up for the row that leaves the list. With a scroll top of 3 it becomes 2 and the cursor
  // row stays. With no scroll, three entries and the cursor on row 2, the cursor moves to row 1.
  if (m_scrollTop >= 1) {
    --m_scrollTop;
  } else if (m_cursorRow > 0 && countBefore - 1 <= m_cursorRow) {
    --m_cursorRow;
    m_cursorMoved = true;
  }
  // The only row was chosen, so the page state is reset and event 1001 shows the page again.
  if (countBefore == 1) {
    m_pageState = 0;
    SetProperty(1001, VaRerez::VaRerezValue(0));
  }
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    system->SendDialogEvent(u"Ins_S01-01", 1007, VaRerez::VaRerezValue(0));
  }
  SetState(kDoneState, 1);
}

// ---- leaving

void ZarnMenuDlgFixShop::Leave() { SetState(kShopState, 0); }
void ZarnMenuDlgFixShop::CloseNow() { SetState(kShopState, 6); }
// The kind is nonzero from a confirmed choice until Repair or the cancel event 2501 resets it, so
// the pointer cannot leave in between.
bool ZarnMenuDlgFixShop::MayLeaveByPointer() const { return State(kKindState) == 0; }

// ---- open, events, frames

void ZarnMenuDlgFixShop::Open() {
  OpenFrame(kDoneState, 4, u"tab_select", u"S00-00");
  CreateShopDebugPage(u"ZarnMenuDlgFixShop", kShopState);
  m_keyGuideId = 31000;
  SetState(98, 5);
  SetProperty(2503, VaRerez::VaRerezValue(0));
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    system->SendDialogEvent(u"Ins_S01-01", 1007, VaRerez::VaRerezValue(0));
  }
  // The tab state is read only after event 2503 has searched the tabs.
  SelectTab(State(kTabState));
  AddShopPointerRegions();
}

void ZarnMenuDlgFixShop::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgEquipListCommon::SetProperty(id, value);
  switch (id) {
    case 1001:
      m_needUpdateList = true;
      if (EntryCount() == 0) m_pageState = 0;
      ShowPage(TabPanelKind(tabCount_, State(kTabState)));
      UpdateTabData(true, false, true);
      break;
    case 1004:
      Open();
      break;
    case 1005:
      CloseFrame();
      break;
    case 1006:
      SetProperty(5000, VaRerez::VaRerezValue(0));
      for (tl_int32 s = 300; s <= 329; ++s) SetState(s, 0);
      break;
    case 2316:
      Sound(0);
      break;
    case 2500:
      Repair();
      break;
    case 2501:
      SetState(kChosenState, -1);
      SetState(kKindState, 0);
      m_keyGuideId = 31000;
      break;
    case 2502:
      // The message fields come from CheckRepair, so they are used only while a choice is pending.
      if (State(kChosenState) == -1) break;
      GenDlgCtrl::Get().SetMessage(m_msgId, m_msgParam1, m_msgParam2);
      SetState(137, 1);
      break;
    case 2503: {
      const bool found = SearchFirstTab(tabCount_, true, false);
      if (found) {
        m_needUpdateList = true;
      } else {
        SetState(kNothingState, 2);
      }
      break;
    }
    case 2504:
      m_keyGuideId = -1;
      SetState(137, 1);
      GenDlgCtrl::Get().SetMessage(31002, 1, -1);
      SetState(122, 0);
      SetState(123, 0);
      SetState(124, 0);
      break;
    case 2515:
      // The filter is derived from the tab state and must be set before the list is updated; event
      // 1001 then tests the entry count.
      SetState(kFilterState, TabFilter(tabCount_, State(kTabState)));
      m_needCollectData = true;
      UpdateTabData(true, false, true);
      SetProperty(1001, VaRerez::VaRerezValue(0));
      break;
    case 5000:
      PlaceCursor();
      m_needCollectData = m_needUpdateList = true;
      m_scrolled = true;
      m_pageState = 0;
      SetProperty(1001, VaRerez::VaRerezValue(0));
      break;
    default:
      break;
  }
}

void ZarnMenuDlgFixShop::Update(float dt) {
  if (!IsVisible()) return;
  ZarnMenuDlgEquipListCommon::Update(dt);
  UpdateTabData(true, false, true);
  const InventoryEntry* e = EntryAt(KeyAtCursor());
  // Without an entry the published price is 0, not the -1 that CostOf uses.
  SetState(kPriceState, EntryCount() > 0 && e ? CostOf(e, e->category) : 0);
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (EzMenu::EzMenuDialog* header = system ? system->FindDialog(u"Ins_S01-01") : nullptr) {
    tl_wchar text[32];
    TLFormatW(text, 32, u"%d", static_cast<tl_int32>(Soul()));
    if (EzMenu::EzMenuDlgObj* o = header->FindDlgObj(u"text_soul")) o->SetText(text);
  }
  SendShopRows();
  SetState(98, 5);
  SetKeyGuideMsgTags(m_keyGuideId);
  m_cursorVisible = EntryCount() > 0;
  if (m_cursorMoved) PlaceCursor();
  PlaceListCursor();
  // State 136 is cleared once it is used, so one request closes the shop once. It is ignored here
  // unless the shop state is 1.
  if (State(kShopState) == 1 && State(136) == 1) {
    SetState(kShopState, 6);
    SetState(136, 0);
  }
  if (MenuMan* menu = ingame::Menu()) menu->RequestCommonTab(kShopState);
}

}  // namespace NS_ZARN
