/*
 * Drives a five-row menu whose progress is reported in menu state 42. Properties from outside
 * start things: 1004 registers the pointer regions, 1016 leaves an open or close request, 1017
 * puts up the quit question. Update then does the work on each visible frame, in a fixed order:
 * input, the quit answer, the rows, the open or close scene and the key guide. Choosing a row
 * hands over to an option dialog by writing that dialog's state, and paging to another tab goes
 * through SwitchStartMenuTab.
 */
#include "Source/MenuInGame/ZarnMenuDlgSystem.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/OptionContexts.h"
#include "Source/MenuInGame/ZarnMenuDlgStartTab.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuSound.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgSystem, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgSystem::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgSystem>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgSystem::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

using namespace ingame;

void ShowObject(EzMenu::EzMenuDialog* dialog, const tl_wchar* name, bool visible) {
  if (EzMenu::EzMenuDlgObj* o = dialog ? dialog->FindDlgObj(name) : nullptr) o->SetVisible(visible);
}

}  // namespace

ZarnMenuDlgSystem::ZarnMenuDlgSystem() {
  if (const MenuMan* menu = Menu()) BuildDebugPage(menu->GetDebugNode());
}

// The debug page points at forceMultiMode, so it is removed before the member goes.
ZarnMenuDlgSystem::~ZarnMenuDlgSystem() { DbgMenuRemoveOwned(debugNode); }

void ZarnMenuDlgSystem::BuildDebugPage(DbgMenuNode* parent) {
  if (!parent || debugNode) return;
  debugNode = AddDbgMenuStaticLabelNode(parent, u"システムメニュー|System Menu");
  if (!debugNode) return;
  DbgMenuAddOwned(debugNode, NewDbgMenuTweaker_Bool<15>(u"強制 マルチ状態|Force multi mode:%s", &forceMultiMode, 1));
}

void ZarnMenuDlgSystem::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  switch (id) {
    case 1004:
      Setup();
      break;
    case 1005:
      if (auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) zarn->ClearLayoutCheckEntries();
      break;
    case 1016: {
      const tl_int32 v = MenuPropertyInt(value);
      // Requests are stored one higher than the property's value, so that 0 can mean no request.
      // Values other than 0 and 1 are ignored.
      if (v == 0) pendingRequest = 1;
      if (v == 1) pendingRequest = 2;
      break;
    }
    case 1017:
      if (MenuPropertyInt(value) == 0) {
        GenDlgCtrl& request = GenDlgCtrl::Get();
        request.SetMessage(16500, 1, 2);
        SetState(84, 1);
        SetState(137, 1);
        request.RequestDialog(2);
        // From here Update polls WaitQuitAnswer until the question has been dealt with.
        waitingQuitAnswer = 1;
      }
      break;
    default:
      break;
  }
}

void ZarnMenuDlgSystem::Setup() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  auto* zarn = dynamic_cast<ZarnMenuSys*>(system);
  if (zarn) {
    // The key of "button0_0" to "button4_0" is the row number, so OnInput can use it directly as
    // the row.
    for (tl_int32 i = 0; i < kRows; ++i) {
      tl_wchar name[32];
      TLFormatW(name, 32, u"button%d_0", i);
      if (EzMenu::EzMenuDlgObj* o = FindDlgObj(name)) zarn->AddLayoutCheckEntry(o, this, i, 0.0f, 0.0f);
    }
    zarn->AddLayoutCheckEntryFrom(this, kDialogKey, nullptr, nullptr);
  }
  if (system) AttachCursorDialog(u"cursor", system, this);
  EzMenu::EzMenuDialog* placement = system ? system->FindDialog(ZarnMenuDlgStartTab::kPlacementDialog) : nullptr;
  if (zarn && placement) {
    // The arrows belong to the placement dialog, but their events are sent to this one, so that
    // they page from here too.
    if (EzMenu::EzMenuDlgObj* o = placement->FindDlgObj(u"category_right")) zarn->AddLayoutCheckEntry(o, this, kNextTabKey, 0.0f, 0.0f);
    if (EzMenu::EzMenuDlgObj* o = placement->FindDlgObj(u"category_left")) zarn->AddLayoutCheckEntry(o, this, kPrevTabKey, 0.0f, 0.0f);
  }
}

void ZarnMenuDlgSystem::Update(float dt) {
  if (!IsVisible()) return;
  // Input runs before quitUnavailable is refreshed and so works with the last frame's value; the
  // rows drawn below use the new one.
  HandleInput();
  if (waitingQuitAnswer) WaitQuitAnswer();
  // The conditional binds last: the result is 1 if quitting is unavailable or if the debug switch
  // is on.
  quitUnavailable = !GetMenuManLinks().IsQuitAvailable() || forceMultiMode ? 1 : 0;
  RefreshRows();
  UpdateOpenClose();
  UpdateKeyGuide();
  ZarnMenuDialog::Update(dt);
}

void ZarnMenuDlgSystem::MoveRow(tl_int32 to) {
  if (to == row) return;
  row = to;
  Sound(0);
  SendEventToNestedDialog(FindDlgObj(u"cursor"), GetMenuSystem(), 8060);
}

// The tables are indexed by tab number and hold screen codes. From tab 3 the previous code is 21
// and the next wraps to 2. The sound is played only if the switch took place.
void ZarnMenuDlgSystem::PageTab(bool next) {
  static constexpr tl_int32 kPrevCodes[4] = {42, 2, 3, 21};
  static constexpr tl_int32 kNextCodes[4] = {3, 21, 42, 2};
  const tl_int32 tab = State(ZarnMenuDlgStartTab::kSelectedTabState);
  if (tab < 0 || tab > 3) return;
  if (SwitchStartMenuTab(next ? kNextCodes[tab] : kPrevCodes[tab])) Sound(0);
}

void ZarnMenuDlgSystem::HandleInput() {
  const bool next = nextTabClicked != 0;
  const bool prev = prevTabClicked != 0;
  nextTabClicked = 0;
  prevTabClicked = 0;
  // The last row is 3 while quitting is unavailable. If the cursor was already on row 4, a move
  // brings it back in range: bit 143 goes to 0, bits 142 and 135 go to 3.
  const tl_int32 last = LastRow();
  if (TestInputBit(158) || prev) {
    PageTab(false);
  } else if (TestInputBit(157) || next) {
    PageTab(true);
  } else if (TestInputBit(142)) {
    MoveRow(row <= 0 ? last : row - 1);
  } else if (TestInputBit(143)) {
    MoveRow(row >= last ? 0 : row + 1);
  } else if (TestInputBit(134)) {
    MoveRow(row > 0 ? row - 1 : 0);
  } else if (TestInputBit(135)) {
    MoveRow(row < last ? row + 1 : last);
  } else if (TestInputBit(150)) {
    Decide();
  } else if (TestInputBit(151)) {
    Cancel();
  } else if (TestInputBit(154)) {
    if (Menu()) Menu()->ResetTransientFlags();
    Sound(100);
  }
}

void ZarnMenuDlgSystem::Decide() {
  // An option's call type is set before the state that opens its dialog, so it is in place when
  // the dialog reads it. The quit row opens nothing itself; it reports 4 in state 42.
  switch (row) {
    case 0:
      SetState(kState, 3);
      EnvOptionDlgType = 1;
      SetState(19, 15);
      break;
    case 1:
      SetState(kState, 3);
      DispOptionCallType = 1;
      SetState(59, 1);
      break;
    case 2:
      SetState(kState, 3);
      PcOptionCallType = 0;
      SetState(177, 1);
      break;
    case 3:
      SetState(kState, 3);
      KeyOptionCallType = 1;
      SetState(176, 1);
      break;
    case kQuitRow:
      if (quitUnavailable) {
        Sound(200);
        return;
      }
      SetState(kState, 4);
      break;
    default:
      return;
  }
  Sound(100);
}

void ZarnMenuDlgSystem::Cancel() {
  // Phase 1 makes the start menu play its return scene and take input again. It is written only
  // from phase 2, so a start menu in another phase is not disturbed.
  if (State(ZarnMenuDlgStartTab::kPhaseState) == 2) SetState(ZarnMenuDlgStartTab::kPhaseState, 1);
  SetState(kState, 3);
  Sound(200);
}

void ZarnMenuDlgSystem::WaitQuitAnswer() {
  // The result is not read while the question may still be up. The waiting flag stays set, so the
  // next update tries again.
  if (State(17) != 0 || GetMenuManLinks().IsGeneralOwnerOpen()) return;
  const tl_int32 answer = GenDlgCtrl::Get().Result_ButtonID;
  if (answer == -1 && State(136) == 0) {
    // The question went without an answer: the whole start menu closes.
    if (State(ZarnMenuDlgStartTab::kPhaseState) != 0) {
      SetState(ZarnMenuDlgStartTab::kPhaseState, 0);
      SetState(ZarnMenuDlgStartTab::kOpenState, 0);
    }
    SetState(kState, 0);
  } else if (answer == 1) {
    MenuManLinks& links = GetMenuManLinks();
    if (links.HasGameData() && State(20) == 0 && !links.IsTutorialRunning()) {
      SetState(138, 1);
      links.SaveRequest(0);
    }
    SetState(135, 1);
    SetState(kState, 0);
  } else if (State(136) != 0) {
    SetState(136, 0);
    if (Menu()) Menu()->ResetTransientFlags();
  } else {
    // Any other answer, such as 2, puts the menu back to open.
    SetState(kState, 2);
  }
  waitingQuitAnswer = 0;
}

void ZarnMenuDlgSystem::RefreshRows() {
  for (const tl_wchar* hidden : {u"text_key-guide_2", u"button2_0_0", u"grayout_loadgame3"}) ShowObject(this, hidden, false);
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (system) ShowObject(system->FindDialog(ZarnMenuDlgStartTab::kPlacementDialog), u"BG_2", false);
  ShowObject(this, u"grayout_loadgame2", quitUnavailable != 0);
  if (system) {
    tl_wchar cell[32];
    // The row is the first number in the cell's name, so row 3 puts the cursor on "cursor3_0".
    TLFormatW(cell, 32, u"cursor%d_0", row);
    system->CopyDlgObjRect(GetName(), u"cursor", cell);
  }
}

// A request is taken up when pendingRequest differs from shownRequest, and finished when they are
// equal and the animation is idle. Opening: pending 1 against shown 0 plays I06_open and sets
// shown to 1; once idle, state 42 becomes 2 and both return to 0. At rest both are 0 and no state
// is written.
void ZarnMenuDlgSystem::UpdateOpenClose() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const bool busy = system && system->QueryDialogAnimationPlaying(ZarnMenuDlgStartTab::kPlacementDialog, 0).AsInt() != 0;
  if (pendingRequest == shownRequest) {
    if (busy) return;
    if (shownRequest == 1) SetState(kState, 2);
    if (shownRequest == 2) SetState(kState, 0);
    shownRequest = 0;
    pendingRequest = 0;
    return;
  }
  EzMenu::EzMenuDialog* placement = system ? system->FindDialog(ZarnMenuDlgStartTab::kPlacementDialog) : nullptr;
  if (busy) {
    // With a scene already running, no second one is started; the running one is given speed -1.0f
    // and its end completes the new request.
    if (placement) placement->SetAnimationSpeed(-1.0f, 0);
  } else if (system && (pendingRequest == 1 || pendingRequest == 2)) {
    system->PlayDialogAnimation(ZarnMenuDlgStartTab::kPlacementDialog, pendingRequest == 1 ? u"I06_open" : u"I06_close",
                                1.0f, 0);
  }
  // Set even without a menu system, so the request still completes on the next update, just
  // without a scene.
  shownRequest = pendingRequest;
}

void ZarnMenuDlgSystem::UpdateKeyGuide() {
  SetState(78, -1);
  SetState(79, -1);
  // The range test guards the table; a row outside it gives -1.
  SetKeyGuideMsgTags(row >= 0 && row < kRows ? kKeyGuides[row] : -1);
}

void ZarnMenuDlgSystem::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo&) {
  // While quitting is unavailable, row 4 answers neither to a click nor to the pointer entering
  // it.
  const bool rowKey = (key >= 0 && key < kQuitRow) || (key == kQuitRow && !quitUnavailable);
  switch (event) {
    case kLeftClick:
      if (key == kNextTabKey) nextTabClicked = 1;
      if (key == kPrevTabKey) prevTabClicked = 1;
      if (rowKey) {
        row = key;
        Decide();
      }
      break;
    case kRightClick:
      if (key == kDialogKey) Cancel();
      break;
    case kEntered:
      // Entering the row already selected makes no sound.
      if (rowKey && row != key) {
        row = key;
        Sound(0);
      }
      break;
    default:
      break;
  }
}

}  // namespace NS_ZARN
