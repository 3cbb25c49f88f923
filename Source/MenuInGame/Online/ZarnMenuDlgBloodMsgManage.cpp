/*
 * Lists the player's own written messages with their place and rating counts, and deletes the
 * chosen one after a question. Set-up nests a row and a detail plate into each list slot; each
 * visible frame then fetches the records again, refills the rows and places the cursor. Deciding
 * only moves the menu state to 3, property 1017 opens the question, and Update polls for the
 * answer before it deletes and returns to state 2. The list box base keeps the scroll and cursor
 * position, so its item count has to follow the fetched records.
 */
#include "Source/MenuInGame/Online/ZarnMenuDlgBloodMsgManage.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/Online/OnlineMenuObjects.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgBloodMsgDisplay.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgBloodMsgManage, ZarnMenuDlgListbox);

::TLRF::TLRuntimeClass* ZarnMenuDlgBloodMsgManage::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgBloodMsgManage>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgBloodMsgManage::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

using namespace ingame;
using namespace onlinemenu;

// Used both as the message of the delete question and as the id for the key guide tags in Update,
// so a change affects both.
constexpr tl_int32 kQuestionText = 16100;

}  // namespace

ZarnMenuDlgBloodMsgManage::ZarnMenuDlgBloodMsgManage() {
  currentState = previousState = State(kState);
  if (const MenuMan* menu = Menu()) BuildDebugPage(menu->GetDebugNode());
}

ZarnMenuDlgBloodMsgManage::~ZarnMenuDlgBloodMsgManage() {
  // The state is cleared so that the menu does not count this screen as open once the dialog is
  // gone. The debug page has to go too, since its entries point at members of this object.
  SetState(kState, 0);
  DbgMenuRemoveOwned(debugNode);
}

void ZarnMenuDlgBloodMsgManage::BuildDebugPage(DbgMenuNode* parent) {
  // The page is built once at most, and not at all without a parent node.
  if (!parent || debugNode) return;
  debugNode = AddDbgMenuStaticLabelNode(parent, u"ZarnMenuDlgBloodMsgManage|血文字管理メニュー");
  if (!debugNode) return;
  // -1 means no override: FillRow replaces a count only when the value is 0 or more, so a count of
  // 0 can be forced as well.
  AddDbgMenuTweaker<tl_int32>(debugNode, &plusOverride, u"＋評価上書き値:%d", -1, 99999, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugNode, &minusOverride, u"－評価上書き値:%d", -1, 99999, 1, 0, 1.0f);
  DbgMenuAddOwned(debugNode, NewDbgMenuTweakerUChar(&useTestData, u"テスト用メッセージデータを利用する:%d", 0, 1, 1.0f));
}

void ZarnMenuDlgBloodMsgManage::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgListbox::SetProperty(id, value);
  switch (id) {
    case 1004:
      Setup();
      break;
    case 1005:
      if (auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) zarn->ClearLayoutCheckEntries();
      break;
    case 1016: {
      const tl_int32 v = MenuPropertyInt(value);
      if (v == 0) animationRequested = 1;
      if (v == 1) animationRequested = 2;
      break;
    }
    case 1017:
      if (MenuPropertyInt(value) == 0) {
        GenDlgCtrl& request = GenDlgCtrl::Get();
        // The message is filled in before the dialog is requested. The waiting flag comes last and
        // makes Update poll for the answer; a value other than 0 asks nothing.
        request.SetMessage(kQuestionText, 1, 2);
        SetState(84, 1);
        SetState(137, 1);
        request.RequestDialog(2);
        waitingDeleteAnswer = 1;
      }
      break;
    default:
      break;
  }
}

void ZarnMenuDlgBloodMsgManage::Setup() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (system) {
    for (tl_int32 i = 0; i < kRows; ++i) {
      tl_wchar object[32], row[32], plate[32];
      TLFormatW(object, 32, u"list%d", i);
      TLFormatW(row, 32, u"Ins_ListMsg%d", i);
      TLFormatW(plate, 32, u"Ins_MsgDetail%d", i);
      // The row has to be created before its plate, because the plate is nested into the row by
      // the row's name. FillRow later finds both through the same numbered names.
      system->CreateNestedDialog(GetName(), object, u"list_message", row, u"");
      system->CreateNestedDialogInDialog(row, u"message", plate, u"ZarnMenuDlgBloodMsgCell");
    }
  }
  FetchRecords();
  ZarnMenuDlgListbox::SetProperty(kItemCountProperty, VaRerez::VaRerezValue(static_cast<tl_int32>(records.size())));
  auto* zarn = dynamic_cast<ZarnMenuSys*>(system);
  EzMenu::EzMenuDialog* screen = system ? system->FindDialog(u"Ins_T10-00") : nullptr;
  if (zarn && screen) {
    // The rows end with the layout's cursor cells.
    for (tl_int32 i = 0; i < m_visibleRows; ++i) {
      tl_wchar name[32];
      TLFormatW(name, 32, u"list_cursor%d_0", i);
      EzMenu::EzMenuDlgObj* o = screen->FindDlgObj(name);
      // Keys are handed out in row order and the first missing cell ends the loop, so the rows
      // that get a key are consecutive from 0.
      if (!o) break;
      zarn->AddLayoutCheckEntry(o, this, kFirstRowKey + i, 0.0f, 0.0f);
    }
    if (EzMenu::EzMenuDlgObj* bar = screen->FindDlgObj(u"scrollbar")) {
      LayoutCheckSettings settings;
      settings.kind = 1;
      settings.marginX = 10.0f;
      settings.marginY = 20.0f;
      // The limits 0.1 and 0.9 are the ones OnInput compares with for kLeftRepeat, so both places
      // have to change together.
      settings.values[0] = 0.1f;
      settings.values[1] = 0.9f;
      settings.values[2] = 0.0f;
      settings.values[3] = 1.0f;
      settings.repeatInterval = 0.1f;
      settings.repeatDelay = 0.3f;
      settings.repeatState = 1;
      zarn->AddLayoutCheckEntryFrom(this, kScrollKey, &settings, bar);
    }
  }
  AddMenuDialogEntry(this, kDialogKey);
}

void ZarnMenuDlgBloodMsgManage::FetchRecords() {
  if (useTestData) {
    OwnMessageRecord test;
    test.serialHigh = test.serialLow = 0;
    // The test list is six equal records and is rebuilt on each fetch, so deleting does not
    // shorten it while the switch is on.
    test.mapBlockId = 0xFFFFFFFFu;
    test.nameId = 3000;
    test.templateId = 1000;
    test.wordId = 1000;
    test.plus = 10;
    test.minus = 15;
    records.assign(6, test);
    return;
  }
  GetOnlineMenuLink().GetOwnMessages(records);
}

void ZarnMenuDlgBloodMsgManage::FillRow(tl_int32 row) {
  // The row is counted from the scroll position: row 2 with a scroll top of 3 shows record 5. The
  // sum is made in 64 bits so that it cannot overflow.
  const tl_int64 index = static_cast<tl_int64>(m_scrollTop) + row;
  MessageDetail detail;
  tl_int32 place = 0;
  bool visible = false;
  if (index >= 0 && index < static_cast<tl_int64>(records.size())) {
    const OwnMessageRecord& r = records[static_cast<std::size_t>(index)];
    // A record without a positive template id hides its row, just as an index past the end does.
    visible = r.templateId > 0;
    detail.templateId = r.templateId;
    detail.wordTextId = r.wordId;
    detail.plus = plusOverride >= 0 ? plusOverride : r.plus;
    // The total is summed after the overrides: counts of 10 and 15 give 25, and with the plus
    // override at 0 they give 15. The detail's showTotal and tutorial stay 0, so the plate shows
    // the separate counts.
    detail.minus = minusOverride >= 0 ? minusOverride : r.minus;
    detail.total = detail.plus + detail.minus;
    place = r.nameId;
  }
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  tl_wchar plate[32], object[32];
  TLFormatW(plate, 32, u"Ins_MsgDetail%d", row);
  TLFormatW(object, 32, u"list%d", row);
  // A row past the end sends the default detail, which clears what the plate held for an earlier
  // record.
  SetMessageDetail(system ? system->FindDialog(plate) : nullptr, detail);
  EzMenu::EzMenuDlgObj* holder = FindDlgObj(object);
  if (!holder) return;
  holder->SetVisible(visible);
  const MsgMan* msg = MsgMan::GetInstance();
  SetDialogObjectText(holder->GetNestedDialog(), u"text_param_place", msg ? msg->GetPlaceName(place) : MsgText());
}

void ZarnMenuDlgBloodMsgManage::Update(float dt) {
  previousState = currentState;
  currentState = State(kState);
  // Nothing below runs while hidden, the list box's own update included, but the states above are
  // still followed.
  if (!IsVisible()) return;
  ZarnMenuDlgListbox::Update(dt);
  FetchRecords();
  ZarnMenuDlgListbox::SetProperty(kItemCountProperty, VaRerez::VaRerezValue(static_cast<tl_int32>(records.size())));
  for (tl_int32 r = 0; r < kRows; ++r) FillRow(r);
  PlaceCursor();
  ShowObject(this, u"cursor", !records.empty());
  UpdateOpenCloseAnimation();
  if (waitingDeleteAnswer) WaitDeleteAnswer();
  SetKeyGuideMsgTags(kQuestionText);
  if (State(kMenuStateGeneralDialog) != 0 || GetMenuManLinks().IsGeneralOwnerOpen()) {
    // This has to come after SetKeyGuideMsgTags, which would otherwise fill the guide again while
    // a general dialog is up.
    if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagText(kKeyGuideTag, u"");
  }
  // The forced close is handled last because WaitDeleteAnswer reads the same state to end its
  // wait. Its return to state 2 is then overwritten with 0, and the request is cleared.
  if (State(kMenuStateForceClose) != 0) {
    SetState(kMenuStateForceClose, 0);
    SetState(kState, 0);
  }
}

void ZarnMenuDlgBloodMsgManage::UpdateOpenCloseAnimation() {
  RunOpenClose(this, GetName(), u"T10_open", u"T10_close", 1.0f, kState, 2, animationShown, animationRequested);
}

void ZarnMenuDlgBloodMsgManage::OnInput() {
  // The second argument allows wrapping: 142 and 143 pass the ends of the list, 134 and 135 stop
  // there.
  if (TestInputBit(142)) {
    MoveCursor(true, true);
  } else if (TestInputBit(134)) {
    MoveCursor(true, false);
  } else if (TestInputBit(143)) {
    MoveCursor(false, true);
  } else if (TestInputBit(135)) {
    MoveCursor(false, false);
  } else if (TestInputBit(150)) {
    AskDelete();
  } else if (TestInputBit(151)) {
    Close();
  } else if (TestInputBit(154)) {
    CloseAtOnce();
  }
}

void ZarnMenuDlgBloodMsgManage::AskDelete() {
  // The records are fetched again so that the test for an empty list uses current data. State 3
  // does not open the question by itself; that is done by property 1017.
  FetchRecords();
  if (records.empty()) {
    Sound(200);
    return;
  }
  SetState(kState, 3);
  Sound(100);
}

void ZarnMenuDlgBloodMsgManage::Close() {
  SetState(kState, 4);
  Sound(200);
}

void ZarnMenuDlgBloodMsgManage::CloseAtOnce() {
  SetState(kState, 0);
  Sound(100);
}

void ZarnMenuDlgBloodMsgManage::WaitDeleteAnswer() {
  if (State(kMenuStateGeneralDialog) != 0 || GetMenuManLinks().IsGeneralOwnerOpen()) return;
  const tl_int32 answer = GenDlgCtrl::Get().Result_ButtonID;
  // No valid answer keeps the wait going unless a close is forced. Only answer 1 deletes; 0, 2 and
  // a forced close go back to state 2 with the list as it was.
  if (!(answer == 0 || answer == 1 || answer == 2) && State(kMenuStateForceClose) == 0) return;
  if (answer == 1) DeleteSelected();
  SetState(kState, 2);
  waitingDeleteAnswer = 0;
}

void ZarnMenuDlgBloodMsgManage::DeleteSelected() {
  FetchRecords();
  // A column count of 0 or less is taken as 1. With one column, cursor row 2 and scroll top 3
  // select record 5, the same record FillRow shows in that row.
  const tl_int64 index = static_cast<tl_int64>(m_cursorRow) * (m_columns > 0 ? m_columns : 1) + m_cursorColumn + m_scrollTop;
  if (index >= 0 && index < static_cast<tl_int64>(records.size())) {
    const OwnMessageRecord& r = records[static_cast<std::size_t>(index)];
    GetOnlineMenuLink().EraseOwnMessage(r.serialHigh, r.serialLow);
  }
  FetchRecords();
  // A scrolled list goes back to the top with the cursor row unchanged. Otherwise the cursor steps
  // up when its row is gone: deleting row 2 of three records leaves two, so it moves to row 1. Row
  // 0 stays, even when the list becomes empty.
  if (m_scrollTop > 0) {
    m_scrollTop = 0;
  } else if (m_cursorRow >= static_cast<tl_int32>(records.size())) {
    if (m_cursorRow > 0) --m_cursorRow;
  }
}

void ZarnMenuDlgBloodMsgManage::PlaceCursor() {
  // The early return also leaves m_cursorMoved set, as the flag is cleared only after placing.
  if (m_cursorRow < 0 || m_cursorColumn < 0 || m_noCursor) return;
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    tl_wchar cell[32];
    TLFormatW(cell, 32, u"list_cursor%d_%d", m_cursorRow, m_cursorColumn);
    system->CopyDlgObjRect(GetName(), u"cursor", cell);
  }
  m_cursorMoved = false;
}

void ZarnMenuDlgBloodMsgManage::OnCursorMoved(bool, bool changed) {
  if (changed) Sound(0);
}

void ZarnMenuDlgBloodMsgManage::OnScrolled(bool) { Sound(0); }

void ZarnMenuDlgBloodMsgManage::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  const tl_int32 r = key - kFirstRowKey;
  // A row counts only when a record is behind it, so the pointer has no effect on the blank rows
  // of a short list.
  const bool rowKey = r >= 0 && r < m_visibleRows && m_scrollTop + r < m_rowCount;
  switch (event) {
    case kLeftClick:
      if (rowKey) {
        m_cursorRow = r;
        AskDelete();
      }
      break;
    case kLeftRepeat:
      if (key == kScrollKey) {
        // Holding near the top of the bar, say at 0.05, moves up and near the bottom moves down;
        // at 0.5 nothing happens. Wrapping is allowed only when repeatAtPress is set.
        const bool wrap = info.repeatAtPress != 0;
        if (info.relative[1] <= 0.1f) MoveCursor(true, wrap);
        if (info.relative[1] >= 0.9f) MoveCursor(false, wrap);
      }
      break;
    case kRightClick:
      // Closing needs state 2 in both stored frames and in the live state, so a click is ignored
      // while the list opens, closes or asks.
      if (key == kDialogKey && currentState == 2 && previousState == 2 && State(kState) == 2) Close();
      break;
    case kEntered:
      if (rowKey) {
        m_cursorRow = r;
        OnCursorMoved(false, true);
      }
      break;
    case kWheel:
      // A positive wheel value moves up, and the wheel stops at the ends of the list.
      if (rowKey) MoveCursor(info.wheel > 0.0f, false);
      break;
    default:
      break;
  }
}

}  // namespace NS_ZARN
