/*
 * Shows one written message on a detail plate and lets the player rate it. Both dialogs turn a
 * message record into a MessageDetail and hand it to their plate as eight integer properties; the
 * plate stores them and redraws its text, counts and medal while it is visible. The display reads
 * its record again on each visible frame, and its rating input closes it and opens the rating
 * dialog through that dialog's menu state. Property 1004 has to create the plate before a detail
 * can reach it, and property 1016 requests the open and close animations.
 */
#include "Source/MenuInGame/Online/ZarnMenuDlgBloodMsgDisplay.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/Online/BloodMsgGrammar.h"
#include "Source/MenuInGame/Online/OnlineMenuObjects.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN {

// Plates are created from the class name given as a string to CreateNestedDialogInDialog, so the
// name registered here has to match that string, in this dialog code and in the manage dialog's
// rows alike.
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgBloodMsgAssess, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgBloodMsgCell, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgBloodMsgDisplay, ZarnMenuDialog);

#define GW_RUNTIME_CLASS_OF(X)                                                                           \
  ::TLRF::TLRuntimeClass* X::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<X>(); } \
  ::TLRF::TLRuntimeClass* X::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
GW_RUNTIME_CLASS_OF(ZarnMenuDlgBloodMsgAssess)
GW_RUNTIME_CLASS_OF(ZarnMenuDlgBloodMsgCell)
GW_RUNTIME_CLASS_OF(ZarnMenuDlgBloodMsgDisplay)
#undef GW_RUNTIME_CLASS_OF

const tl_wchar* const ZarnMenuDlgBloodMsgDisplay::kPlacementDialog = u"DIALOG_T05配置ダイアログ";
const tl_wchar* const ZarnMenuDlgBloodMsgAssess::kPlacementDialog = u"DIALOG_F14配置ダイアログ";
// Set-up creates the plate under this name and UpdateDetail finds it by the same name, so both
// have to go through this constant.
const tl_wchar* const ZarnMenuDlgBloodMsgAssess::kPlateName = u"DIALOG_メッセージ詳細";

namespace {

using namespace ingame;
using namespace onlinemenu;

constexpr tl_int32 kNoTotalSpecialState = 133;
// Closing the display does not reset this byte, so it holds the value of the latest opening until
// the next one.
tl_uint8 g_displayFlag = 0;

}  // namespace

// The array order is the property order: values[0] goes to 8050 and values[7] to 8057, and
// ZarnMenuDlgBloodMsgCell::SetProperty stores them by the same numbers. A new field has to be
// added on both sides, together with the array size and the loop bound.
void SetMessageDetail(EzMenu::EzMenuDialog* plate, const MessageDetail& detail) {
  if (!plate) return;
  const tl_int32 values[8] = {detail.templateId, detail.wordTextId, detail.reserved, detail.plus,
                              detail.minus,      detail.total,      detail.showTotal, detail.tutorial};
  for (tl_int32 i = 0; i < 8; ++i) plate->SetProperty(8050 + i, VaRerez::VaRerezValue(values[i]));
}

MessageDetail DetailOfDisplayedMessage(const DisplayedMessageRecord& record) {
  MessageDetail d;
  // The record came from another player: its ids are checked before they become texts.
  d.templateId = CheckedBloodMsgTemplate(record.templateId);
  // The stored word id is relative to the template: a stored word 1000 with an offset of 20 would
  // give text id 1020. An offset of -1, or a word that fails the stored-word check, gives -1, so
  // an unchecked id is not looked up as a text.
  const tl_int32 offset = BloodMsgTemplateOffset(d.templateId);
  d.wordTextId = offset != -1 && IsBloodMsgStoredWord(record.wordId) ? record.wordId + offset : -1;
  d.reserved = 0;
  // The high bits of both words are flags and must be masked off before the sum. With plusWord
  // 0x8005 and minusWord 0x4003 the counts are 5 and 3 and the total is 8; bit 0x8000 switches the
  // total off and bit 0x4000 marks a tutorial message.
  d.plus = record.plusWord & 0x7FFF;
  d.minus = record.minusWord & 0x3FFF;
  d.total = d.plus + d.minus;
  d.showTotal = (record.plusWord & 0x8000) == 0 && !GetOnlineMenuLink().HasPlayerSpecialState(kNoTotalSpecialState);
  d.tutorial = (record.minusWord & 0x4000) != 0;
  return d;
}

void OpenBloodMsgDisplay(tl_uint8 flag) {
  SetState(ZarnMenuDlgBloodMsgDisplay::kState, 1);
  g_displayFlag = flag;
}
tl_uint8 GetBloodMsgDisplayFlag() { return g_displayFlag; }

// ---- the plate

void ZarnMenuDlgBloodMsgCell::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 v = MenuPropertyInt(value);
  switch (id) {
    case 8050: detail.templateId = v; break;
    case 8051: detail.wordTextId = v; break;
    case 8052: detail.reserved = v; break;
    case 8053: detail.plus = v; break;
    case 8054: detail.minus = v; break;
    case 8055: detail.total = v; break;
    case 8056: detail.showTotal = v != 0; break;
    case 8057: detail.tutorial = v != 0; break;
    default: break;
  }
}

void ZarnMenuDlgBloodMsgCell::Update(float dt) {
  if (IsVisible()) {
    // The expansion below is given only the template id, so the word has to be in the tag first.
    // Plates share this one tag, as in the manage list with a plate per row, so the two steps must
    // stay together or a plate could show another plate's word.
    if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagText(kBloodMsgWordTag, BloodMsgText(detail.wordTextId));
    const TLString text = ExpandBloodMsgText(detail.templateId);
    if (EzMenu::EzMenuDlgObj* o = FindDlgObj(u"text_param_message")) o->SetText(text.c_str());
    // The forms exclude each other: separate counts, the total alone, or neither for a tutorial
    // message. With showTotal and tutorial both set, the counts and the total are hidden and the
    // tutorial icon is shown.
    const bool counts = !detail.showTotal && !detail.tutorial;
    for (const tl_wchar* n : {u"text_plus_evaluate", u"text_param_plus_evaluate", u"text_minus_evaluate",
                              u"text_param_minus_evaluate"}) {
      ShowObject(this, n, counts);
    }
    SetDlgObjTextFormat(u"text_param_plus_evaluate", u"%d", detail.plus);
    SetDlgObjTextFormat(u"text_param_minus_evaluate", u"%d", detail.minus);
    const bool total = detail.showTotal && !detail.tutorial;
    ShowObject(this, u"text_total_evaluate", total);
    ShowObject(this, u"text_param_total_evaluate", total);
    SetDlgObjTextFormat(u"text_param_total_evaluate", u"%d", detail.total);
    // At most one of the five icons matches the rank; a rank outside 0 to 4 would leave them all
    // hidden. The loop sets every icon, so the one from an earlier total is switched off.
    const tl_int32 rank = BloodMsgMedalRank(detail.total);
    for (tl_int32 i = 0; i < 5; ++i) {
      tl_wchar name[32];
      TLFormatW(name, 32, u"medal_rank_icon_%d", i);
      ShowObject(this, name, i == rank && !detail.tutorial);
    }
    ShowObject(this, u"medal_rank_icon_tutorial", detail.tutorial != 0);
  }
  ZarnMenuDialog::Update(dt);
}

// ---- the display

void ZarnMenuDlgBloodMsgDisplay::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  switch (id) {
    case 1004:
      if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
        system->CreateNestedDialogInDialog(kPlacementDialog, u"message", u"Ins_MsgDetail", u"ZarnMenuDlgBloodMsgCell");
      }
      break;
    case 1016: {
      // Only a request is stored here; Update passes it to RunOpenClose, which is where the
      // animation names are given. Values other than 0 and 1 leave a request as it is.
      const tl_int32 v = MenuPropertyInt(value);
      if (v == 0) animationRequested = 1;
      if (v == 1) animationRequested = 2;
      break;
    }
    default:
      break;
  }
}

void ZarnMenuDlgBloodMsgDisplay::Update(float dt) {
  if (IsVisible()) {
    // Input is handled first, so a state set by a key is already in place when RunOpenClose is
    // called in the same frame.
    HandleInput();
    ReadDisplayedMessage();
    RunOpenClose(this, kPlacementDialog, u"T05_open", u"T05_close", 1.0f, kState, 2, animationShown, animationRequested);
  }
  ZarnMenuDialog::Update(dt);
}

void ZarnMenuDlgBloodMsgDisplay::HandleInput() {
  if (TestInputBit(150)) {
    SetState(kState, 3);
  } else if (TestInputBit(24)) {
    DisplayedMessageRecord record;
    // The record is fetched again because input runs before ReadDisplayedMessage, when the member
    // still holds the previous frame's message. Either flag, 0x8000 or 0x4000, blocks rating; the
    // press then does nothing and the display stays open.
    const bool have = GetOnlineMenuLink().GetDisplayedMessage(record);
    if (have && HasRateableMessage() && (record.plusWord & 0x8000) == 0 && (record.minusWord & 0x4000) == 0) {
      SetState(kState, 3);
      SetState(ZarnMenuDlgBloodMsgAssess::kState, 2);
    }
  } else if (TestInputBit(154)) {
    SetState(kState, 3);
    // The state is written only while a general dialog is requested or open. Writing 21 at other
    // times would make the checks for a nonzero state see a dialog that is not there.
    if (State(kMenuStateGeneralDialog) != 0 || GetMenuManLinks().IsGeneralOwnerOpen()) SetState(kMenuStateGeneralDialog, 21);
  }
}

void ZarnMenuDlgBloodMsgDisplay::ReadDisplayedMessage() {
  // A failed read falls back to a default record, so the plate does not go on showing a message
  // that is no longer there.
  if (!GetOnlineMenuLink().GetDisplayedMessage(shown)) shown = DisplayedMessageRecord();
  detail = DetailOfDisplayedMessage(shown);
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  SetMessageDetail(system ? system->FindDialog(u"Ins_MsgDetail") : nullptr, detail);
}

// ---- the rating dialog

ZarnMenuDlgBloodMsgAssess::ZarnMenuDlgBloodMsgAssess() { currentState = previousState = State(kState); }

void ZarnMenuDlgBloodMsgAssess::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  switch (id) {
    case 1004: {
      // Without a menu system the whole set-up is skipped, including the dialog entry at its end.
      if (!system) break;
      AttachCursorDialog(u"cursor", system, this);
      system->CreateNestedDialogInDialog(kPlacementDialog, u"message", kPlateName, u"ZarnMenuDlgBloodMsgCell");
      if (auto* zarn = dynamic_cast<ZarnMenuSys*>(system)) {
        for (tl_int32 i = 0; i < 3; ++i) {
          tl_wchar name[32];
          TLFormatW(name, 32, u"cursor_button0_%d", i);
          // Keys 101, 102 and 103 stand for buttons 0, 1 and 2, and OnInput subtracts kFirstKey to
          // get the cursor position back. A button missing from the layout gets no region, but the
          // keys of the others do not shift.
          if (EzMenu::EzMenuDlgObj* o = FindDlgObj(name)) zarn->AddLayoutCheckEntry(o, this, kFirstKey + i, 0.0f, 0.0f);
        }
      }
      AddMenuDialogEntry(this, kDialogKey);
      break;
    }
    case 1005:
      if (auto* zarn = dynamic_cast<ZarnMenuSys*>(system)) zarn->ClearLayoutCheckEntries();
      break;
    case 1016: {
      const tl_int32 v = MenuPropertyInt(value);
      if (v == 0) animationRequested = 1;
      if (v == 1) animationRequested = 2;
      break;
    }
    case 1017:
      waitingGeneralDialog = 1;
      break;
    default:
      break;
  }
}

void ZarnMenuDlgBloodMsgAssess::Update(float dt) {
  // The two states are shifted before the visibility test, so they stay up to date while the
  // dialog is hidden. OnInput relies on them to tell a settled state from one that has just
  // changed.
  previousState = currentState;
  currentState = State(kState);
  if (IsVisible()) {
    HandleInput();
    ReadMessage();
    UpdateDetail();
    // Asked for at speed 0, which plays nothing: the states switch at once.
    RunOpenClose(this, kPlacementDialog, u"F14_open", u"F14_close", 0.0f, kState, 3, animationShown, animationRequested);
    if (waitingGeneralDialog) WaitGeneralDialog();
  }
  ZarnMenuDialog::Update(dt);
}

void ZarnMenuDlgBloodMsgAssess::ReadMessage() {
  std::vector<ReceivedMessageRecord> records;
  OnlineMenuLink& link = GetOnlineMenuLink();
  link.GetMessagesInReach(records);
  const ReceivedMessageRecord* r = FindRateableMessage(records);
  // With no rateable message in reach the detail read last is kept, so the plate does not go
  // blank.
  if (!r) return;
  detail.templateId = CheckedBloodMsgTemplate(r->templateId);
  detail.wordTextId = IsBloodMsgStoredWord(r->wordId) ? r->wordId : -1;
  detail.reserved = 0;
  detail.plus = r->plus;
  detail.minus = r->minusAndRated & 0x3FFF;
  detail.total = detail.plus + detail.minus;
  detail.showTotal = !link.HasPlayerSpecialState(kNoTotalSpecialState);
  detail.tutorial = (r->minusAndRated & 0x4000) != 0;
}

void ZarnMenuDlgBloodMsgAssess::UpdateDetail() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  SetMessageDetail(system ? system->FindDialog(kPlateName) : nullptr, detail);
  if (system) {
    tl_wchar cell[32];
    TLFormatW(cell, 32, u"cursor_button0_%d", cursor);
    system->CopyDlgObjRect(GetName(), u"cursor", cell);
  }
}

void ZarnMenuDlgBloodMsgAssess::MoveCursor(tl_int32 to) {
  // Leaving early keeps a move that ends on the same button silent, such as a stop at either end
  // or the pointer entering the current button.
  if (to == cursor) return;
  cursor = to;
  Sound(0);
  SendEventToNestedDialog(FindDlgObj(u"cursor"), GetMenuSystem(), 8060);
}

void ZarnMenuDlgBloodMsgAssess::HandleInput() {
  if (TestInputBit(150)) {
    Rate();
  } else if (TestInputBit(151)) {
    Close();
  } else if (TestInputBit(145)) {
    // Inputs 145 and 144 wrap around, 136 and 137 stop at the ends: from button 2, input 145 goes
    // to 0 while 136 stays on 2.
    MoveCursor(cursor >= 2 ? 0 : cursor + 1);
  } else if (TestInputBit(136)) {
    MoveCursor(cursor >= 2 ? 2 : cursor + 1);
  } else if (TestInputBit(144)) {
    MoveCursor(cursor <= 0 ? 2 : cursor - 1);
  } else if (TestInputBit(137)) {
    MoveCursor(cursor <= 0 ? 0 : cursor - 1);
  } else if (TestInputBit(154)) {
    // State 0 closes at once and skips the closing state 4 that Rate and Close go through.
    SetState(kState, 0);
    Sound(100);
    SendEventToNestedDialog(FindDlgObj(u"cursor"), GetMenuSystem(), 8062);
  }
}

void ZarnMenuDlgBloodMsgAssess::Rate() {
  std::vector<ReceivedMessageRecord> records;
  OnlineMenuLink& link = GetOnlineMenuLink();
  link.GetMessagesInReach(records);
  // Button 2 sends no rating, and neither does an empty list, but the dialog closes in the same
  // way. The last argument is true for good (button 0) and false for bad (button 1).
  if ((cursor == 0 || cursor == 1) && !records.empty()) {
    link.RateMessage(records.front().messageId, records.front().serialHigh, records.front().serialLow, cursor == 0);
  }
  SetState(kState, 4);
  Sound(100);
  SendEventToNestedDialog(FindDlgObj(u"cursor"), GetMenuSystem(), 8061);
}

void ZarnMenuDlgBloodMsgAssess::Close() {
  SetState(kState, 4);
  Sound(200);
  SendEventToNestedDialog(FindDlgObj(u"cursor"), GetMenuSystem(), 8062);
}

void ZarnMenuDlgBloodMsgAssess::WaitGeneralDialog() {
  // The answer is read only once no general dialog is requested or open. Without an answer of 0, 1
  // or 2 the wait goes on, unless a forced close ends it; either way out returns to state 2, which
  // opens this dialog again.
  if (State(kMenuStateGeneralDialog) != 0 || GetMenuManLinks().IsGeneralOwnerOpen()) return;
  const tl_int32 answer = GenDlgCtrl::Get().Result_ButtonID;
  if (!(answer == 0 || answer == 1 || answer == 2) && State(kMenuStateForceClose) == 0) return;
  SetState(kState, 2);
  waitingGeneralDialog = 0;
}

void ZarnMenuDlgBloodMsgAssess::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo&) {
  const tl_int32 r = key - kFirstKey;
  const bool buttonKey = r >= 0 && r < 3;
  switch (event) {
    case kLeftClick:
      if (buttonKey) {
        // The cursor is set directly instead of through MoveCursor, so a click gives the decide
        // sound without a move sound before it.
        cursor = r;
        Rate();
      }
      break;
    case kEntered:
      if (buttonKey) MoveCursor(r);
      break;
    case kRightClick:
      // The live state is tested as well as the two stored ones, because another input may have
      // changed it since Update stored them. A click during opening or closing is ignored.
      if (key == kDialogKey && currentState == 3 && previousState == 3 && State(kState) == 3) Close();
      break;
    default:
      break;
  }
}

}  // namespace NS_ZARN
