/*
 * Runs a yes/no prompt over one shared sign record as a small state machine driven by Update. A
 * nonzero state 32 makes a visible dialog call Open once. After that each frame takes input until
 * an answer is given, places the cursor and copies the record to the text objects again. The
 * answer goes to state 153 and asks for closing through state 32, which UpdateOpenCloseAnimation
 * steps on as the placement dialog's animations end. The started flag separates the opening frame
 * from the later ones and drops when state 32 is back at 0.
 */
#include "Source/MenuInGame/Online/ZarnMenuDlgSOSMsgDisplay.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/Online/OnlineMenuObjects.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgSOSMsgDisplay, ZarnMenuDlgBloodMsgDisplay);

::TLRF::TLRuntimeClass* ZarnMenuDlgSOSMsgDisplay::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgSOSMsgDisplay>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgSOSMsgDisplay::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

const tl_wchar* const ZarnMenuDlgSOSMsgDisplay::kSignPlacement = u"DIALOG_F05配置ダイアログ";

namespace {

using namespace ingame;
using namespace onlinemenu;

SosSignRecord g_sign;

}  // namespace

// Hands out the one shared record by reference, so a writer's change shows up at the display's
// next ReadSign without any notice.
SosSignRecord& GetSosSignRecord() { return g_sign; }

void SetSosSignOwnerName(SosSignRecord& record, const tl_wchar* name) {
  // A null name skips the first loop and leaves an empty string. The second loop clears the rest
  // including index 16: a 20-character name stops at n = 16 and still gets its terminator.
  tl_size n = 0;
  for (; name && n < 16 && name[n]; ++n) record.ownerName[n] = name[n];
  for (; n < 17; ++n) record.ownerName[n] = 0;
}

void MakeSosSignRecord(SosSignRecord& record, const tl_wchar* ownerName, tl_int32 playCount, bool nonPlayer) {
  // The reset comes first so that grades and question flags of an earlier sign do not stay in the
  // shared record.
  record = SosSignRecord();
  SetSosSignOwnerName(record, ownerName);
  record.playCount = playCount < 0 ? 0 : playCount;
  record.nonPlayerSign = nonPlayer ? 1 : 0;
}

void SosGradePercentages(const SosSignRecord& record, tl_float32 (&out)[5]) {
  tl_float32 total = 0.0f;
  for (tl_uint16 c : record.grades) total += static_cast<tl_float32>(c);
  // With all counts 0 the divisor becomes 1, so the shares are 0 and not NaN. Counts 2, 1, 1, 0, 0
  // and a sixth of 4 total 8 and give 25, 12.5, 12.5, 0 and 0: the five need not add up to 100.
  if (total == 0.0f) total = 1.0f;
  for (int g = 0; g < 5; ++g) out[g] = static_cast<tl_float32>(record.grades[g]) / total * 100.0f;
}

tl_int32 SosQuestionText(const SosSignRecord& record, tl_int32 mode) {
  // Only the low byte selects the mode, so 0x100 counts as 0. The special question wins in both
  // branches; the non-player and variant flags matter only in mode 0, in that order.
  const tl_int32 low = mode & 0xFF;
  if (low != 0) {
    if (record.specialQuestion) return 140008;
    return low == 1 ? 140003 : 140004;
  }
  if (record.specialQuestion) return 140009;
  if (record.nonPlayerSign) return 140007;
  return record.questionVariant ? 140002 : 140001;
}

// The debug node's tweakers hold the addresses of answered and started, so it has to go before
// these members do.
ZarnMenuDlgSOSMsgDisplay::~ZarnMenuDlgSOSMsgDisplay() { DbgMenuRemoveOwned(debugNode); }

void ZarnMenuDlgSOSMsgDisplay::SetProperty(tl_int32 id, VaRerez::VaRerezValue) {
  if (id == 1006) answered = 0;
}

void ZarnMenuDlgSOSMsgDisplay::OnCreated() {
  created = 1;
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) AttachCursorDialog(u"cursor", system, this);
  const MenuMan* menu = Menu();
  DbgMenuNode* parent = menu ? menu->GetDebugNode() : nullptr;
  // Without a parent node there is no debug entry, and an existing node is not added a second
  // time.
  if (!parent || debugNode) return;
  debugNode = AddDbgMenuStaticLabelNode(parent, u"ZarnMenuDlgSOSMsgDisplay");
  if (!debugNode) return;
  DbgMenuAddOwned(debugNode, NewDbgMenuTweakerUChar(&answered, u"m_isEntry : %d", 0, 1, 1.0f));
  DbgMenuAddOwned(debugNode, NewDbgMenuTweakerUChar(&started, u"m_StartSOSDisp : %d", 0, 1, 1.0f));
}

void ZarnMenuDlgSOSMsgDisplay::ReadSign() {
  const SosSignRecord& r = GetSosSignRecord();
  if (r.nonPlayerSign) {
    const MsgMan* msg = MsgMan::GetInstance();
    const MsgText text = msg ? msg->GetNpcName(kNpcNameId) : MsgText();
    tl_wchar buffer[64] = {};
    text.CopyTo(buffer, 64);
    name = buffer;
  } else {
    // The record came from another player: never more than its own 16 characters.
    tl_wchar buffer[17] = {};
    // The buffer starts zeroed and has 17 places, so the name ends properly even when the record's
    // 16 characters have no terminator.
    for (int i = 0; i < 16 && r.ownerName[i]; ++i) buffer[i] = r.ownerName[i];
    name = buffer;
  }
  playCount = r.playCount;
  SosGradePercentages(r, percentages);
  questionVariant = r.questionVariant;
  nonPlayerSign = r.nonPlayerSign;
  specialQuestion = r.specialQuestion;
}

void ZarnMenuDlgSOSMsgDisplay::UpdateTexts() {
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    if (EzMenu::EzMenuDialog* frame = system->FindDialog(kSignPlacement)) frame->SetVisible(State(kHideFrameState) != 1);
  }
  ReadSign();
  ShowObject(this, u"text_name", false);
  SetObjectText(this, u"text_param_name", name.c_str());
  SetDlgObjTextFormat(u"text_param_multiplay", u"%d", playCount);
  const MsgMan* msg = MsgMan::GetInstance();
  // SosQuestionText takes a whole record but looks at just these three flags, so a temporary one
  // carries the dialog's copies.
  SosSignRecord flags;
  flags.questionVariant = questionVariant;
  flags.nonPlayerSign = nonPlayerSign;
  flags.specialQuestion = specialQuestion;
  const tl_int32 question = SosQuestionText(flags, State(kQuestionModeState));
  SetDialogObjectText(this, u"text_question", msg ? msg->GetActionEventInfo(question) : MsgText());
  const tl_wchar* const grades[5] = {u"text_param_s", u"text_param_a", u"text_param_b", u"text_param_c",
                                     u"text_param_d"};
  for (int g = 0; g < 5; ++g) SetDlgObjTextFormat(grades[g], u"%.1f%%", static_cast<double>(percentages[g]));
}

void ZarnMenuDlgSOSMsgDisplay::HandleInput() {
  EzMenu::EzMenuDlgObj* cursorObject = FindDlgObj(u"cursor");
  const tl_int32 before = cursor;
  // One branch runs per frame, and the moves are tested first: a move bit held together with 150
  // moves the cursor and leaves the confirmation for a later frame. The cursor stays 0 or 1.
  if (TestInputBit(144)) {
    cursor = cursor == 1 ? 0 : 1;
  } else if (TestInputBit(137)) {
    cursor = 1;
  } else if (TestInputBit(145)) {
    cursor = 1 - cursor;
  } else if (TestInputBit(136)) {
    cursor = 0;
  } else if (TestInputBit(150)) {
    // The answer is written before the close request, so whoever reacts to state 2 finds it in
    // place. Cancelling below writes 1, the same answer as confirming with the cursor on 1.
    SetState(kAnswerState, cursor);
    SetState(kSignState, 2);
    Sound(100);
    SendEventToNestedDialog(cursorObject, GetMenuSystem(), 8061);
    answered = 1;
    return;
  } else if (TestInputBit(151)) {
    SetState(kAnswerState, 1);
    SetState(kSignState, 2);
    Sound(200);
    SendEventToNestedDialog(cursorObject, GetMenuSystem(), 8062);
    answered = 1;
    return;
  }
  // A bit that asks for the position already held makes no sound and sends no event.
  if (cursor != before) {
    Sound(0);
    SendEventToNestedDialog(cursorObject, GetMenuSystem(), 8060);
  }
}

void ZarnMenuDlgSOSMsgDisplay::PlaceCursor() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  tl_wchar cell[32];
  // Cursor 1 gives "cursor_button0_1", the object whose rectangle the cursor object takes over.
  TLFormatW(cell, 32, u"cursor_button0_%d", cursor);
  system->CopyDlgObjRect(GetName(), u"cursor", cell);
}

void ZarnMenuDlgSOSMsgDisplay::Open() {
  // Answer and cursor both start at 1, the value a cancel gives. The fields cleared below have
  // already been sent to the text objects by UpdateTexts, and the next frame's ReadSign fills them
  // again.
  SetState(kAnswerState, 1);
  cursor = 1;
  UpdateTexts();
  PlaceCursor();
  started = 1;
  answered = 0;
  name.clear();
  playCount = 0;
  for (tl_float32& p : percentages) p = 0.0f;
  questionVariant = nonPlayerSign = specialQuestion = 0;
}

void ZarnMenuDlgSOSMsgDisplay::UpdateOpenCloseAnimation() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  // Sampled before the switch, so the step that starts an animation does not judge it: states 4
  // and 5 test it from the following update on.
  const bool busy = IsMenuDialogAnimationPlaying(dynamic_cast<EzMenu::EzMenuSystem*>(system), kSignPlacement, 0);
  switch (State(kSignState)) {
    case 1:
      if (system) system->PlayDialogAnimation(kSignPlacement, u"F05_open_menu", 1.0f, 0);
      SetState(kSignState, 4);
      break;
    case 4:
      if (!busy) SetState(kSignState, 3);
      break;
    case 2:
      if (system) system->PlayDialogAnimation(kSignPlacement, u"F05_close_menu", 1.0f, 0);
      SetState(kSignState, 5);
      break;
    case 5:
      if (!busy) {
        SetState(kSignState, 0);
        started = 0;
      }
      break;
    default:
      break;
  }
}

void ZarnMenuDlgSOSMsgDisplay::Update(float dt) {
  if (!created) OnCreated();
  if (IsVisible()) {
    ZarnMenuDialog::Update(dt);
    if (started) {
      if (!answered) HandleInput();
      PlaceCursor();
      UpdateTexts();
    } else if (State(kSignState) != 0) {
      Open();
    }
  }
  // Runs for a hidden dialog too, so a requested close still finishes. An answer given above sets
  // state 2, and this call turns it into 5 in the same update.
  UpdateOpenCloseAnimation();
  // Covers state 32 being set to 0 from elsewhere without the closing steps; the next request then
  // goes through Open again.
  if (State(kSignState) == 0 && started) started = 0;
}

}  // namespace NS_ZARN
