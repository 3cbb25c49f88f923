/*
 * Drives a three-row list that starts other message screens by writing their menu states. Property
 * events set the list up and leave open or close requests, which UpdateOpenClose turns into state
 * 27 over later updates. Pad and pointer input both end in Decide or Cancel, which set state 27 to
 * 3. Update also forces that state to 0 while one of several other screens is in use.
 */
#include "Source/MenuInGame/Online/ZarnMenuDlgSubMenu.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/Online/OnlineMenuLink.h"
#include "Source/MenuInGame/Online/OnlineMenuObjects.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgBloodMsg.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgSubMenu, ZarnMenuDlgListbox);

::TLRF::TLRuntimeClass* ZarnMenuDlgSubMenu::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgSubMenu>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgSubMenu::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

const tl_wchar* const ZarnMenuDlgSubMenu::kPlacementDialog = u"DIALOG_F07配置ダイアログ";

namespace {

using namespace ingame;
using namespace onlinemenu;

constexpr tl_int32 kRatingState = 51;
constexpr tl_int32 kOwnMessagesState = 65;
// The same index as ZarnMenuDlgSOSMsgDisplay::kSignState, repeated here, so the two must change
// together.
constexpr tl_int32 kSignDisplayState = 32;

}  // namespace

// True for choice 0 only; the -1 written at set-up keeps it false until row 0 is chosen.
bool IsSubMenuChoiceWrite() { return State(ZarnMenuDlgSubMenu::kChoiceState) == 0; }
void CloseSubMenuState() { SetState(ZarnMenuDlgSubMenu::kState, 0); }
void RequestSubMenu() { SetState(ZarnMenuDlgSubMenu::kState, 1); }
// True for 1, 2 and 3 alike, so from the request until state 27 is back at 0.
bool IsSubMenuStateSet() { return State(ZarnMenuDlgSubMenu::kState) != 0; }

void ZarnMenuDlgSubMenu::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgListbox::SetProperty(id, value);
  switch (id) {
    case 1004: {
      // Three items in one column with three visible rows: the whole list fits, and the row keys
      // match the rows one to one.
      ZarnMenuDlgListbox::SetProperty(kVisibleRowsProperty, VaRerez::VaRerezValue(3));
      ZarnMenuDlgListbox::SetProperty(kColumnsProperty, VaRerez::VaRerezValue(1));
      ZarnMenuDlgListbox::SetProperty(kItemCountProperty, VaRerez::VaRerezValue(3));
      EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
      if (system) AttachCursorDialog(u"cursor", system, this);
      SetState(kChoiceState, -1);
      Sound(100);
      GetMenuManLinks().ClearPlayerMenuFlag();
      // The dialog itself has key 0 and its buttons have 100 to 102, which lets the pointer
      // handler tell a row from the background.
      AddMenuDialogEntry(this, kDialogKey);
      if (auto* zarn = dynamic_cast<ZarnMenuSys*>(system)) {
        for (tl_int32 i = 0; i < kRows; ++i) {
          tl_wchar name[32];
          TLFormatW(name, 32, u"button%d_0", i);
          if (EzMenu::EzMenuDlgObj* o = FindDlgObj(name)) zarn->AddLayoutCheckEntry(o, this, kFirstRowKey + i, 0.0f, 0.0f);
        }
      }
      break;
    }
    case 1005:
      // The entries were made with this dialog and its buttons, so they are dropped at tear-down.
      if (auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) zarn->ClearLayoutCheckEntries();
      break;
    case 1016: {
      const tl_int32 v = MenuPropertyInt(value);
      // This only notes the request; UpdateOpenClose acts on it later. Values other than 0 and 1
      // leave a waiting request as it is.
      if (v == 0) pendingRequest = 1;
      if (v == 1) pendingRequest = 2;
      break;
    }
    default:
      break;
  }
}

void ZarnMenuDlgSubMenu::Update(float dt) {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (EzMenu::EzMenuDialog* placement = system ? system->FindDialog(kPlacementDialog) : nullptr) {
    // Done before the visibility test, so the placement dialog follows states 173 and 175 even
    // while this dialog is hidden.
    placement->SetVisible(!(State(173) == 1 || State(175) == 1));
  }
  if (!IsVisible()) return;
  ZarnMenuDlgListbox::Update(dt);
  greyed[0] = 0;
  // Asked again each visible frame, since the message in reach can change while the menu is open.
  greyed[1] = HasRateableMessage() ? 0 : 1;
  greyed[2] = 0;
  RefreshTexts();
  PlaceCursor();
  UpdateOpenClose();
  // Comes after UpdateOpenClose, so this 0 replaces a 2 written in the same update.
  if (State(kRatingState) != 0 || State(kSignDisplayState) != 0 || State(bloodmsg::kSceneState) != 0 ||
      State(kMenuStateGeneralDialog) != 0 || GetMenuManLinks().IsGeneralOwnerOpen()) {
    SetState(kState, 0);
  }
}

void ZarnMenuDlgSubMenu::RefreshTexts() {
  const MsgMan* msg = MsgMan::GetInstance();
  SetDialogObjectText(this, u"text_load", msg ? msg->GetInGameMenu(7701) : MsgText(u"?InGameMenu?"));
  SetDialogObjectText(this, u"text_end", msg ? msg->GetInGameMenu(7702) : MsgText(u"?InGameMenu?"));
  for (tl_int32 i = 0; i < kRows; ++i) {
    tl_wchar name[32];
    TLFormatW(name, 32, u"grayout%d_0", i);
    // The grey overlay is display only; Decide asks HasRateableMessage for itself.
    ShowObject(this, name, greyed[i] != 0);
  }
}

void ZarnMenuDlgSubMenu::UpdateOpenClose() {
  const bool busy = IsMenuDialogAnimationPlaying(dynamic_cast<EzMenu::EzMenuSystem*>(GetMenuSystem()), kPlacementDialog, 0);
  // A request needs two updates: with pending 1 and shown 0 the first copies it to shown, the
  // second finds them equal, sets state 27 to 2 and clears both. A playing animation holds the
  // second step back.
  if (pendingRequest == shownRequest) {
    if (busy) return;
    if (shownRequest == 1) SetState(kState, 2);
    if (shownRequest == 2) SetState(kState, 0);
    shownRequest = 0;
    pendingRequest = 0;
    return;
  }
  if (busy) {
    EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
    // A new request that meets a playing animation turns its speed to -1 before it is taken over.
    if (EzMenu::EzMenuDialog* placement = system ? system->FindDialog(kPlacementDialog) : nullptr) {
      placement->SetAnimationSpeed(-1.0f, 0);
    }
  }
  // The open and close animations are asked for at speed 0, which plays nothing: the
  // request takes effect on the next update.
  shownRequest = pendingRequest;
}

void ZarnMenuDlgSubMenu::OnInput() {
  if (State(175) != 0) return;
  if (TestInputBit(150)) {
    Decide();
  } else if (TestInputBit(151)) {
    Cancel();
  } else if (TestInputBit(142)) {
    MoveCursor(true, true);
  } else if (TestInputBit(143)) {
    MoveCursor(false, true);
  } else if (TestInputBit(134)) {
    MoveCursor(true, false);
  } else if (TestInputBit(135)) {
    MoveCursor(false, false);
  }
}

void ZarnMenuDlgSubMenu::OnCursorMoved(bool, bool changed) {
  // A move that leaves the cursor on the same row stays silent.
  if (!changed) return;
  Sound(0);
  SendEventToNestedDialog(FindDlgObj(u"cursor"), GetMenuSystem(), 8060);
}

void ZarnMenuDlgSubMenu::Decide() {
  const tl_int32 row = m_cursorRow;
  switch (row) {
    case 0:
      SetState(kChoiceState, 0);
      OpenBloodMsgCompose();
      break;
    case 1:
      // Nothing at all without a rateable message: no sound, no state.
      if (!HasRateableMessage()) return;
      SetState(kRatingState, 2);
      break;
    case 2:
      SetState(kOwnMessagesState, 1);
      break;
    default:
      return;
  }
  // Reached just by rows that did something; an unknown row or a refused rating has returned above
  // and leaves the menu open.
  SetState(kState, 3);
  Sound(100);
  SendEventToNestedDialog(FindDlgObj(u"cursor"), GetMenuSystem(), 8061);
}

void ZarnMenuDlgSubMenu::Cancel() {
  // State 270 is left alone, so after a cancel it still holds the -1 from set-up unless something
  // else wrote it.
  SetState(kState, 3);
  Sound(200);
  SendEventToNestedDialog(FindDlgObj(u"cursor"), GetMenuSystem(), 8062);
}

void ZarnMenuDlgSubMenu::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo&) {
  const tl_int32 r = key - kFirstRowKey;
  // Key 101 gives r = 1, the second row; the dialog key 0 gives -100 and fails the test.
  const bool rowKey = r >= 0 && r < kRows && m_scrollTop + r < m_rowCount;
  switch (event) {
    case kLeftClick:
      if (rowKey) {
        // Decide reads the cursor row, so the clicked row has to be stored first.
        m_cursorRow = r;
        Decide();
      }
      break;
    case kRightClick:
      if (key == kDialogKey) Cancel();
      break;
    case kEntered:
      if (rowKey) {
        m_cursorRow = r;
        Sound(0);
        SendEventToNestedDialog(FindDlgObj(u"cursor"), GetMenuSystem(), 8060);
      }
      break;
    default:
      break;
  }
}

}  // namespace NS_ZARN
