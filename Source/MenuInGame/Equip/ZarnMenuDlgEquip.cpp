/*
 * Runs the equipment screen as two dialogs that work together through numbered menu states and one
 * shared record. The grid maps equipment slots to cells, refreshes icons and captions while
 * visible, and turns a decision on a slot into states for the candidate list, or a removal into a
 * change of the player's game data. The controller plays the opening and closing animations and
 * sets the scene state when they end. It also puts up confirmations and sends a yes back to the
 * grid or the list as event 2600 or 2602. The scene state decides which input counts.
 */
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquip.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/EquipMagicData.h"
#include "Source/GameRule/MenuRefSpecialEffect.h"
#include "Source/GameData/ItemRows.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Frames/MenuListHelpers.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/Equip/EquipScreenLinks.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipObjects.h"
#include "Source/MenuInGame/Equip/ZarnMenuPcParam.h"
#include "Source/MenuInGame/EquipMenuClassTables.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/ZarnMenuDlgStartTab.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquip, ZarnMenuDlgButtonGroup);
ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgEquipment, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgEquip::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgEquip>(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgEquip::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgEquipment::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgEquipment>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgEquipment::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

using namespace equipscreen;
using ingame::SetState;
using ingame::Sound;
using ingame::State;

namespace {

// Row and column of each slot on the grid (the hidden slot has none).
constexpr tl_int32 kSlotCells[kSlots][2] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}, {1, 2}, {1, 4}, {1, 3}, {1, 5}, {2, 0}, {2, 1},
                                           {2, 2},  {2, 3}, {-1, -1}, {2, 4}, {2, 5}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}};
// Indexed by slot. Slots that share a caption repeat its id, as slots 0 and 2 do with 112012, and
// the hidden slot has 0.
constexpr tl_int32 kCaptionIds[kSlots] = {112012, 112011, 112012, 112011, 112013, 112014, 112013, 112014, 112001, 112002,
                                          112003, 112004, 0,      112020, 112020, 112030, 112030, 112030, 112030, 112030};
// The order matters: UpdatePanels draws the spell icons into entry 0.
constexpr const tl_wchar* kStatusPanels[] = {u"Ins_R02-00", u"Ins_R02-03", u"Ins_R02-04"};
constexpr const tl_wchar* kListInstance = u"Ins_I02-02";
constexpr const tl_wchar* kGridInstance = u"Ins_I02-00";
// The attuned-spell slots the trim looks at, highest first.
constexpr tl_int32 kMagicSlots = 12;

// Looked up again at each use and null when there is no local player data, so callers test it.
PlayerGameData* Player() { return FindLocalPlayerGameData(); }

// The general dialog is answered: none is up any more and an answer (0, 1, 2) came, or
// a force close is asked for.
bool GeneralDialogAnswered() {
  // A dialog that is still up is never taken as answered, not even under a force close.
  if (State(kGeneralDialogState) != 0 || GetMenuManLinks().IsGeneralOwnerOpen()) return false;
  const tl_int32 answer = GenDlgCtrl::Get().Result_ButtonID;
  // A force close counts as an answer even when no button was pressed. The result then need not be
  // 1, which UpdateAnswers treats as a no.
  return (answer >= 0 && answer <= 2) || State(kForceCloseState) != 0;
}

void SendToDialog(EzMenu::detail::EzMenuSystemImpl* system, const tl_wchar* name, tl_int32 id, tl_int32 value) {
  // The event is dropped without a sign when the system or the named dialog does not exist.
  EzMenu::EzMenuDialog* dialog = system ? system->FindDialog(name) : nullptr;
  if (dialog) dialog->SetProperty(id, VaRerez::VaRerezValue(value));
}

}  // namespace

// ---- the slot table

namespace equipscreen {

// There is no range check: a slot of -1 falls through to goods, so callers must test the slot or
// the item id as well.
tl_int32 CategoryOfSlot(tl_int32 slot) {
  if (slot >= 0 && slot <= 7) return kEquipCategoryWeapon;
  if (slot >= 8 && slot <= 12) return kEquipCategoryProtector;
  if (slot == kRingSlot0 || slot == kRingSlot1) return kEquipCategoryAccessory;
  return kEquipCategoryGoods;
}

// The tests rely on their ascending order. Groups are finer than categories: slot 4 has the weapon
// category but belongs to the ammunition group.
tl_int32 ListGroupOfSlot(tl_int32 slot) {
  if (slot < 0 || slot >= kSlots) return -1;
  if (slot <= 3) return kGroupWeapons;
  if (slot <= 7) return kGroupAmmunition;
  if (slot <= 12) return kGroupProtectors;
  if (slot <= kRingSlot1) return kGroupRings;
  return kGroupGoods;
}

// Leaves row and column untouched when it returns false, so callers must look at the result or
// start from values they can accept.
bool GridCellOfSlot(tl_int32 slot, tl_int32& row, tl_int32& column) {
  if (slot < 0 || slot >= kSlots || slot == kHiddenSlot) return false;
  row = kSlotCells[slot][0];
  column = kSlotCells[slot][1];
  return true;
}

tl_int32 CaptionIdOfSlot(tl_int32 slot) { return slot >= 0 && slot < kSlots ? kCaptionIds[slot] : 0; }

// Ammunition carries the weapon category, so among weapons the item id decides whether a count is
// shown.
bool ShowsCount(tl_int32 category, tl_int32 itemId) {
  if (category == kEquipCategoryGoods) return true;
  return category == kEquipCategoryWeapon && itemrows::IsArrowOrBolt(itemId);
}

// Tells what stands in the way of replacing the ring at the old inventory index: 0 nothing, 1 the
// weight limit, 2 too few attunement slots, 3 the flag in the ring's own row. The first check that
// applies decides, in the order 3, 2, 1. A missing new entry means plain removal. The weight limit
// is read as stored, so it has to be refreshed before the call.
tl_int32 CheckRingChange(PlayerGameData& player, tl_int32 oldInventoryIndex, tl_int32 newInventoryIndex) {
  EquipGameData& equip = player.equipGameData;
  const InventoryEntry* old = equip.GetInventoryEntry(oldInventoryIndex);
  if (!old || old->category != kEquipCategoryAccessory) return 0;
  // The ring effect that comes and goes: the row's effect when it is of the kind that
  // holds one, else none.
  auto effectOf = [](const InventoryEntry* entry) {
    if (!entry || entry->category != kEquipCategoryAccessory) return -1;
    const EquipParamAccessoryRef row(entry->itemId);
    return row.row && row.row.U8(45, 0) == 2 ? row.row.S32(0, -1) : -1;
  };
  const InventoryEntry* replacement = equip.GetInventoryEntry(newInventoryIndex);
  // Compares effects, not items: replacing one ring with another that holds the same effect
  // returns 0 before any other check runs. Two rings without such an effect compare as -1 and -1
  // and also return 0.
  if (effectOf(old) == effectOf(replacement)) return 0;
  const EquipParamAccessoryRef oldRow(old->itemId);
  if (oldRow.row && oldRow.row.Bit(60, 1, false)) return 3;
  // The later checks take precedence over the earlier: the spells over the weight.
  const EquipMagicData* magic = equip.GetMagicData();
  if (magic) {
    // The removal is tried on a local effect set, so the check does not take the ring's effect
    // away from the player. Without a menu effect set the trial starts from an empty one.
    MenuRefSpecialEffect without;
    if (const SpecialEffect* effects = GetMenuHelperLinks().GetMenuEffectSet(player)) without.Assign(*effects);
    without.RemoveAccessoryEffect(old->itemId);
    // A negative number of free slots means that more is attuned than would fit without the ring.
    // Exactly 0 still fits.
    if (magic->FreeAttunementSlots(&without) < 0) return 2;
  }
  return player.weightLimits.inventoryWeightLimit < equip.SumInventoryItemValues() ? 1 : 0;
}

}  // namespace equipscreen

EquipScreenShared& GetEquipScreenShared() {
  // One instance is built on the first call and then serves every caller, so what one dialog
  // leaves here stays until it is overwritten.
  static EquipScreenShared shared;
  return shared;
}

// ---- the grid

ZarnMenuDlgEquip::ZarnMenuDlgEquip() { m_cancelEnabled = true; }

ZarnMenuDlgEquip::~ZarnMenuDlgEquip() {
  // The debug labels hold the addresses of this object's fields, so they must go before the fields
  // do.
  DbgMenuRemoveOwned(debugNode);
  // Clears the pointer only when it still names this grid. If a newer grid has registered itself,
  // its entry has to stay.
  if (GetEquipScreenShared().grid == this) GetEquipScreenShared().grid = nullptr;
}

void ZarnMenuDlgEquip::OnOpen() {
  m_row = 0;
  m_column = 0;
}

void ZarnMenuDlgEquip::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgButtonGroup::SetProperty(id, value);
  switch (id) {
    case kRowCountProperty:
    case kColumnCountProperty:
      if (id == kRowCountProperty) rowCountReceived = true;
      if (id == kColumnCountProperty) columnCountReceived = true;
      // The two counts may arrive in either order. Building waits for both because slot positions
      // depend on the column count, and gridBuilt keeps a repeated count from building again.
      if (rowCountReceived && columnCountReceived && !gridBuilt) BuildGrid();
      break;
    case 1006:
      OnSlotFocusLost();
      break;
    case 2511:
      CycleDisplayMode();
      break;
    case 2600:
      UnequipSlot(false);
      break;
    case 2602:
      UnequipSlot(true);
      break;
    default:
      break;
  }
}

// Runs once per grid. It computes the slot positions, gives the buttons their icon class, adds the
// debug labels, attaches the cursor and at last registers the areas that the pointer can hit. The
// steps up to the display mode need no ZarnMenuSys; the pointer areas do.
void ZarnMenuDlgEquip::BuildGrid() {
  const tl_int32 c = m_columnCount;
  // Each entry is row times column count plus column, matching kSlotCells. With 7 columns slot 5,
  // at row 1 and column 4, gets 7 + 4 = 11. The hidden slot's 0 is only a filler and equals the
  // position of slot 1.
  const tl_int32 positions[kSlots] = {c,         0,         c + 1,     1,     c + 2,     c + 4,     c + 3,
                                      c + 5,     2 * c,     2 * c + 1, 2 * c + 2, 2 * c + 3, 0,       2 * c + 4,
                                      2 * c + 5, 2,         3,         4,     5,         6};
  for (tl_int32 s = 0; s < kSlots; ++s) slotPosition[s] = positions[s];
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  for (tl_int32 s = 0; s < kSlots; ++s) {
    tl_int32 row = 0, column = 0;
    if (!GridCellOfSlot(s, row, column) || !FindButton(row, column) || !system) continue;
    tl_wchar name[32];
    TLFormatW(name, 32, u"button%d_%d", row, column);
    system->SetDlgObjClass(GetName(), name, u"ZarnMenuDlgObjEquipIcon");
  }
  if (MenuMan* menu = ingame::Menu()) {
    if (!debugNode && menu->GetDebugNode()) {
      debugNode = AddDbgMenuStaticLabelNode(menu->GetDebugNode(), u"ZarnMenuDlgEquip");
      DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_int32>(u"m_displayMode : %d", &displayMode));
      DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_int32>(u"row : %d", &m_row));
      DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_int32>(u"column : %d", &m_column));
    }
  }
  if (system) AttachCursorDialog(u"cursor", system, this);
  GetEquipScreenShared().grid = this;
  // Set before the cast below can end the method, so the grid still finds its slots when the
  // system is not a ZarnMenuSys.
  gridBuilt = true;
  // This steps the mode once, so the first panel shown is the one that follows the field's
  // starting value.
  CycleDisplayMode();
  auto* zarn = dynamic_cast<ZarnMenuSys*>(system);
  if (!zarn) return;
  for (tl_int32 s = 0; s < kSlots; ++s) {
    tl_int32 row = 0, column = 0;
    if (!GridCellOfSlot(s, row, column)) continue;
    tl_wchar name[32];
    TLFormatW(name, 32, u"cursor%d_%d", row, column);
    // The key carries the slot number, which OnInput gets back by subtracting kSlotKeyBase.
    if (EzMenu::EzMenuDlgObj* o = FindDlgObj(name)) zarn->AddLayoutCheckEntry(o, this, kSlotKeyBase + s, 0.0f, 0.0f);
  }
  zarn->AddLayoutCheckEntryFrom(this, kDialogKey, nullptr, nullptr);
  // The two category arrows belong to the placement dialog, but their entries name this dialog and
  // use the keys that OnInput tests.
  if (EzMenu::EzMenuDialog* placement = zarn->FindDialog(ZarnMenuDlgStartTab::kPlacementDialog)) {
    if (EzMenu::EzMenuDlgObj* o = placement->FindDlgObj(u"category_right"))
      zarn->AddLayoutCheckEntry(o, this, kCategoryRightKey, 0.0f, 0.0f);
    if (EzMenu::EzMenuDlgObj* o = placement->FindDlgObj(u"category_left"))
      zarn->AddLayoutCheckEntry(o, this, kCategoryLeftKey, 0.0f, 0.0f);
  }
}

tl_int32 ZarnMenuDlgEquip::FindSlotAtPosition(tl_int32 position) const {
  if (!gridBuilt) return -1;
  for (tl_int32 s = 0; s < kSlots; ++s) {
    // The hidden slot is left out because its filler position is a real cell that belongs to slot
    // 1.
    if (s != kHiddenSlot && slotPosition[s] == position) return s;
  }
  return -1;
}

// Gives -1 where the cursor stands on a cell without a slot. With 7 columns, row 1 and column 6
// make 13, a position no slot has.
tl_int32 ZarnMenuDlgEquip::FindSlotAtCursor() const { return FindSlotAtPosition(m_row * m_columnCount + m_column); }

void ZarnMenuDlgEquip::Update(float dt) {
  if (!IsVisible()) return;
  ZarnMenuDlgButtonGroup::Update(dt);
  RefreshSlotIcons();
  ShowSlotCaption();
  // A force close resets the scene, the start phase, the key guide and the line help, then clears
  // its own request so that the reset happens once.
  if (State(kSceneState) != 0 && State(kForceCloseState) == 1) {
    SetState(kSceneState, 0);
    if (State(kStartPhaseState) != 0) SetState(kStartPhaseState, 0);
    SetState(kKeyGuideState, -2);
    SetState(kLineHelpState, -1);
    SetState(kForceCloseState, 0);
  }
  // The attuned spells must fit the slots the equipment leaves: the highest go first.
  PlayerGameData* player = Player();
  EquipMagicData* magic = player ? player->equipGameData.GetMagicData() : nullptr;
  // Each pass clears one spell and tests again. With spells in slots 0, 3 and 7, slot 7 is cleared
  // first and slot 3 next if that was not enough. The break ends the loop when no spell is left or
  // a slot cannot be cleared; otherwise it would never finish.
  while (magic && !magic->IsWithinCapacity()) {
    tl_int32 highest = -1;
    for (tl_int32 k = kMagicSlots - 1; k >= 0 && highest < 0; --k) {
      if (magic->GetMagicId(k) >= 0) highest = k;
    }
    if (highest < 0 || !magic->ClearMagicSlot(highest)) break;
  }
}

// Reads every slot from the game data again instead of tracking changes, so an icon follows a
// change whatever caused it. Without a player all icons are set to empty.
void ZarnMenuDlgEquip::RefreshSlotIcons() {
  PlayerGameData* player = Player();
  for (tl_int32 s = 0; s < kSlots; ++s) {
    tl_int32 row = 0, column = 0;
    if (!GridCellOfSlot(s, row, column)) continue;
    auto* icon = dynamic_cast<ZarnMenuDlgObjEquipIcon*>(FindButton(row, column));
    if (!icon) continue;
    const tl_int32 category = CategoryOfSlot(s);
    const tl_int32 id = player ? player->equipGameData.GetSlotItemId(s) : -1;
    tl_int32 count = 0;
    if (player && id >= 0 && ShowsCount(category, id)) {
      count = player->equipGameData.GetEntryQuantity(player->equipGameData.GetSlotInventoryIndex(s));
    }
    // The category is merged into the item id as bits, so one number tells the icon both. An empty
    // slot sends plain -1, without a category.
    icon->SetProperty(5000, VaRerez::VaRerezValue(id < 0 ? -1 : (id | category)));
    icon->SetProperty(5012, VaRerez::VaRerezValue(count));
    icon->SetProperty(1007, VaRerez::VaRerezValue(0));
  }
}

void ZarnMenuDlgEquip::ShowSlotCaption() {
  // May be -1. The caption id is then 0 and the item id stays -1, so the name lookup is skipped.
  const tl_int32 slot = FindSlotAtCursor();
  MsgMan* msg = MsgMan::GetInstance();
  SetDialogObjectText(this, u"text_category", msg ? msg->GetInGameMenu(CaptionIdOfSlot(slot)) : MsgText(u"?InGameMenu?"));
  PlayerGameData* player = Player();
  const tl_int32 id = player && slot >= 0 ? player->equipGameData.GetSlotItemId(slot) : -1;
  MsgText name;
  if (msg && id >= 0) {
    switch (CategoryOfSlot(slot)) {
      case kEquipCategoryWeapon:
        name = msg->GetWeaponName(id);
        break;
      case kEquipCategoryProtector:
        name = msg->GetProtectorName(id);
        break;
      case kEquipCategoryAccessory:
        name = msg->GetAccessoryName(id);
        break;
      default:
        name = msg->GetGoodsName(id);
        break;
    }
  }
  // Also runs for an empty slot, with a default text, so the name of the slot visited before does
  // not stay on screen.
  SetDialogObjectText(this, u"text_item-name", name);
}

void ZarnMenuDlgEquip::SendToStatusPanels(tl_int32 id) {
  for (const tl_wchar* panel : kStatusPanels) SendToDialog(GetMenuSystem(), panel, id, 0);
}

void ZarnMenuDlgEquip::OnSlotFocusLost() {
  PlaceCursor();
  // The range check leaves the state table alone when no usable result index is set. OnDecide
  // writes the chosen slot to the same state, and -1 takes it back.
  if (m_resultStateIndex >= 0 && m_resultStateIndex <= 499) SetState(m_resultStateIndex, -1);
  SendToStatusPanels(1007);
  GetEquipScreenLinks().NotifyEquipState();
}

void ZarnMenuDlgEquip::CycleDisplayMode() {
  // The modes run 2, 1, 0 and then 2 again. Any other value also leads to 2.
  displayMode = displayMode == 2 ? 1 : displayMode == 1 ? 0 : 2;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  EzMenu::EzMenuDialog* placement = system ? system->FindDialog(ZarnMenuDlgStartTab::kPlacementDialog) : nullptr;
  if (!placement) return;
  const struct {
    const tl_wchar* name;
    tl_int32 mode;
  } panels[] = {{u"R02-00", 2}, {u"R02-03", 1}, {u"R02-04", 0}};
  for (const auto& p : panels) {
    // Exactly one of the three modes matches, so showing one panel hides the other two.
    if (EzMenu::EzMenuDlgObj* o = placement->FindDlgObj(p.name)) o->SetVisible(displayMode == p.mode);
  }
}

// Adjusts the column for moves between the top row, whose slots reach column 6, and the lower
// rows, whose slots end at column 5. Down from row 0 takes column 6 to 5 and 5 to 4; up from row 1
// takes 5 to 6 and 4 to 5. Returns whether the column changed.
bool ZarnMenuDlgEquip::OnBeforeMove(tl_int32 direction, bool wrap) {
  const tl_int32 before = m_column;
  if (direction == kDown) {
    if (m_row == 0 && (m_column == 5 || m_column == 6)) --m_column;
    // Wrapping from the bottom row round to the top.
    if (wrap && m_row == m_rowCount - 1 && m_rowCount > 1 && (m_column == 4 || m_column == 5)) ++m_column;
  } else if (direction == kUp) {
    if (m_row == 1 && (m_column == 4 || m_column == 5)) ++m_column;
    // Wrapping from the top row round to the bottom.
    if (wrap && m_row == 0 && (m_column == 5 || m_column == 6)) --m_column;
  }
  return m_column != before;
}

void ZarnMenuDlgEquip::OnMoved(bool changed) {
  if (!changed) return;
  Sound(0);
  SendEventToNestedDialog(FindDlgObj(u"cursor"), GetMenuSystem(), 8060);
}

// Hands the slot under the cursor to the candidate list. The slot, the item to compare with and
// the list group are stored before the list gets event 5000, and the scene changes last, so
// whatever reacts to either finds the values of this slot.
void ZarnMenuDlgEquip::OnDecide() {
  if (!GetEquipScreenLinks().CanChangeEquipment()) {
    Sound(200);
    return;
  }
  if (State(kStartPhaseState) != 2 || State(kSceneState) != kSceneChoosing) return;
  Sound(100);
  const tl_int32 slot = FindSlotAtCursor();
  if (slot < 0) return;
  SetState(kSelectedSlotState, slot);
  if (m_resultStateIndex >= 0 && m_resultStateIndex <= 499) SetState(m_resultStateIndex, slot);
  // Cleared first, so that a part code from an earlier protector does not remain for a slot of
  // another group.
  SetState(kPartCodeState, -1);
  PlayerGameData* player = Player();
  EquipScreenShared& shared = GetEquipScreenShared();
  shared.compareCategory = CategoryOfSlot(slot);
  shared.compareItemId = player ? player->equipGameData.GetSlotItemId(slot) : -1;
  shared.compareDurability = player && slot != kHiddenSlot ? player->equipGameData.GetSlotItemDurability(slot) : 0;
  const tl_int32 group = ListGroupOfSlot(slot);
  SetState(kListGroupState, group);
  if (group == kGroupProtectors && player) {
    ProtectorParamRef row;
    row.Set(player->equipGameData.GetSlotItemId(slot));
    // The code is 12 plus the part byte of the equipped protector: a byte of 2 gives 14. With no
    // row for the equipped item the code stays -1.
    if (row.row) SetState(kPartCodeState, 12 + row.row.U8(210, 0));
  }
  SendToDialog(GetMenuSystem(), kListInstance, 5000, 0);
  SetState(kSceneState, kSceneListAsked);
}

void ZarnMenuDlgEquip::OnCancel() {
  Sound(200);
  SetState(kSceneState, kSceneClosing);
  // Only phase 2 steps back to 1; any other phase is left as it is.
  if (State(kStartPhaseState) == 2) SetState(kStartPhaseState, 1);
}

void ZarnMenuDlgEquip::PageCategory(bool right) {
  // Both tables are indexed by the page context and describe one ring: 2, 3, 21, 42 and back to 2.
  // Context 1, for example, goes right to 21 and left to 2. A new page needs a change in both
  // tables and in the range check.
  static constexpr tl_int32 kRight[4] = {3, 21, 42, 2};
  static constexpr tl_int32 kLeft[4] = {42, 2, 3, 21};
  const tl_int32 s = State(kPageContextState);
  if (s < 0 || s > 3) return;
  if (SwitchStartMenuTab(right ? kRight[s] : kLeft[s])) Sound(0);
}

bool ZarnMenuDlgEquip::HandleInput() {
  // The click flags are taken and cleared before anything can return, so a click lasts for one
  // call at most and cannot page later when the base class uses up the input.
  const bool right = categoryRightClicked;
  const bool left = categoryLeftClicked;
  categoryRightClicked = false;
  categoryLeftClicked = false;
  if (ZarnMenuDlgButtonGroup::HandleInput()) return true;
  if (TestInputBit(25)) {
    ingame::ResetTransient();
    Sound(100);
    return false;
  }
  if (right || TestInputBit(157)) {
    PageCategory(true);
  } else if (left || TestInputBit(158)) {
    PageCategory(false);
  } else if (TestInputBit(kRemoveInput)) {
    const tl_int32 slot = FindSlotAtCursor();
    if (GetEquipScreenLinks().CanChangeEquipment() && slot >= 0) {
      PlayerGameData* player = Player();
      const tl_int32 index = player ? player->equipGameData.GetSlotInventoryIndex(slot) : -1;
      const bool empty = !player || !player->equipGameData.GetInventoryEntry(index);
      // An empty slot needs no question and goes straight to the removal. When ConfirmRingRemoval
      // returns false it has already changed the scene, and the removal waits for event 2600 or
      // 2602.
      if (empty || ConfirmRingRemoval(index)) {
        UnequipSlot(false);
        Sound(200);
      }
    } else if (slot >= 0) {
      Sound(200);
    }
  } else if (TestInputBit(kDisplayModeInput)) {
    CycleDisplayMode();
    Sound(300);
  }
  return false;
}

// Returns true when the ring can go without a question or notice. Otherwise it sets the scene that
// belongs to the result and returns false, and the caller must leave the slot as it is.
bool ZarnMenuDlgEquip::ConfirmRingRemoval(tl_int32 inventoryIndex) {
  PlayerGameData* player = Player();
  // Must come before CheckRingChange, which compares against the stored weight limit.
  GetEquipScreenLinks().RefreshWeightLimits();
  const tl_int32 result = player ? CheckRingChange(*player, inventoryIndex, -1) : 0;
  static constexpr tl_int32 kScenes[4] = {0, kSceneRingCarryNotice, kSceneRingSpellNotice, kSceneRingBreaks};
  if (result < 1 || result > 3) return true;
  // Origin 0 marks the grid as the asker, so UpdateAnswers sends the answer here and not to the
  // list.
  GetEquipScreenShared().confirmOrigin = 0;
  SetState(kSceneState, kScenes[result]);
  return false;
}

// Empties the slot under the cursor and, with destroy set, first removes its item from the
// inventory. The cursor's slot is read at the time of the call, so a confirmed removal acts on
// wherever the cursor stands when the answer arrives.
void ZarnMenuDlgEquip::UnequipSlot(bool destroy) {
  const tl_int32 slot = FindSlotAtCursor();
  PlayerGameData* player = Player();
  if (slot < 0 || !player) return;
  EquipGameData& equip = player->equipGameData;
  if (destroy) {
    // The index has to be read while the slot still refers to the item, before UnequipSlot below.
    const tl_int32 index = equip.GetSlotInventoryIndex(slot);
    if (equip.GetInventoryEntry(index)) equip.RemoveInventoryItem(index, false);
  }
  equip.UnequipSlot(slot);
  EquipScreenLinks& links = GetEquipScreenLinks();
  if (links.HasPlayerChr()) {
    equip.SyncQuickSlotSelection();
    // Rings pass false and so ask for no rebuild of the appearance; every other slot does.
    links.OnSlotChanged(slot, slot != kRingSlot0 && slot != kRingSlot1);
  }
  SendToStatusPanels(1007);
}

void ZarnMenuDlgEquip::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo&) {
  // Pointer events count only while a slot is being chosen, so the list, the notices and the
  // animations are not disturbed from the grid.
  if (State(kSceneState) != kSceneChoosing) return;
  // The key of the hidden slot is refused because that slot has no cell to move the cursor to.
  const bool slotKey = key >= kSlotKeyBase && key < kSlotKeyBase + kSlots && key != kSlotKeyBase + kHiddenSlot;
  switch (event) {
    case kLeftClick:
    case kEntered:
      // A click on an arrow only sets a flag; HandleInput does the paging, in the same place as
      // the buttons.
      if (event == kLeftClick && key == kCategoryRightKey) categoryRightClicked = true;
      if (event == kLeftClick && key == kCategoryLeftKey) categoryLeftClicked = true;
      if (slotKey) {
        // Taken before the cursor moves, so that OnMoved can stay silent when the pointer enters
        // the slot that is already selected.
        const tl_int32 before = FindSlotAtCursor();
        tl_int32 row = 0, column = 0;
        GridCellOfSlot(key - kSlotKeyBase, row, column);
        m_row = row;
        m_column = column;
        PlaceCursor();
        OnMoved(before != key - kSlotKeyBase);
        // Entering a slot only selects it. A left click selects it first and then decides, so
        // OnDecide works on the slot that was clicked.
        if (event == kLeftClick) OnDecide();
      }
      break;
    case kRightClick:
      if (key == kDialogKey) OnCancel();
      break;
    default:
      break;
  }
}

// ---- the controller

ZarnMenuDlgEquipment::ZarnMenuDlgEquipment() {
  MenuMan* menu = ingame::Menu();
  // Without a debug menu the node stays unset, and Update then skips the synchronising.
  if (!menu || !menu->GetDebugNode()) return;
  debugNode = AddDbgMenuStaticLabelNode(menu->GetDebugNode(), u"装備メニュー|Equipment Menu");
  AddDbgMenuTweaker<tl_int32>(debugNode, &debugScene_, u"Scene Flag:%d", -9999, 9999, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugNode, &debugSlot_, u"Select Slot Idx:%d", -9999, 9999, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugNode, &debugItem_, u"Select Equip Id:%d", -9999, 9999, 1, 0, 1.0f);
  SyncDebugValues();
}

ZarnMenuDlgEquipment::~ZarnMenuDlgEquipment() { DbgMenuRemoveOwned(debugNode); }

// The page edits the three states: a value changed on the page is written back, then the
// page shows the states again. What the page showed last is this screen's own: a screen
// made anew (after a return to the title) starts from its fields and writes nothing back
// over the scene its opening asked for.
void ZarnMenuDlgEquipment::SyncDebugValues() {
  const tl_int32 states[3] = {kSceneState, kSelectedSlotState, kEquippedFromListState};
  tl_int32* fields[3] = {&debugScene_, &debugSlot_, &debugItem_};
  for (tl_int32 i = 0; i < 3; ++i) {
    // If the page showed 3 and the field now holds 5, 5 is written to the state. If the field
    // still holds 3 while the game moved the state to 4, nothing is written and the page takes
    // over 4.
    if (*fields[i] != debugShown_[i]) SetState(states[i], *fields[i]);
    *fields[i] = State(states[i]);
    debugShown_[i] = *fields[i];
  }
}

void ZarnMenuDlgEquipment::OnOpen() {
  SetState(kSelectedSlotState, -1);
  SetState(kKeyGuideState, -2);
  SetState(kLineHelpState, -1);
}

void ZarnMenuDlgEquipment::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 v = MenuPropertyInt(value);
  if (id == 1016) {
    // Only the wish is recorded here; RunPresentation acts on it in the next visible update, so a
    // later request in the same frame replaces an earlier one.
    if (v == 0) menuRequested = kOpen;
    if (v == 1) menuRequested = kClose;
    if (v == 2) listRequested = kOpen;
    if (v == 3) listRequested = kClose;
  } else if (id == 1017 && v >= 0 && v <= 4) {
    RequestConfirmation(v);
  }
}

// Puts up one of five dialogs and arms the matching flag, which tells UpdateAnswers what to do
// once the dialog is answered. An unknown kind returns before the sound and arms nothing.
void ZarnMenuDlgEquipment::RequestConfirmation(tl_int32 kind) {
  GenDlgCtrl& request = GenDlgCtrl::Get();
  switch (kind) {
    case 0: {
      request.SetMessage(12021, 1, 0);
      // GeneralDialogAnswered takes any result from 0 to 2 as an answer, so one left from an
      // earlier dialog must be cleared.
      request.Result_ButtonID = -1;
      request.Result_SpinVal = 0;
      // The spell that would go: the one in the highest occupied attunement slot.
      PlayerGameData* player = Player();
      EquipMagicData* magic = player ? player->equipGameData.GetMagicData() : nullptr;
      // Searches downwards like the trim in ZarnMenuDlgEquip::Update, so the spell named is the
      // first one that the trim would clear. When none is attuned the tag text is not set.
      for (tl_int32 k = kMagicSlots - 1; magic && k >= 0; --k) {
        const tl_int32 spell = magic->GetMagicId(k);
        if (spell < 0) continue;
        MsgMan* msg = MsgMan::GetInstance();
        MsgTagManImp* tags = MsgTagManImp::GetInstance();
        if (msg && tags) {
          tl_wchar name[128] = {};
          msg->GetMagicName(spell).CopyTo(name, 128);
          tags->SetTagText(264, name);
        }
        break;
      }
      SetState(kFocusedButtonState, 1);
      SetState(kOwnRequestState, 1);
      request.SetDialogType(2);
      armed[kApplyUnequip] = true;
      break;
    }
    case 1:
    case 2:
      request.SetMessage(kind == 1 ? 12020 : 12010, 1, 0);
      SetState(kOwnRequestState, 1);
      request.RequestDialog(1);
      armed[kind == 1 ? kBackToListB : kBackToListA] = true;
      break;
    case 3:
      // The shared notice kind picks between two messages; both lead out of the list.
      request.SetMessage(GetEquipScreenShared().noticeKind == 0 ? 12030 : 12031, 1, 0);
      SetState(kOwnRequestState, 1);
      request.RequestDialog(1);
      armed[kLeaveList] = true;
      break;
    case 4:
      request.SetMessage(12041, 1, 2);
      SetState(kFocusedButtonState, 1);
      SetState(kOwnRequestState, 1);
      request.RequestDialog(2);
      armed[kApplyDestroy] = true;
      break;
    default:
      return;
  }
  Sound(100);
}

void ZarnMenuDlgEquipment::Update(float dt) {
  if (!IsVisible()) {
    ZarnMenuDialog::Update(dt);
    return;
  }
  if (debugNode) SyncDebugValues();
  // Answers come before the panels, so the key guide already follows a scene that an answer has
  // just set. The animations come last and may move the scene on for the next frame.
  UpdateAnswers();
  UpdatePanels();
  UpdateAnimations();
  ZarnMenuDialog::Update(dt);
}

// Waits until a confirmation is armed and the general dialog is answered, then clears the flags so
// that each answer is used once.
void ZarnMenuDlgEquipment::UpdateAnswers() {
  bool any = false;
  for (bool a : armed) any = any || a;
  if (!any || !GeneralDialogAnswered()) return;
  const bool yes = GenDlgCtrl::Get().Result_ButtonID == 1;
  const bool fromList = GetEquipScreenShared().confirmOrigin == 1;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  for (tl_int32 kind : {kApplyUnequip, kApplyDestroy}) {
    if (!armed[kind]) continue;
    armed[kind] = false;
    const tl_int32 event = kind == kApplyUnequip ? 2600 : 2602;
    if (yes) {
      // A yes goes to whichever dialog asked. From the list it also leaves the list, while a no
      // returns to it; from the grid both answers lead back to choosing a slot.
      SendToDialog(system, fromList ? kListInstance : kGridInstance, event, 0);
      SetState(kSceneState, fromList ? kSceneLeavingList : kSceneChoosing);
    } else {
      SetState(kSceneState, fromList ? kSceneListActive : kSceneChoosing);
    }
  }
  // These are notices, so the button pressed does not matter. Leaving the list is written second
  // and wins if both kinds are armed.
  if (armed[kBackToListA] || armed[kBackToListB]) SetState(kSceneState, kSceneListActive);
  if (armed[kLeaveList]) SetState(kSceneState, kSceneLeavingList);
  armed[kBackToListA] = armed[kBackToListB] = armed[kLeaveList] = false;
}

void ZarnMenuDlgEquipment::UpdatePanels() {
  EquipScreenShared& shared = GetEquipScreenShared();
  const tl_int32 scene = State(kSceneState);
  PlayerGameData* player = Player();
  // The candidate list's preview draws the spell panel itself, with its own count.
  if (!shared.previewDrawn && scene != kSceneLeavingList) {
    EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
    EzMenu::EzMenuDialog* panel = system ? system->FindDialog(kStatusPanels[0]) : nullptr;
    ShowMagicSlotIcons(panel, kIconAtlasDialogName, player ? player->equipGameData.GetMagicData() : nullptr, -1);
  }
  // The flag holds for one frame: the preview has to set it again for each frame in which it draws
  // the panel.
  shared.previewDrawn = false;
  // Must come before FillPrev, so that the record is filled after the limits are up to date.
  GetEquipScreenLinks().RefreshWeightLimits();
  ZarnMenuPcParam& record = GetMenuPcParam();
  record.FillPrev(player, -1.0f);
  if (player) FillStatusTextTags(record);
  // Only the two scenes that wait for a choice have a guide text. In the others the id is -1, and
  // tag 399 keeps what it had.
  const tl_int32 guide = scene == kSceneChoosing ? 12000 : scene == kSceneListActive ? 12001 : -1;
  if (State(kDetailHelpState) != 0) {
    SetKeyGuideMsgTags(19000);
  } else {
    SetKeyGuideMsgTags(guide);
  }
  if (guide >= 0) SetKeyGuideMsgTag399(guide);
  // Comes last so that it overrides the guide chosen above while a general dialog is up.
  if (State(kGeneralDialogState) != 0) ClearKeyGuideTag();
}

// Carries one open or close request through its animation and sets the scene when that ends.
// `shown` is the request being played and `requested` the newest one; they differ only until the
// next call. The menu and the list each have their own pair and animation slot, so one can run
// without touching the other.
void ZarnMenuDlgEquipment::RunPresentation(tl_int32& shown, tl_int32& requested, tl_int32 slot,
                                           const tl_wchar* openScene, const tl_wchar* closeScene, bool list) {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const bool playing = IsAnimationPlaying(slot);
  if (requested != shown) {
    if (playing) {
      // A change of mind during playback turns the running animation round instead of starting the
      // other one. A close during the opening plays the opening backwards, and its end then counts
      // as closed.
      SetAnimationSpeed(-1.0f, slot);
    } else if (system && (requested == kOpen || requested == kClose)) {
      system->PlayDialogAnimation(GetName(), requested == kOpen ? openScene : closeScene, 1.0f, slot);
    }
    shown = requested;
    // Returns at once, so the end of the animation is looked for in a later call and not in the
    // one that started it.
    return;
  }
  if (playing || shown == kNone) return;
  if (!list) {
    SetState(kSceneState, shown == kOpen ? kSceneChoosing : kSceneClosed);
  } else if (shown == kOpen) {
    SetState(kSceneState, kSceneListActive);
    SetState(kEquippedFromListState, -1);
  } else {
    SetState(kSceneState, kSceneChoosing);
  }
  // Both are reset, so the scene is set once per request and the same request can be made again
  // later.
  shown = kNone;
  requested = kNone;
}

void ZarnMenuDlgEquipment::UpdateAnimations() {
  // The menu goes first: if both animations end in one frame, the scene set by the list is the one
  // that stays.
  RunPresentation(menuShown, menuRequested, 0, u"I02_open_menu", u"I02_close_menu", false);
  RunPresentation(listShown, listRequested, 1, u"I02_open_list", u"I02_close_list", true);
}

}  // namespace NS_ZARN
