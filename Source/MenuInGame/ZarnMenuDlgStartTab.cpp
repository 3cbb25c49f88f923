/*
 * Runs a four-tab menu as a state machine kept in shared menu states rather than in the dialog.
 * Update reads the phase from state 8 and steps it: 7 and 5 open the row, 8 takes input, 2 means a
 * tab's screen is up, 1 and 4 bring the row back, 3 closes it. HandleInput and OnInput change the
 * selected tab in state 75 or open its screen, and two refresh flags carry the change to the help
 * texts and the highlight. The free functions at the end page between screens without writing the
 * phase.
 */
#include "Source/MenuInGame/ZarnMenuDlgStartTab.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuSound.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"
#include "Source/Menu/Widgets/ZarnMenuDlgSmall.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgStartTab, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgStartTab::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgStartTab>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgStartTab::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

// "DIALOG_" and the layout's Japanese name of the placement dialog.
const tl_wchar* const ZarnMenuDlgStartTab::kPlacementDialog = u"DIALOG_\u914D\u7F6E\u30C0\u30A4\u30A2\u30ED\u30B0";

namespace {

using namespace ingame;

constexpr tl_int32 kCursorMoved = 8060;
constexpr tl_int32 kCursorDecided = 8061;
constexpr tl_int32 kCursorClosed = 8062;

void SetHelpStates(tl_int32 v) {
  SetState(78, v);
  SetState(79, v);
}

// The option dialogs the items and status tabs close.
void CloseOptionDialogs() {
  if (State(19)) {
    SetState(19, 0);
    SetState(81, 0);
  }
  if (State(59)) SetState(59, 0);
  // State 66 is the exception here: it is given 6 where the others are given 0, and only if it was
  // set.
  if (State(66)) SetState(66, 6);
  if (State(177)) SetState(177, 0);
  SetState(176, 0);
}

// The items screen's state when it is open: closed, with the force-close request when a
// general dialog is up.
void CloseItemsScreen() {
  if (!State(2)) return;
  SetState(2, 0);
  if (Menu() && Menu()->IsMenuOrDialogOpen()) SetState(136, 1);
}

}  // namespace

ZarnMenuDlgStartTab::ZarnMenuDlgStartTab() {
  if (const MenuMan* menu = Menu()) {
    animSpeed = menu->GetStartTabAnimSpeed();
    BuildDebugPage(menu->GetDebugNode());
  }
}

void ZarnMenuDlgStartTab::BuildDebugPage(DbgMenuNode* parent) {
  // An existing page is kept, so a second call adds nothing.
  if (!parent || debugNode) return;
  debugNode = AddDbgMenuStaticLabelNode(parent, u"スタートタブ|ZarnMenuDlgStartTab");
  if (!debugNode) return;
  DbgMenuAddOwned(debugNode, NewDbgMenuTweaker_Bool<15>(u"Pad Enable : %s", &inputEnabled, 1));
  DbgMenuAddOwned(debugNode, NewDbgMenuTweaker_Bool<15>(u"Cursor Show:%s", &cursorVisible, 1));
}

ZarnMenuDlgStartTab::~ZarnMenuDlgStartTab() {
  // The regions were registered in OnOpen with this dialog as their target, so they are cleared
  // before it goes.
  if (auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) zarn->ClearLayoutCheckEntries();
  MenuManLinks& links = GetMenuManLinks();
  if (Menu() && links.HasGameData() && State(20) == 0 && !links.IsTutorialRunning()) {
    SetState(138, 1);
    links.SaveRequestProfile();
  }
  // The page's switches point at inputEnabled and cursorVisible, so it must not outlive them.
  DbgMenuRemoveOwned(debugNode);
}

void ZarnMenuDlgStartTab::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id == 1001) inputEnabled = false;
}

void ZarnMenuDlgStartTab::OnOpen() {
  refreshHelp = 1;
  refreshTabs = 1;
  cursorObject = FindDlgObj(u"cursor");
  arrowsObject = FindDlgObj(u"R00_arrowlr");
  // Fills tabObjects from "changeover_0" to "changeover_3". A name the layout lacks leaves null,
  // which RefreshTabHighlight skips.
  for (tl_int32 i = 0; i < kTabs; ++i) {
    tl_wchar name[32];
    TLFormatW(name, 32, u"changeover_%d", i);
    tabObjects[i] = FindDlgObj(name);
  }
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  AttachArrowPairDialogs(this, u"R00_arrowlr", system);
  AttachCursorDialog(u"cursor", system, this);
  if (system->FindDialog(kPlacementDialog)) {
    system->CreateNestedDialog(kPlacementDialog, u"R04-03", u"R04-02", kKeyGuideDialog, u"");
    system->CreateNestedDialog(kPlacementDialog, u"R04-02", u"R04-02", kLineHelpDialog, u"");
    // The two help dialogs must have been created first, because the class is set on their
    // text_help0 object. RefreshHelpTexts later sends its text numbers to that same object.
    for (const tl_wchar* help : {kLineHelpDialog, kKeyGuideDialog}) {
      system->SetDlgObjClass(help, u"text_help0", u"ZarnMenuDlgObjScrollMsg");
    }
  }
  auto* zarn = dynamic_cast<ZarnMenuSys*>(system);
  if (!zarn) return;
  // The region's key is the tab number, which OnInput gets back as 0..3. The dialog's own key, 4,
  // is the first value past them and so never selects a tab.
  for (tl_int32 i = 0; i < kTabs; ++i) {
    tl_wchar name[32];
    TLFormatW(name, 32, u"cursor0_%d", i);
    if (EzMenu::EzMenuDlgObj* o = FindDlgObj(name)) zarn->AddLayoutCheckEntry(o, this, i, 0.0f, 0.0f);
  }
  zarn->AddLayoutCheckEntryFrom(this, kDialogKey, nullptr, nullptr);
  if (EzMenu::EzMenuDialog* placement = system->FindDialog(kPlacementDialog)) {
    if (EzMenu::EzMenuDlgObj* o = placement->FindDlgObj(u"category_right")) zarn->AddLayoutCheckEntry(o, this, kNextTabKey, 0.0f, 0.0f);
    if (EzMenu::EzMenuDlgObj* o = placement->FindDlgObj(u"category_left")) zarn->AddLayoutCheckEntry(o, this, kPrevTabKey, 0.0f, 0.0f);
  }
}

bool ZarnMenuDlgStartTab::IsPlacementAnimating() const {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  // Without a menu system this is false, so the phases move on instead of waiting for a scene that
  // cannot play.
  return system && system->QueryDialogAnimationPlaying(kPlacementDialog, 0).AsInt() != 0;
}

void ZarnMenuDlgStartTab::PlayPlacement(const tl_wchar* scene, bool blocking) {
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    system->PlayDialogAnimation(kPlacementDialog, scene, animSpeed, 0,
                                blocking ? EzMenu::detail::EzMenuSystemImpl::SceneMode::kBlocking
                                         : EzMenu::detail::EzMenuSystemImpl::SceneMode::kPlain);
  }
}

// Leaves at once, with no closing scene. Close is the other way out: it plays one and lets phase 3
// clear the open state.
void ZarnMenuDlgStartTab::LeaveMenu() {
  SetState(kOpenState, 0);
  ResetTransient();
  inputEnabled = false;
  SetHelpStates(-1);
}

void ZarnMenuDlgStartTab::Update(float dt) {
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  const bool busy = IsPlacementAnimating();
  if (EzMenu::EzMenuDlgObj* black = FindDlgObj(u"plate_black")) black->SetVisible(false);
  if (inputEnabled) {
    // Tabs are moved in phase 8 alone. While state 172 is set the pad is ignored, and a click on a
    // category arrow stays in its flag until HandleInput next runs.
    if (State(172) == 0 && State(kPhaseState) == 8) HandleInput();
    if (State(kPhaseState) == 2 && State(2) == 0 && State(3) == 0 && State(21) == 0 && State(42) == 0) {
      SetState(kPhaseState, 3);
      inputEnabled = false;
      SetHelpStates(-2);
    }
    // State 136 is a request to close, set for instance by CloseItemsScreen. It is cleared here so
    // that it acts once. With input off, the branch below drops the request and resets the
    // transients but does not write the open state.
    if (State(136)) {
      SetState(136, 0);
      SetState(kOpenState, 0);
      ResetTransient();
      inputEnabled = false;
      SetHelpStates(-1);
    }
  } else if (State(kPhaseState) != 0 && State(136) != 0) {
    ResetTransient();
    SetState(136, 0);
  }
  // The flags are used up before the phase switch, so a refresh asked for by a phase below is
  // drawn on the next update.
  if (refreshHelp) {
    RefreshHelpTexts();
    refreshHelp = 0;
  }
  if (refreshTabs) {
    RefreshTabHighlight();
    refreshTabs = 0;
  }
  // Opening runs 7, 5, 8; coming back from a screen runs 1, 4, 8; closing runs 3, 0. Phases 7 and
  // 1 start a scene and pass to a waiting phase, which first looks at the animation on the next
  // update, when it has been queried again.
  switch (State(kPhaseState)) {
    case 1:
      PlayPlacement(u"R00_close_menu", false);
      SetState(kPhaseState, 4);
      SetHelpStates(-1);
      break;
    case 2:
      // SwitchStartMenuTab can change the selected tab while a screen is up, so the highlight is
      // checked on each update in this phase.
      refreshTabs = 1;
      break;
    case 3:
      if (!busy) {
        SetState(kOpenState, 0);
        SetState(kPhaseState, 0);
        SetHelpStates(-1);
        inputEnabled = false;
      }
      break;
    case 4:
      refreshHelp = 1;
      if (!busy) SetState(kPhaseState, 8);
      break;
    case 5:
      refreshTabs = 1;
      // Input goes on before the opening scene ends, but HandleInput still waits for phase 8. What
      // this allows earlier is the close request in state 136.
      inputEnabled = true;
      refreshHelp = 1;
      if (!busy) SetState(kPhaseState, 8);
      break;
    case 6:
      if (!busy) {
        SetState(kPhaseState, 2);
        inputEnabled = false;
      }
      break;
    case 7:
      Sound(100);
      PlayPlacement(u"R00_open_menutab", true);
      SetState(kPhaseState, 5);
      SetState(kSelectedTabState, 0);
      refreshHelp = 1;
      refreshTabs = 1;
      break;
    case 8:
      if (!busy) {
        refreshHelp = 1;
        refreshTabs = 1;
        inputEnabled = true;
      }
      break;
    default:
      break;
  }
  // Comes after the switch, which may just have turned input on; LeaveMenu turns it off again.
  const tl_int32 talk = State(9);
  if (talk >= 1 && talk <= 3) LeaveMenu();
}

void ZarnMenuDlgStartTab::MoveTab(tl_int32 tab) {
  // A move that ends on the same tab is silent, as when a clamped step is made at either end of
  // the row.
  if (tab == State(kSelectedTabState)) return;
  Sound(0);
  SendEventToNestedDialog(cursorObject, GetMenuSystem(), kCursorMoved);
  SetState(kSelectedTabState, tab);
  refreshHelp = 1;
}

// Does one thing per call, the first match in the chain. The click flags are cleared up front, so
// a click that loses to a button is dropped rather than acted on later.
void ZarnMenuDlgStartTab::HandleInput() {
  const bool next = nextTabClicked != 0;
  const bool prev = prevTabClicked != 0;
  nextTabClicked = 0;
  prevTabClicked = 0;
  const tl_int32 tab = State(kSelectedTabState);
  if (TestInputBit(180)) {
    OpenSelectedTab();
  } else if (TestInputBit(181)) {
    Close();
  } else if (TestInputBit(144) || TestInputBit(158) || prev) {
    // Bits 144, 158, 145 and 157 and the arrows wrap round, while 137 and 136 stop at the ends.
    // From tab 0, bit 144 goes to 3 but bit 137 stays at 0.
    MoveTab(tab <= 0 ? kTabs - 1 : tab - 1);
  } else if (TestInputBit(145) || TestInputBit(157) || next) {
    MoveTab(tab >= kTabs - 1 ? 0 : tab + 1);
  } else if (TestInputBit(137)) {
    MoveTab(tab > 0 ? tab - 1 : 0);
  } else if (TestInputBit(136)) {
    MoveTab(tab < kTabs - 1 ? tab + 1 : kTabs - 1);
  } else if (TestInputBit(154)) {
    Sound(100);
    LeaveMenu();
  }
}

void ZarnMenuDlgStartTab::OpenSelectedTab() {
  Sound(100);
  SendEventToNestedDialog(cursorObject, GetMenuSystem(), kCursorDecided);
  // Writing the tab's state is what opens its screen. If state 2 or 21 is already set, nothing is
  // written and the phase stays 8, whose step turns input on again. A tab outside 0..3 also opens
  // nothing.
  switch (State(kSelectedTabState)) {
    case 0:
      if (State(2) == 0) {
        SetState(2, 1);
        SetState(kPhaseState, 2);
        SetHelpStates(-1);
      }
      break;
    case 1:
      SetState(3, 10);
      SetState(kPhaseState, 2);
      break;
    case 2:
      if (State(21) == 0) {
        SetState(21, 1);
        SetState(kPhaseState, 2);
      }
      break;
    case 3:
      SetState(42, 1);
      SetState(kPhaseState, 2);
      break;
    default:
      break;
  }
  // Both callers come from phase 8, so a 2 here means the switch has just opened a screen.
  if (State(kPhaseState) == 2) {
    PlayPlacement(u"R00_open_menu", false);
    SetHelpStates(-1);
  }
  inputEnabled = false;
}

void ZarnMenuDlgStartTab::Close() {
  Sound(200);
  SendEventToNestedDialog(cursorObject, GetMenuSystem(), kCursorClosed);
  PlayPlacement(u"R00_close_menutab", true);
  // The open state is left alone here; the phase 3 step clears it once the placement dialog is
  // found idle.
  SetState(kPhaseState, 3);
}

void ZarnMenuDlgStartTab::RefreshHelpTexts() {
  const tl_int32 phase = State(kPhaseState);
  // In other phases the request is simply dropped. Phases 4, 5 and 8 ask again themselves.
  if (phase != 4 && phase != 5 && phase != 8) return;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  // A tab outside the row (a script's value) gives its text number as the 32-bit sum
  // wraps, never an overflow.
  const VaRerez::VaRerezValue id(
      static_cast<tl_int32>(10001u + static_cast<tl_uint32>(State(kSelectedTabState))));
  // Both dialogs get the same number and the event tells them apart: tab 2 sends 10003 as event
  // 6000 and as event 6001.
  const struct {
    const tl_wchar* dialog;
    tl_int32 event;
  } helps[] = {{kLineHelpDialog, 6000}, {kKeyGuideDialog, 6001}};
  for (const auto& h : helps) {
    EzMenu::EzMenuDialog* dialog = system->FindDialog(h.dialog);
    EzMenu::EzMenuDlgObj* text = dialog ? dialog->FindDlgObj(u"text_help0") : nullptr;
    if (text) text->SetProperty(h.event, id);
  }
}

void ZarnMenuDlgStartTab::RefreshTabHighlight() {
  const tl_int32 tab = State(kSelectedTabState);
  // The work is done only when the tab changes; shownTab starts at -1 so that the first valid tab
  // counts as a change. The debug switch for the cursor therefore shows at the next tab change.
  if (tab != shownTab) {
    shownTab = tab;
    for (tl_int32 i = 0; i < kTabs; ++i) {
      if (tabObjects[i]) tabObjects[i]->SetVisible(i == tab);
    }
    if (cursorObject) cursorObject->SetVisible(cursorVisible);
    if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
      tl_wchar cell[32];
      TLFormatW(cell, 32, u"cursor0_%d", tab);
      system->CopyDlgObjRect(GetName(), u"cursor", cell);
    }
  }
  // Kept outside the test above because it follows the phase, which can change while the tab does
  // not.
  if (arrowsObject) arrowsObject->SetVisible(State(kPhaseState) != 2);
}

void ZarnMenuDlgStartTab::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo&) {
  if (State(kPhaseState) != 8) return;
  const bool tabKey = key >= 0 && key < kTabs;
  switch (event) {
    case kLeftClick:
      if (key == kNextTabKey) nextTabClicked = 1;
      if (key == kPrevTabKey) prevTabClicked = 1;
      if (tabKey) {
        SetState(kSelectedTabState, key);
        // The tab has to be stored first, since OpenSelectedTab reads it back from the state.
        OpenSelectedTab();
      }
      break;
    case kRightClick:
      Close();
      break;
    case kEntered:
      if (tabKey) {
        SetState(kSelectedTabState, key);
        Sound(0);
      }
      break;
    default:
      break;
  }
}

bool SwitchStartMenuTab(tl_int32 code) {
  switch (code) {
    case 2:
    case 21:
      // Tested before anything is written, so a refused call leaves the other screens as they are.
      if (State(code) != 0) return false;
      if (State(3)) SetState(3, 0);
      SetState(42, 0);
      CloseOptionDialogs();
      if (code == 2) {
        SetState(117, 0);
        SetState(2, 1);
        SetState(ZarnMenuDlgStartTab::kSelectedTabState, 0);
      } else {
        SetState(21, 1);
        SetState(ZarnMenuDlgStartTab::kSelectedTabState, 2);
      }
      return true;
    case 3:
      // Only the screens one step away are closed: 3 lies between 2 and 21, so state 42 is not
      // touched. Unlike 2 and 21, this code and 42 do not test their own state and return true
      // even when already set.
      CloseItemsScreen();
      SetState(21, 0);
      SetState(3, 10);
      SetState(ZarnMenuDlgStartTab::kSelectedTabState, 1);
      return true;
    case 42:
      CloseItemsScreen();
      SetState(42, 1);
      SetState(21, 0);
      SetState(ZarnMenuDlgStartTab::kSelectedTabState, 3);
      return true;
    default:
      return false;
  }
}

bool SwitchStartMenuTabStep(bool next) {
  const tl_int32 tab = State(ZarnMenuDlgStartTab::kSelectedTabState);
  if (tab < 0 || tab >= ZarnMenuDlgStartTab::kTabs) return false;
  // Adding kTabs before taking one off keeps the remainder from going negative: previous from 0 is
  // (0 + 4 - 1) % 4 = 3, which is code 42.
  const tl_int32 target = next ? (tab + 1) % ZarnMenuDlgStartTab::kTabs : (tab + ZarnMenuDlgStartTab::kTabs - 1) % ZarnMenuDlgStartTab::kTabs;
  return SwitchStartMenuTab(ZarnMenuDlgStartTab::kTabCodes[target]);
}

}  // namespace NS_ZARN
