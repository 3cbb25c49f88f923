/*
 * Runs the merchant's buying dialog from building the list to payment. CollectEntries turns the
 * lineup range held by the menu manager into keys, which are lineup row ids, plus an order of
 * positions for the inherited list code. Confirm stores the chosen list position and a
 * confirmation kind in menu states, and later property events look that position up again to set
 * up the number dialog or to buy. CheckPurchase has to run before SetUpNumberDialog, which copies
 * the message fields it wrote. Purchase works out the bound again when it buys, so a stale answer
 * cannot overspend or overfill.
 */
#include "Source/MenuInGame/Shop/ZarnMenuDlgBasicShop.h"

#include <algorithm>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameRule/StatusRules.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/EquipMenuClassTables.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/Shop/ShopLinks.h"
#include "Source/MenuInGame/Shop/ShopRules.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgBasicShop, ZarnMenuDlgEquipListCommon);

::TLRF::TLRuntimeClass* ZarnMenuDlgBasicShop::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgBasicShop>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgBasicShop::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

using ingame::SetState;
using ingame::Sound;
using ingame::State;

// May be null; the functions below either test for that or hand the pointer on to GetRowPrice.
PlayerGameData* BuyPlayer() { return FindLocalPlayerGameData(); }

// Takes 64 bits because the number dialog multiplies price by quantity, and that product can pass
// the tag's 32-bit range: 50000 x 99999 is clamped to 2147483647 instead of wrapping to a wrong
// figure.
void SetPriceTag(tl_int64 value) {
  if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) {
    tags->SetTagInt(-1, 463, static_cast<tl_int32>(std::clamp<tl_int64>(value, INT32_MIN, INT32_MAX)));
  }
}

// Stacking items are counted through the equipment data, the others in the inventory alone.
// Purchase subtracts two of these counts, which works because the same item takes the same branch
// both times.
tl_int32 HeldCount(tl_int32 category, tl_int32 itemId) {
  PlayerGameData* player = BuyPlayer();
  if (!player) return 0;
  EquipGameData& equip = player->equipGameData;
  return shop::Stacks(category, itemId) ? equip.GetItemCount(category, itemId)
                                         : equip.GetInventory().CountItem(category, itemId);
}

// The per-category order key of an item: weapons and protectors sort field x 100 + the
// upgrade level, rings byte 24, goods byte 28; -1 without a row or with a negative field.
tl_int32 BuySortKey(tl_int32 category, tl_int32 itemId) {
  tl_int32 field = -1;
  switch (category) {
    case kItemWeapon: {
      WeaponParamRef w;
      w.Set(itemId);
      field = w.row ? w.row.S32(4, -1) : -1;
      // The last two digits of the id act as the level, so levels of one weapon sort next to each
      // other: field 12 and an id ending in 03 give 1203, ahead of field 13 at level 0 with 1300.
      return field < 0 ? -1 : field * 100 + itemId % 100;
    }
    case kItemProtector: {
      ProtectorParamRef p;
      p.Set(itemId);
      field = p.row ? p.row.S32(0, -1) : -1;
      return field < 0 ? -1 : field * 100 + itemId % 100;
    }
    case kItemAccessory: {
      const EquipParamAccessoryRef a(itemId);
      field = a.row ? a.row.S32(24, -1) : -1;
      return field < 0 ? -1 : field;
    }
    case kItemGoods: {
      const GoodsParamRef g(itemId);
      field = g.row ? g.row.S32(28, -1) : -1;
      return field < 0 ? -1 : field;
    }
    default:
      return -1;
  }
}

// Whether the lineup row is listed on the tab (its item type, category and item row).
bool ListedOnTab(const shop::LineupRow& row, tl_int32 category, tl_int32 tab) {
  switch (row.itemType) {
    case 0: {
      if (category != kItemWeapon) return false;
      WeaponParamRef w;
      w.Set(row.itemId);
      if (!w.row) return false;
      const bool ammunition = w.IsKind13() || w.IsKind14();
      // Tab 5 takes just the weapons of kinds 13 and 14, and every other weapon tab takes the
      // rest, so a weapon row cannot appear on both sides.
      return tab == 5 ? ammunition : !ammunition;
    }
    case 1: {
      ProtectorParamRef p;
      p.Set(row.itemId);
      return category == kItemProtector && p.row;
    }
    case 2: {
      const EquipParamAccessoryRef a(row.itemId);
      return category == kItemAccessory && a.row;
    }
    case 3: {
      const GoodsParamRef g(row.itemId);
      if (category != kItemGoods || !g.row) return false;
      // Byte 58 is the goods type that picks the tab. A type above 5, or a goods tab above 3,
      // matches nothing, so such a row is not listed.
      const tl_int32 type = g.row.U8(58, 0);
      switch (tab) {
        case 0:
          return type == 0 || type == 4;
        case 1:
          return type == 2 || type == 3;
        case 2:
          return type == 1;
        case 3:
          return type == 5;
        default:
          return false;
      }
    }
    default:
      return false;
  }
}

}  // namespace

// The tab count is fixed for this shop; SetProperty passes it to TabPanelKind to choose the page
// to show.
ZarnMenuDlgBasicShop::ZarnMenuDlgBasicShop() { tabCount_ = 8; }
ZarnMenuDlgBasicShop::~ZarnMenuDlgBasicShop() {}

// Static, since opening is asked for through a menu state and needs no dialog object; the dialog
// does its own set-up when property 1004 reaches it.
void ZarnMenuDlgBasicShop::OpenBuyShop() {
  SetState(kShopState, 1);
  if (MenuMan* menu = ingame::Menu()) menu->RequestCommonTab(kShopState);
}

// The test keeps a shop whose state is already 0 from being put back into the closing state.
void ZarnMenuDlgBasicShop::CloseBuyShopRequest() {
  if (State(kShopState) != 0) SetState(kShopState, 6);
}

tl_int32 ZarnMenuDlgBasicShop::GetEntryValue(tl_int32 position) const {
  shop::LineupRow row;
  return shop::ReadLineupRow(KeyAtPosition(position), row) ? row.itemId : -1;
}

// Fills the field shown on the debug page. The header's weight text does not read it; UpdateHeader
// asks for GetEquipWeight instead.
void ZarnMenuDlgBasicShop::RefreshWeight() {
  const PlayerGameData* player = BuyPlayer();
  m_equipTotalWeight = player ? player->equipGameData.SumInventoryItemValues() : 0.0f;
}

// ---- the list

void ZarnMenuDlgBasicShop::CollectEntries(tl_int32, tl_int32 category, tl_int32 tab, std::vector<tl_int32>& entries,
                                          std::vector<tl_int32>& order) {
  // Both vectors are emptied before the first return, so without a menu manager the list is empty
  // rather than left over from the previous tab. m_category is stored here because the purchase
  // methods use it as the category of the row being bought.
  entries.clear();
  order.clear();
  m_category = category;
  const MenuMan* menu = ingame::Menu();
  if (!menu) return;
  for (tl_int32 id : shop::LineupRowsInRange(menu->GetShopLineupStart(), menu->GetShopLineupEnd())) {
    shop::LineupRow row;
    if (!shop::ReadLineupRow(id, row) || row.shopType != 0) continue;
    // A row without a flag id has no purchase count and stays listed. With one, the row disappears
    // once the count reaches the stock: stock 3 with 3 bought is skipped, with 2 bought it stays.
    // A negative count does not hide the row.
    if (row.flagId != -1) {
      const tl_int32 bought = shop::GetPurchaseCount(row.flagId);
      if (bought >= 0 && bought >= row.stock) continue;
    }
    if (!ListedOnTab(row, category, tab)) continue;
    order.push_back(static_cast<tl_int32>(entries.size()));
    entries.push_back(id);
  }
  // In lineup order, then by the items' order keys (equal keys keep the lineup order).
  std::vector<tl_int32> keys(entries.size());
  // The keys are worked out once per entry and indexed by position in entries, which is also what
  // order holds. Sorting order alone leaves entries in lineup order, so the comparison can index
  // keys directly.
  for (tl_size i = 0; i < entries.size(); ++i) {
    shop::LineupRow row;
    shop::ReadLineupRow(entries[i], row);
    keys[i] = BuySortKey(shop::CategoryOfItemType(row.itemType), row.itemId);
  }
  std::stable_sort(order.begin(), order.end(), [&](tl_int32 a, tl_int32 b) { return keys[a] < keys[b]; });
}

bool ZarnMenuDlgBasicShop::FillRecord(tl_int32, tl_int32 key, EquipListRecord& record) {
  shop::LineupRow row;
  // The key is a lineup row id and not an inventory slot, which is why byInventoryIndex is off and
  // no equipped mark is set. A key without a row still gives a record, with item id -1.
  record.itemId = shop::ReadLineupRow(key, row) ? row.itemId : -1;
  record.thirdValue = -1;
  record.quantity = 0;
  record.secondCount = 0;
  record.byInventoryIndex = false;
  record.equippedMark = false;
  record.price = shop::GetRowPrice(key, BuyPlayer());
  return true;
}

bool ZarnMenuDlgBasicShop::IsEntryDisabled(bool, tl_int32 key) const {
  shop::LineupRow row;
  if (!shop::ReadLineupRow(key, row)) return false;
  // Too little soul disables any row. Being at the maximum count disables stacking items alone;
  // for the others this test does not look at the count.
  if (Soul() < shop::GetRowPrice(key, BuyPlayer())) return true;
  const tl_int32 category = shop::CategoryOfItemType(row.itemType);
  return shop::Stacks(category, row.itemId) && HeldCount(category, row.itemId) == GetItemMaxCount(row.itemId, category);
}

void ZarnMenuDlgBasicShop::RowValues(tl_int32 key, tl_int32& price, tl_int32& held, tl_int32& maximum,
                                     tl_int32& stacks) {
  shop::LineupRow row;
  // Without a row the outputs keep the values the caller put in, so the caller has to set them
  // beforehand.
  if (!shop::ReadLineupRow(key, row)) return;
  const tl_int32 category = shop::CategoryOfItemType(row.itemType);
  price = shop::GetRowPrice(key, BuyPlayer());
  held = HeldCount(category, row.itemId);
  maximum = GetItemMaxCount(row.itemId, category);
  stacks = shop::Stacks(category, row.itemId) ? 1 : 0;
}

// ---- the purchase

tl_int32 ZarnMenuDlgBasicShop::PurchaseBound(tl_int32 rowId) const {
  // Takes the smallest of the four limits. With 1000 soul, a price of 300, 5 in stock and 97
  // places left of 99, the affordable count is 3 and so is the result. A price of 0 would divide
  // by zero, so soul then sets no limit beyond the maximum. Items that do not stack are capped at
  // 1, and a negative room ends as 0.
  shop::LineupRow row;
  PlayerGameData* player = BuyPlayer();
  if (!player || !shop::ReadLineupRow(rowId, row)) return 0;
  const tl_int32 category = m_category;
  const tl_int32 price = shop::GetRowPrice(rowId, player);
  const tl_int32 maximum = GetItemMaxCount(row.itemId, category);
  const tl_int64 affordable = price > 0 ? player->GetSoul() / price : maximum;
  const tl_int32 stock = shop::GetRemainingStock(rowId, maximum);
  const tl_int32 room = maximum - player->equipGameData.GetItemCount(category, row.itemId);
  tl_int64 n = std::min<tl_int64>({affordable, stock, room, maximum});
  if (!shop::Stacks(category, row.itemId)) n = std::min<tl_int64>(n, 1);
  return static_cast<tl_int32>(std::max<tl_int64>(n, 0));
}

// Chooses the message and returns the kind that Confirm writes to the state. The refusals are
// tested in a fixed order, so the first that applies is the one shown: no inventory room, then no
// stock or count left, then too little soul.
tl_int32 ZarnMenuDlgBasicShop::CheckPurchase() {
  RefreshWeight();
  PlayerGameData* player = BuyPlayer();
  const tl_int32 key = KeyAtCursor();
  shop::LineupRow row;
  shop::ReadLineupRow(key, row);
  const tl_int32 category = m_category;
  const tl_int32 price = shop::GetRowPrice(key, player);
  SetPriceTag(price);
  const tl_int32 maximum = GetItemMaxCount(row.itemId, category);
  const tl_int32 stock = shop::GetRemainingStock(key, maximum);
  const tl_int32 room = maximum - (player ? player->equipGameData.GetItemCount(category, row.itemId) : 0);
  tl_int32 n = std::min(stock, room);
  // For items that do not stack, stock and room are left out of this check; PurchaseBound applies
  // them when the purchase is carried out.
  if (!shop::Stacks(category, row.itemId)) n = 1;
  m_msgParam1 = 1;
  bool full = !player;
  if (player) {
    const EquipInventoryData& inventory = player->equipGameData.GetInventory();
    const GoodsParamRef goods(row.itemId);
    // Goods of type 1 fill their own part of the inventory, and everything else shares what
    // remains. With a capacity of 2000 and an event part of 100, the general part counts as full
    // at 1900 entries, even if the event part is empty.
    if (category == kItemGoods && goods.row && goods.row.U8(58, 0) == 1) {
      full = inventory.GetEventCount() >= inventory.GetEventPartSize();
    } else {
      full = inventory.GetGeneralCount() >= inventory.GetCapacity() - inventory.GetEventPartSize();
    }
  }
  if (full) {
    m_msgId = 30007;
    return 1;
  }
  if (n <= 0) {
    m_msgId = 30003;
    return 1;
  }
  if (Soul() < price) {
    m_msgId = 30002;
    return 1;
  }
  m_msgParam2 = 2;
  // Goods and arrow or bolt weapons are sold in numbers, so they get the number dialog; other
  // items get a yes or no question.
  if (category == kItemGoods || shop::IsArrowOrBoltWeapon(row.itemId, category)) {
    m_msgId = 30000;
    return 3;
  }
  m_msgId = 30001;
  return 2;
}

// The position is stored before the kind, because the answers find the row through the chosen
// state and not through the cursor. Nothing is confirmed while a tab change is running, when the
// rows may not yet match the tab.
void ZarnMenuDlgBasicShop::Confirm() {
  if (EntryCount() == 0 || m_isMovingTab) return;
  SetState(kChosenState, CursorPosition());
  SetState(kKindState, CheckPurchase());
  SetState(137, 1);
  Sound(100);
}

// A chosen state of -1 means that the choice was cancelled, and no dialog is set up. The old spin
// result is cleared first, since Purchase and UpdateHeader would otherwise read the number of an
// earlier purchase. The upper bound goes to state 122.
void ZarnMenuDlgBasicShop::SetUpNumberDialog() {
  const tl_int32 chosen = State(kChosenState);
  if (chosen == -1) return;
  const tl_int32 n = PurchaseBound(KeyAtPosition(chosen));
  GenDlgCtrl& request = GenDlgCtrl::Get();
  request.SetMessage(m_msgId, m_msgParam1, m_msgParam2);
  request.Result_SpinVal = 0;
  SetState(137, 1);
  SetState(124, 1);
  SetState(123, 1);
  SetState(122, n);
}

void ZarnMenuDlgBasicShop::Purchase() {
  const tl_int32 chosen = State(kChosenState);
  PlayerGameData* player = BuyPlayer();
  if (chosen == -1 || !player) return;
  const tl_int32 key = KeyAtPosition(chosen);
  shop::LineupRow row;
  // The row is gone, so nothing is charged, but the transaction still runs its closing step and
  // reports through the done state.
  if (!shop::ReadLineupRow(key, row)) {
    TransactionTail(false, EntryCount(), kDoneState);
    return;
  }
  const tl_int32 category = m_category;
  // A number is asked only for what stacks; the rest is bought one at a time.
  const tl_int32 confirmed = GenDlgCtrl::Get().Result_SpinVal;
  const tl_int32 quantity = shop::Stacks(category, row.itemId) && confirmed > 0 ? confirmed : 1;
  const tl_int32 price = shop::GetRowPrice(key, player);
  // The bound of the number dialog, taken again: a quantity beyond it buys nothing.
  if (quantity > PurchaseBound(key)) {
    // The product is taken in 64 bits, because price times quantity can exceed 32 bits. Soul is
    // named as the reason if it falls short, otherwise stock or count; kind 1 turns the dialog
    // into a plain message.
    const bool soulShort = price > 0 && player->GetSoul() < static_cast<tl_int64>(price) * quantity;
    m_msgId = soulShort ? 30002 : 30003;
    m_msgParam1 = 1;
    GenDlgCtrl::Get().SetMessage(m_msgId, m_msgParam1, 0);
    SetState(kKindState, 1);
    SetState(137, 1);
    return;
  }
  EquipGameData& equip = player->equipGameData;
  // The count is read before and after because AddItem may accept less than was asked. If 10 are
  // bought with 95 held and 99 are held afterwards, 4 are counted and paid for. A negative index
  // counts as nothing gained.
  const tl_int32 before = HeldCount(category, row.itemId);
  const tl_int32 index = equip.AddItem(category, row.itemId, quantity, true, false);
  const tl_int32 after = HeldCount(category, row.itemId);
  // Only what was taken is counted and paid for.
  const tl_int32 gained = index < 0 ? 0 : std::clamp(after - before, 0, quantity);
  const tl_int32 countBefore = EntryCount();
  bool soldOut = false;
  if (gained > 0) {
    if (row.flagId != -1) {
      // A negative purchase count is treated as 0, so the new count starts from the number gained
      // now.
      const tl_int32 bought = std::max(shop::GetPurchaseCount(row.flagId), 0) + gained;
      shop::SetPurchaseCount(row.flagId, bought);
      soldOut = bought >= row.stock;
    }
    if (category != kItemWeapon) {
      const tl_int32 change = shop::GetTendencyChangeId(row.itemId, category);
      if (change != -1) GetShopLinks().ApplyTendencyChange(change);
    }
    player->SetSoul(shop::SoulAfter(player->GetSoul(), price, gained, true));
  }
  TransactionTail(soldOut, countBefore, kDoneState);
  RefreshWeight();
  m_headerDirty = true;
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    system->SendDialogEvent(u"Ins_S00-03", 1007, VaRerez::VaRerezValue(0));
  }
}

// ---- leaving

void ZarnMenuDlgBasicShop::Leave() { SetState(kShopState, 5); }
void ZarnMenuDlgBasicShop::CloseNow() { SetState(kShopState, 6); }
// The pointer may leave only while no confirmation is pending, so a stray click cannot close the
// shop under an open question.
bool ZarnMenuDlgBasicShop::MayLeaveByPointer() const { return State(kKindState) == 0; }

// ---- open, events, frames

void ZarnMenuDlgBasicShop::Open() {
  OpenFrame(kDoneState, 3, u"repair_tab_select", u"S00-00");
  if (DbgMenuStaticLabelNode* page = CreateShopDebugPage(u"ZarnMenuDlgBasicShop", kShopState)) {
    // The tweaker is added only to a page with exactly one child, so a page that already holds it
    // does not get it again when the shop is reopened.
    if (page->GetChildCount() == 1) {
      AddDbgMenuTweaker<tl_float32>(page, &m_equipTotalWeight, u"m_equipTotalWeight : %f", 0.0f, 100000.0f, 0.1f, 0,
                                    1.0f);
    }
  }
  // Property 2503 picks the first tab and writes it to the tab state, so it has to come before the
  // collection below. The flags are set again before the second pass because the first one may
  // have used them up.
  SetProperty(2503, VaRerez::VaRerezValue(0));
  m_needCollectData = m_needUpdateList = true;
  UpdateTabData(false, false, false);
  SetProperty(1001, VaRerez::VaRerezValue(0));
  m_needCollectData = m_needUpdateList = true;
  UpdateTabData(false, false, false);
  RefreshWeight();
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (system) system->SendDialogEvent(u"Ins_S00-03", 1007, VaRerez::VaRerezValue(0));
  SelectTab(firstTab_);
  AddShopPointerRegions();
}

// The base class handles each property first. Several cases call back into this method: 1006 leads
// to 5000, and both 5000 and 2515 end in 1001, which redraws the page, so 1001 must not call any
// of them.
void ZarnMenuDlgBasicShop::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgEquipListCommon::SetProperty(id, value);
  switch (id) {
    case 1001:
      m_needUpdateList = true;
      if (EntryCount() == 0) m_pageState = 0;
      ShowPage(TabPanelKind(tabCount_, State(kTabState)));
      UpdateTabData(false, false, false);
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
      Purchase();
      break;
    case 2501:
      SetState(kChosenState, -1);
      SetState(kKindState, 0);
      SetState(137, 0);
      break;
    case 2502:
      SetUpNumberDialog();
      break;
    case 2503: {
      const bool found = SearchFirstTab(GetTabCount(), false, true);
      // The tab state is written even when no tab has a row; the nothing state then tells that the
      // shop has nothing to list.
      SetState(kTabState, firstTab_);
      if (found) {
        m_needUpdateList = true;
      } else {
        SetState(kNothingState, 1);
      }
      break;
    }
    case 2504:
      GenDlgCtrl::Get().SetMessage(30006, 1, 0);
      SetState(137, 1);
      break;
    case 2515:
      m_needCollectData = true;
      m_headerDirty = true;
      UpdateTabData(false, false, false);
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

void ZarnMenuDlgBasicShop::UpdateHeader() {
  const tl_int32 key = KeyAtCursor();
  const tl_int32 confirmed = GenDlgCtrl::Get().Result_SpinVal;
  // The price state is set before the header is looked up, so it stays current even while the
  // header dialog does not exist. A confirmed number multiplies it in 64 bits.
  tl_int64 price = EntryCount() > 0 ? shop::GetRowPrice(key, BuyPlayer()) : 0;
  if (confirmed >= 1) price *= confirmed;
  SetState(kPriceState, static_cast<tl_int32>(std::clamp<tl_int64>(price, INT32_MIN, INT32_MAX)));
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  EzMenu::EzMenuDialog* header = system ? system->FindDialog(u"Ins_S00-01") : nullptr;
  if (!header) return;
  // Soul and weight are formatted only after a change. The flag survives the early return above,
  // so a change made while the header is missing is written once it appears.
  if (m_headerDirty) {
    const PlayerGameData* player = BuyPlayer();
    tl_wchar text[32];
    TLFormatW(text, 32, u"%d", static_cast<tl_int32>(Soul()));
    if (EzMenu::EzMenuDlgObj* o = header->FindDlgObj(u"text_soul")) o->SetText(text);
    TLFormatW(text, 32, u"%.1f", static_cast<double>(player ? player->equipGameData.GetEquipWeight() : 0.0f));
    if (EzMenu::EzMenuDlgObj* o = header->FindDlgObj(u"text_weight")) o->SetText(text);
    m_headerDirty = false;
  }
  header->SetProperty(1007, VaRerez::VaRerezValue(0));
}

void ZarnMenuDlgBasicShop::Update(float dt) {
  if (!IsVisible()) return;
  ZarnMenuDlgEquipListCommon::Update(dt);
  UpdateTabData(false, false, false);
  UpdateHeader();
  SendShopRows();
  if (m_cursorMoved) PlaceCursor();
  PlaceListCursor();
  SetKeyGuideMsgTags(30000);
  const bool dialogUp = State(17) != 0 || GetMenuManLinks().IsGeneralOwnerOpen();
  // While the number dialog is up, the price tag follows the number being turned: 3 pieces at 300
  // show 900 before anything is confirmed.
  if (dialogUp) {
    ClearKeyGuideTag();
    if (State(kKindState) == 3) {
      SetPriceTag(static_cast<tl_int64>(shop::GetRowPrice(KeyAtCursor(), BuyPlayer())) * GenDlgCtrl::Get().liveSpinValue);
    }
  }
  if (State(kShopState) == 1 && State(136) == 1) {
    SetState(kShopState, 6);
    SetState(136, 0);
  }
}

}  // namespace NS_ZARN
