/*
 * Turns menu properties and input into changes of menu state 36. SetProperty fills the list or
 * raises one of five wait flags, and Update settles the raised flags on later frames, when an
 * answer has come or the animation has ended. Both input overloads end in MoveCursor, Select or
 * Close, which set the state and leave the dialogs and animations to properties 1016 and 1017. The
 * journey is read from the selected row when the confirmation is answered, so the list and the row
 * have to stay as they are until then. The plate works apart from this, from state 215 and its own
 * index.
 */
#include "Source/MenuInGame/World/ZarnMenuDlgWarp.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Event/EventLuaHooks.h"
#include "Source/Event/TalkLinks.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuWarp.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgWarp, ZarnMenuDlgListbox);
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgWarpPlate, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgWarp::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgWarp>(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgWarp::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgWarpPlate::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgWarpPlate>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgWarpPlate::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

using namespace ingame;

// Either sign of a general dialog counts, so Select cannot ask a second question over one that is
// still up, and a pending close waits until both are gone.
bool GeneralDialogBusy() { return State(kMenuStateGeneralDialog) != 0 || GetMenuManLinks().IsGeneralOwnerOpen(); }

void SendToCursor(ZarnMenuDlgWarp* dialog, tl_int32 event) {
  SendEventToNestedDialog(dialog->FindDlgObj(u"cursor"), dialog->GetMenuSystem(), event);
}

}  // namespace

ZarnMenuDlgWarp::ZarnMenuDlgWarp() : destinations(TLGetDefaultHeap()) {
  if (const MenuMan* menu = MenuMan::GetInstance()) BuildDebugPage(menu->GetDebugNode());
}

// The labels were given the addresses of this dialog's flags, so the page has to go before the
// members do.
ZarnMenuDlgWarp::~ZarnMenuDlgWarp() { DbgMenuRemoveOwned(debugNode); }

void ZarnMenuDlgWarp::BuildDebugPage(DbgMenuNode* parent) {
  // The second test keeps a repeated call from building another page and losing the pointer to the
  // first.
  if (!parent || debugNode) return;
  debugNode = AddDbgMenuStaticLabelNode(parent, u"ZarnMenuDlgWarp");
  if (!debugNode) return;
  const WarpMenuRecord& record = WarpMenuRecord::Get();
  DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_int32>(u"WarpOrigin : %d", &record.origin));
  DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_uint8>(u"WarpRequested : %d", &record.requested));
  DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_uint8>(u"Notice Wait : %d", &noticePending));
  DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_uint8>(u"Confirm Wait : %d", &confirmPending));
  DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_uint8>(u"Close Wait : %d", &closePending));
  DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_uint8>(u"Open Anim Wait : %d", &openingWait));
  DbgMenuAddOwned(debugNode, NewDbgMenuValLabel<tl_uint8>(u"Finish Anim Wait : %d", &finishingWait));
}

bool ZarnMenuDlgWarp::AppendDestination(const WarpDestination& destination) {
  return TLKR::TLAllocationTransaction::Run([&] { destinations.push_back(destination); });
}

void ZarnMenuDlgWarp::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgListbox::SetProperty(id, value);
  // Kept apart from the converted number so that 1016 and 1017 can ignore a value that is no
  // number, whatever the conversion makes of it.
  const bool number = value.IsInt() || value.IsFloat();
  const tl_int32 v = MenuPropertyInt(value);
  switch (id) {
    case 1004:
      SetupList();
      break;
    case 1005:
      if (auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) zarn->ClearLayoutCheckEntries();
      if (TalkManagerLink* talk = TalkLinks::GetTalkManager()) talk->SetInputHoldTime(0.5f);
      break;
    case 1016:
      if (!number || (v != 0 && v != 1)) break;
      if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
        system->PlayDialogAnimation(kPlacementDialog, u"F09_open_menu", 1.0f, 0);
      }
      // The wait is raised even without a menu system. UpdateAnimationWait then finds nothing
      // playing and moves the state on, so the menu does not hang.
      if (v == 0) openingWait = 1;
      if (v == 1) finishingWait = 1;
      break;
    case 1017: {
      if (!number || (v != 0 && v != 1)) break;
      GenDlgCtrl& request = GenDlgCtrl::Get();
      if (v == 0) {
        // The notice has one outcome: any answer leads through closePending to state 0.
        request.SetMessage(18001, 1, 0);
        SetState(137, 1);
        request.RequestDialog(1);
        noticePending = 1;
      } else {
        // The confirmation has two outcomes: button 1 hands over the journey and closes, any other
        // answer goes back to the list.
        request.SetMessage(18000, 1, 2);
        SetState(137, 1);
        request.RequestDialog(2);
        confirmPending = 1;
      }
      break;
    }
    default:
      break;
  }
}

// Calls the base's SetProperty by name, so the ids set here do not pass through this class's own
// switch again.
void ZarnMenuDlgWarp::SetupList() {
  ZarnMenuDlgListbox::SetProperty(kVisibleRowsProperty, VaRerez::VaRerezValue(kVisibleRows));
  ZarnMenuDlgListbox::SetProperty(kColumnsProperty, VaRerez::VaRerezValue(1));
  // Emptied first, since a second 1004 would otherwise list each destination twice.
  destinations.clear();
  const tl_int32 origin = WarpMenuRecord::Get().origin;
  for (tl_int32 row = 0; row < kWarpDestinationCount; ++row) {
    const WarpDestination& d = WarpDestinationTable[row];
    // Skipped rows make list rows differ from table rows: if table row 0 is the origin, list row 0
    // is table row 1 or later. Later code must therefore index destinations, not the table.
    if (d.bonfireId == origin || !IsWarpDestinationUnlocked(row)) continue;
    AppendDestination(d);
  }
  // Counted from the vector after the loop, so a destination that could not be appended shortens
  // the list instead of leaving a row without data.
  ZarnMenuDlgListbox::SetProperty(kItemCountProperty, VaRerez::VaRerezValue(DestinationCount()));
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (system) AttachCursorDialog(u"cursor", system, this);
  auto* zarn = dynamic_cast<ZarnMenuSys*>(system);
  if (!zarn) return;
  if (EzMenu::EzMenuDlgObj* bar = FindDlgObj(u"scrollbar")) {
    LayoutCheckSettings s;
    s.kind = 1;
    s.options = 0;
    s.marginX = 10.0f;
    s.marginY = 20.0f;
    // The first two values are the limits OnInput compares with the pointer's relative height: at
    // 0.1 or less the list steps up, at 0.9 or more it steps down, and between them nothing
    // happens.
    s.values[0] = 0.1f;
    s.values[1] = 0.9f;
    s.values[2] = 0.0f;
    s.values[3] = 1.0f;
    s.repeatInterval = 0.1f;
    s.repeatDelay = 0.3f;
    s.repeatState = 1;
    zarn->AddLayoutCheckEntryFrom(this, 0, &s, bar);
  }
  AddMenuDialogEntry(this, kDialogKey);
  // Row n gets key 100 + n, so "cursor3_0" answers to key 103. An object the layout lacks is
  // skipped without shifting the keys of the rows after it.
  for (tl_int32 n = 0; n < m_visibleRows; ++n) {
    tl_wchar name[32];
    TLFormatW(name, 32, u"cursor%d_0", n);
    if (EzMenu::EzMenuDlgObj* o = FindDlgObj(name)) zarn->AddLayoutCheckEntry(o, this, kFirstRowKey + n, 0.0f, 0.0f);
  }
}

void ZarnMenuDlgWarp::UpdatePlaceNameTags() {
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags) return;
  const MsgMan* msg = MsgMan::GetInstance();
  // With a scroll offset of 4, slots 0 to 12 take destinations 4 to 16 and write tags 276 to 288.
  // Slots past the end are blanked, or they would keep names from an earlier scroll position or a
  // longer list.
  for (tl_int32 i = 0; i < kNameSlots; ++i) {
    const tl_int32 index = m_scrollTop + i;
    if (index >= 0 && index < DestinationCount()) {
      const tl_int32 id = destinations[static_cast<tl_size>(index)].placeNameId;
      tags->SetTagText(kFirstNameTag + i, msg ? msg->GetPlaceName(id) : MsgText(u"?PlaceName?"));
    } else {
      tags->SetTagText(kFirstNameTag + i, MsgText());
    }
  }
}

void ZarnMenuDlgWarp::OnInput() {
  // The first bit that is set wins, so one call does one thing. Bits 142 and 143 may wrap round
  // the ends of the list, 134 and 135 may not.
  if (TestInputBit(142)) {
    MoveCursor(true, true);
  } else if (TestInputBit(143)) {
    MoveCursor(false, true);
  } else if (TestInputBit(134)) {
    MoveCursor(true, false);
  } else if (TestInputBit(135)) {
    MoveCursor(false, false);
  } else if (TestInputBit(150)) {
    Select();
  } else if (TestInputBit(151)) {
    Close(false);
  } else if (TestInputBit(154)) {
    Close(true);
  }
}

void ZarnMenuDlgWarp::OnCursorMoved(bool, bool changed) {
  // A step that left the cursor where it was stays silent.
  if (!changed) return;
  Sound(0);
  SendToCursor(this, 8060);
}

void ZarnMenuDlgWarp::Select() {
  if (GeneralDialogBusy()) return;
  SetState(kState, 5);
  SendToCursor(this, 8061);
  Sound(100);
}

// Both ways of closing set the same state; the flag only picks the sound, 100 for input 154 and
// 200 for a cancel.
void ZarnMenuDlgWarp::Close(bool decideSound) {
  SetState(kState, 4);
  SendToCursor(this, 8062);
  Sound(decideSound ? 100 : 200);
}

void ZarnMenuDlgWarp::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  // Outside state 3 the pointer is ignored. A click or hover during the confirmation would
  // otherwise move the row whose destination is about to be handed over.
  if (State(kState) != 3) return;
  // The key must name a visible row and that row must hold an item. With a scroll offset of 5 and
  // 12 rows, key 106 is row 11 and passes, while key 107 would be row 12 and fails.
  const bool rowKey = key >= kFirstRowKey && key < kFirstRowKey + m_visibleRows &&
                      m_scrollTop + (key - kFirstRowKey) < m_rowCount;
  switch (event) {
    case kLeftClick:
      if (rowKey) {
        m_cursorRow = key - kFirstRowKey;
        Select();
      }
      break;
    case kEntered:
      if (rowKey) {
        m_cursorRow = key - kFirstRowKey;
        // The row was set directly, so the hook is called by hand for the sound and the cursor
        // event.
        OnCursorMoved(false, true);
      }
      break;
    case kLeftRepeat: {
      const LayoutCheckEntry* entry = nullptr;
      if (auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) entry = zarn->FindLayoutCheckEntry(key);
      const float upper = entry ? entry->settings.values[0] : 0.1f;
      const float lower = entry ? entry->settings.values[1] : 0.9f;
      // Only an event marked as the press itself may wrap, so holding the button down stops at the
      // end of the list.
      const bool wrap = info.repeatAtPress != 0;
      if (info.relative[1] <= upper) {
        MoveCursor(true, wrap);
      } else if (info.relative[1] >= lower) {
        MoveCursor(false, wrap);
      }
      break;
    }
    case kWheel:
      // Tests the key range alone, so the wheel also works over a visible row that holds no item.
      if (key >= kFirstRowKey && key < kFirstRowKey + m_visibleRows) MoveCursor(info.wheel > 0.0f, false);
      break;
    case kRightClick:
      if (key == kDialogKey) Close(false);
      break;
    default:
      break;
  }
}

void ZarnMenuDlgWarp::UpdateGeneralDialogWait() {
  const tl_int32 answer = GenDlgCtrl::Get().Result_ButtonID;
  // A button id outside 0 to 2 means no answer yet, but a forced close ends the wait without one.
  const bool answered = (answer >= 0 && answer <= 2) || State(kMenuStateForceClose) != 0;
  if (noticePending) {
    if (!answered) return;
    noticePending = 0;
    closePending = 1;
  } else if (confirmPending) {
    if (!answered) return;
    confirmPending = 0;
    // An index outside the list hands over no journey, yet the menu still closes.
    if (answer == 1) {
      const tl_int32 index = GetSelectedRow();
      if (index >= 0 && index < DestinationCount()) {
        WarpMenuRecord& record = WarpMenuRecord::Get();
        const tl_int32 target = destinations[static_cast<tl_size>(index)].bonfireId;
        EventLuaHook_Warp(record.origin, target);
        record.RecordHanded(record.origin, target);
        record.requested = 1;
      }
      SetState(kState, 4);
    } else {
      SetState(kState, 3);
    }
  } else if (closePending) {
    // State 36 stays set until the notice has really gone, so the menu does not end underneath it.
    if (GeneralDialogBusy()) return;
    SetState(kState, 0);
    closePending = 0;
  }
}

void ZarnMenuDlgWarp::UpdateAnimationWait() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const bool playing = system && system->QueryDialogAnimationPlaying(kPlacementDialog, 0).AsInt() != 0;
  if (playing) return;
  // One wait is settled per call, the opening first; a finishing wait raised as well is taken on
  // the next call.
  if (openingWait) {
    openingWait = 0;
    SetState(kState, 3);
  } else if (finishingWait) {
    finishingWait = 0;
    SetState(kState, 0);
    MenuManLinks& links = GetMenuManLinks();
    // The save is requested only once the closing animation has ended, and only with game data
    // present, saving not barred and no tutorial running.
    if (links.HasGameData() && State(kMenuStateNoSave) == 0 && !links.IsTutorialRunning()) {
      SetState(kMenuStateSaveRequested, 1);
      links.SaveRequestProfile();
    }
  }
}

void ZarnMenuDlgWarp::Update(float dt) {
  if (IsVisible()) {
    ZarnMenuDlgListbox::Update(dt);
    // Runs after the list box's update so that the names follow this frame's scroll offset.
    UpdatePlaceNameTags();
    PlaceCursor();
  }
  // The waits are settled even while the dialog is hidden.
  if (noticePending || confirmPending || closePending) UpdateGeneralDialogWait();
  if (openingWait || finishingWait) UpdateAnimationWait();
  // Comes last so that a forced close overrides a state the waits have just set, such as the
  // return to 3. The request is used up here only while the menu is open.
  if (State(kState) != 0 && State(kMenuStateForceClose) == 1) {
    SetState(kMenuStateForceClose, 0);
    SetState(kState, 0);
  }
}

// ---------------------------------------------------------------------------------------
// The plate

void ZarnMenuDlgWarpPlate::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id != 4100) return;
  plateIndex = MenuPropertyInt(value);
  UpdateLabel();
}

void ZarnMenuDlgWarpPlate::Update(float dt) {
  ZarnMenuDialog::Update(dt);
  // Repeated every frame because state 215 can change without a property reaching the plate.
  UpdateLabel();
}

void ZarnMenuDlgWarpPlate::UpdateLabel() {
  const tl_int32 state = State(kRowState);
  if (state < 2) return;
  // State 2 is row 0. State 4 with plate index 1 gives row 2 and label 10010610.
  const tl_int32 row = state - 2;
  if (row >= 8 || plateIndex < 0 || plateIndex >= 5) return;
  EzMenu::EzMenuDlgObj* label = FindDlgObj(u"block_name");
  if (!label) return;
  const MsgMan* msg = MsgMan::GetInstance();
  const MsgText text = msg ? msg->GetActionEventInfo(kLabels[row][plateIndex]) : MsgText(u"?ActionEventInfo?");
  // Starts empty, so a missing text clears the label instead of leaving the previous one.
  tl_wchar buffer[256] = {};
  if (text) text.CopyTo(buffer, 256);
  label->SetText(buffer);
}

}  // namespace NS_ZARN
