/*
 * Drives a palette of seven gesture buttons and a separate button group, both of which report
 * their choice through numbered menu states. SetupPalette, run by property 1004, creates the icon
 * dialogs, picks the start button and registers the pointer regions. After that, pad input in
 * Update and pointer events in OnInput change the same selected index and raise cursorMoved, which
 * Update turns into a cursor move. The slot words of the local player's GestureEquipData are
 * decoded afresh for the icons, the name tag and the states written on performing or editing.
 */
#include "Source/MenuInGame/World/ZarnMenuDlgGestureExe.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameData/GestureData.h"
#include "Source/Menu/Frames/ZarnMenuDlgGestureEdit.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgGestureExe, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgGesture, ZarnMenuDlgButtonGroup);

::TLRF::TLRuntimeClass* ZarnMenuDlgGestureExe::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgGestureExe>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgGestureExe::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgGesture::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgGesture>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgGesture::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

using namespace ingame;

void IconDialogName(tl_int32 button, tl_wchar (&name)[32]) { TLFormatW(name, 32, u"Ins_%s", GestureButtonName(button)); }

void SendIconProperty(EzMenu::EzMenuDialog* icon, tl_int32 id, tl_int32 value) {
  if (icon) icon->SetProperty(id, VaRerez::VaRerezValue(value));
}

}  // namespace

// For example, 0x00050012 has the low half 18 and gives row 9, 0xFFFF is -1 and stays -1, and 32
// gives 16, which is past the last row. The high half plays no part here; EditSlot reads it.
tl_int32 GestureSlotRow(tl_uint32 word) {
  const tl_int32 row = static_cast<tl_int16>(word & 0xFFFFu) >> 1;
  return row < 0 || row > 15 ? -1 : row;
}

tl_int32 GestureRowIcon(tl_int32 row) {
  const GestureRow* r = FindGestureRow(row);
  return r ? r->iconId : -1;
}

// ---------------------------------------------------------------------------------------
// The palette

ZarnMenuDlgGestureExe::ZarnMenuDlgGestureExe() {
  if (const MenuMan* menu = MenuMan::GetInstance()) BuildDebugPage(menu->GetDebugNode());
}

ZarnMenuDlgGestureExe::~ZarnMenuDlgGestureExe() {
  SetState(kState, 0);
  // The page's labels point at selected and cursorMoved, so the page has to go when this object
  // does.
  DbgMenuRemoveOwned(debugNode);
}

void ZarnMenuDlgGestureExe::BuildDebugPage(DbgMenuNode* parent) {
  if (!parent || debugNode) return;
  debugNode = AddDbgMenuStaticLabelNode(parent, u"ZarnMenuDlgGestureExe");
  if (!debugNode) return;
  DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_int32>(u"Select Index : %d", &selected));
  DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_uint8>(u"Cursor Moved : %d", &cursorMoved));
}

GestureEquipData* ZarnMenuDlgGestureExe::Palette() { return LocalGestureEquipData(); }

void ZarnMenuDlgGestureExe::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id == 1004) SetupPalette();
  if (id == 1005) {
    if (auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) zarn->ClearLayoutCheckEntries();
  }
}

void ZarnMenuDlgGestureExe::SetupPalette() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  for (tl_int32 i = 0; system && i < kButtons; ++i) {
    const tl_wchar* button = GestureButtonName(i);
    tl_wchar instance[32];
    IconDialogName(i, instance);
    // The icon dialog has to be created before its object can change class and before FindDialog
    // can return it for its first properties.
    system->CreateNestedDialog(GetName(), button, u"button_item_select", instance, u"ZarnMenuDlgEquipListIcon");
    system->SetDlgObjClass(instance, u"icon", u"ZarnMenuDlgObjEquipListItem");
    if (EzMenu::EzMenuDialog* icon = system->FindDialog(instance)) {
      SendIconProperty(icon, 1009, 6);
      SendIconProperty(icon, 5013, 0);
      SendIconProperty(icon, 5015, 0);
      SendIconProperty(icon, 5000, -1);
      SendIconProperty(icon, 5016, 0);
      SendIconProperty(icon, 1007, 0);
    }
  }
  selected = kStartButton;
  // Makes the next Update place the cursor although nothing has moved yet.
  cursorMoved = 1;
  // Cancel doesn't write this state, so a row left from an earlier gesture is cleared here.
  SetState(kPerformState, 0);
  Sound(100);
  auto* zarn = dynamic_cast<ZarnMenuSys*>(system);
  if (!zarn) return;
  if (EzMenu::EzMenuDialog* buttons = system->FindDialog(u"Ins_F15_gesture_select")) {
    for (tl_int32 i = 0; i < kButtons; ++i) {
      if (EzMenu::EzMenuDlgObj* o = buttons->FindDlgObj(GestureButtonName(i))) {
        // Button i is entered under key 100 + i, and OnInput gets the index back by subtraction:
        // key 103 is button 3.
        zarn->AddLayoutCheckEntry(o, this, kFirstButtonKey + i, 0.0f, 0.0f);
      }
    }
  }
  AddMenuDialogEntry(this, kDialogKey);
}

// Runs in each Update, so a slot that has changed shows its new icon without any notice being
// sent.
void ZarnMenuDlgGestureExe::RefreshIcons() {
  const GestureEquipData* palette = Palette();
  if (!palette) return;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  for (tl_int32 i = 0; system && i < kButtons; ++i) {
    tl_wchar instance[32];
    IconDialogName(i, instance);
    EzMenu::EzMenuDialog* icon = system->FindDialog(instance);
    if (!icon) continue;
    SendIconProperty(icon, 5000, GestureRowIcon(GestureSlotRow(palette->GetSlot(i).word)));
    SendIconProperty(icon, 5016, 0);
    SendIconProperty(icon, 1007, 0);
  }
}

// Refusing a negative target and the current button lets the callers tie the sound and the cursor
// to a real change.
bool ZarnMenuDlgGestureExe::Select(tl_int32 to) {
  if (to < 0 || to == selected) return false;
  selected = to;
  return true;
}

// The first bit that is set wins. Only the four moves can return true: the other actions play
// their own sound and leave the selection alone, so Update must not take them for a move.
bool ZarnMenuDlgGestureExe::HandleInput() {
  if (TestInputBit(145)) return Select(GestureButtonRingNext(selected, 0, true));
  if (TestInputBit(136)) return Select(GestureButtonRingNext(selected, 0, false));
  if (TestInputBit(144)) return Select(GestureButtonRingNext(selected, 1, true));
  if (TestInputBit(137)) return Select(GestureButtonRingNext(selected, 1, false));
  if (TestInputBit(155)) {
    EditSlot();
  } else if (TestInputBit(150)) {
    Execute();
  } else if (TestInputBit(151)) {
    Cancel();
  } else if (TestInputBit(154)) {
    CloseAll();
  }
  return false;
}

// The row is written before state 52 becomes 7, so it is in place once the menu is seen closing.
// An empty slot writes -1; without a palette state 162 is left as it is and the menu closes all
// the same.
void ZarnMenuDlgGestureExe::Execute() {
  const GestureEquipData* palette = Palette();
  if (palette && selected >= 0 && selected <= 7) {
    SetState(kPerformState, GestureSlotRow(palette->GetSlot(selected).word));
  }
  SetState(kState, 7);
  Sound(100);
}

void ZarnMenuDlgGestureExe::EditSlot() {
  const GestureEquipData* palette = Palette();
  if (palette && selected >= 0 && selected <= 7) {
    // The upper half as a signed number: 0x00050012 gives 5 and 0xFFFF0000 gives -1.
    SetState(kSlotValueState, static_cast<tl_int16>(palette->GetSlot(selected).word >> 16));
  }
  SetState(kState, 3);
  Sound(100);
}

// Leaves through state 7 as Execute does, but without touching state 162.
void ZarnMenuDlgGestureExe::Cancel() {
  SetState(kState, 7);
  Sound(200);
}

void ZarnMenuDlgGestureExe::CloseAll() {
  SetState(kState, 9);
  Sound(100);
}

void ZarnMenuDlgGestureExe::PlaceCursor() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const tl_wchar* button = GestureButtonName(selected);
  if (system && button) system->CopyDlgObjRect(GetName(), u"cursor", button);
}

void ZarnMenuDlgGestureExe::Update(float dt) {
  ZarnMenuDialog::Update(dt);
  if (IsActive() && HandleInput()) {
    cursorMoved = 1;
    Sound(0);
  }
  // The flag gathers changes from the pad, the pointer and the set-up, so the button's rectangle
  // is copied at most once a frame and only when needed.
  if (cursorMoved) {
    PlaceCursor();
    cursorMoved = 0;
  }
  RefreshIcons();
  const GestureEquipData* palette = Palette();
  if (palette && selected >= 0 && selected <= 7) {
    const tl_int32 row = GestureSlotRow(palette->GetSlot(selected).word);
    if (MsgTagManImp* tags = row >= 0 ? MsgTagManImp::GetInstance() : nullptr) {
      const GestureRow* r = FindGestureRow(row);
      const MsgMan* msg = MsgMan::GetInstance();
      // Row 0 has no name to show, and neither has a row missing from the table; both get an empty
      // text.
      if (row == 0 || !r) {
        tags->SetTagText(kNameTag, MsgText());
      } else {
        tags->SetTagText(kNameTag, msg ? msg->GetInGameMenu(r->nameTextId) : MsgText(u"?InGameMenu?"));
      }
    }
  }
  const tl_int32 state = State(kState);
  // In states other than 1, 2 and 3 the key guide is not written here.
  if (state == 1 || state == 2) SetKeyGuideMsgTags(16600);
  if (state == 3) SetKeyGuideMsgTags(16601);
}

void ZarnMenuDlgGestureExe::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo&) {
  const bool button = key >= kFirstButtonKey && key < kFirstButtonKey + kButtons;
  switch (event) {
    case kLeftClick:
      if (button) {
        selected = key - kFirstButtonKey;
        // A click performs straight away, so the cursor isn't moved for it.
        Execute();
      }
      break;
    case kEntered:
      if (button && Select(key - kFirstButtonKey)) {
        cursorMoved = 1;
        Sound(0);
      }
      break;
    case kRightClick: {
      // Only the region entered for the whole dialog answers a right click. In states 3 and 6 the
      // close request goes to the gesture list instead of cancelling this menu.
      if (key != kDialogKey) break;
      const tl_int32 state = State(kState);
      if (state == 1 || state == 2) Cancel();
      if (state == 3 || state == 6) ZarnMenuDlgGestureEdit::RaiseCloseRequest(true);
      break;
    }
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------
// The button group

tl_int32 ZarnMenuDlgGesture::RowGesture(tl_int32 row) {
  static constexpr tl_int32 kRows[8] = {-1, 9, 8, 3, 2, 6, 7, 12};
  return row >= 0 && row < 8 ? kRows[row] : -1;
}

void ZarnMenuDlgGesture::OnOpen() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (system) AttachCursorDialog(u"cursor", system, this);
  m_row = 0;
  SetState(ZarnMenuDlgGestureExe::kPerformState, 0);
  published = 0;
  PlaceCursor();
}

void ZarnMenuDlgGesture::Update(float dt) {
  if (!IsVisible()) return;
  ZarnMenuDlgButtonGroup::Update(dt);
  SetState(kRowState, m_row);
  // Waits for state 52 to be 0, then publishes the row once; published blocks repeats until OnOpen
  // clears it. With m_row = 2, state 162 becomes 8. Row 0 has no gesture and leaves that state
  // alone, but the cursor dialog still gets its event.
  if (State(ZarnMenuDlgGestureExe::kState) != 0 || published) return;
  const tl_int32 gesture = RowGesture(m_row);
  if (gesture != -1) SetState(ZarnMenuDlgGestureExe::kPerformState, gesture);
  SendEventToNestedDialog(FindDlgObj(u"cursor"), GetMenuSystem(), 8061);
  published = 1;
}

void ZarnMenuDlgGesture::OnMoved(bool changed) {
  if (changed) Sound(0);
}

}  // namespace NS_ZARN
