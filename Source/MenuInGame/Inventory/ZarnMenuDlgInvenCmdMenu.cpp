/*
 * Runs the row of four item commands that opens over the inventory list. The inventory sends what
 * the item allows as properties, which become grey-outs here, and a decided column is left in
 * ZarnMenuDlgInventory::PendingInventoryCommand for the inventory's own update to take. Both
 * dialogs share state 2: at 4 this menu takes pointer input, and cancelling puts it back to 2.
 * After one decide or cancel commandLatched refuses further ones, so a new opening has to send
 * property 1006 first.
 */
#include "Source/MenuInGame/Inventory/ZarnMenuDlgInvenCmdMenu.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/MenuInGame/EquipMenuClassTables.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/Inventory/ZarnMenuDlgInventory.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kEquipFamilyClassTable, ZarnMenuDlgInvenCmdMenu, ZarnMenuDlgButtonGroup);

::TLRF::TLRuntimeClass* ZarnMenuDlgInvenCmdMenu::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgInvenCmdMenu>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgInvenCmdMenu::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

// Indexed by column; Update() writes the current one to states 78 and 79.
const tl_int32 ZarnMenuDlgInvenCmdMenu::kHelpTexts[4] = {11007, 11004, 11005, 11006};

namespace {
using ingame::SetState;
using ingame::Sound;
using ingame::State;
}  // namespace

ZarnMenuDlgInvenCmdMenu::ZarnMenuDlgInvenCmdMenu() { m_cancelEnabled = true; }

void ZarnMenuDlgInvenCmdMenu::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgButtonGroup::SetProperty(id, value);
  // The flags hold the opposite of the property, so value 0 sets them: 1010 with 0 makes the item
  // not discardable and 1 clears that again.
  const bool zero = MenuPropertyInt(value) == 0;
  switch (id) {
    case 1004:
      SetUp();
      break;
    case 1005:
      if (auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) zarn->ClearLayoutCheckEntries();
      SetState(100, 0);
      break;
    case 1006:
      // The inventory sends 1010, 5000 and 2006 before 1006 when it opens the menu, so the
      // grey-outs drawn here come from the new item's flags.
      RefreshGreyOuts();
      commandLatched = false;
      break;
    case 1010:
      notDiscardable = zero;
      break;
    case 2006:
      notDepositable = zero;
      break;
    case 5000:
      notUsable = zero;
      break;
    default:
      break;
  }
}

void ZarnMenuDlgInvenCmdMenu::SetUp() {
  m_rowCount = 1;
  m_columnCount = 4;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (system) AttachCursorDialog(u"cursor", system, this);
  // Drops a command left from earlier, which the inventory would otherwise carry out in its next
  // update.
  ZarnMenuDlgInventory::PendingInventoryCommand = -1;
  SetVisible(false);
  RefreshGreyOuts();
  commandLatched = false;
  auto* zarn = dynamic_cast<ZarnMenuSys*>(system);
  if (!zarn) return;
  for (tl_int32 c = 0; c < 4; ++c) {
    tl_wchar name[16];
    TLFormatW(name, 16, u"cursor%d_0", c);
    // The key is the column number, so OnInput() can use a pointer key directly as m_column.
    if (EzMenu::EzMenuDlgObj* o = FindDlgObj(name)) zarn->AddLayoutCheckEntry(o, this, c, 0.0f, 0.0f);
  }
  zarn->AddLayoutCheckEntryFrom(this, kWholeMenuKey, nullptr, nullptr);
}

void ZarnMenuDlgInvenCmdMenu::RefreshGreyOuts() {
  if (EzMenu::EzMenuDlgObj* o = FindDlgObj(u"grayout_drop00")) o->SetVisible(notUsable);
  if (EzMenu::EzMenuDlgObj* o = FindDlgObj(u"grayout_drop01")) o->SetVisible(notDiscardable);
  tl_wchar name[24];
  TLFormatW(name, 24, u"cursor%d_%d", m_column, m_row);
  EzMenu::EzMenuDlgObj* cursor = FindDlgObj(u"cursor");
  // The cursor takes over the rectangle of the cell object, "cursor2_0" for column 2 in row 0.
  // When either object is missing it stays where it is.
  if (EzMenu::EzMenuDlgObj* at = FindDlgObj(name); cursor && at) cursor->SetRect(at->GetRect());
}

void ZarnMenuDlgInvenCmdMenu::Update(float dt) {
  // Hidden, only the watched state (state 2 at 4) shows it; the press that opened it
  // (the inventory's decide of the same frame) does not act in it.
  if (!IsVisible()) {
    ZarnMenuDialog::Update(dt);
    if (IsVisible()) RefreshGreyOuts();
    return;
  }
  // Not once its watched state has moved on (the inventory closed earlier this frame).
  const tl_int32 watched = GetWatchedIndex();
  if (watched >= 0 && watched < MenuMan::kStates && State(watched) != GetWatchedValue()) {
    ZarnMenuDlgButtonGroup::Update(dt);
    return;
  }
  const tl_int32 help = m_column >= 0 && m_column < 4 ? kHelpTexts[m_column] : 0;
  SetState(78, help);
  SetState(79, help);
  // A right click is only noted in OnInput() and carried out here. The request is dropped even
  // when OnCancel() refuses it because of the latch.
  if (cancelRequested) {
    OnCancel();
    cancelRequested = false;
  }
  ZarnMenuDlgButtonGroup::Update(dt);
  // An item that became usable loses its grey-out while the menu is open.
  const tl_int32 entry = State(114);
  if (entry != -1 && notUsable && ZarnMenuDlgInventory::InventoryDialog &&
      ZarnMenuDlgInventory::InventoryDialog->IsItemUsableFromMenu(entry)) {
    // This step can only lift the grey-out; putting it back is left to property 5000, which the
    // inventory sends while state 2 is 4.
    notUsable = false;
  }
  RefreshGreyOuts();
}

bool ZarnMenuDlgInvenCmdMenu::HandleInput() {
  const bool acted = ZarnMenuDlgButtonGroup::HandleInput();
  if (TestInputBit(154)) {
    if (State(2) != 0) {
      SetState(2, 0);
      // With a general dialog open, state 136 also tells ProcessInventoryAnswers() to count that
      // dialog as answered.
      if (State(17) != 0 || GetMenuManLinks().IsGeneralOwnerOpen()) SetState(136, 1);
    }
    if (State(8)) {
      SetState(8, 0);
      SetState(125, 0);
    }
    SetState(78, -2);
    SetState(79, -2);
  }
  return acted;
}

void ZarnMenuDlgInvenCmdMenu::OnDecide() {
  if (commandLatched) return;
  // A refused command does not set the latch, so the player can move to another button and decide
  // again. Columns 2 and 3 have no such check here.
  if ((m_column == 0 && notUsable) || (m_column == 1 && notDiscardable)) {
    Sound(200);
    return;
  }
  if (m_column < 0 || m_column > 3) return;
  ZarnMenuDlgInventory::PendingInventoryCommand = m_column;
  Sound(100);
  commandLatched = true;
}

void ZarnMenuDlgInvenCmdMenu::OnCancel() {
  if (commandLatched) return;
  Sound(200);
  // Value 2 gives input back to the inventory list.
  SetState(2, 2);
  commandLatched = true;
}

void ZarnMenuDlgInvenCmdMenu::OnMoved(bool changed) {
  if (!changed) return;
  SendEventToNestedDialog(FindDlgObj(u"cursor"), GetMenuSystem(), 8060);
  Sound(0);
}

void ZarnMenuDlgInvenCmdMenu::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo&) {
  if (State(2) != 4) return;
  if (event == kLeftClick && key >= 0 && key <= 3) {
    m_column = key;
    m_row = 0;
    // The column is set first because OnDecide() reads it, so one click both selects and decides.
    OnDecide();
  } else if (event == kEntered && key >= 0 && key <= 3) {
    m_column = key;
    m_row = 0;
    OnMoved(true);
  } else if (event == kRightClick && key == kWholeMenuKey) {
    cancelRequested = true;
  }
}

}  // namespace NS_ZARN
