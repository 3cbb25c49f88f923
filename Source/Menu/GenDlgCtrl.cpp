/*
 * Keeps one dialog request and its answer, split between the record's own fields and numbered
 * MenuMan states, so a change to one side often needs the other. Texts are filled in first;
 * RequestDialog then wipes the old answer and writes the type to state 17, which the static
 * queries read back. The owner flag and refresh callback are file globals, not record fields, so
 * resetting the record leaves them alone. Without a MenuMan, state writes do nothing and state
 * reads give 0.
 */
#include "Source/Menu/GenDlgCtrl.h"

#include <initializer_list>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Menu/MenuMan.h"

namespace NS_ZARN {

namespace {

bool g_ownerPresent = false;
GenDlgOwnerRefresh g_ownerRefresh = nullptr;

// Indexed by dialog type in step with kTypeNames, so a new type needs an entry in both and a wider
// range check. Type 2 is 0x37: body, both buttons, cursor and active; type 3 adds the number bit,
// 0x3F.
constexpr tl_uint32 kTypeFlags[11] = {0x00, 0x33, 0x37, 0x3F, 0x33, 0x37, 0x81, 0x73, 0x77, 0x61, 0x01};
const tl_wchar* const kTypeNames[11] = {u"None",          u"1ボタン",        u"2ボタン",     u"2ボタン個数選択",
                                        u"1ボタン大",     u"2ボタン大",      u"ボタンなし",  u"MAP内1ボタン",
                                        u"MAP内2ボタン",  u"MAP内ボタンなし", u"ボタンなし大"};

tl_int32 MenuStateOf(tl_int32 n) {
  const MenuMan* menu = MenuMan::GetInstance();
  return menu ? menu->GetState(n) : 0;
}
void SetMenuStateOf(tl_int32 n, tl_int32 value) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetState(n, value);
}

void DrawGenDlgLine(GenDlgCtrl* owner, DbgMenuDraw& draw, tl_int32 index) { owner->GetDebugLabel(draw, index); }
void StepGenDlgLine(GenDlgCtrl* owner, const DbgMenuInput& input, tl_int32 index) { owner->OnDebugInput(input, index); }

}  // namespace

bool IsGeneralDialogOwnerPresent() { return g_ownerPresent; }
void SetGeneralDialogOwnerPresent(bool present) { g_ownerPresent = present; }
void SetGeneralDialogOwnerRefresh(GenDlgOwnerRefresh refresh) { g_ownerRefresh = refresh; }

GenDlgCtrl& GenDlgCtrl::Get() {
  static GenDlgCtrl record;
  return record;
}

void GenDlgCtrl::Init(DbgMenuNode* parent) {
  // Must come before the assignment, which overwrites debugNode with null and would lose the only
  // pointer to the page.
  RemoveDebugPage();
  *this = GenDlgCtrl();
  if (!parent) return;
  debugNode = AddDbgMenuStaticLabelNode(parent, u"汎用ダイアログ制御|GenDlgCtrl");
  // These numbers are the case labels of FormatDebugLabel; 0 to 8 show record fields, 100 and 101
  // live state.
  for (tl_int32 index : {0, 1, 2, 3, 4, 5, 6, 7, 8, 100, 101}) {
    AddDbgMenuCallbackItem<GenDlgCtrl>(debugNode, this, &StepGenDlgLine, &DrawGenDlgLine, index);
  }
}

void GenDlgCtrl::RemoveDebugPage() { DbgMenuRemoveOwned(debugNode); }

void GenDlgCtrl::SetTexts(tl_int32 mainId, tl_int32 button0Id, tl_int32 button1Id) {
  UI_MainID = mainId;
  UI_Button0ID = button0Id;
  UI_Button1ID = button1Id;
  // Literal text would win over the new id, so a caller that wants mainText sets it after this
  // call.
  mainText = nullptr;
}

void GenDlgCtrl::SetMessage(tl_int32 mainId, tl_int32 button0Id, tl_int32 button1Id) {
  SetTexts(mainId, button0Id, button1Id);
  UI_IsUseEventMsgCate = 0;
  trophyError = 0;
}

void GenDlgCtrl::SetDefaultButton(tl_int32 index) { SetMenuStateOf(84, index); }

void GenDlgCtrl::SetNumberRange(tl_int32 initial, tl_int32 minimum, tl_int32 maximum) {
  SetMenuStateOf(124, initial);
  SetMenuStateOf(123, minimum);
  SetMenuStateOf(122, maximum);
}

void GenDlgCtrl::SetOwnedByMenu(tl_uint8 flag) { SetMenuStateOf(137, flag ? 1 : 0); }
bool GenDlgCtrl::IsOwnedByMenu() { return MenuStateOf(137) != 0; }

void GenDlgCtrl::ResetResult() {
  Result_ButtonID = -1;
  Result_SpinVal = 0;
  SetMenuStateOf(136, 0);
}

void GenDlgCtrl::SetDialogType(tl_int32 type) {
  // Read before the write below, which replaces the old type.
  const bool wasUp = MenuStateOf(17) != 0;
  UI_DlgType = type;
  SetMenuStateOf(17, type);
  if (wasUp || g_ownerPresent) RefreshDialog();
}

void GenDlgCtrl::RequestDialog(tl_int32 type) {
  // The reset comes first because SetDialogType may run the owner's refresh at once; resetting
  // afterwards could wipe an answer given there.
  ResetResult();
  SetDialogType(type);
}

void GenDlgCtrl::RefreshDialog() {
  if (g_ownerPresent && g_ownerRefresh) g_ownerRefresh();
}

void GenDlgCtrl::SetResultButton(tl_int32 answer) {
  Result_ButtonID = answer;
  SetMenuStateOf(102, answer);
}

// State 17 is not touched, so a dialog on show stays up until ClearType or RequestClose.
void GenDlgCtrl::ClearRequest() {
  UI_MainID = 0;
  UI_Button0ID = 0;
  UI_Button1ID = 0;
  UI_DlgType = 0;
  UI_IsUseEventMsgCate = 0;
  IsDisableInput = 0;
  trophyError = 0;
  mainText = nullptr;
  SetMenuStateOf(137, 0);
}

void GenDlgCtrl::ClearType() { SetMenuStateOf(17, 0); }

void GenDlgCtrl::RequestClose() {
  // With neither a request nor an owner, the closing type would sit in state 17 with no owner to
  // return it to 0.
  if (MenuStateOf(17) != 0 || g_ownerPresent) SetMenuStateOf(17, kClosingType);
}

// The return value does not tell whether an answer exists; the caller tests the answer for -1.
// Either pointer may be null.
tl_int32 GenDlgCtrl::GetAnswer(tl_int32* answerOut, tl_int32* spinOut) {
  SetMenuStateOf(78, -1);
  SetMenuStateOf(79, -1);
  if (answerOut) *answerOut = Result_ButtonID;
  if (spinOut) *spinOut = Result_SpinVal;
  return 1;
}

bool GenDlgCtrl::WasDismissed() { return MenuStateOf(136) != 0; }

// The closing type 21 counts as busy. Type 9 passes because its flags, 0x61, hold no button bit.
bool GenDlgCtrl::IsIdleOrMapMessage() {
  const tl_int32 type = MenuStateOf(17);
  return type == 0 || type == 9;
}

tl_uint32 GenDlgCtrl::GetTypeFlags(tl_int32 type) {
  // The unsigned cast turns a negative type into a huge value, so one comparison covers both ends.
  // Type 21 yields 0, hence TypeHasFlag is false for any mask during closing.
  return static_cast<tl_uint32>(type) <= 10 ? kTypeFlags[type] : 0;
}

bool GenDlgCtrl::TypeHasFlag(tl_uint32 mask) { return (GetTypeFlags(MenuStateOf(17)) & mask) != 0; }

const tl_wchar* GenDlgCtrl::GetDialogTypeName(tl_int32 type) {
  return static_cast<tl_uint32>(type) <= 10 ? kTypeNames[type] : u"unknow";
}

void GenDlgCtrl::FormatDebugLabel(tl_int32 index, tl_wchar* out, tl_int32 capacity) const {
  if (!out || capacity <= 0) return;
  // Leaves an empty string for an index without a case.
  out[0] = 0;
  switch (index) {
    case 0:
      TLFormatW(out, capacity, u"本文ID|UI_MainID:%d", UI_MainID);
      break;
    case 1:
      TLFormatW(out, capacity, u"ボタン0ID|UI_Button0ID:%d", UI_Button0ID);
      break;
    case 2:
      TLFormatW(out, capacity, u"ボタン1ID|UI_Button1ID:%d", UI_Button1ID);
      break;
    case 3:
      TLFormatW(out, capacity, u"ダイアログタイプ|UI_DlgType:%s", GetDialogTypeName(UI_DlgType));
      break;
    case 4:
      TLFormatW(out, capacity, u"MSGにイベントカテゴリを使うか|UI_IsUseEventMsgCate:%d",
                static_cast<tl_int32>(UI_IsUseEventMsgCate ? 1 : 0));
      break;
    case 5:
      TLFormatW(out, capacity, u"選んだボタンID|Result_ButtonID:%d", Result_ButtonID);
      break;
    case 6:
      TLFormatW(out, capacity, u"選んだスピン値|Result_SpinVal:%d", Result_SpinVal);
      break;
    case 7:
      TLFormatW(out, capacity, u"入力無効|Is Disable Input:%d", static_cast<tl_int32>(IsDisableInput));
      break;
    case 8:
      TLFormatW(out, capacity, u"トロフィーエラー:%d", trophyError);
      break;
    case 100:
      TLFormatW(out, capacity, u"Scene_General Flag:%d", MenuStateOf(17));
      break;
    case 101:
      TLFormatW(out, capacity, u"Is Exist general dlg instance:%d", static_cast<tl_int32>(g_ownerPresent ? 1 : 0));
      break;
    default:
      break;
  }
}

void GenDlgCtrl::GetDebugLabel(DbgMenuDraw& draw, tl_int32 index) const {
  tl_wchar line[128];
  FormatDebugLabel(index, line, 128);
  draw.PrintLine(line);
}

void GenDlgCtrl::OnDebugInput(const DbgMenuInput& input, tl_int32 index) {
  if (index != 100) return;
  MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  tl_int32 value = menu->GetState(17);
  DbgMenuStepValue(input, 1, 1, &value, -9999, 9999, 0);
  // Only the state is written; UI_DlgType does not follow and no refresh runs.
  menu->SetState(17, value);
}

}  // namespace NS_ZARN
