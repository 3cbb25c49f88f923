/*
 * Lets the player rate up to two other players against a running clock, or go through a list of
 * names in a review mode without one. Update steps the opening and closing by menu state, has
 * Setup fill the entries once for an opening, and redraws the rows. Input changes an entry's shown
 * value, UpdateRows copies it to the committed value, and finishing or running out of time hands
 * the committed values to the online link by player slot. In review mode nothing is sent.
 */
#include "Source/MenuInGame/Online/ZarnMenuDlgPlayerAssess.h"

#include <vector>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/Online/OnlineMenuLink.h"
#include "Source/MenuInGame/Online/OnlineMenuObjects.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"
#include "Source/Menu/Widgets/ZarnMenuDlgSmall.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgPlayerAssess, ZarnMenuDlgListbox);

::TLRF::TLRuntimeClass* ZarnMenuDlgPlayerAssess::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgPlayerAssess>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgPlayerAssess::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

const tl_wchar* const ZarnMenuDlgPlayerAssess::kPlacementDialog = u"DIALOG_F08配置ダイアログ";

namespace {

using namespace ingame;
using namespace onlinemenu;

constexpr tl_int32 kRoleNotAssessed = 2;
// A copy of the dialog's review flag, renewed on every Update, so IsPlayerAssessReviewMode can
// answer without access to the dialog.
tl_uint8 g_reviewByte = 0;

// Used both for counting players and for filling entries, so the two agree on which slots qualify.
// A null slot, a player number of -1 and character type 2 are all passed over.
bool IsAssessedSlot(const PlayerGameData* data) {
  return data && data->param.PlayerNo != -1 && data->param.ChrType != kRoleNotAssessed;
}

void ResetEntry(PlayerAssessEntry& e) { e = PlayerAssessEntry(); }

}  // namespace

// Value 0, not yet rated, has a text of its own; 1 to 6 run on from 142100, so 3 gives 142102.
// Other values give -1, which UpdateRows shows as an empty text.
tl_int32 PlayerAssessText(tl_int32 value) {
  if (value == 0) return 142003;
  if (value >= 1 && value <= 6) return 142100 + value - 1;
  return -1;
}

bool IsPlayerAssessReviewMode() { return g_reviewByte != 0; }

ZarnMenuDlgPlayerAssess::~ZarnMenuDlgPlayerAssess() {
  // The review state and its global copy outlive this object, so both are cleared here; otherwise
  // the next opening would start in review mode.
  SetState(kReviewState, 0);
  g_reviewByte = 0;
  DbgMenuRemoveOwned(debugNode);
}

void ZarnMenuDlgPlayerAssess::OnCreated() {
  created = 1;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (system) {
    for (tl_int32 i = 0; i < 2; ++i) {
      tl_wchar name[32];
      TLFormatW(name, 32, u"leftrightarrow%d", i);
      AttachArrowPairDialogs(this, name, system);
    }
    AttachCursorDialog(u"cursor", system, this);
  }
  const MenuMan* menu = Menu();
  DbgMenuNode* parent = menu ? menu->GetDebugNode() : nullptr;
  if (!parent || debugNode) return;
  debugNode = AddDbgMenuStaticLabelNode(parent, u"PLAYER ASSESS_PARAM");
  if (!debugNode) return;
  AddDbgMenuTweaker<tl_float32>(debugNode, &timer, u"Menu Timer : %.1f", 0.0f, 15.0f, 0.1f, 0.0f, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugNode, &playerCount, u"Join Member Num : %d", 0, 7, 1, 0, 1.0f);
  for (PlayerAssessEntry& e : entries) {
    AddDbgMenuTweaker<tl_int32>(debugNode, &e.playerId, u"Ghost Player ID : %d", -1, 99999999, 1, 0, 1.0f);
    AddDbgMenuTweaker<tl_int32>(debugNode, &e.shown, u"Ghost Player Rank : %d", 0, 6, 1, 0, 1.0f);
    DbgMenuAddOwned(debugNode, NewDbgMenuTweakerUChar(&e.row, u"Ghost Player ListIndex : %d", 0, 255, 1.0f));
  }
}

void ZarnMenuDlgPlayerAssess::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgListbox::SetProperty(id, value);
  switch (id) {
    case 1005:
      // Value 1 also closes the menu, while the review state is cleared for any value.
      if (MenuPropertyInt(value) == 1) SetState(kState, 0);
      SetState(kReviewState, 0);
      break;
    case 1007:
      reviewMode = State(kReviewState) != 0;
      SetState(kMenuStateLineHelp, reviewMode ? 17801 : 17802);
      break;
    default:
      break;
  }
}

tl_int32 ZarnMenuDlgPlayerAssess::CountRemotePlayers() const {
  GameDataMan* gd = GameDataMan::GetInstance();
  tl_int32 n = 0;
  for (tl_int32 slot = 0; gd && slot < 3; ++slot) n += IsAssessedSlot(gd->GetRemotePlayerGameData(slot)) ? 1 : 0;
  return n;
}

void ZarnMenuDlgPlayerAssess::Setup() {
  timer = 0.0f;
  showCounter = 1;
  timedOut = 0;
  reviewMode = State(kReviewState) != 0;
  std::vector<TLString> review;
  if (reviewMode) GetOnlineMenuLink().GetAssessReviewNames(review);
  playerCount = reviewMode ? static_cast<tl_int32>(review.size()) : CountRemotePlayers();
  // The base class is called by name to set the list's size without passing through this class's
  // own property handling.
  ZarnMenuDlgListbox::SetProperty(kVisibleRowsProperty, VaRerez::VaRerezValue(kRows));
  ZarnMenuDlgListbox::SetProperty(kColumnsProperty, VaRerez::VaRerezValue(1));
  ZarnMenuDlgListbox::SetProperty(kItemCountProperty, VaRerez::VaRerezValue(kRows));
  for (PlayerAssessEntry& e : entries) ResetEntry(e);
  tl_int32 filled = 0;
  if (reviewMode) {
    for (; filled < 2 && filled < static_cast<tl_int32>(review.size()); ++filled) {
      PlayerAssessEntry& e = entries[filled];
      e.row = static_cast<tl_uint8>(filled);
      e.name = review[static_cast<size_t>(filled)].substr(0, 16);
    }
  } else if (GameDataMan* gd = GameDataMan::GetInstance()) {
    // Rows are filled without gaps while the slot is kept apart: if slot 0 doesn't qualify but 1
    // and 2 do, they appear on rows 0 and 1 with slots 1 and 2.
    for (tl_int32 slot = 0; slot < 3 && filled < 2; ++slot) {
      const PlayerGameData* data = gd->GetRemotePlayerGameData(slot);
      if (!IsAssessedSlot(data)) continue;
      PlayerAssessEntry& e = entries[filled];
      e.row = static_cast<tl_uint8>(filled);
      e.playerId = data->param.PlayerNo;
      // The value goes to the member of this slot's key, whatever row shows it.
      e.slot = slot;
      tl_wchar name[17] = {};
      for (int i = 0; i < 16 && data->param.Name[i]; ++i) name[i] = static_cast<tl_wchar>(data->param.Name[i]);
      e.name = name;
      ++filled;
    }
  }
  setupDone = 1;
}

PlayerAssessEntry* ZarnMenuDlgPlayerAssess::EntryOnRow(tl_int32 row) {
  for (PlayerAssessEntry& e : entries) {
    if (e.row == row) return &e;
  }
  return nullptr;
}

void ZarnMenuDlgPlayerAssess::UpdateRows() {
  SetState(98, 0);
  if (reviewMode) {
    SetObjectText(this, u"text_counter", u"-");
  } else {
    // Whole seconds begun: 31 at the opening, 30 through the first second, 1 through the
    // last one before the time-out.
    tl_int32 begun = static_cast<tl_int32>(timer);
    // Rounds the time up to whole seconds: at 0.4 the cast gives 0, begun becomes 1 and 30 is
    // shown; at exactly 1.0 it stays 1 and 30 is still shown.
    if (static_cast<tl_float32>(begun) < timer) ++begun;
    tl_int32 left = 31 - begun;
    if (left < 0) left = -left;
    SetDlgObjTextFormat(u"text_counter", u"%d", left);
  }
  const bool counter = showCounter && !reviewMode;
  ShowObject(this, u"text_counter", counter);
  ShowObject(this, u"text_03", counter);
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const MsgMan* msg = MsgMan::GetInstance();
  for (tl_int32 i = 0; i < 2; ++i) {
    for (const tl_wchar* format : {u"frame%d", u"plate%d", u"text_param_name%d", u"text_param_assess%d"}) {
      tl_wchar name[40];
      TLFormatWUnchecked(name, 40, format, i);
      ShowObject(this, name, i < playerCount);
    }
    tl_wchar arrows[40];
    TLFormatW(arrows, 40, u"INS_leftrightarrow%d", i);
    if (EzMenu::EzMenuDialog* a = system ? system->FindDialog(arrows) : nullptr) {
      a->SetProperty(7110, VaRerez::VaRerezValue(i == m_cursorRow ? 1 : 0));
    }
    PlayerAssessEntry* e = EntryOnRow(i);
    if (!e) continue;
    tl_wchar object[40];
    TLFormatW(object, 40, u"text_param_name%d", i);
    SetObjectText(this, object, e->name.c_str());
    TLFormatW(object, 40, u"text_param_assess%d", i);
    const tl_int32 text = PlayerAssessText(e->shown);
    SetDialogObjectText(this, object, msg && text >= 0 ? msg->GetInGameMenu(text) : MsgText(u""));
    // Finish and the time-out look only at the committed value, so a change made by input counts
    // once this has run. A shown value outside 0 to 6 leaves the earlier one in place.
    if (e->shown >= 0 && e->shown <= 6) e->committed = e->shown;
  }
  SetDialogObjectText(this, u"text_00", msg ? msg->GetInGameMenu(reviewMode ? 7540 : 7530) : MsgText());
}

void ZarnMenuDlgPlayerAssess::ChangeValue(bool right, bool wrap) {
  PlayerAssessEntry* e = EntryOnRow(m_cursorRow);
  if (!e) return;
  const tl_int32 before = e->shown;
  if (right) {
    // Input keeps the value within 1 to 5, so a rated player can't be set back to 0. From 5, right
    // gives 1 with wrap and 5 without; from the unrated 0, right gives 1, and left gives 5 with
    // wrap or 1 without.
    e->shown = e->shown + 1 > 5 ? (wrap ? 1 : 5) : e->shown + 1;
  } else {
    e->shown = e->shown - 1 < 1 ? (wrap ? 5 : 1) : e->shown - 1;
  }
  if (e->shown != before) Sound(400);
}

void ZarnMenuDlgPlayerAssess::OnInput() {
  if (!setupDone) return;
  EzMenu::EzMenuDlgObj* cursorObject = FindDlgObj(u"cursor");
  // With no player listed the rows above the finish row hold nobody: the cursor stays on
  // the finish row rather than on row -1.
  const tl_int32 lastPlayerRow = playerCount > 0 ? playerCount - 1 : kFinishRow;
  if (TestInputBit(142) || TestInputBit(134)) {
    MoveCursor(true, TestInputBit(142));
    // Skips the empty rows between the players and the finish row. With two players, a move up
    // that lands on row 6 goes to row 1, and a move down from row 1 that lands on row 2 goes to
    // the finish row.
    if (m_cursorRow == 6) m_cursorRow = lastPlayerRow;
  } else if (TestInputBit(143) || TestInputBit(135)) {
    MoveCursor(false, TestInputBit(143));
    if (m_cursorRow >= playerCount) m_cursorRow = kFinishRow;
  } else if (TestInputBit(145) || TestInputBit(144) || TestInputBit(136) || TestInputBit(137)) {
    if (m_cursorRow <= 6) {
      // When several codes are set at once, 145 beats 144, which beats 136, which beats 137. The
      // first two wrap, the others stop at the ends.
      const bool right = TestInputBit(145) || (!TestInputBit(144) && TestInputBit(136));
      ChangeValue(right, TestInputBit(145) || TestInputBit(144));
    }
  } else if (TestInputBit(150) && m_cursorRow == kFinishRow) {
    Finish();
    Sound(100);
    SendEventToNestedDialog(cursorObject, GetMenuSystem(), 8061);
  } else if (TestInputBit(151) && reviewMode) {
    SetState(kState, 2);
    Sound(200);
    SendEventToNestedDialog(cursorObject, GetMenuSystem(), 8062);
  }
}

void ZarnMenuDlgPlayerAssess::OnCursorMoved(bool, bool changed) {
  if (!changed) return;
  SendEventToNestedDialog(FindDlgObj(u"cursor"), GetMenuSystem(), 8060);
  Sound(0);
}

bool ZarnMenuDlgPlayerAssess::HasUnratedPlayer() const {
  for (const PlayerAssessEntry& e : entries) {
    if (e.row < playerCount && e.committed == 0) return true;
  }
  return false;
}

void ZarnMenuDlgPlayerAssess::Finish() {
  // An unrated player stops the finish: a notice goes up and state 4 waits for it, after which
  // ReturnAfterNotice goes back to state 3 with the entries untouched.
  if (HasUnratedPlayer()) {
    GenDlgCtrl& request = GenDlgCtrl::Get();
    request.SetMessage(1, 0, 0);
    request.RequestDialog(1);
    SetState(kState, 4);
    return;
  }
  SendAssessments(false);
  // Restarting the clock keeps the time-out from firing while the closing animation plays.
  timer = 0.0f;
  showCounter = 0;
  if (reviewMode) GetOnlineMenuLink().ClearReviewList();
  SetState(kState, 2);
  Sound(100);
}

void ZarnMenuDlgPlayerAssess::SendAssessments(bool timeOut) {
  OnlineMenuLink& link = GetOnlineMenuLink();
  for (PlayerAssessEntry& e : entries) {
    // Running out of time gives an unrated player 3, the middle of the 1 to 5 that input allows.
    // Finish needs no such default because it has already turned back unrated players.
    if (timeOut && e.committed == 0) e.committed = 3;
    if (!reviewMode && e.playerId != -1 && e.slot >= 0) link.SendPlayerAssessment(e.committed, e.slot);
  }
  // Entries are reset only after the whole loop has sent its values; the next opening fills them
  // again in Setup.
  for (PlayerAssessEntry& e : entries) ResetEntry(e);
}

void ZarnMenuDlgPlayerAssess::ReturnAfterNotice() {
  if (State(kState) != 4) return;
  const MenuMan* menu = Menu();
  if (!menu || !menu->IsGeneralDialogAnswered()) return;
  SetState(kState, 3);
}

void ZarnMenuDlgPlayerAssess::UpdateOpenCloseAnimation() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const bool busy = IsMenuDialogAnimationPlaying(dynamic_cast<EzMenu::EzMenuSystem*>(system), kPlacementDialog, 0);
  // Opening runs through states 1, 5 and 3, closing through 2, 6 and 0. States 1 and 2 start the
  // animation and move on at once, so its end is first tested on a later update, with a fresh
  // reading of busy.
  switch (State(kState)) {
    case 1:
      if (system) system->PlayDialogAnimation(kPlacementDialog, u"F08_open_menu", 1.0f, 0);
      SetState(kState, 5);
      break;
    case 5:
      if (!busy) SetState(kState, 3);
      break;
    case 2:
      if (system) system->PlayDialogAnimation(kPlacementDialog, u"F08_close_menu", 1.0f, 0);
      SetState(kState, 6);
      break;
    case 6:
      if (!busy) {
        SetState(kMenuStateForceClose, 0);
        SetState(kState, 0);
        // Lets the next opening run Setup again, and makes OnInput ignore everything until it has.
        setupDone = 0;
      }
      break;
    default:
      break;
  }
}

void ZarnMenuDlgPlayerAssess::Update(float dt) {
  if (!created) OnCreated();
  g_reviewByte = reviewMode;
  UpdateOpenCloseAnimation();
  // The animation step comes before this test, so an opening or closing still moves on while the
  // dialog is hidden. The clock and the rows stand still meanwhile.
  if (!IsVisible()) return;
  if (!reviewMode) timer += dt;
  ZarnMenuDlgListbox::Update(dt);
  if (timer > kSeconds && !timedOut) {
    SendAssessments(true);
    // With the unrated notice still up in state 4, a forced close is asked for before the menu
    // moves to closing. The flag set next keeps the time-out from repeating while the clock runs
    // on.
    if (State(kState) == 4) SetState(kMenuStateForceClose, 1);
    timedOut = 1;
    showCounter = 0;
    SetState(kState, 2);
    Sound(100);
  } else {
    if (setupDone) {
      PlaceCursor();
      ReturnAfterNotice();
    } else if (State(kState) != 0) {
      // Setup waits for an open state, and the cursor is placed only from the update after it,
      // once the list has its size and entries.
      Setup();
    }
    UpdateRows();
    if (State(kState) == 3 && State(kMenuStateTalk) != 4) {
      SetState(kMenuStateLineHelp, reviewMode ? 17801 : 17802);
    }
  }
  // State 175 at 1 ends a review from outside. State 7 has no case in UpdateOpenCloseAnimation, so
  // no closing animation plays and this code leaves the state there; a pending forced close is
  // used up along the way.
  if (reviewMode && State(kState) != 0 && State(kState) != 7 && State(175) == 1) {
    SetState(kState, 7);
    if (State(kMenuStateForceClose) == 1) SetState(kMenuStateForceClose, 0);
  }
}

}  // namespace NS_ZARN
