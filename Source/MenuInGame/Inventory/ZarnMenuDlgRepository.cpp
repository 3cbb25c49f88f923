/*
 * Runs the storage box screen, which lists the carried and boxed items of one tab together and
 * moves them between the player's inventory and the box. CollectEntries turns both stores into
 * integer codes, odd for an inventory index and even for a box index, and the row lookups, detail
 * pages and transfers work from these codes. Menu state kBoxState steers control: pad input acts
 * only in 2, cancelling sets 3, a full store sets 4 until its notice is answered, and leaving sets
 * 0. Update samples that state, refreshes the list and then publishes the row counts, which a
 * later transfer uses as its limits. A successful transfer marks the list for collection, because
 * the codes are indices and may no longer fit.
 */
#include "Source/MenuInGame/Inventory/ZarnMenuDlgRepository.h"

#include <algorithm>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/GameData/EquipGameData.h"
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
#include "Source/Menu/MenuMsgTagMan.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Menu/System/ZarnMenuSys.h"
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

using inventorylist::CategoryOfKey;
using inventorylist::IdOfKey;

// The region key a right click must carry to be handled; right clicks with another key are
// ignored.
constexpr tl_int32 kWholeKey = 99999999;
// Pointer region keys, a separate number space from the menu states 300..329 that OnCreate clears.
// Each quantity row adds its number to the base, so row 2 has key 302.
constexpr tl_int32 kBoxScrollBarKey = 1, kBoxArrowBarKey = 0, kQuantityArrowKeys = 300;
constexpr const tl_wchar* kQuantityDialog = u"Ins_C07-00";
// The message tags of the four rows' counts.
constexpr tl_int32 kInventoryNumTag = 466, kRepositoryNumTag = 470;

// Can be null, so callers test the result before they reach for the inventory or the box.
PlayerGameData* BoxOwner() { return FindLocalPlayerGameData(); }

}  // namespace

ZarnMenuDlgRepository::ZarnMenuDlgRepository() {
  tabStateIndex = kTabState;
  // Both samples start from the current state, so the first Update doesn't see a change that never
  // happened.
  curBoxState = prevBoxState = State(kBoxState);
}

// The debug items hold a pointer to this dialog, so they must go before it does. OnDestroy leaves
// them in place.
ZarnMenuDlgRepository::~ZarnMenuDlgRepository() { ReleaseDebugPage(); }

// The code behind a list position: 2 * i + 1 for inventory entry i, 2 * i for box entry i. Code 7
// is inventory entry 3 and code 6 is box entry 3; callers test the low bit and shift right by one.
// A negative result means no row, and must be ruled out before the low bit is tested, since -1 is
// odd too. The const_cast is there because EntryAt takes a non-const dialog.
tl_int32 ZarnMenuDlgRepository::CodeAtPosition(tl_int32 position) const {
  return inventorylist::EntryAt(const_cast<ZarnMenuDlgRepository&>(*this), position);
}

// ---- the debug page: what the box shows, changed by none of its entries

void ZarnMenuDlgRepository::DrawDebugLine(ZarnMenuDlgRepository* box, DbgMenuDraw& draw, tl_int32 line) {
  if (line == 0) {
    draw.PrintLineF(u"m_isChangeQuantityMode:%d", box->m_isChangeQuantityMode ? 1 : 0);
  } else if (line >= 100 && line <= 103) {
    const tl_int32 row = line - 100;
    draw.PrintLineF(u"\u9805\u76EE%d\u306EDisplayIdx:%d", row, box->DisplayIndexOfRow(row));
  } else if (line == 104) {
    draw.PrintLineF(u"\u79FB\u52D5\u7981\u6B62\u6642\u9593:%.1f", static_cast<double>(box->moveBlockTime));
  }
}

// The item type wants an input handler; this one does nothing, which keeps the page read-only.
void ZarnMenuDlgRepository::IgnoreDebugInput(ZarnMenuDlgRepository*, const DbgMenuInput&, tl_int32) {}

void ZarnMenuDlgRepository::BuildDebugPage() {
  MenuMan* menu = ingame::Menu();
  // The debugNode test makes a second call harmless: the page outlives OnDestroy, so a dialog
  // created again keeps the page it has.
  if (debugNode || !menu || !menu->GetDebugNode()) return;
  debugNode = AddDbgMenuStaticLabelNode(menu->GetDebugNode(), u"ZarnMenuDlgRepository");
  if (!debugNode) return;
  for (tl_int32 line : {0, 100, 101, 102, 103, 104}) {
    DbgMenuAddOwned(debugNode, new DbgMenuEzCbItem<ZarnMenuDlgRepository, tl_int32>(this, &IgnoreDebugInput,
                                                                                     &DrawDebugLine, line));
  }
}

void ZarnMenuDlgRepository::ReleaseDebugPage() {
  DbgMenuRemoveOwned(debugNode);
  debugNode = nullptr;
}

// Adds the scroll position to a visible row, then reads the index from whichever store the code
// names. Returns -1 for a row past the list, without a player, or when the entry is gone.
tl_int32 ZarnMenuDlgRepository::DisplayIndexOfRow(tl_int32 row) const {
  const tl_int32 code = CodeAtPosition(m_scrollTop + row);
  PlayerGameData* player = BoxOwner();
  if (code < 0 || !player) return -1;
  if (code & 1) {
    const InventoryEntry* e = player->equipGameData.GetInventoryEntry(code >> 1);
    return e ? e->displayIndex : -1;
  }
  const RepositoryEntry* e = GetIndexedEntry32(code >> 1, player->GetItemBox());
  return e ? e->displayIndex : -1;
}

void ZarnMenuDlgRepository::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgEquipListCommon::SetProperty(id, value);
  const bool number = value.IsInt() || value.IsFloat();
  const tl_int32 v = MenuPropertyInt(value);
  switch (id) {
    // Shows the detail page for the item under the cursor. With no row or no entry, category and
    // id stay 0 and the page is chosen from those.
    case 1001: {
      m_needUpdateList = true;
      if (GetEntries().empty()) m_pageState = 0;
      PlayerGameData* player = BoxOwner();
      const tl_int32 code = CodeAtCursor();
      tl_int32 category = 0, itemId = 0;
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
      // A value that isn't a number counts as 0 and asks for the opening animation; 1 asks for the
      // closing one, and other numbers are ignored. UpdateAnimation picks the request up.
      if (!number || v == 0) {
        boxAnimRequest = 1;
      } else if (v == 1) {
        boxAnimRequest = 2;
      }
      break;
    case 1017:
      if (!number || v == 0) {
        GenDlgCtrl& request = GenDlgCtrl::Get();
        // A full inventory takes precedence if both flags are set. The message has to be set
        // before RequestDialog. Clearing the flags keeps an old refusal out of the next notice,
        // and noticePending makes Update wait for the answer.
        if (inventoryFullNotice) {
          request.SetMessage(23007, 1, 0);
        } else if (boxFullNotice) {
          request.SetMessage(23006, 1, 0);
        }
        SetState(137, 1);
        request.RequestDialog(1);
        inventoryFullNotice = boxFullNotice = false;
        noticePending = true;
      }
      break;
    case 2316:
      Sound(0);
      break;
    case 2515:
      // The slot must match the new tab before the list is refreshed, and the refresh must come
      // before 1001, which reads the code under the cursor to choose the detail page.
      SetState(kSlotState, equiplist::FirstSlotOfTab(8, State(kTabState)));
      m_needCollectData = true;
      RefreshList();
      SetProperty(1001, VaRerez::VaRerezValue(0));
      break;
    default:
      break;
  }
}

// Builds the dialog tree from the outside in, since each child is attached to a parent by name:
// the data list first, then its four row sets, then five lists, one per item kind, inside each
// set. A parent that can't be found has its children skipped.
void ZarnMenuDlgRepository::CreateNestedDialogs() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const tl_wchar* self = GetName();
  if (!system || !self) return;
  system->CreateNestedDialogInDialog(self, u"I01_tab_select", u"Ins_tab_select", u"ZarnMenuDlgEquipListTab");
  if (EzMenu::EzMenuDialog* strip = system->FindDialog(u"Ins_tab_select")) {
    strip->SetProperty(3017, VaRerez::VaRerezValue(0));
    strip->SetProperty(3018, VaRerez::VaRerezValue(8));
  }
  for (tl_int32 n = 0; n < 4; ++n) {
    tl_wchar button[32], icon[48];
    TLFormatW(button, 32, u"button%d_0", n);
    TLFormatW(icon, 48, u"Ins_button%d_item_select", n);
    system->CreateNestedDialog(self, button, u"button_item_select", icon, u"ZarnMenuDlgEquipListIcon");
    if (system->FindDialog(icon)) system->SetDlgObjClass(icon, u"icon", u"ZarnMenuDlgObjEquipListItem");
  }
  system->CreateNestedDialogInDialog(self, u"I01_data_list", u"Ins_data_list", u"");
  static const struct {
    const tl_wchar* data;
    const tl_wchar* className;
  } kKindRows[5] = {{u"list_arms", u"ZarnMenuDlgEquipWepList"},
                    {u"list_armor", u"ZarnMenuDlgEquipProList"},
                    {u"list_item", u"ZarnMenuDlgEquipItemList"},
                    {u"list_arrow", u"ZarnMenuDlgEquipArrowList"},
                    {u"list_magic", u"ZarnMenuDlgEquipMagicList"}};
  if (system->FindDialog(u"Ins_data_list")) {
    for (tl_int32 n = 0; n < 4; ++n) {
      tl_wchar row[32], set[32];
      TLFormatW(row, 32, u"list%d", n);
      TLFormatW(set, 32, u"Ins_list_set%d", n);
      system->CreateNestedDialog(u"Ins_data_list", row, u"list_set", set, u"ZarnMenuDlgEquipDataList");
      EzMenu::EzMenuDialog* dataRow = system->FindDialog(set);
      if (!dataRow) continue;
      for (tl_int32 k = 0; k < 5; ++k) {
        tl_wchar name[32];
        switch (k) {
          case 0: TLFormatW(name, 32, u"Ins_list_arms%d", n); break;
          case 1: TLFormatW(name, 32, u"Ins_list_armor%d", n); break;
          case 2: TLFormatW(name, 32, u"Ins_list_item%d", n); break;
          case 3: TLFormatW(name, 32, u"Ins_list_arrow%d", n); break;
          default: TLFormatW(name, 32, u"Ins_list_magic%d", n); break;
        }
        system->CreateNestedDialogInDialog(set, kKindRows[k].data, name, kKindRows[k].className);
      }
      // Tells the row set which visible row it is, 0..3, once its five kind lists are attached.
      dataRow->SetProperty(5002, VaRerez::VaRerezValue(n));
    }
  }
  static const struct {
    const tl_wchar* name;
    const tl_wchar* data;
    const tl_wchar* className;
  } kPages[6] = {{u"Ins_data_simple_arms", u"I01_data_simple_arms", u"ZarnMenuDlgEquipListSimWep"},
                 {u"Ins_data_simple_armor", u"I01_data_simple_armor", u"ZarnMenuDlgEquipListSimPro"},
                 {u"Ins_data_simple_arrow", u"I01_data_simple_arrow", u"ZarnMenuDlgEquipListSimArrow"},
                 {u"Ins_data_simple_item", u"I01_data_simple_item", u"ZarnMenuDlgEquipListSimItem"},
                 {u"Ins_data_simple_magic", u"I01_data_simple_magic", u"ZarnMenuDlgEquipListSimMagic"},
                 {u"Ins_data_add_effect", u"I01_data_add_effect", u"ZarnMenuDlgEquipListAddEffect"}};
  for (const auto& page : kPages) {
    system->CreateNestedDialogInDialog(self, page.data, page.name, page.className);
    if (EzMenu::EzMenuDialog* made = system->FindDialog(page.name)) made->SetProperty(1004, VaRerez::VaRerezValue(0));
  }
  // The quantity dialog is the one the placement dialog's "C07-00" holds.
  if (!system->FindDialog(kQuantityDialog)) {
    system->RegisterDlgObjNestedDialog(ZarnMenuDlgStartTab::kPlacementDialog, u"C07-00", kQuantityDialog);
  }
}

void ZarnMenuDlgRepository::AddPointerRegions() {
  inventorylist::AddListPointerRegions(*this, kBoxScrollBarKey, kBoxArrowBarKey);
  auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem());
  EzMenu::EzMenuDialog* quantity = zarn ? zarn->FindDialog(kQuantityDialog) : nullptr;
  if (!quantity) return;
  // The quantity arrows of each row: withdraw at the left, deposit at the right.
  LayoutCheckSettings arrows;
  arrows.kind = 0;
  arrows.options = 1;
  arrows.values[0] = 0.0f;
  arrows.values[1] = 1.0f;
  // The same 0.15 and 0.85 that the pointer OnInput compares info.relative[0] with; change both
  // places together.
  arrows.values[2] = 0.15f;
  arrows.values[3] = 0.85f;
  arrows.repeatInterval = 0.1f;
  arrows.repeatDelay = 0.3f;
  arrows.repeatState = 1;
  // The regions lie over the objects "cursor0_0", "cursor1_0" and so on, which Update also uses to
  // place the quantity cursor. A row whose object is absent gets no region.
  for (tl_int32 r = 0; r < m_visibleRows && r < kMaxRefreshRows; ++r) {
    tl_wchar name[32];
    TLFormatW(name, 32, u"cursor%d_0", r);
    if (EzMenu::EzMenuDlgObj* o = quantity->FindDlgObj(name)) zarn->AddLayoutCheckEntryFrom(this, kQuantityArrowKeys + r, &arrows, o);
  }
}

// The order matters: the nested dialogs are made first, because AddPointerRegions later looks for
// objects inside them. Tab state 0 is set before SelectTab(0), and both flags are raised last, so
// the next RefreshList can't return early.
void ZarnMenuDlgRepository::OnCreate() {
  CreateNestedDialogs();
  ZarnMenuDlgEquipListCommon::OnCreate();
  BuildDebugPage();
  tabStateIndex = kTabState;
  listMode = 2;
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
  AddPointerRegions();
  m_needCollectData = m_needUpdateList = true;
}

void ZarnMenuDlgRepository::OnDestroy() {
  inventorylist::ClearPointerRegions(*this);
  ZarnMenuDlgEquipListCommon::OnDestroy();
  inventorylist::RequestProfileSaveAtClose();
  GetInventoryLinks().SetTalkingTime(0.5f);
}

// Fills entries with codes in collection order, carried items first, and order with positions into
// entries sorted for display. Both stay empty when there is no player or box. Items that can't be
// stored and default equipment are left out of both stores.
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
  for (tl_int32 i = 0; i <= inventoryData.GetTailIndex() && i < inventoryData.GetCapacity(); ++i) {
    const InventoryEntry* e = inventoryData.GetEntry(i);
    if (!e || !e->enabled || e->quantity <= 0) continue;
    if (!inventory::IsItemStorable(e->category, e->itemId) || inventory::IsDefaultEquipItem(e->itemId, e->category)) {
      continue;
    }
    if (inventory::InventoryTabOfItem(e->category, e->itemId) == tab) codes.push_back(2 * i + 1);
  }
  for (tl_int32 i = 0; i <= box->GetTailIndex() && i < RepositoryData::kEntries; ++i) {
    const RepositoryEntry* e = box->GetEntry(i);
    if (!e || !e->InUse()) continue;
    const tl_int32 category = CategoryOfKey(e->key), id = IdOfKey(e->key);
    if (!inventory::IsItemStorable(category, id) || inventory::IsDefaultEquipItem(id, category)) continue;
    // FindItemIndex takes the id first on the inventory but the category first on the box;
    // swapping them would still compile.
    if (inventory::InventoryTabOfItem(category, id) != tab) continue;
    // A stackable item also carried is the carried entry's row.
    if (inventory::IsStackable(category, id) && inventoryData.FindItemIndex(id, category) >= 0) continue;
    codes.push_back(2 * i);
  }
  // Positions are sorted instead of the codes, because IsBefore takes positions and looks the
  // codes up itself. With codes {1, 5, 4}, the order {2, 0, 1} shows box entry 2, then inventory
  // entries 0 and 2. The context points into codes, so that vector must not change during the
  // sort. The stable sort keeps equal items in collection order, carried before boxed.
  std::vector<tl_int32> positions(codes.size());
  for (tl_size k = 0; k < positions.size(); ++k) positions[k] = static_cast<tl_int32>(k);
  const StorageSortContext context{codes.data(), box, &inventoryData};
  std::stable_sort(positions.begin(), positions.end(), [&](tl_int32 a, tl_int32 b) { return context.IsBefore(a, b); });
  entries = codes;
  order = positions;
}

bool ZarnMenuDlgRepository::FillRecord(tl_int32, tl_int32 code, EquipListRecord& record) {
  PlayerGameData* player = BoxOwner();
  if (!player || code < 0) return false;
  if (code & 1) return inventorylist::FillInventoryRecord(*player, code >> 1, false, record);
  return code < 4096 && inventorylist::FillBoxRecord(*player, code >> 1, record);
}

void ZarnMenuDlgRepository::RefreshList() {
  const tl_int32 t = State(kTabState), s = State(kSlotState), category = equiplist::CategoryOfTab(8, t);
  // Returns when tab, slot and category are as last time and no flag is up, so calling it every
  // frame is cheap. Anything else that changes the rows must raise m_needCollectData or
  // m_needUpdateList.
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
  if (!box || code < 0 || !(code & 1)) return false;
  const tl_int32 i = code >> 1;
  EquipGameData& equipment = player->equipGameData;
  const InventoryEntry* e = equipment.GetInventory().GetEnabledEntry(i);
  if (!e) return false;
  // A full box isn't just a failure: the flag selects the notice text and state 4 stops pad input
  // until the notice is answered.
  if (!box->HasRoom()) {
    boxFullNotice = true;
    SetState(kBoxState, 4);
    return false;
  }
  if (!inventory::IsItemStorable(e->category, e->itemId)) return false;
  const tl_int32 row = m_cursorRow >= 0 && m_cursorRow < 4 ? m_cursorRow : 0;
  // Each limit can only lower the count. If 10 are held, the maximum is 99 and the box has 95,
  // asking for all gives min(10, 99 - 95) = 4.
  tl_int32 count = all ? e->quantity : 1;
  if (inventory::IsStackable(e->category, e->itemId)) {
    count = std::min(count, inventory::MaxCount(e->category, e->itemId) - rowBoxCount[row]);
  }
  // An equipped item keeps at least one in the inventory: of 10 equipped, 9 can go. A single
  // equipped item gives 0 and is refused below.
  if (equipment.FindEquipSlot(e->category, e->itemId, i) >= 0) count = std::min(count, rowInventoryCount[row] - 1);
  // Never more than is held.
  count = std::min(count, e->quantity);
  if (count <= 0) return false;
  if (!box->Deposit(i, equipment, count)) {
    TLTrace("ZarnMenuDlgRepository: the deposit of %d from entry %d failed", count, i);
    return false;
  }
  // Both flags are needed: a row can vanish or change its code, for example from odd to even once
  // the whole stack is in the box.
  m_needUpdateList = m_needCollectData = true;
  return true;
}

// Moves one item or the stack from the box to the inventory. An odd code is a carried item, so its
// boxed counterpart is looked up by category and id; an even code names the box entry directly.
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
    s = box->FindItemIndex(e->category, e->itemId);
    const RepositoryEntry* boxed = GetIndexedEntry32(s, box);
    if (!boxed || !boxed->InUse()) return false;
    count = all ? boxed->quantity : 1;
    // Caps the carried stack at its maximum: with 50 boxed, a maximum of 99 and 90 carried, asking
    // for all gives 9. At the maximum the result is 0 and the withdrawal is refused.
    count = std::min(count, inventory::MaxCount(e->category, e->itemId) - rowInventoryCount[row]);
    if (count < 1) return false;
  } else {
    s = code >> 1;
    const RepositoryEntry* boxed = GetIndexedEntry32(s, box);
    if (!boxed || !boxed->InUse()) return false;
    // Checked only for box rows, which need a new inventory entry; a carried row adds to the entry
    // it already has.
    if (!equipment.GetInventory().HasRoom()) {
      inventoryFullNotice = true;
      SetState(kBoxState, 4);
      return false;
    }
    count = all ? boxed->quantity : 1;
  }
  // Checks shared by both branches: the entry must hold the count asked for, and its item must
  // have a data row.
  const RepositoryEntry* boxed = GetIndexedEntry32(s, box);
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

void ZarnMenuDlgRepository::EnterQuantityMode() {
  // An empty list has no row to change, so it answers with the refusal sound. If the mode is
  // already on, nothing happens, not even a sound, which lets a click on another row just move the
  // cursor.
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
  // One call handles at most one input: the first match in the order below wins and returns.
  if (State(kBoxState) != 2) return;
  const tl_int32 code = CodeAtCursor();
  const bool entry = code >= 0;
  // False during a tab change and for a short time after it, as Update counts the time down; the
  // direct moves below are then refused with sound 200.
  const bool free = moveBlockTime <= 0.0f;
  if (TestInputBit(154)) {
    SetState(kBoxState, 0);
    Sound(100);
    return;
  }
  const struct {
    tl_int32 bit;
    bool deposit, all;
  } moves[] = {{170, true, true}, {171, false, true}, {168, true, false},
               {172, true, false}, {169, false, false}, {173, false, false}};
  for (const auto& m : moves) {
    if (!TestInputBit(m.bit)) continue;
    // A move in the wrong direction is harmless: the transfer methods reject it and TransferResult
    // plays the refusal sound.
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
  const struct {
    tl_int32 bit, bit2;
    bool next, wrap;
  } sides[] = {{144, -1, false, true}, {137, 175, false, false}, {145, -1, true, true}, {136, 174, true, false}};
  for (const auto& side : sides) {
    if (!TestInputBit(side.bit) && !(side.bit2 >= 0 && TestInputBit(side.bit2))) continue;
    // The sideways inputs change meaning with the mode: in quantity mode they withdraw or deposit
    // one item, otherwise they change the tab.
    if (m_isChangeQuantityMode) {
      TransferResult(entry && (side.next ? DepositFromRow(code, false) : WithdrawToRow(code, false)));
    } else {
      MoveTab(side.next, side.wrap);
    }
    return;
  }
  if (TestInputBit(150)) return EnterQuantityMode();
  if (TestInputBit(151)) {
    // Cancel goes back one level at a time: the first press leaves quantity mode, the next one
    // asks to close with state 3.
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
  auto rowOf = [&](tl_int32 k, tl_int32 base) { return inventorylist::PointerRow(*this, k, base); };
  switch (event) {
    case kLeftClick: {
      const tl_int32 r = m_pageState == 0 ? inventorylist::PointerListRow(*this, key) : -1;
      if (r >= 0) {
        m_cursorRow = r;
        m_cursorMoved = true;
        EnterQuantityMode();
      }
      return;
    }
    case kLeftRepeat: {
      if (inventorylist::PointerBarRepeat(*this, key, info, kBoxScrollBarKey, kBoxArrowBarKey)) return;
      if (rowOf(key, kQuantityArrowKeys) >= 0) {
        // The transfer uses the cursor's row, not the row of the key; entering a quantity region
        // has put the cursor there. A point between 0.15 and 0.85 does nothing.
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
        // State 2 must have held for two samples as well as now, so a click made just as the
        // screen returns to 2 doesn't close it. If a notice ends in one Update, the samples are 4
        // and 4, then 4 and 2 in the next; the click counts only from the third.
        Sound(200);
      } else if (prevBoxState == 2 && curBoxState == 2 && State(kBoxState) == 2) {
        SetState(kBoxState, 3);
        Sound(200);
      }
      return;
    case kEntered: {
      if (m_pageState != 0) return;
      const tl_int32 r =
          m_isChangeQuantityMode ? rowOf(key, kQuantityArrowKeys) : inventorylist::PointerListRow(*this, key);
      if (r >= 0) inventorylist::PutCursorOnRow(*this, r);
      return;
    }
    case kWheel:
      if (inventorylist::PointerListRow(*this, key) >= 0 || rowOf(key, kQuantityArrowKeys) >= 0) {
        MoveCursor(info.wheel > 0.0f, false);
      }
      return;
    default:
      return;
  }
}

void ZarnMenuDlgRepository::OnScrolled(bool) { inventorylist::ListScrolled(*this); }

void ZarnMenuDlgRepository::OnCursorMoved(bool, bool changed) { inventorylist::ListCursorMoved(*this, changed); }

// ---- each frame

void ZarnMenuDlgRepository::UpdateRowCounts() {
  PlayerGameData* player = BoxOwner();
  RepositoryData* box = player ? player->GetItemBox() : nullptr;
  for (tl_int32 r = 0; r < 4; ++r) {
    const tl_int32 code = CodeAtPosition(m_scrollTop + r);
    rowPresent[r] = code >= 0;
    if (code < 0 || !player || !box) continue;
    if (code & 1) {
      const InventoryEntry* e = player->equipGameData.GetInventoryEntry(code >> 1);
      rowInventoryCount[r] = e ? e->quantity : 0;
      // Only stackable items are matched with the other store. Any other item is a row of its own,
      // so its count there is 0 even if the same item lies in both.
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
  if (MenuMsgTagMan* tags = MenuMsgTagMan::GetInstance()) {
    for (tl_int32 r = 0; r < 4; ++r) {
      tags->SetTagInt(kInventoryNumTag + r, rowInventoryCount[r], -1);
      tags->SetTagInt(kRepositoryNumTag + r, rowBoxCount[r], -1);
    }
  }
  SetKeyGuideMsgTags(m_isChangeQuantityMode ? 45001 : 45000);
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    if (EzMenu::EzMenuDialog* quantity = system->FindDialog(kQuantityDialog)) {
      for (tl_int32 r = 0; r < 4; ++r) {
        for (tl_int32 side = 0; side < 2; ++side) {
          tl_wchar name[32];
          TLFormatW(name, 32, u"text_param%d_%d", r, side);
          if (EzMenu::EzMenuDlgObj* o = quantity->FindDlgObj(name)) o->SetVisible(rowPresent[r]);
        }
      }
    }
  }
}

void ZarnMenuDlgRepository::UpdateAnimation() {
  // 0 means nothing finished in this frame. A finished opening gives 1 and lets input through with
  // state 2; any other end sets state 0.
  const tl_int32 finished =
      inventorylist::StepPlacementAnimation(*this, boxAnimShown, boxAnimRequest, u"C08_open", u"C08_close");
  if (finished != 0) SetState(kBoxState, finished == 1 ? 2 : 0);
}

void ZarnMenuDlgRepository::Update(float dt) {
  // Sampled before the visibility test, so the two values stay current while the dialog is hidden.
  prevBoxState = curBoxState;
  curBoxState = State(kBoxState);
  if (!IsVisible()) return;
  ZarnMenuDlgEquipListCommon::Update(dt);
  RefreshList();
  if (EzMenu::EzMenuDlgObj* o = FindDlgObj(u"tab_select")) o->SetVisible(true);
  if (EzMenu::EzMenuDlgObj* o = FindDlgObj(u"repository_tab_select")) o->SetVisible(false);
  // Held at the full time while the tab is moving, then counted down to 0, never below.
  moveBlockTime = m_isMovingTab ? kMoveBlockSeconds : std::max(0.0f, moveBlockTime - dt);
  // Read after RefreshList so that it reflects this frame's list. The list cursor and the quantity
  // cursor further down are never shown together.
  const bool empty = GetOrder().empty();
  m_cursorVisible = !empty && !m_isChangeQuantityMode;
  if (m_isChangeQuantityMode) listCursorVisible = false;
  PlaceCursor();
  PlaceListCursor();
  // Waits until the notice is gone before reading its answer. State 136 also ends the wait, but if
  // it is 1 the check at the end of this method then sets the box state to 0 instead of 2.
  if (noticePending && State(17) == 0 && !GetMenuManLinks().IsGeneralOwnerOpen()) {
    const tl_int32 answer = GenDlgCtrl::Get().Result_ButtonID;
    if (answer == 0 || answer == 1 || answer == 2 || State(136) != 0) {
      SetState(kBoxState, 2);
      noticePending = false;
    }
  }
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    if (EzMenu::EzMenuDialog* quantity = system->FindDialog(kQuantityDialog)) {
      tl_wchar name[32];
      TLFormatW(name, 32, u"cursor%d_0", m_cursorRow);
      EzMenu::EzMenuDlgObj* cursor = quantity->FindDlgObj(u"cursor");
      if (cursor) {
        // Takes the rectangle of the cursor row's object, so m_cursorRow 2 copies that of
        // "cursor2_0".
        if (EzMenu::EzMenuDlgObj* at = quantity->FindDlgObj(name)) cursor->SetRect(at->GetRect());
        cursor->SetVisible(!empty && m_isChangeQuantityMode);
      }
    }
  }
  UpdateRowCounts();
  UpdateAnimation();
  // Comes last so that it overrides a state 2 set earlier in the same frame. Resetting state 136
  // makes the request count once.
  if (State(kBoxState) != 0 && State(136) == 1) {
    SetState(kBoxState, 0);
    SetState(136, 0);
  }
}

}  // namespace NS_ZARN
