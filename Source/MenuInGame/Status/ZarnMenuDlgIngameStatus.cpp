/*
 * Drives the start menu's status view, which shows one of two pages of the player's values.
 * Pointer events either act at once or leave a flag for the next Update, which works in a fixed
 * order: pointer regions, input, text tags, page objects, then the open or close animation.
 * Progress is kept in the shared menu states, so leaving only sets a state, and the close
 * animation waits for property 1016. RunOpenClose also serves the soul status screen.
 */
#include "Source/MenuInGame/Status/ZarnMenuDlgIngameStatus.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/MenuContentsHelp.h"
#include "Source/Menu/Frames/MenuListHelpers.h"
#include "Source/MenuInGame/Equip/ZarnMenuPcParam.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/ZarnMenuDlgStartTab.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgIngameStatus, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgIngameStatus::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgIngameStatus>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgIngameStatus::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

using ingame::SetState;
using ingame::Sound;
using ingame::State;

constexpr tl_int32 kStartPhaseState = 8;
constexpr tl_int32 kHelpState = 67;
constexpr tl_int32 kKeyGuide = 14000;
constexpr tl_int32 kHelpKeyGuide = 19000;
constexpr const tl_wchar* kParamDialog = u"DIALOG_PC\u30D1\u30E9\u30E1\u30FC\u30BF\uFF12";
constexpr const tl_wchar* kPlacementDialog = u"DIALOG_I05\u914D\u7F6E\u30C0\u30A4\u30A2\u30ED\u30B0";
// The help items under the pointer: page 1's regions (from 0) and page 0's (from 35).
constexpr tl_int32 kPageOneFirstKey = 0, kPageOneLastKey = 34;
constexpr tl_int32 kPageZeroFirstKey = 35, kPageZeroLastKey = 45;
constexpr tl_uint8 kPageZeroHelpGroup = 20, kPageOneHelpGroup = 21;

// The objects of a layout object's own dialog as regions of the screen, keys from `first`
// (the object itself without one).
void AddChildRegions(ZarnMenuSys& system, ZarnMenuDialog& owner, EzMenu::EzMenuDlgObj* object, tl_int32 first) {
  if (!object) return;
  if (EzMenu::EzMenuDialog* children = object->GetNestedDialog()) {
    AddMenuObjectEntries(&owner, children, first);
  } else {
    system.AddLayoutCheckEntry(object, &owner, first, 0.0f, 0.0f);
  }
}

// State 3 only announces the wish to leave. The screen stays up until a close request reaches
// SetProperty and RunOpenClose has seen the animation end, which puts the state to 0.
void Leave() {
  Sound(200);
  if (State(kStartPhaseState) == 2) SetState(kStartPhaseState, 1);
  SetState(ZarnMenuDlgIngameStatus::kScreenState, 3);
}

void CloseHelp() {
  ingame::ResetTransient();
  SetState(kHelpState, 0);
  Sound(100);
}

}  // namespace

// Both targets use 0 for nothing, 1 for open and 2 for close. An open request makes current 0 and
// requested 1: the first call starts the animation and copies 1 to current, later calls wait while
// it plays, and the first call after its end writes openedValue.
void soulstatus::RunOpenClose(EzMenu::EzMenuDialog& dialog, tl_int32& current, tl_int32& requested, tl_int32 state,
                              tl_int32 openedValue) {
  const bool playing = dialog.IsAnimationPlaying(-1);
  if (current == requested) {
    if (playing) return;
    if (current == 1) SetState(state, openedValue);
    if (current == 2) SetState(state, 0);
    // Clearing both targets makes the following calls do nothing, so the state is written once per
    // request and a later change to it, such as Leave's 3, is not overwritten.
    current = requested = 0;
    return;
  }
  if (playing) {
    dialog.SetAnimationSpeed(-1.0f, 0);
  } else if (requested == 1 || requested == 2) {
    if (EzMenu::detail::EzMenuSystemImpl* system = dialog.GetMenuSystem()) {
      system->PlayDialogAnimation(dialog.GetName(), u"", 1.0f, 0);
    }
  }
  current = requested;
}

// Wraps at both ends: from tab 0 the previous one is the last, and adding tabs before the modulo
// keeps the index from going negative. A tab out of range gives -1 instead of a screen code.
tl_int32 ZarnMenuDlgIngameStatus::NeighbourScreen(tl_int32 tab, bool next) {
  const tl_int32 tabs = ZarnMenuDlgStartTab::kTabs;
  if (tab < 0 || tab >= tabs) return -1;
  return ZarnMenuDlgStartTab::kTabCodes[next ? (tab + 1) % tabs : (tab + tabs - 1) % tabs];
}

void ZarnMenuDlgIngameStatus::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 n = value.IsInt() || value.IsFloat() ? value.AsInt() : 0;
  // Clearing the flag along with the regions makes the next Update of the visible screen register
  // them afresh.
  if (id == 1005) {
    if (auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) zarn->RemoveLayoutCheckEntriesOf(this);
    regionsRegistered = 0;
  }
  if (id == 1016 && (n == 0 || n == 1)) requestedTarget = n + 1;
}

void ZarnMenuDlgIngameStatus::AddPointerRegions() {
  auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem());
  if (!zarn) return;
  if (EzMenu::EzMenuDialog* placement = zarn->FindDialog(kPlacementDialog)) {
    const struct {
      const tl_wchar* object;
      tl_int32 key;
    } kRegions[] = {{u"R02-05", kWholeKey}, {u"category_right", kCategoryRightKey}, {u"category_left", kCategoryLeftKey}};
    for (const auto& r : kRegions) {
      if (EzMenu::EzMenuDlgObj* o = placement->FindDlgObj(r.object)) zarn->AddLayoutCheckEntry(o, this, r.key, 0.0f, 0.0f);
    }
  }
  // Both pages' objects are registered together and told apart by key alone. Page 1 must therefore
  // stay within keys 0 to 34, since key 35 already counts as page 0's first value in OnInput.
  AddChildRegions(*zarn, *this, FindDlgObj(u"R02-06"), kPageOneFirstKey);
  AddChildRegions(*zarn, *this, FindDlgObj(u"R02-05"), kPageZeroFirstKey);
}

void ZarnMenuDlgIngameStatus::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  // The tab clicks are only noted here; HandleInput acts on them in the next Update, where they
  // count the same as the pad's tab buttons.
  if (event == kLeftClick && key == kCategoryRightKey) nextClicked = 1;
  if (event == kLeftClick && key == kCategoryLeftKey) previousClicked = 1;
  if (event == kRightClick && key == kWholeKey) {
    if (State(kHelpState) == 0) {
      Leave();
    } else if (MenuContentsHelpManImp* help = MenuContentsHelpManImp::GetInstance()) {
      help->closeRequest = 1;
    }
  }
  // The regions of the hidden page stay registered, so the key has to fit the page shown. Key 40,
  // for example, picks an item of group 20 on page 0 and is ignored on page 1.
  if (event == kEntered) {
    const bool pageOne = page == 1 && key >= kPageOneFirstKey && key <= kPageOneLastKey;
    const bool pageZero = page == 0 && key >= kPageZeroFirstKey && key <= kPageZeroLastKey;
    if (pageOne || pageZero) {
      SelectContentsHelpLayoutAt(pageOne ? kPageOneHelpGroup : kPageZeroHelpGroup, info.absolute[0], info.absolute[1]);
    }
  }
}

void ZarnMenuDlgIngameStatus::HandleInput() {
  const bool next = nextClicked != 0;
  const bool previous = previousClicked != 0;
  // Cleared before the help check, so that a tab click made while the help is up is dropped and
  // does not switch screens once the help closes.
  nextClicked = previousClicked = 0;
  if (State(kHelpState) != 0) {
    if (TestInputBit(154)) CloseHelp();
    return;
  }
  if (TestInputBit(151)) Leave();
  if (TestInputBit(161)) {
    page = page == 0 ? 1 : 0;
    Sound(300);
  }
  if (TestInputBit(154)) CloseHelp();
  const tl_int32 tab = State(ZarnMenuDlgStartTab::kSelectedTabState);
  // Next wins if both directions arrive in one frame. The sound is tied to the result of the
  // switch, so a refused switch is silent.
  if (TestInputBit(157) || next) {
    if (SwitchStartMenuTab(NeighbourScreen(tab, true))) Sound(0);
  } else if (TestInputBit(158) || previous) {
    if (SwitchStartMenuTab(NeighbourScreen(tab, false))) Sound(0);
  }
  if (TestInputBit(156)) SetPendingMenuRequest(page == 0 ? 20 : 21);
}

void ZarnMenuDlgIngameStatus::Refresh() {
  SetState(ingame::kMenuStateKeyGuide, -1);
  SetState(ingame::kMenuStateLineHelp, -1);
  if (State(kHelpState) != 0) {
    SetKeyGuideMsgTags(kHelpKeyGuide);
    SetKeyGuideMsgTag399(kKeyGuide);
  } else {
    SetKeyGuideMsgTags(kKeyGuide);
  }
  // The key guide above is set even without a player; the icons and status tags then keep what
  // they last showed.
  PlayerGameData* player = FindLocalPlayerGameData();
  if (!player) return;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (EzMenu::EzMenuDialog* params = system ? system->FindDialog(kParamDialog) : nullptr) {
    ShowMagicSlotIcons(params, kIconAtlasDialogName, player->equipGameData.GetMagicData(), -1);
  }
  ZarnMenuPcParam& record = GetMenuPcParam();
  // The record must be filled before FillStatusTextTags, which gets the values from it and not
  // from the player.
  record.FillPrev(player, -1.0f);
  FillStatusTextTags(record);
}

void ZarnMenuDlgIngameStatus::ShowPageObjects() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  for (const tl_wchar* o : {u"T02-00", u"T02-03"}) {
    if (FindDlgObj(o)) system->ShowDlgObj(GetName(), o, page == 0);
  }
  for (const tl_wchar* o : {u"R02-00", u"R02-03", u"R02-04"}) {
    if (FindDlgObj(o)) system->ShowDlgObj(GetName(), o, page == 1);
  }
}

// A hidden screen does nothing, so an open or close request also waits until it is visible. Input
// comes before Refresh and ShowPageObjects so that a page change shows its objects in the same
// frame.
void ZarnMenuDlgIngameStatus::Update(float dt) {
  if (!IsVisible()) return;
  if (!regionsRegistered) {
    AddPointerRegions();
    regionsRegistered = 1;
  }
  HandleInput();
  Refresh();
  ShowPageObjects();
  soulstatus::RunOpenClose(*this, currentTarget, requestedTarget, kScreenState, 2);
  ZarnMenuDialog::Update(dt);
}

}  // namespace NS_ZARN
