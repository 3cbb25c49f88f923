/*
 * Lists carried weapons or armour once for each upgrade they can take, and turns the chosen one
 * into its result for soul and materials. CollectEntries fills upgrades_, and the list keys are
 * indices into it, so a key holds only until the next collection. DecideUpgrade records the choice
 * in menu states and fields and moves the shop state to acceptance or refusal; property 1017 then
 * raises the dialog. Update watches for the answer through HandleAnswers, and ExecuteUpgrade
 * checks everything again before it changes the item. Tab, choice and progress live in shared menu
 * states, which other menu dialogs can read.
 */
#include "Source/MenuInGame/Shop/ZarnMenuDlgEquipCustomShop.h"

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
#include "Source/MenuInGame/Shop/ShopLinks.h"
#include "Source/MenuInGame/Shop/ShopRules.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/UpgradeShopRequest.h"
#include "Source/Menu/Widgets/MenuIconAtlas.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Param/Solo/SoloParamRules.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquipCustomShop, ZarnMenuDlgEquipListCommon);

::TLRF::TLRuntimeClass* ZarnMenuDlgEquipCustomShop::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgEquipCustomShop>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgEquipCustomShop::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

using ingame::SetState;
using ingame::Sound;
using ingame::State;
using VaRerez::VaRerezValue;
namespace us = upgradeshop;

constexpr const tl_wchar* kChangeTabStrip = u"Ins_change_tab_select";
constexpr const tl_wchar* kSummary = u"Ins_S02-08";
constexpr const tl_wchar* kListView = u"Ins_I02-02";
constexpr const tl_wchar* kDetailView = u"Ins_S02-07";
constexpr const tl_wchar* kIconDialog = u"DIALOG_\u30A2\u30A4\u30B3\u30F3\u30C0\u30A4\u30A2\u30ED\u30B0";
// Colour for an amount that falls short: the price when soul is too low, or the owned count when
// it is below what is required.
constexpr tl_int32 kShortColour = 66;

PlayerGameData* Player() { return FindLocalPlayerGameData(); }

// A missing dialog or object is skipped. If the colour tag cannot be built the plain text is set,
// so a value is shown either way.
void SetText(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, const tl_wchar* text, tl_int32 colour = -1) {
  EzMenu::EzMenuDlgObj* o = dialog ? dialog->FindDlgObj(object) : nullptr;
  if (!o) return;
  TLString coloured;
  if (colour != -1 && FormatColourTaggedText(colour, text, coloured)) {
    o->SetText(coloured.c_str());
  } else {
    o->SetText(text);
  }
}

// With shown false an empty text is written instead of leaving the object alone, which clears a
// number from an earlier row.
void SetNumber(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, tl_int32 value, bool shown = true,
               tl_int32 colour = -1) {
  tl_wchar text[32] = {};
  if (shown) TLFormatW(text, 32, u"%d", value);
  SetText(dialog, object, text, colour);
}

void ShowObj(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, bool visible) {
  if (EzMenu::EzMenuDlgObj* o = dialog ? dialog->FindDlgObj(object) : nullptr) o->SetVisible(visible);
}

// The goods name of a material id's item (empty for none).
void MaterialName(tl_int32 materialId, tl_wchar* out, tl_size capacity) {
  // Emptied first, so the callers can show the buffer even when no name is found.
  out[0] = 0;
  const MsgMan* messages = MsgMan::GetInstance();
  const MsgText text = materialId >= 0 && messages ? messages->GetGoodsName(materialId) : MsgText();
  if (text) text.CopyTo(out, capacity);
}

void SetNameTag(MsgTagManImp* tags, tl_int32 slot, tl_int32 category, tl_int32 id) {
  if (category == kItemWeapon) {
    WeaponParamRef ref;
    ref.Set(id);
    // The id is stored again after Set, so the name is looked up for exactly the id passed in,
    // upgrade level included.
    ref.id = id;
    tags->SetTagText(slot, GetWeaponNameText(ref));
  } else if (category == kItemProtector) {
    ProtectorParamRef ref;
    ref.Set(id);
    ref.id = id;
    tags->SetTagText(slot, GetProtectorNameText(ref));
  } else {
    tags->SetTagText(slot, u"");
  }
}

}  // namespace

// Both snapshots start at the current state, so MayLeaveByPointer does not compare against unset
// values before the first Update.
ZarnMenuDlgEquipCustomShop::ZarnMenuDlgEquipCustomShop() {
  tabCount_ = 0;
  m_stateNow = m_stateBefore = State(kShopState);
}
ZarnMenuDlgEquipCustomShop::~ZarnMenuDlgEquipCustomShop() {}

// ---- tabs

tl_int32 ZarnMenuDlgEquipCustomShop::CurrentTabRow() const { return us::TabRow(tabs_, State(kTabState)); }

// Worked out afresh from the tab state on each call, so it follows a tab change at once, while
// m_category keeps the category of the last collection.
tl_int32 ZarnMenuDlgEquipCustomShop::CurrentCategory() const {
  return us::GetTabCategory(us::GetMode(), us::GetItemSide(), tabs_, State(kTabState));
}

// Tries the tabs in order by making each one current and collecting it for real, so on success the
// list of the found tab is already loaded. On failure the tab state is left on the last tab tried.
bool ZarnMenuDlgEquipCustomShop::SelectFirstFilledTab() {
  us::BuildUpgradeTabs(us::GetMode(), us::GetItemSide(), tabs_);
  tabCount_ = static_cast<tl_int32>(tabs_.size());
  for (tl_int32 t = 0; t < tabCount_; ++t) {
    SetState(kTabState, t);
    // Refresh notices a tab change only against lastTab_, which may already equal this tab from an
    // earlier opening; the flag forces the collection.
    m_needCollectData = true;
    Refresh();
    if (EntryCount() > 0) return true;
  }
  return false;
}

// Asks the tab strip to move and does not write the tab state here; Refresh collects again when it
// sees that state change. Bit 0 of the value is the direction (1 right, 0 left) and bit 1 marks a
// repeat. m_isMovingTab blocks DecideUpgrade meanwhile.
void ZarnMenuDlgEquipCustomShop::ChangeTab(tl_int32 value) {
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    system->SendDialogEvent(us::GetMode() == us::kModeCustomize ? kChangeTabStrip : GetTabSelectDialogName(), 3019,
                            VaRerezValue(value));
  }
  m_isMovingTab = true;
  m_needUpdateList = true;
  m_cursorMoved = true;
}

// ---- the list

const UpgradeListEntry* ZarnMenuDlgEquipCustomShop::EntryOf(tl_int32 key) const {
  // The pointer leads into upgrades_ and is invalid after the next collection, so it must not be
  // kept across a Refresh.
  return key >= 0 && key < static_cast<tl_int32>(upgrades_.size()) ? &upgrades_[static_cast<tl_size>(key)] : nullptr;
}

// Reads the slot as it is now and not as it was when collected, so a slot emptied since then gives
// -1. For a box entry the item id is the low 28 bits of the key, and all 28 bits set means no
// item.
tl_int32 ZarnMenuDlgEquipCustomShop::SourceIdOf(tl_int32 key) const {
  const UpgradeListEntry* u = EntryOf(key);
  PlayerGameData* player = Player();
  if (!u || !player) return -1;
  if (u->fromInventory) {
    const InventoryEntry* e = player->equipGameData.GetInventory().GetEntry(u->slot);
    return e && e->enabled ? e->itemId : -1;
  }
  const RepositoryEntry* b = player->GetItemBox() ? player->GetItemBox()->GetEntry(u->slot) : nullptr;
  if (!b || !b->InUse()) return -1;
  const tl_int32 id = b->key & 0x0FFFFFFF;
  return id == 0x0FFFFFFF ? -1 : id;
}

// One rule for greying a row, marking its result and, inside ExecuteUpgrade, allowing the change,
// so the list cannot offer what the upgrade would refuse under the same conditions.
bool ZarnMenuDlgEquipCustomShop::Affordable(tl_int32 key) const {
  const UpgradeListEntry* u = EntryOf(key);
  return u && us::CanAffordUpgrade(Player(), CurrentTabRow(), CurrentCategory(), u->resultId, SourceIdOf(key),
                                   u->materialSetId);
}

void ZarnMenuDlgEquipCustomShop::CollectEntries(tl_int32, tl_int32 category, tl_int32, std::vector<tl_int32>& entries,
                                                std::vector<tl_int32>& order) {
  // All three containers are emptied before the player is looked up, so without a player no key
  // can reach an old upgrade.
  entries.clear();
  order.clear();
  upgrades_.clear();
  m_category = category;
  PlayerGameData* player = Player();
  if (!player) return;
  const tl_int32 mode = us::GetMode();
  const tl_int32 tabRow = CurrentTabRow();
  const tl_int32 weaponSet = State(us::kWeaponSetState);
  const EquipInventoryData& inventory = player->equipGameData.GetInventory();
  std::vector<us::UpgradeOption> options;
  for (tl_int32 i = 0; i < inventory.GetCapacity(); ++i) {
    const InventoryEntry* e = inventory.GetEntry(i);
    if (!e || !e->enabled || e->category != category || e->quantity <= 0) continue;
    const tl_int32 id = e->itemId == 0x0FFFFFFF ? -1 : e->itemId;
    if (!us::IsUpgradeCandidate(category, id)) continue;
    if (category == kItemWeapon) {
      us::CollectWeaponOptions(mode, tabRow, id, options);
      // The weapon set of state 252: the results of the alternative set only while it is
      // positive, the others otherwise.
      options.erase(std::remove_if(options.begin(), options.end(),
                                   [&](const us::UpgradeOption& o) {
                                     // A result without a row counts as not alternative: it is
                                     // dropped while the weapon set is positive and kept
                                     // otherwise.
                                     WeaponParamRef ref;
                                     ref.Set(o.resultId);
                                     const bool alternative = ref.row.Bit(257, 0, false);
                                     return weaponSet > 0 ? !(ref.row && alternative) : alternative;
                                   }),
                    options.end());
    } else if (category == kItemProtector) {
      us::CollectArmorOptions(mode, id, options);
    } else {
      options.clear();
    }
    // Each option becomes a row of its own: a weapon with three options takes three rows that
    // share slot i and differ in result and material set.
    for (const us::UpgradeOption& o : options) {
      order.push_back(static_cast<tl_int32>(entries.size()));
      entries.push_back(static_cast<tl_int32>(upgrades_.size()));
      upgrades_.push_back({true, i, o.MaterialSetId(), o.resultId});
    }
  }
  // SortEntries works on the vectors returned by GetEntries and GetOrder, so the result is sorted
  // only if the caller passed those same vectors in.
  SortEntries();
  // Returns to the top when the list no longer fills the window at the old scroll position: 12
  // rows with 8 visible and a scroll of 5 give 12 < 13, so the scroll becomes 0.
  if (static_cast<tl_int32>(entries.size()) < m_visibleRows + m_scrollTop) m_scrollTop = 0;
}

// Sorts by the display index of the source item. Rows of one item share that index, and the stable
// sort keeps them together in the order in which their options were collected.
void ZarnMenuDlgEquipCustomShop::SortEntries() {
  PlayerGameData* player = Player();
  std::vector<tl_int32>& entries = GetEntries();
  auto displayOf = [&](tl_int32 position) {
    const tl_int32 key = position >= 0 && position < static_cast<tl_int32>(entries.size()) ? entries[position] : -1;
    const UpgradeListEntry* u = EntryOf(key);
    // A position without an upgrade sorts as index 0 instead of failing, which keeps the
    // comparison consistent.
    if (!u || !player) return 0;
    if (u->fromInventory) {
      const InventoryEntry* e = player->equipGameData.GetInventory().GetEntry(u->slot);
      return e ? e->displayIndex : 0;
    }
    const RepositoryEntry* b = player->GetItemBox() ? player->GetItemBox()->GetEntry(u->slot) : nullptr;
    return b ? b->displayIndex : 0;
  };
  std::vector<tl_int32>& order = GetOrder();
  std::stable_sort(order.begin(), order.end(), [&](tl_int32 a, tl_int32 b) { return displayOf(a) < displayOf(b); });
}

bool ZarnMenuDlgEquipCustomShop::FillRecord(tl_int32, tl_int32 key, EquipListRecord& record) {
  const UpgradeListEntry* u = EntryOf(key);
  PlayerGameData* player = Player();
  if (!u || !player) return false;
  // The record describes the source item; the result of the upgrade is shown beside it by
  // ShowRows. It returns false when the slot has been emptied since the collection.
  record.byInventoryIndex = false;
  if (u->fromInventory) {
    const InventoryEntry* e = player->equipGameData.GetInventory().GetEntry(u->slot);
    if (!e || !e->enabled) return false;
    record.category = e->category;
    record.itemId = e->itemId;
    record.quantity = e->quantity;
    record.equippedMark = player->equipGameData.FindEquipSlot(e->category, e->itemId, u->slot) >= 0;
    record.thirdValue = 1;
    return true;
  }
  const RepositoryEntry* b = player->GetItemBox() ? player->GetItemBox()->GetEntry(u->slot) : nullptr;
  if (!b || !b->InUse()) return false;
  // The top four bits of the key are used as the category without shifting, because the item
  // categories are compared in that form.
  record.category = static_cast<tl_int32>(static_cast<tl_uint32>(b->key) & 0xF0000000u);
  record.itemId = b->key & 0x0FFFFFFF;
  record.quantity = player->GetItemBox()->CountItem(record.itemId, record.category);
  record.thirdValue = 2;
  return true;
}

bool ZarnMenuDlgEquipCustomShop::IsEntryDisabled(bool, tl_int32 key) const { return EntryOf(key) && !Affordable(key); }

// Only the price is given. Held, maximum and stacks keep the values the caller passed in.
void ZarnMenuDlgEquipCustomShop::RowValues(tl_int32 key, tl_int32& price, tl_int32&, tl_int32&, tl_int32&) {
  const UpgradeListEntry* u = EntryOf(key);
  price = u ? us::UpgradePriceOf(CurrentCategory(), u->resultId) : -1;
}

// ---- decide and carry out

void ZarnMenuDlgEquipCustomShop::DecideUpgrade() {
  if (EntryCount() == 0 || m_isMovingTab) return;
  // The source id is read once and used for the states, the name tags and the checks, so they all
  // speak of the same item.
  const tl_int32 key = KeyAtCursor();
  const UpgradeListEntry* u = EntryOf(key);
  if (!u) return;
  const tl_int32 sourceId = SourceIdOf(key);
  const tl_int32 category = CurrentCategory();
  SetState(kSourceState, sourceId);
  SetState(kChosenState, key);
  SetState(kResultState, u->resultId);
  // These copies outlast the states, which ExecuteUpgrade sets back to -1. UpdateTags takes the
  // item names from them, so the message after an upgrade can still name both source and result.
  m_sourceId = sourceId;
  m_resultId = u->resultId;
  m_decidedCategory = category;
  const tl_int32 price = us::UpgradePriceOf(category, u->resultId);
  if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagInt(-1, kPriceTag, price);
  PlayerGameData* player = Player();
  const bool soul = player && player->GetSoul() >= price;
  const bool materials = us::HasUpgradeMaterials(player, u->materialSetId);
  const tl_int32 row = CurrentTabRow();
  // The group row 15 restriction depends on the source weapon and not on the result, and it
  // applies on that tab alone.
  const bool allowed = !(row == us::kNoConversionRow && us::RefusesGroup15Conversion(sourceId));
  const tl_int32 mode = us::GetMode();
  if (soul && materials && allowed && sourceId >= 0) {
    if (mode == us::kModeCustomize) {
      m_msgId = row == 15 || row == 16 ? 32006 : 32013;
    } else if (mode == us::kModeUpgrade) {
      m_msgId = category == kItemWeapon ? 32000 : 32012;
    } else {
      m_msgId = -1;
    }
    SetState(kShopState, 4);
  } else {
    // The reasons are tried in order: soul, then materials, then 32009 for all that remains, which
    // covers a refused conversion as well as a source item that is gone.
    m_msgId = !soul ? 32001 : (!materials ? 32002 : 32009);
    SetState(kShopState, 7);
  }
  Sound(100);
}

// Works from the stored states and not from the cursor, since frames have passed while the
// question was open. The order is check, change the item, take soul and materials, then clear the
// choice; a failed check returns before anything has changed.
void ZarnMenuDlgEquipCustomShop::ExecuteUpgrade() {
  const tl_int32 key = State(kChosenState);
  const UpgradeListEntry* u = EntryOf(key);
  PlayerGameData* player = Player();
  const tl_int32 result = State(kResultState);
  const tl_int32 category = CurrentCategory();
  // The entry must still be listed with that result, and everything paid for must still be
  // there: otherwise nothing changes and the refusal says why.
  if (!u || !player || result != u->resultId) {
    SetState(kShopState, 3);
    return;
  }
  const tl_int32 sourceId = SourceIdOf(key);
  if (!us::CanAffordUpgrade(player, CurrentTabRow(), category, result, sourceId, u->materialSetId)) {
    const tl_int32 price = us::UpgradePriceOf(category, result);
    m_msgId = player->GetSoul() < price ? 32001 : (!us::HasUpgradeMaterials(player, u->materialSetId) ? 32002 : 32009);
    SetState(kShopState, 7);
    return;
  }
  // Copied by value, so the slot and the material set stay usable whatever happens to upgrades_
  // while the inventory changes.
  const UpgradeListEntry entry = *u;
  if (entry.fromInventory) {
    player->equipGameData.ChangeEntryItemId(entry.slot, result);
  } else if (RepositoryData* box = player->GetItemBox()) {
    if (RepositoryEntry* b = box->GetEntry(entry.slot)) {
      // Keeps the category in the top four bits and replaces the 28 id bits: key 0x10001388 (id
      // 5000) with result 5100 becomes 0x100013EC.
      b->key = static_cast<tl_int32>((static_cast<tl_uint32>(b->key) & 0xF0000000u) |
                                     (static_cast<tl_uint32>(result) & 0x0FFFFFFFu));
    }
  }
  GetShopLinks().MarkPlayerEquipmentChanged();
  const tl_int32 price = us::UpgradePriceOf(category, result);
  player->SetSoul(shop::SoulAfter(player->GetSoul(), price, 1, true));
  us::TakeMaterials(player, entry.materialSetId);
  SetState(kChosenState, -1);
  SetState(kSourceState, -1);
  us::UpgradeOption next;
  const tl_int32 mode = us::GetMode();
  // Asks whether the result can itself be upgraded further in this mode and tab. If it cannot, the
  // item drops out of the list, and the scroll position is adjusted for the shorter list.
  const bool further = category == kItemProtector ? us::FindArmorOption(mode, result, next)
                                                  : (category == kItemWeapon && us::FindWeaponOption(mode, CurrentTabRow(), result, next));
  if (!further) AdjustScrollAfterRemove();
  SetState(kResultState, -1);
  SetState(us::DoneState(), 1);
  const tl_int32 row = CurrentTabRow();
  if (mode == us::kModeCustomize) {
    m_msgId = row == 15 || row == 16 ? 32021 : 32022;
  } else if (mode == us::kModeUpgrade) {
    m_msgId = category == kItemWeapon ? 32020 : 32023;
  } else {
    m_msgId = -1;
  }
  SetState(kShopState, 5);
}

// ---- leaving

void ZarnMenuDlgEquipCustomShop::Leave() { SetState(kShopState, 6); }
// Clears state 67 as well, because OnInput ignores most keys while it is set and a later opening
// would start out blocked.
void ZarnMenuDlgEquipCustomShop::CloseNow() {
  SetState(kShopState, 0);
  SetState(67, 0);
}
bool ZarnMenuDlgEquipCustomShop::MayLeaveByPointer() const {
  // Needs state 3 now and in the last two snapshots taken by Update. A click that has just closed
  // a message, and so brought state 3 back, therefore cannot also leave the shop.
  return State(kShopState) == 3 && m_stateNow == 3 && m_stateBefore == 3;
}

void ZarnMenuDlgEquipCustomShop::OnInput() {
  // Tested before state 67, so this input closes the shop even while the other keys are held back.
  if (TestInputBit(154)) {
    CloseNow();
    Sound(100);
    return;
  }
  if (State(67) != 0) return;
  if (TestInputBit(142)) return MoveCursor(true, true);
  if (TestInputBit(134) || TestInputBit(138)) return MoveCursor(true, false);
  if (TestInputBit(143)) return MoveCursor(false, true);
  if (TestInputBit(135) || TestInputBit(139)) return MoveCursor(false, false);
  // The entries with value 2 or more are the repeat forms. Each is tested before the plain form of
  // its direction, so if both bits are set the repeat form is sent.
  const struct {
    tl_int32 bit, value;
  } tabs[] = {{145, 3}, {136, 1}, {144, 2}, {137, 0}};
  for (const auto& t : tabs) {
    if (TestInputBit(t.bit)) return ChangeTab(t.value);
  }
  if (TestInputBit(162)) {
    // The detail view needs an item to describe, so the switch is ignored on an empty list. Update
    // makes the two dialogs follow the flag.
    if (EntryCount() > 0 && EntryOf(KeyAtCursor())) {
      m_detailView = !m_detailView;
      m_needUpdateList = true;
      m_cursorMoved = true;
    }
    return;
  }
  if (TestInputBit(150)) return DecideUpgrade();
  if (TestInputBit(151)) {
    Leave();
    Sound(200);
    return;
  }
  if (TestInputBit(156) && m_detailView) {
    const tl_int32 category = CurrentCategory();
    tl_int32 request = 0;
    if (category == kItemProtector) {
      request = 53;
    } else if (category == kItemWeapon) {
      WeaponParamRef ref;
      // The request is chosen from the source weapon and not from the result. The kinds 10 and 11
      // are tested first, so such a weapon gets 51 even if it also has one of the four flags.
      ref.Set(SourceIdOf(KeyAtCursor()));
      request = ref.IsKind10() || ref.IsKind11() ? 51 : (ref.HasAnyFlagOfFour() ? 52 : 50);
    }
    SetPendingMenuRequest(request);
  }
}

void ZarnMenuDlgEquipCustomShop::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  // The rows answer the pointer only in the list view.
  if ((event == kLeftClick || event == kEntered || event == kWheel) && m_detailView) return;
  if (event == kLeftRepeat && key == 0) {
    // Key 0 is the tab strip. Its right end from 0.935 and its left end up to 0.05 change the tab,
    // and the middle is swallowed without effect. At 0.95 without repeat the value is 1; at 0.03
    // with repeat it is 2.
    const bool right = info.relative[0] >= 0.935f;
    if (right || info.relative[0] <= 0.05f) ChangeTab((right ? 1 : 0) + 2 * (info.repeatAtPress != 0 ? 1 : 0));
    return;
  }
  ShopDialogFrame::OnInput(event, key, info);
}

// ---- open and close

void ZarnMenuDlgEquipCustomShop::Open() {
  ZarnMenuDlgEquipListCommon::OnCreate();
  CreateShopDebugPage(u"ZarnMenuDlgEquipCustomShop", kShopState);
  SetState(kChosenState, -1);
  tabStateIndex = kTabState;
  SetState(kTabState, 0);
  listCursorVisible = false;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const tl_int32 mode = us::GetMode();
  if (mode == us::kModeUpgrade || mode == us::kModeCustomize) {
    us::BuildUpgradeTabs(mode, us::GetItemSide(), tabs_);
    tabCount_ = static_cast<tl_int32>(tabs_.size());
    if (system) {
      system->SendDialogEvent(kChangeTabStrip, 3017, VaRerezValue(0));
      // The strip has kMaxTabSlots places, so a longer tab list is announced with that many. The
      // 5000 event after it hands over the number of the state that holds the current tab.
      system->SendDialogEvent(kChangeTabStrip, 3018, VaRerezValue(std::min(tabCount_, kMaxTabSlots)));
      system->SendDialogEvent(kChangeTabStrip, 5000, VaRerezValue(kTabState));
      system->SendDialogEvent(kChangeTabStrip, 5004,
                              VaRerez::VaRerezMakeStringValue(TLGetDefaultHeap(), GetName() ? GetName() : u""));
    }
    ShowTabIcons();
  } else {
    tabs_.clear();
    tabCount_ = 0;
  }
  if (system) {
    system->SendDialogEvent(GetTabSelectDialogName(), 3017, VaRerezValue(0));
    system->SendDialogEvent(GetTabSelectDialogName(), 3018, VaRerezValue(1));
    system->SendDialogEvent(GetTabSelectDialogName(), 5000, VaRerezValue(kTabState));
    if (EzMenu::EzMenuDialog* strip = system->FindDialog(GetTabSelectDialogName())) strip->SetVisible(false);
  }
  ShowObj(this, u"repair_tab_select", false);
  listMode = 5;
  // SelectFirstFilledTab also loads the list, so the shop enters state 3 with rows ready. State 8
  // means that no tab has anything to upgrade.
  SetState(kShopState, SelectFirstFilledTab() ? 3 : 8);
  AddPointerRegions();
}

// Registers the areas the pointer can hit, under the keys the input handler receives: 0 the tab
// strip, 1 the scroll bar, 100 + i and 200 + i for row i. Objects that cannot be found are left
// out, and another kind of menu system gets no regions.
void ZarnMenuDlgEquipCustomShop::AddPointerRegions() {
  auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem());
  if (!zarn) return;
  AddMenuDialogEntry(this, kWholeKey);
  const tl_int32 rows = std::min(m_visibleRows, kMaxRefreshRows);
  EzMenu::EzMenuDialog* data = zarn->FindDialog(u"Ins_data_list");
  EzMenu::EzMenuDialog* anchors = zarn->FindDialog(kListView);
  // Without the list view the row anchors are the dialog's own.
  if (!anchors) anchors = this;
  for (tl_int32 i = 0; i < rows; ++i) {
    tl_wchar name[32];
    TLFormatW(name, 32, u"list%d", i);
    if (EzMenu::EzMenuDlgObj* o = data ? data->FindDlgObj(name) : nullptr) zarn->AddLayoutCheckEntry(o, this, 200 + i, 0, 0);
    TLFormatW(name, 32, u"list_cursor%d_0", i);
    if (EzMenu::EzMenuDlgObj* o = anchors->FindDlgObj(name)) zarn->AddLayoutCheckEntry(o, this, 100 + i, 0, 0);
  }
  if (EzMenu::EzMenuDlgObj* bar = anchors->FindDlgObj(u"scrollbar")) {
    const LayoutCheckSettings settings = InitLayoutCheckSettings('J');
    zarn->AddLayoutCheckEntryFrom(this, 1, &settings, bar);
  }
  EzMenu::EzMenuDialog* placement = zarn->FindDialog(u"DIALOG_\u914D\u7F6E\u30C0\u30A4\u30A2\u30ED\u30B0");
  if (EzMenu::EzMenuDlgObj* strip = placement ? placement->FindDlgObj(u"S02-05") : nullptr) {
    const LayoutCheckSettings settings = InitLayoutCheckSettings('G');
    zarn->AddLayoutCheckEntryFrom(this, 0, &settings, strip);
  }
}

void ZarnMenuDlgEquipCustomShop::Close() {
  CloseFrame();
  // The permission states and the weapon set hold for one visit. Left set, they would bring their
  // tabs and their weapon filter into the next opening.
  for (tl_int32 s = us::kFirstPermissionState; s <= us::kLastPermissionState; ++s) SetState(s, 0);
  SetState(us::kWeaponSetState, 0);
}

void ZarnMenuDlgEquipCustomShop::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgEquipListCommon::SetProperty(id, value);
  // A value that is not a number counts as 0, so for 1016 and 1017 it acts like an explicit 0.
  const bool number = value.IsInt() || value.IsFloat();
  const tl_int32 v = number ? MenuPropertyInt(value) : 0;
  switch (id) {
    case 1001:
    case 2505:
      m_needUpdateList = true;
      Refresh();
      break;
    case 1004:
      Open();
      SetState(kChosenState, -1);
      m_needUpdateList = m_needCollectData = true;
      m_detailView = false;
      m_cursorMoved = true;
      m_pageState = 0;
      // Keeps the tab inside the list. Without tabs the upper limit is -1, and the outer max turns
      // that into 0.
      SetState(kTabState, std::max(0, std::min(State(kTabState), tabCount_ - 1)));
      SetProperty(1001, VaRerezValue(1));
      for (tl_int32 s = 300; s <= 329; ++s) SetState(s, 0);
      break;
    case 1005:
      Close();
      break;
    case 1016:
      if (v == 0) m_animRequest = 1;
      if (v == 1) m_animRequest = 2;
      break;
    // The value picks the dialog: 0 asks for confirmation, 1 and 2 show the message prepared
    // earlier, 3 says that there is nothing to upgrade. Each sets a wait flag, without which
    // Update would not look for the answer.
    case 1017: {
      GenDlgCtrl& request = GenDlgCtrl::Get();
      if (v == 0) {
        request.SetMessage(m_msgId, 1, 2);
        SetState(137, 1);
        SetState(84, 1);
        request.RequestDialog(2);
        m_waitConfirm = true;
      } else if (v == 1 || v == 2) {
        request.SetMessage(m_msgId, 1, 2);
        SetState(137, 1);
        request.RequestDialog(1);
        (v == 1 ? m_waitMessageA : m_waitMessageB) = true;
      } else if (v == 3) {
        const tl_int32 text = us::GetMode() == us::kModeCustomize
                                  ? 32011
                                  : (us::GetItemSide() == us::kSideArmour ? 32010 : 32003);
        request.SetMessage(text, 1, 0);
        SetState(137, 1);
        request.RequestDialog(1);
        m_waitFinal = true;
      }
      break;
    }
    case 2316:
      Sound(0);
      break;
    default:
      break;
  }
}

// ---- each frame

void ZarnMenuDlgEquipCustomShop::HandleAnswers() {
  if (!m_waitConfirm && !m_waitMessageA && !m_waitMessageB) return;
  if (State(17) != 0 || GetMenuManLinks().IsGeneralOwnerOpen()) return;
  const GenDlgCtrl& request = GenDlgCtrl::Get();
  const tl_int32 answer = request.Result_ButtonID;
  if (!(answer == 0 || answer == 1 || answer == 2 || State(136) != 0)) return;
  if (m_waitConfirm) {
    m_waitConfirm = false;
    // Only button 1 carries out the upgrade, and ExecuteUpgrade sets the next shop state itself.
    // Any other answer, or a forced close through state 136, goes back to the list.
    if (answer == 1) {
      ExecuteUpgrade();
      m_needUpdateList = m_needCollectData = m_cursorMoved = true;
    } else {
      SetState(kShopState, 3);
    }
  } else if (m_waitMessageA) {
    m_waitMessageA = false;
    SetState(kShopState, 3);
  } else {
    m_waitMessageB = false;
    SetState(kShopState, 3);
  }
}

// Cheap to call every frame: without a tab change or a raised flag it returns at once. lastTab_ is
// what notices that the strip has moved the tab state.
void ZarnMenuDlgEquipCustomShop::Refresh() {
  const tl_int32 tab = State(kTabState);
  if (tab != lastTab_) {
    lastTab_ = tab;
    m_needCollectData = true;
  }
  if (!m_needUpdateList && !m_needCollectData) return;
  m_needUpdateList = true;
  RefreshRows(0, tab, CurrentCategory());
  ShowRows();
}

// Fills the result and cost panels of the visible rows and keeps the cursor row's values for
// ShowSummary. They are reset first, so with no row under the cursor the summary shows neither
// material nor counts.
void ZarnMenuDlgEquipCustomShop::ShowRows() {
  m_cursorPrice = m_cursorRequired = m_cursorOwned = 0;
  m_cursorMaterial = -1;
  m_cursorHideCount = true;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  PlayerGameData* player = Player();
  const tl_int32 category = CurrentCategory();
  for (tl_int32 i = 0; i < m_visibleRows && i < kMaxRefreshRows; ++i) {
    const tl_int32 r = m_scrollTop + i;
    const tl_int32 key = KeyAtPosition(r);
    const UpgradeListEntry* u = EntryOf(key);
    tl_wchar name[64];
    // The result panels start four numbers after the row index, so row 0 uses Ins_list_set4 and
    // row 2 Ins_list_set6.
    TLFormatW(name, 64, u"Ins_list_set%d", i + 4);
    tl_wchar costName[64];
    TLFormatW(costName, 64, u"Ins_list_cost%d", i);
    EzMenu::EzMenuDialog* cost = system ? system->FindDialog(costName) : nullptr;
    // A row past the end, or one whose source item has gone, hides both its panels, because they
    // would otherwise keep showing the previous content.
    if (!u || SourceIdOf(key) == -1) {
      if (system) {
        if (EzMenu::EzMenuDialog* result = system->FindDialog(name)) result->SetVisible(false);
      }
      if (cost) cost->SetVisible(false);
      continue;
    }
    const bool affordable = Affordable(key);
    if (system) {
      system->SendDialogEvent(name, 5003, VaRerezValue(-1));
      system->SendDialogEvent(name, 5001, VaRerezValue(category));
      system->SendDialogEvent(name, 5000, VaRerezValue(u->resultId));
      system->SendDialogEvent(name, 2451, VaRerezValue(0));
      system->SendDialogEvent(name, 2455, VaRerezValue(0));
      system->SendDialogEvent(name, 5013, VaRerezValue(0));
      system->SendDialogEvent(name, 5015, VaRerezValue(affordable ? 0 : 1));
      system->SendDialogEvent(name, 1007, VaRerezValue(0));
    }
    tl_int32 price = 0, required = 0, owned = 0, material = -1;
    bool hidden = false;
    if (u->materialSetId != -1) {
      price = us::UpgradePriceOf(category, u->resultId);
      us::FirstMaterial(u->materialSetId, material, required, hidden);
      owned = us::OwnedMaterialCount(player, material);
    }
    // Stored here because ShowSummary runs every frame while this method runs only on a refresh.
    if (r == m_scrollTop + m_cursorRow) {
      m_cursorPrice = price;
      m_cursorRequired = required;
      m_cursorOwned = owned;
      m_cursorMaterial = material;
      m_cursorHideCount = hidden;
    }
    if (!cost) continue;
    cost->SetVisible(u->materialSetId != -1);
    tl_wchar materialText[128];
    tl_int32 category2 = 0, itemId = -1;
    MaterialName(us::DecodeMaterial(material, category2, itemId) ? itemId : -1, materialText, 128);
    SetText(cost, u"text_param_item0", materialText);
    SetNumber(cost, u"text_cost", price);
    // Counts are shown only for a set that names a material and does not hide them; otherwise the
    // numbers are blanked together with the text between them.
    const bool counts = material != -1 && !hidden;
    SetNumber(cost, u"text_item0", required, counts);
    SetNumber(cost, u"text_has_item0", owned, counts);
    ShowObj(cost, u"text", counts);
  }
  if (system && EntryCount() > 0) {
    const bool weapon = category == kItemWeapon;
    for (const tl_wchar* panel : {u"Ins_data_simple_arms", u"Ins_data_simple_armor"}) {
      EzMenu::EzMenuDialog* dialog = system->FindDialog(panel);
      if (!dialog) continue;
      const bool shown = (panel[15] == u'a' && panel[16] == u'r' && panel[17] == u'm' && panel[18] == u's') == weapon;
      dialog->SetVisible(shown);
      if (!shown) continue;
      const tl_int32 key = KeyAtCursor();
      const UpgradeListEntry* u = EntryOf(key);
      system->SendDialogEvent(panel, 5001, VaRerezValue(category));
      system->SendDialogEvent(panel, 5000, VaRerezValue(SourceIdOf(key)));
      system->SendDialogEvent(panel, 5005, VaRerezValue(u ? u->resultId : -1));
    }
  }
}

void ZarnMenuDlgEquipCustomShop::ShowSummary() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  EzMenu::EzMenuDialog* summary = system ? system->FindDialog(kSummary) : nullptr;
  if (!summary) return;
  PlayerGameData* player = Player();
  const tl_int64 soul = player ? player->GetSoul() : 0;
  SetNumber(summary, u"text_soul", static_cast<tl_int32>(soul));
  // Soul is read live while the price comes from the last ShowRows, so the price turns to the
  // short colour as soon as soul drops below it. Exactly enough keeps the normal colour.
  SetNumber(summary, u"text_cost", m_cursorPrice, true, soul < m_cursorPrice ? kShortColour : -1);
  tl_wchar materialText[128];
  tl_int32 category = 0, itemId = -1;
  MaterialName(us::DecodeMaterial(m_cursorMaterial, category, itemId) ? itemId : -1, materialText, 128);
  SetText(summary, u"text_param_item0", materialText);
  const bool counts = m_cursorMaterial != -1 && !m_cursorHideCount;
  ShowObj(summary, u"text", counts);
  SetNumber(summary, u"text_has_item0", m_cursorOwned, counts, m_cursorOwned < m_cursorRequired ? kShortColour : -1);
  SetNumber(summary, u"text_item0", m_cursorRequired, counts);
}

// Each slot has two objects, one for the current tab and one for the others, and just one of them
// is visible. A row with icon 12 uses icon 12 while current and 112 otherwise; slots past the tab
// count hide both.
void ZarnMenuDlgEquipCustomShop::ShowTabIcons() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  EzMenu::EzMenuDialog* strip = system ? system->FindDialog(kChangeTabStrip) : nullptr;
  EzMenu::EzMenuDialog* icons = system ? system->FindDialog(kIconDialog) : nullptr;
  if (!strip || !icons) return;
  const tl_int32 current = State(kTabState);
  for (tl_int32 i = 0; i < kMaxTabSlots; ++i) {
    tl_wchar on[48], off[48];
    TLFormatW(on, 48, u"tab_changeover_%d", i);
    TLFormatW(off, 48, u"ItemIcon0_%d", i);
    if (i >= tabCount_) {
      ShowObj(strip, on, false);
      ShowObj(strip, off, false);
      continue;
    }
    const tl_int32 row = us::TabRow(tabs_, i);
    EzMenu::EzMenuDlgObj* onIcon = FindEquipIconObject(us::TabIconId(row, true), icons);
    EzMenu::EzMenuDlgObj* offIcon = FindEquipIconObject(us::TabIconId(row, false), icons);
    // If either icon is missing, the slot is left as it was instead of being shown half filled.
    if (!onIcon || !offIcon) continue;
    if (EzMenu::EzMenuDlgObj* o = strip->FindDlgObj(on)) {
      CopySpriteSource(onIcon, o->GetShape());
      o->SetVisible(i == current);
    }
    if (EzMenu::EzMenuDlgObj* o = strip->FindDlgObj(off)) {
      CopySpriteSource(offIcon, o->GetShape());
      o->SetVisible(i != current);
    }
  }
}

void ZarnMenuDlgEquipCustomShop::UpdateTags() {
  const tl_int32 mode = us::GetMode();
  const tl_int32 side = us::GetItemSide();
  const tl_int32 guide = mode == us::kModeCustomize ? 32002
                         : mode == us::kModeUpgrade ? (side == us::kSideArmour ? 32001 : 32000)
                                                    : 0;
  if (State(67) != 0) {
    SetKeyGuideMsgTags(19000);
    SetKeyGuideMsgTag399(guide);
  } else {
    SetKeyGuideMsgTags(guide);
  }
  // Has to come after the guide tags are set, which would otherwise bring the key guide back while
  // a dialog is open.
  if (State(17) != 0 || GetMenuManLinks().IsGeneralOwnerOpen()) ClearKeyGuideTag();
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags) return;
  const tl_int32 title = mode == us::kModeCustomize ? 120021
                         : mode == us::kModeUpgrade ? (side == us::kSideArmour ? 120020 : 120012)
                                                    : -1;
  const MsgMan* messages = MsgMan::GetInstance();
  const MsgText text = title >= 0 && messages ? messages->GetMenuOther(title) : MsgText();
  tags->SetTagText(464, text);
  SetNameTag(tags, 129, m_decidedCategory, m_sourceId);
  SetNameTag(tags, 130, m_decidedCategory, m_resultId);
}

// m_animRequest is what was asked for and m_anim what has been started. While they differ, the
// animation is started; once they match and it has stopped, the shop state changes: opening (1)
// leads to 3, closing (2) to 0. Both then return to 0.
void ZarnMenuDlgEquipCustomShop::UpdateAnimation() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const tl_wchar* self = GetName() ? GetName() : u"";
  const bool playing = system && MenuPropertyInt(system->QueryDialogAnimationPlaying(self, 0)) != 0;
  if (m_animRequest == m_anim) {
    if (playing) return;
    if (m_anim == 1) SetState(kShopState, 3);
    if (m_anim == 2) SetState(kShopState, 0);
    m_anim = m_animRequest = 0;
    return;
  }
  if (playing) {
    // An animation that is still running is turned round with a speed of -1 instead of starting
    // the other one, so a quick close during opening continues from the current picture.
    SetAnimationSpeed(-1.0f, 0);
  } else if (system && (m_animRequest == 1 || m_animRequest == 2)) {
    system->PlayDialogAnimation(self, m_animRequest == 1 ? u"S02_open_menu" : u"S02_close_menu", 1.0f, 0);
  }
  m_anim = m_animRequest;
}

void ZarnMenuDlgEquipCustomShop::Update(float dt) {
  // The snapshots are shifted before anything else can change the state, and also while the dialog
  // is hidden, so they cover the last two frames without a gap.
  m_stateBefore = m_stateNow;
  m_stateNow = State(kShopState);
  if (IsVisible()) {
    ZarnMenuDlgEquipListCommon::Update(dt);
    // Answers come before the refresh, so an upgrade carried out in this frame is already in the
    // list drawn below.
    HandleAnswers();
    Refresh();
    if (EntryCount() == 0) m_detailView = false;
    if (m_detailView != m_detailShown) {
      EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
      EzMenu::EzMenuDialog* list = system ? system->FindDialog(kListView) : nullptr;
      EzMenu::EzMenuDialog* detail = system ? system->FindDialog(kDetailView) : nullptr;
      // The view switches only when both dialogs exist. Otherwise m_detailShown stays behind and
      // the switch is tried again in the next frame.
      if (list && detail) {
        list->SetVisible(!m_detailView);
        detail->SetVisible(m_detailView);
        m_detailShown = m_detailView;
        SetProperty(2505, VaRerezValue(0));
        Sound(0);
      }
    }
    ShowSummary();
    ShowTabIcons();
    UpdateTags();
    m_cursorVisible = EntryCount() > 0;
    if (m_cursorMoved) PlaceCursor();
    PlaceListCursor();
    UpdateAnimation();
    // State 136 set to 1 asks for a forced close; it is cleared once handled, so the request is
    // not answered twice.
    if (State(kShopState) != 0 && State(136) == 1) {
      SetState(kShopState, 0);
      if (MenuMan* menu = ingame::Menu(); menu && menu->IsMenuOrDialogOpen()) SetState(17, 0);
      SetState(136, 0);
    }
  }
  // Stands outside the visibility test, so the last message can still close the shop when the
  // dialog is hidden. Any of its answers leads to state 0, as there is no list to go back to.
  if (m_waitFinal && State(17) == 0 && !GetMenuManLinks().IsGeneralOwnerOpen()) {
    const tl_int32 answer = GenDlgCtrl::Get().Result_ButtonID;
    if (answer == 0 || answer == 1 || answer == 2 || State(136) != 0) {
      SetState(kShopState, 0);
      m_waitFinal = false;
    }
  }
}

}  // namespace NS_ZARN
